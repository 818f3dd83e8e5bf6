/*
 * Builds views for the community home page: a section header with a button, a strip of recommended
 * channel tiles, a header over hot posts, a footer asking the user to follow or log in, and a
 * search bar. Sizes come from the main screen's width at creation time. Taps are passed on through
 * weak delegates or optional closures that capture the view weakly, so a tap does nothing if the
 * view is gone or has no handler. The channel view is both data source and delegate of its item
 * strip. Views whose taps need a weak pointer to themselves are wired up after `make_shared`, in
 * `build` or the factory.
 */
#include "kestrel/community/home/community_home_views.h"

#include <algorithm>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/screen.h"

namespace {

// Reads the screen's width on each call, without caching it.
double homeScreenWidth() { return ui::Screen::main().bounds().width(); }

std::shared_ptr<ui::Label> homeLabel(const ui::Rect& frame, const std::string& text, double size, const ui::Color& color) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setText(text);
  l->setFont(ui::Font::system(size));
  l->setTextColor(color);
  return l;
}

}  // namespace

// ---- HeaderView ---------------------------------------------------------------------------

HeaderView::HeaderView(const ui::Rect& frame) : ui::View(frame) {
  // A 4-wide bar runs down the left edge. The button's x is set from the screen's width, not the
  // header's, so it sits 100 from the screen's right edge.
  setBackgroundColor(ui::Color::white());
  titleThumbView_ = ui::View::make(ui::Rect(0, 0, 4, frame.height()));
  titleThumbView_->setBackgroundColor(ui::Color::rgb255(204, 204, 204));
  addSubview(titleThumbView_);
  titleLabel_ = homeLabel(ui::Rect(10, 9, 90, 16), "精彩频道", 14, ui::Color::rgb255(85, 85, 85));
  addSubview(titleLabel_);
  operationButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(homeScreenWidth() - 100, 8, 72, 21));
  operationButton_->setTitle("分类排行", ui::ControlState::Normal);
  operationButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  operationButton_->titleLabel()->setFont(ui::Font::system(14));
  operationButton_->layer()->setCornerRadius(11.5);
  operationButton_->setBackgroundColor(Configuration::mainTintColor());
  addSubview(operationButton_);
}

// Only the button's background takes the colour.
void HeaderView::setupMainTintColor(const ui::Color& color) { operationButton_->setBackgroundColor(color); }

// ---- RecommentChannelItemView ---------------------------------------------------------------

RecommentChannelItemView::RecommentChannelItemView(const ui::Rect& frame) : ui::View(frame) {
  // The cover is square, 5 narrower than a tile, and centred vertically. For example, a 375-wide
  // screen gives tiles of about 83.3 and covers of about 78.3.
  const double side = TVQGameRecommentChannelView::tileWidth() - 5;
  avatarImageView_ = std::make_shared<ui::ImageView>(ui::Rect(5, (frame.height() - side) / 2, side, side));
  avatarImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  avatarImageView_->setClipsToBounds(true);
  avatarImageView_->setImage(UIViewAdditions::skinImageWithImageName("avatar_placeholder"));
  addSubview(avatarImageView_);
  // A veil over the cover that takes no taps, so taps reach the tile beneath; the title label is
  // added after it, so the title sits above the veil.
  auto veil = ui::View::make(avatarImageView_->frame());
  veil->setBackgroundColor(ui::Color::white(0, 0.2));
  veil->setUserInteractionEnabled(false);
  addSubview(veil);
  const ui::Rect cover = avatarImageView_->frame();
  // The title is a 20-high band along the cover's bottom edge.
  titleLabel_ = homeLabel(ui::Rect(5, cover.maxY() - 20, side, 20), "", 13, ui::Color::white());
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  titleLabel_->setBackgroundColor(ui::Color::clear());
  addSubview(titleLabel_);
}

// ---- TVQGameRecommentChannelView ------------------------------------------------------------

double TVQGameRecommentChannelView::tileWidth() { return homeScreenWidth() / 4.5; }

// Inset 9 on each side. The header ends at 43 and the strip is `tileWidth() + 10` high, so the
// frame's `tileWidth() + 63` leaves 10 below the strip.
std::shared_ptr<TVQGameRecommentChannelView> TVQGameRecommentChannelView::defaultRecommentChannelView() {
  auto view = std::make_shared<TVQGameRecommentChannelView>(
      ui::Rect(9, 0, homeScreenWidth() - 18, tileWidth() + 38 + 25));
  view->build();
  return view;
}

TVQGameRecommentChannelView::TVQGameRecommentChannelView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::clear());
}

// Must run after the view is owned by a `shared_ptr`, because it and `itemStrip()` use
// `shared_from_this()`.
void TVQGameRecommentChannelView::build() {
  headerView_ = std::make_shared<HeaderView>(ui::Rect(0, 10, bounds().width(), 33));
  addSubview(headerView_);
  std::weak_ptr<TVQGameRecommentChannelView> weak =
      std::static_pointer_cast<TVQGameRecommentChannelView>(shared_from_this());
  headerView_->operationButton()->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->moreClicked();
      },
      ui::ControlEvent::TouchUpInside);
  addSubview(itemStrip());
}

