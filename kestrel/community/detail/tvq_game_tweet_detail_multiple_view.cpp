/*
 * Builds the post header's subviews once, then lays them out again on each reloadData from the
 * public fields the page sets beforehand: feedDetailItem, the three attach flags and photos, while
 * the voice clip's sound item is read from the voice view itself. reloadData stacks the author
 * strip, the text, the voice clip and the pictures from top to bottom, then the count row, and
 * last resizes both the white container and the view, so the caller reads the new height from
 * frame() afterwards. Picture views are made on demand, found again by tag and hidden when not
 * needed. Touches from the author strip, the label and the controls all end in optional blocks,
 * which do nothing when unset.
 */
#include "kestrel/community/detail/tvq_game_tweet_detail_multiple_view.h"

#include <algorithm>
#include <cmath>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/views/uiview_additions.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/screen.h"

namespace {

// A voice clip's width grows with its length between these two bounds, as worked out in
// reloadData.
constexpr double kVoiceMinWidth = 80;
constexpr double kVoiceMaxWidth = 240;
constexpr double kPhotoGap = 6;

}  // namespace

TVQGameTweetDetailMultipleView::TVQGameTweetDetailMultipleView(const ui::Rect& frame) : ui::View(frame) {}

// build runs only after make_shared because it takes the view's own shared pointer for the
// delegates and the weak captures, which the constructor cannot yet do.
std::shared_ptr<TVQGameTweetDetailMultipleView> TVQGameTweetDetailMultipleView::create(const ui::Rect& frame) {
  auto view = std::make_shared<TVQGameTweetDetailMultipleView>(frame);
  view->build();
  return view;
}

// Example: a 640 × 480 picture shown at width 300 is 300 × 480 / 640 = 225 high. The negated tests
// also catch NaN, which fails every comparison.
double TVQGameTweetDetailMultipleView::photoHeightForWidth(const TVQGameImageItem& photo, double width) {
  const double w = photo.width.doubleValue(), h = photo.height.doubleValue();
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return width;  // no proportions: square
  return width * h / w;
}

void TVQGameTweetDetailMultipleView::build() {
  setBackgroundColor(Configuration::mainBackgroundColor());
  auto self = sharedAs<TVQGameTweetDetailMultipleView>();
  std::weak_ptr<TVQGameTweetDetailMultipleView> weak = self;
  const double width = bounds().width();
  // The white container stops short of the view's bottom so the main background shows as a strip
  // under it: 10 here, 5 once reloadData has run.
  container_ = ui::View::make(ui::Rect(0, 0, width, bounds().height() - 10));
  container_->setBackgroundColor(ui::Color::white());
  addSubview(container_);

  userInfo_ = TVQGameTweetUserInfoView::loadTweetUserInfoView();
  userInfo_->delegate = std::static_pointer_cast<TVQGameTweetUserInfoViewDelegate>(self);
  container_->addSubview(userInfo_);

  label_ = TVQGameCopyLabel::create(ui::Rect(10, userInfo_->frame().maxY() + 5, width - 20, 0));
  label_->setNumberOfLines(0);
  label_->setTextColor(ui::Color::white(0.125));
  label_->setFont(ui::Font::system(16));
  label_->responLabelDelegate = std::static_pointer_cast<TVQGameCopyLabelDelegate>(self);
  container_->addSubview(label_);

  voice_ = TVQGameVoiceView::create(ui::Rect(label_->frame().x(), label_->frame().maxY() + 5, 0, TVQGameVoiceView::kHeight));
  voice_->setHidden(true);
  // Acts only in the Began state, so one long press on the voice clip calls the block once, after
  // 0.4 s, and not again as the finger moves or lifts.
  auto press = ui::LongPressGestureRecognizer::make([weak](ui::GestureRecognizer& gesture) {
    if (gesture.state() != ui::GestureState::Began) return;
    if (auto s = weak.lock(); s && s->didLongTagCompletion) s->didLongTagCompletion();
  });
  press->setMinimumPressDuration(0.4);
  voice_->addGestureRecognizer(press);
  container_->addSubview(voice_);

  photoContainer_ = ui::View::make(ui::Rect(0, 0, width, 0));
  container_->addSubview(photoContainer_);

  commentCount_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(10, container_->bounds().height() - 25, 30, 20));
  commentCount_->titleLabel()->setFont(ui::Font::system(12));
  commentCount_->setImage(ui::Image::named("icon_reply_tweet"), ui::ControlState::Normal);
  commentCount_->setTitle("0", ui::ControlState::Normal);
  commentCount_->setTitleColor(ui::Color::gray(), ui::ControlState::Normal);
  commentCount_->setTitleEdgeInsets(ui::EdgeInsets{0, 5, 0, 0});
  commentCount_->setUserInteractionEnabled(false);  // the count of the comments below; no tap of its own
  container_->addSubview(commentCount_);

  // This position is only a start; layoutCountRow puts the tag beside the comment count.
  tags_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, bounds().height() / 2 - 10, 24, 20));
  tags_->titleLabel()->setFont(ui::Font::system(13));
  tags_->layer()->setCornerRadius(4);
  tags_->layer()->setBorderWidth(1);
  tags_->layer()->setBorderColor(Configuration::mainTintColor());
  tags_->setTitleColor(ui::Color::rgb255(0, 185, 180), ui::ControlState::Normal);
  tags_->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock(); s && s->didClickedTagsCompletion) s->didClickedTagsCompletion();
  }, ui::ControlEvent::TouchUpInside);
  container_->addSubview(tags_);
}

