/*
 * Builds a post's or comment's content block from three parts: a copyable label, a voice bubble
 * and a picture row. Use create, not the constructor alone, because build needs a shared owner and
 * until it runs the parts are null. After the caller sets feedItem, the attachment flags and
 * photos, reloadData sizes each part and stacks them from the label's top, 10 points apart. It
 * then makes the block exactly as tall as the lowest shown part. Taps on links, delete and
 * pictures come back from the parts and go out through the matching closures, which are skipped
 * when unset.
 */
#include "kestrel/community/views/tvq_game_tweet_multiple_view.h"

#include <algorithm>
#include <any>

#include "kestrel/community/views/wb_status_layout.h"
#include "kestrel/core/models/community_models.h"
#include "platform/ui/window/screen.h"

TVQGameTweetMultipleView::TVQGameTweetMultipleView(const ui::Rect& frame) : ui::View(frame) {}

// build runs only after make_shared, since it calls sharedAs to register the block as the label's
// delegate and to capture it weakly.
std::shared_ptr<TVQGameTweetMultipleView> TVQGameTweetMultipleView::create(const ui::Rect& frame) {
  auto view = std::make_shared<TVQGameTweetMultipleView>(frame);
  view->build();
  return view;
}

// Any style other than Comment is measured as a post; on a 375-point screen a comment gets 315
// points and a post 343.
double TVQGameTweetMultipleView::textWidthForStyle(long style) {
  const double screen = ui::Screen::main().bounds().width();
  return style == Comment ? screen - 24 - 36 : screen - 16 - 16;
}

void TVQGameTweetMultipleView::build() {
  const ui::Rect b = bounds();
  label_ = TVQGameCopyLabel::create(ui::Rect(0, 0, b.width(), b.height()));
  label_->setNumberOfLines(3);
  label_->setTextColor(ui::Color::rgb255(51, 51, 51));
  label_->setFont(ui::Font::system(16));
  label_->setClipsToBounds(true);
  label_->responLabelDelegate = std::static_pointer_cast<TVQGameCopyLabelDelegate>(sharedAs<TVQGameTweetMultipleView>());
  addSubview(label_);

  // The first frames here are provisional: a zero-width voice bubble 5 points under the label.
  // reloadData later resets the widths and the 10-point gaps.
  voice_ = TVQGameVoiceView::create(ui::Rect(0, label_->frame().maxY() + 5, 0, TVQGameVoiceView::kHeight));
  voice_->setShouldShowContentScroll(false);
  voice_->setHidden(true);
  addSubview(voice_);

  photoRow_ = TVQTweetPhotosDisplayView::create(ui::Rect(0, voice_->frame().maxY() + 5, b.width(), 100));
  const double screen = ui::Screen::main().bounds().width();
  // The row's style is fixed here from the build width: on a 375-point screen a block narrower
  // than 343 points gets comment thumbnails. A later frame change does not change it.
  photoRow_->setPhotosDisplayViewStyle(b.width() < screen - 32 ? TVQTweetPhotosDisplayView::Comment
                                                               : TVQTweetPhotosDisplayView::Post);
  std::weak_ptr<TVQGameTweetMultipleView> weak = sharedAs<TVQGameTweetMultipleView>();
  // The block is captured weakly because it owns the row, and the closure passes the block's
  // photos as they are at tap time.
  photoRow_->didClickItemAtIndex = [weak](long index) {
    auto self = weak.lock();
    if (self && self->didClickedPhotoCompletion) self->didClickedPhotoCompletion(self->photos, index);
  };
  // Picture taps stay off until setShouldNeedClickPhotoed(true).
  photoRow_->setUserInteractionEnabled(false);
  addSubview(photoRow_);
}

void TVQGameTweetMultipleView::setShouldNeedClickPhotoed(bool clickable) {
  clickPhotos_ = clickable;
  photoRow_->setUserInteractionEnabled(clickable);
}

void TVQGameTweetMultipleView::setNarrowing(double narrowing) {
  narrowing_ = narrowing;
  photoRow_->setNarrowing(narrowing);
}

void TVQGameTweetMultipleView::reloadData() {
  // For example, a comment on a 375-point screen narrowed by 20 lays its text out 295 points wide;
  // the width never goes below 0.
  const double width = std::max(0.0, textWidthForStyle(style_) - narrowing_);
  const std::string content = feedItem ? feedItem->feedContent.description() : std::string();
  // Without link chips the label lays out the same characters as the post's kept measure,
  // from which the list computed the row height: the block takes that very number.
  double textHeight = feedItem && !label_->enableRegexText ? feedContentSize(*feedItem, width).height
                                                           : label_->preferredSizeWithMaxWidth(width, content).height;
  // A 160-point post text is cut to 100; the label clips, and it shows at most three lines.
  if (style_ == Post) textHeight = std::min(textHeight, kMaxPostTextHeight);
  ui::Rect labelFrame = label_->frame();
  label_->setFrame(ui::Rect(labelFrame.x(), labelFrame.y(), width, textHeight));
  double bottom = label_->frame().maxY();

  const bool hasVoice = hasAttach && hasSoundAttach;
  if (hasVoice) {
    ui::Rect voice = voice_->frame();
    voice_->setFrame(ui::Rect(voice.x(), content.empty() ? bottom : bottom + kGap,
                              TVQGameVoiceView::widthForSoundTime(voice_->soundItem().get()), TVQGameVoiceView::kHeight));
    voice_->reloadData();
    bottom = voice_->frame().maxY();
  }
  // The row gets its pictures whenever hasImageAttach is set, but it is positioned and shown only
  // when hasAttach is set and photos is non-empty too.
  if (hasImageAttach) {
    std::vector<std::any> items;
    items.reserve(photos.size());
    for (const auto& photo : photos) items.emplace_back(photo);
    photoRow_->setPhotoItemsArray(std::move(items));
  }
  if (hasAttach && hasImageAttach && !photos.empty()) {
    ui::Rect row = photoRow_->frame();
    // For two comment pictures on a 375-point screen, the row is 108 points high (each is 148.5
    // wide at 8/11 height).
    double top = !content.empty() || hasVoice ? bottom + kGap : bottom;
    photoRow_->setFrame(ui::Rect(row.x(), top, row.width(), perImageSizeForCount(photos.size(), style_ == Comment, narrowing_).height));
    bottom = photoRow_->frame().maxY();
  }
  ui::Rect block = frame();
  // The block keeps its origin and width; only its height becomes the lowest part's bottom.
  setFrame(ui::Rect(block.x(), block.y(), block.width(), bottom));
  // Only what was laid out shows: a reused block keeps nothing of the item before.
  voice_->setHidden(!hasVoice);
  photoRow_->setHidden(!(hasAttach && hasImageAttach && !photos.empty()));
}

void TVQGameTweetMultipleView::didClickedLink(const std::string& link) {
  if (didClickedLinkCompletion) didClickedLinkCompletion(link);
}

void TVQGameTweetMultipleView::didDeleteAction() {
  if (didDeleteOperationCompletion) didDeleteOperationCompletion();
}