// Created on first call, even from a const context. Constness is cast away so the view can
// register itself as the strip's data source and delegate. Each item is `tileWidth()` wide.
const std::shared_ptr<ui::HorizontalItemStrip>& TVQGameRecommentChannelView::itemStrip() const {
  if (!strip_) {
    auto self = std::const_pointer_cast<TVQGameRecommentChannelView>(
        std::static_pointer_cast<const TVQGameRecommentChannelView>(shared_from_this()));
    strip_ = ui::HorizontalItemStrip::make(ui::Rect(0, 43, bounds().width(), tileWidth() + 10), tileWidth());
    strip_->setBackgroundColor(ui::Color::white());
    strip_->setDataSource(std::static_pointer_cast<ui::HorizontalItemStripDataSource>(self));
    strip_->setStripDelegate(std::static_pointer_cast<ui::HorizontalItemStripDelegate>(self));
  }
  return strip_;
}

// Replaces the channels and reloads, creating the strip first if needed.
void TVQGameRecommentChannelView::setDataSource(Channels channels) {
  channels_ = std::move(channels);
  itemStrip()->reloadData();
}

void TVQGameRecommentChannelView::setupHeaderViewMainTintColor(const ui::Color& color) {
  if (headerView_) headerView_->setupMainTintColor(color);
}

// A reused view of the right type is kept; any other gets a new tile as high as the strip. An
// index out of range returns the tile unfilled, and a null channel leaves the tile's earlier image
// and title in place.
ui::ViewPtr TVQGameRecommentChannelView::viewForItemAtIndex(ui::HorizontalItemStrip& strip, long index,
                                                             ui::ViewPtr reusing) {
  auto tile = std::dynamic_pointer_cast<RecommentChannelItemView>(reusing);
  if (!tile) tile = std::make_shared<RecommentChannelItemView>(ui::Rect(0, 0, tileWidth(), strip.bounds().height()));
  if (index < 0 || index >= static_cast<long>(channels_.size())) return tile;
  const auto& channel = channels_[static_cast<size_t>(index)];
  UIViewAdditions::changeSkinIfNeededWithImageName(UIImageViewAdditions::placeholderImageView(tile->avatarImageView()),
                                                   "channel_conver_placeholder");
  if (channel) {
    UIImageViewAdditions::setImageWithURLStringNewPlaceholderImage(
        tile->avatarImageView(), channel->thumb, UIViewAdditions::skinImageWithImageName("channel_conver_placeholder"));
    tile->titleLabel()->setText(channel->title.description());
  }
  return tile;
}

void TVQGameRecommentChannelView::didSelectItemAtIndex(ui::HorizontalItemStrip&, long index) {
  // The index is passed on as given.
  if (auto d = delegate.lock()) d->hotChannelClickedAtIndex(index);
}

void TVQGameRecommentChannelView::moreClicked() {
  if (auto d = delegate.lock()) d->moreHotChannelClicked();
}

// ---- TVQGameHotTweetHeaderView --------------------------------------------------------------

TVQGameHotTweetHeaderView::TVQGameHotTweetHeaderView(const ui::Rect& frame) : ui::View(frame) {
  // The change button sits 170 from the right and the follow button 90 from the right. The follow
  // button keeps that distance when the header is resized, and the bottom rule stretches with the
  // width and stays on the bottom.
  setBackgroundColor(ui::Color::white());
  leftLineView_ = ui::View::make(ui::Rect(10, 10, 3, 16));
  leftLineView_->setBackgroundColor(Configuration::mainTintColor());
  addSubview(leftLineView_);
  channelNameLabel_ = homeLabel(ui::Rect(20, 8, 120, 20), "", 15, ui::Color::rgb255(51, 51, 51));
  addSubview(channelNameLabel_);
  changeTweetButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(frame.width() - 170, 7, 70, 23));
  changeTweetButton_->setTitle("换一批", ui::ControlState::Normal);
  changeTweetButton_->titleLabel()->setFont(ui::Font::system(13));
  changeTweetButton_->layer()->setCornerRadius(11.5);
  addSubview(changeTweetButton_);
  followMoreButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(frame.width() - 90, 7, 80, 23));
  followMoreButton_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
  followMoreButton_->setTitle("关注更多", ui::ControlState::Normal);
  followMoreButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  followMoreButton_->titleLabel()->setFont(ui::Font::system(13));
  followMoreButton_->setBackgroundColor(Configuration::mainTintColor());
  followMoreButton_->layer()->setCornerRadius(11.5);
  addSubview(followMoreButton_);
  auto bottom = ui::View::make(ui::Rect(0, frame.height() - 1, frame.width(), 1));
  bottom->setBackgroundColor(Configuration::mainBackgroundColor());
  bottom->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
  addSubview(bottom);
}