void TVQGameTweetDetailMultipleView::setIsFavorite(bool favorite) {
  // The flag is kept here as well as handed to the author strip, which draws it.
  favorite_ = favorite;
  userInfo_->setIsFavorite(favorite);
}

// Picture views are looked up by tag kFirstPhotoTag + index and made only on first use, so later
// reloads reuse them; each tap handler keeps the index it was made for, and that is the position
// reported.
std::shared_ptr<ui::ImageView> TVQGameTweetDetailMultipleView::photoView(size_t index) {
  const long tag = kFirstPhotoTag + static_cast<long>(index);
  if (auto found = std::dynamic_pointer_cast<ui::ImageView>(photoContainer_->viewWithTag(tag))) return found;
  auto view = ui::ImageView::make();
  view->setTag(tag);
  view->setContentMode(ui::ContentMode::ScaleAspectFill);
  view->setClipsToBounds(true);
  view->setBackgroundColor(ui::Color::white(0.869));
  std::weak_ptr<TVQGameTweetDetailMultipleView> weak = sharedAs<TVQGameTweetDetailMultipleView>();
  UIImageViewAdditions::addTarget(*view, [weak, index] {
    if (auto s = weak.lock(); s && s->didSelectedPhotoAtIndexCompletion) s->didSelectedPhotoAtIndexCompletion(static_cast<long>(index));
  });
  photoContainer_->addSubview(view);
  return view;
}

