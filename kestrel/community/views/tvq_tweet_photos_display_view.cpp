/*
 * Shows a picture row of up to three reused thumbnails. setPhotoItemsArray loads each thumbnail's
 * image from the picture's address with a skin placeholder, sets the "共N张" badge for more than
 * three, and lays out at once. layoutSubviews sizes the thumbnails from the style, the picture
 * count and the narrowing, and hides unused slots. A tap on a thumbnail reports its slot index
 * through didClickItemAtIndex.
 */
#include "kestrel/community/views/tvq_tweet_photos_display_view.h"

#include <algorithm>
#include <optional>
#include <string>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/screen.h"

namespace {

constexpr size_t kShownThumbnails = 3;

// The picture's address, when it has one.
std::optional<std::string> photoAddress(const std::any& photo) {
  if (const auto* item = std::any_cast<std::shared_ptr<TVQGameImageItem>>(&photo); item && *item) {
    if (auto url = (*item)->url.text(); url && !url->empty()) return url;
    return std::nullopt;
  }
  if (const auto* text = std::any_cast<std::string>(&photo); text && !text->empty()) return *text;
  return std::nullopt;
}

}  // namespace

TVQTweetPhotosDisplayView::TVQTweetPhotosDisplayView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<TVQTweetPhotosDisplayView> TVQTweetPhotosDisplayView::create(const ui::Rect& frame) {
  auto view = std::make_shared<TVQTweetPhotosDisplayView>(frame);
  view->build();
  return view;
}

void TVQTweetPhotosDisplayView::build() {
  std::weak_ptr<TVQTweetPhotosDisplayView> weak = sharedAs<TVQTweetPhotosDisplayView>();
  // The three image views are made once and reused for every picture set, each tapped one
  // reporting its slot index 0 to 2.
  for (size_t i = 0; i < kShownThumbnails; ++i) {
    auto image = ui::ImageView::make();
    image->setTag(static_cast<long>(i));
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    image->setUserInteractionEnabled(true);
    image->addGestureRecognizer(ui::TapGestureRecognizer::make([weak, i](ui::GestureRecognizer&) {
      auto self = weak.lock();
      if (self && self->didClickItemAtIndex) self->didClickItemAtIndex(static_cast<long>(i));
    }));
    image->setHidden(true);
    addSubview(image);
    imageViews_.push_back(image);
  }
  badge_ = ui::Label::make();
  badge_->setBackgroundColor(ui::Color::black().withAlpha(0.7));
  badge_->setTextColor(ui::Color::white());
  badge_->setTextAlignment(ui::TextAlignment::Center);
  badge_->setFont(ui::Font::system(14));
  badge_->setHidden(true);
  addSubview(badge_);
}

ui::Size TVQTweetPhotosDisplayView::perImageSizeForCount(size_t count, bool isUsedForComment, bool isUsedForUserProfile,
                                                         double narrowing) {
  const double screen = ui::Screen::main().bounds().width();
  // The profile flag wins over the comment flag. On a 375-point screen, two post pictures are each
  // 170.5 wide and 124 high, and three or more are 113-point squares. Zero pictures take the
  // halves branch.
  double available = isUsedForUserProfile ? screen - 34 : isUsedForComment ? screen - 24 - 36 - 16 : screen - 16 - 16;
  available = std::max(0.0, available - narrowing);
  if (count <= 2) {
    double width = (available - 2) / 2;
    return ui::Size(width, width * 8 / 11);
  }
  double side = (available - 4) / 3;
  return ui::Size(side, side);
}

void TVQTweetPhotosDisplayView::setPhotosDisplayViewStyle(unsigned style) {
  style_ = style;
  setNeedsLayout();
}

void TVQTweetPhotosDisplayView::setNarrowing(double narrowing) {
  // An unchanged narrowing does not trigger a relayout.
  if (narrowing == narrowing_) return;
  narrowing_ = narrowing;
  setNeedsLayout();
}

void TVQTweetPhotosDisplayView::setPhotoItemsArray(std::vector<std::any> photos) {
  photos_ = std::move(photos);
  const auto placeholder = UIViewAdditions::skinImageWithImageName("photo_placeholder");
  // Only the first three pictures load; layoutSubviews hides slots past the count.
  for (size_t i = 0; i < kShownThumbnails && i < photos_.size(); ++i) {
    const auto& view = imageViews_[i];
    view->setHidden(false);
    auto placeholderView = UIImageViewAdditions::placeholderImageView(view);
    UIViewAdditions::changeSkinIfNeededWithImageName(placeholderView, "photo_placeholder");
    // A picture without an address shows the placeholder and loads nothing.
    auto address = photoAddress(photos_[i]);
    // An address "a" loads "a_tb_w140"; an empty value leaves the placeholder.
    ModelValue thumbnail = address ? ModelValue(*address + "_tb_w" + std::to_string(kThumbnailWidth)) : ModelValue();
    UIImageViewAdditions::setImageWithURLStringNewPlaceholderImage(view, thumbnail, placeholder);
  }
  if (photos_.size() > kShownThumbnails) {
    // For example, five pictures read "共5张".
    badge_->setText("共" + std::to_string(photos_.size()) + "张");
    badge_->setHidden(false);
  } else {
    badge_->setHidden(true);
  }
  // The layout runs now so the frames hold the new pictures as soon as this returns.
  setNeedsLayout();
  layoutIfNeeded();
}

void TVQTweetPhotosDisplayView::layoutSubviews() {
  ui::Size size;
  switch (style_) {
    case Post: size = perImageSizeForCount(photos_.size(), false, false, narrowing_); break;
    case Comment: size = perImageSizeForCount(photos_.size(), true, false, narrowing_); break;
    case UserProfile: size = perImageSizeForCount(photos_.size(), false, true, narrowing_); break;
    // An unknown style keeps the default-constructed size.
    default: break;
  }
  // Since only three slots exist, i % columns equals i and all thumbnails sit in one row 2 points
  // apart: for two post pictures, x is 0 and 172.5.
  const size_t columns = photos_.size() >= 3 ? 3 : 2;
  for (size_t i = 0; i < kShownThumbnails; ++i) {
    const auto& view = imageViews_[i];
    if (i < photos_.size()) {
      view->setFrame(ui::Rect((size.width + 2) * static_cast<double>(i % columns), 0, size.width, size.height));
      view->setHidden(false);
    } else {
      view->setFrame(ui::Rect());
      view->setHidden(true);
    }
  }
  // The badge shows only with more than three pictures, so the third thumbnail has a real frame;
  // the badge covers its bottom-right 60×22 corner.
  if (!badge_->isHidden()) {
    const ui::Rect third = imageViews_[2]->frame();
    badge_->setFrame(ui::Rect(third.maxX() - 60, third.maxY() - 22, 60, 22));
  }
}