// The header is wired only after it is owned by a `shared_ptr`, so the tap closure can hold it
// weakly. The loader also sets the title and hides the change button, whose colour is the only one
// `setupMainTintColor` sets.
std::shared_ptr<TVQGameHotTweetHeaderView> TVQGameHotTweetHeaderView::loadHotTweetHeaderView() {
  auto header = std::make_shared<TVQGameHotTweetHeaderView>(ui::Rect(0, 0, homeScreenWidth(), kHeight));
  std::weak_ptr<TVQGameHotTweetHeaderView> weak = header;
  header->followMoreButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        auto self = weak.lock();
        if (self && self->didFollowMoreClickedBlock) self->didFollowMoreClickedBlock();
      },
      ui::ControlEvent::TouchUpInside);
  header->setupMainTintColor(Configuration::mainTintColor());
  header->channelNameLabel_->setText("精彩帖子");
  header->changeTweetButton_->setHidden(true);
  return header;
}

void TVQGameHotTweetHeaderView::setupMainTintColor(const ui::Color& color) {
  changeTweetButton_->setBackgroundColor(color);
}

// ---- TVQAlertFooter -------------------------------------------------------------------------

std::shared_ptr<TVQAlertFooter> TVQAlertFooter::make() {
  // The button is wired after construction for the same reason. The closure reads `type_` at tap
  // time, so a later `setType` changes what is reported.
  auto footer = std::make_shared<TVQAlertFooter>();
  std::weak_ptr<TVQAlertFooter> weak = footer;
  footer->button_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        auto self = weak.lock();
        if (self && self->buttonClickedBlock) self->buttonClickedBlock(self->type_);
      },
      ui::ControlEvent::TouchUpInside);
  return footer;
}

// The picture is 164×72 and centred at y 40; the button is 141×39 and centred 19 below it (40 + 72
// + 19 = 131). The footer starts as type 1.
TVQAlertFooter::TVQAlertFooter() : ui::View(ui::Rect(0, 0, homeScreenWidth(), height())) {
  picture_ = std::make_shared<ui::ImageView>(ui::Rect((homeScreenWidth() - 164) / 2, 40, 164, 72));
  addSubview(picture_);
  button_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect((homeScreenWidth() - 141) / 2, 40 + 72 + 19, 141, 39));
  button_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  button_->titleLabel()->setFont(ui::Font::system(16));
  button_->setBackgroundColor(Configuration::mainTintColor());
  button_->layer()->setCornerRadius(5);
  button_->setClipsToBounds(true);
  addSubview(button_);
  setType(1);
}

// Type 0 shows the follow picture and button; every other value shows the login ones.
void TVQAlertFooter::setType(long type) {
  type_ = type;
  picture_->setImage(ui::Image::named(type == 0 ? "not_follow" : "not_login"));
  button_->setTitle(type == 0 ? "去关注" : "登录", ui::ControlState::Normal);
}

// ---- TVQGameSearchBarView -------------------------------------------------------------------

std::shared_ptr<TVQGameSearchBarView> TVQGameSearchBarView::defaultSearchBarView() {
  // When the screen's pixel size matches either of the two listed sizes, 50 is subtracted instead
  // of 42, along with the 6. For example, a 414-wide screen that matches gives a 358-wide bar.
  const ui::Size pixels = ui::Screen::main().pixelSize();
  const bool plus = (pixels.width == 1242 && pixels.height == 2208) || (pixels.width == 1125 && pixels.height == 2001);
  auto bar = std::make_shared<TVQGameSearchBarView>(ui::Rect(0, 0, homeScreenWidth() - 6 - (plus ? 50 : 42), 30));
  std::weak_ptr<TVQGameSearchBarView> weak = bar;
  bar->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    auto self = weak.lock();
    if (self && self->didClickedBlock) self->didClickedBlock();
  }));
  return bar;
}

TVQGameSearchBarView::TVQGameSearchBarView(const ui::Rect& frame) : ui::View(frame) {
  layer()->setCornerRadius(4);
  setClipsToBounds(true);
  searchIconView_ = std::make_shared<ui::ImageView>(ui::Rect(6, 6, 20, 20));
  searchIconView_->setImage(ui::Image::named("icon_search_white"));
  addSubview(searchIconView_);
  searchLabel_ = homeLabel(ui::Rect(40, 0, 100, 30), "搜索频道", 14, ui::Color::rgb255(143, 228, 224));
  addSubview(searchLabel_);
  // Starts fully transparent, with the label hidden.
  setSearchBackGroundAlpha(0);
}

// The alpha is clamped to 0–1. The background is white level 0 at a tenth of that alpha, and the
// label takes the alpha itself; so 0.5 gives a background alpha of 0.05 and a half-visible label,
// and 2 acts as 1.
void TVQGameSearchBarView::setSearchBackGroundAlpha(double alpha) {
  const double a = std::clamp(alpha, 0.0, 1.0);
  setBackgroundColor(ui::Color::white(0, a * 0.1));
  searchLabel_->setAlpha(a);
}