void TVQGameTweetDetailMultipleView::reloadData() {
  const double width = bounds().width();
  // The author line: the name at most 16 high, the badge beside it as high.
  auto name = userInfo_->nickNameLabel();
  UILabelAdditions::resizablesWithDefaultMaxWidth(*name, 200);
  const double fitted = name->frame().height();
  // A name that fits to 0 height still gets 16; a taller one is cut to 16, and the badge takes the
  // same height.
  const double nameHeight = fitted == 0 ? 16.0 : std::min(fitted, 16.0);
  name->setFrame(ui::Rect(name->frame().x(), name->frame().y(), name->frame().width(), nameHeight));
  auto badge = userInfo_->userGropButton();
  UIButtonAdditions::resizablesWithDefaultMaxHeight(*badge, badge->frame().height());
  badge->setFrame(ui::Rect(name->frame().maxX() + 4, badge->frame().y(), badge->frame().width() + 6, nameHeight));

  // The text at its whole height.
  const std::string text = feedDetailItem ? feedDetailItem->feedContent.description() : std::string();
  // Measured at 19 less than the view's width, with the size floored to whole points.
  ui::Size size = label_->preferredSizeWithMaxWidth(width - 19, text);
  label_->setFrame(ui::Rect(label_->frame().x(), label_->frame().y(), std::floor(size.width), std::floor(size.height)));

  voice_->setHidden(!hasSoundAttach);
  photoContainer_->setHidden(!hasImageAttach);
  double bottom = label_->frame().maxY();
  // Whether there is text decides the gaps: the voice clip sits 10 below the text only when there
  // is text, and the pictures sit 10 below what is above them only when there is text or a voice
  // clip.
  const bool hasText = !label_->plainText().empty();
  if (hasAttach) {
    if (hasSoundAttach) {
      auto sound = voice_->soundItem();
      double voiceWidth = kVoiceMinWidth;
      // Clips under 2 s stay at 80; longer ones add 160/59 per second beyond the first, capped at
      // 240. Example: 30 s gives 80 + 29 × 160 / 59 ≈ 158.6, and 60 s reaches exactly 240.
      if (long long seconds = sound ? sound->soundTime.longLongValue() : 0; seconds >= 2) {
        voiceWidth = std::min(kVoiceMinWidth + (seconds - 1) * 160.0 / 59, kVoiceMaxWidth);
      }
      voice_->setFrame(ui::Rect(voice_->frame().x(), hasText ? bottom + 10 : bottom, voiceWidth, TVQGameVoiceView::kHeight));
      voice_->reloadData();
      bottom = voice_->frame().maxY();
    }
    if (hasImageAttach) {
      double y = 0;
      for (size_t i = 0; i < photos.size(); ++i) {
        auto view = photoView(i);
        view->setHidden(false);
        const double photoWidth = width - 20;
        const double photoHeight = photos[i] ? photoHeightForWidth(*photos[i], photoWidth) : photoWidth;
        view->setFrame(ui::Rect(10, y, photoWidth, photoHeight));
        UIViewAdditions::changeSkinIfNeededWithImageName(UIImageViewAdditions::placeholderImageView(view), "photo_placeholder");
        UIImageViewAdditions::setImageWithURLStringNewPlaceholderImage(
            view, photos[i] ? photos[i]->url : ModelValue(), UIViewAdditions::skinImageWithImageName("photo_placeholder"));
        y = view->frame().maxY() + kPhotoGap;
      }
      // Pictures of an earlier, longer post stay hidden.
      for (size_t i = photos.size();; ++i) {
        auto extra = photoContainer_->viewWithTag(kFirstPhotoTag + static_cast<long>(i));
        if (!extra) break;
        extra->setHidden(true);
      }
      // Drops the gap after the last picture. Example: pictures 225 and 300 high leave y at 225 +
      // 6 + 300 + 6 = 537, so the block is 531 high.
      const double height = photos.empty() ? 0 : y - kPhotoGap;
      photoContainer_->setFrame(ui::Rect(photoContainer_->frame().x(), hasText || hasSoundAttach ? bottom + 10 : bottom,
                                         photoContainer_->frame().width(), height));
      bottom = photoContainer_->frame().maxY();
    }
  }

  // The count row goes 10 below the last part shown, the container ends 10 below that row, and the
  // view ends 5 below the container.
  layoutCountRow(bottom + 10);
  container_->setFrame(ui::Rect(0, 0, width, commentCount_->frame().maxY() + 10));
  setFrame(ui::Rect(frame().x(), frame().y(), width, container_->frame().height() + 5));
}

void TVQGameTweetDetailMultipleView::layoutCountRow(double top) {
  // The count starts from zero width at the new title for the fit, then gains the icon's width
  // plus 12; the tag is fitted the same way, widened by 10, placed 10 to its right and centred on
  // it vertically.
  commentCount_->setFrame(ui::Rect(commentCount_->frame().x(), 0, 0, 20));
  UIButtonAdditions::resizablesWithDefaultMaxHeight(*commentCount_, 20);
  auto image = commentCount_->currentImage();
  const double imageWidth = image ? image->size().width : 0;
  commentCount_->setFrame(
      ui::Rect(commentCount_->frame().x(), top, commentCount_->frame().width() + imageWidth + 12, commentCount_->frame().height()));
  UIButtonAdditions::resizablesWithDefaultMaxHeight(*tags_, tags_->frame().height());
  tags_->setFrame(ui::Rect(commentCount_->frame().maxX() + 10, commentCount_->frame().midY() - tags_->frame().height() / 2,
                           tags_->frame().width() + 10, tags_->frame().height()));
}

void TVQGameTweetDetailMultipleView::setCommentCount(const std::string& count) {
  commentCount_->setTitle(count, ui::ControlState::Normal);
  // Keeps the row's current top, so a new count needs no full reloadData.
  layoutCountRow(commentCount_->frame().y());
}

void TVQGameTweetDetailMultipleView::stopAutoScrollText() { voice_->stopAutoScrollText(); }

// These delegate calls from the author strip and the label are only forwarded to the matching
// block, if one is set.
void TVQGameTweetDetailMultipleView::didClickAvatarImageViewInUserInfoView(TVQGameTweetUserInfoView& view) {
  if (avatarImageViewClickedOperationBlock) avatarImageViewClickedOperationBlock(view);
}

void TVQGameTweetDetailMultipleView::didFavoriteClicked(bool selected) {
  if (didFavoriteCompletion) didFavoriteCompletion(selected);
}

void TVQGameTweetDetailMultipleView::didDeleteAction() {
  if (deleteClickedOperationCompletion) deleteClickedOperationCompletion();
}

void TVQGameTweetDetailMultipleView::didClickedLink(const std::string& link) {
  if (didClickedLinkCompletion) didClickedLinkCompletion(link);
}
