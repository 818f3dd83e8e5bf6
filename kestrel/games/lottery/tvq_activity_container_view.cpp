/*
 * Builds the activity switcher, a paged horizontal strip that serves as its own data source and
 * delegate, and the code-built GiftView its items come from. GiftView::loadView finds the
 * "GiftView" builder only after registerActivitySwitcherNibs has run. The strip's subviews scroll
 * with its content. After every layout and every offset change, placeFixedViews therefore moves
 * the title, arrows and line to the current offset. The arrows round the offset to the nearest
 * page and animate one page further, clamped to the item range.
 */
#include "kestrel/games/lottery/tvq_activity_container_view.h"

#include <algorithm>
#include <vector>

#include "platform/ui/animation/view_animation.h"
#include "platform/ui/window/screen.h"

namespace {

const ui::Color kSwitcherGrey = ui::Color::rgb255(136, 137, 139);
constexpr const char* kGiftViewText = "更多摇一摇活动，敬请期待";

}  // namespace

void registerActivitySwitcherNibs() {
  // The owner argument is ignored; each call builds a fresh item as wide as the main screen is at
  // that moment.
  ui::Nib::registerBuilder(GiftView::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    // A clear item as wide as a page: the gift and one line of text in the middle, between the
    // switcher's arrows.
    double w = ui::Screen::main().bounds().width();
    auto item = std::make_shared<GiftView>(ui::Rect(0, 0, w, TVQActivityContainerView::kHeight));
    item->setBackgroundColor(ui::Color::clear());
    // The card is inset 30 points on each side. On a 375-point screen it is 315 wide, and the
    // label, w - 142 wide from x 70, ends at 303, 12 points inside the card.
    auto card = ui::View::make(ui::Rect(30, 24, w - 60, 56));
    card->setBackgroundColor(ui::Color::white());
    card->layer()->setCornerRadius(6);
    card->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto picture = std::make_shared<ui::ImageView>(ui::Image::named("shake_gift"));
    picture->setFrame(ui::Rect(12, 4, 48, 48));
    auto text = ui::Label::make(ui::Rect(70, 18, w - 60 - 82, 20));
    text->setFont(ui::Font::system(14));
    text->setTextColor(ui::Color::rgb255(70, 75, 82));
    text->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    text->setText(kGiftViewText);
    card->addSubview(picture);
    card->addSubview(text);
    item->addSubview(card);
    // A single view, so instantiateLast returns this item.
    return std::vector<ui::ViewPtr>{item};
  });
}

std::shared_ptr<GiftView> GiftView::loadView() {
  return ui::Nib::instantiateLast<GiftView>(kNibName);
}

std::shared_ptr<TVQActivityContainerView> TVQActivityContainerView::loadView() {
  auto screen = ui::Screen::main().bounds();
  // The 100-point strip ends 64 points above the screen bottom: on a 667-point screen it spans 503
  // to 603.
  return make(ui::Rect(0, screen.height() - 164, screen.width(), kHeight));
}

std::shared_ptr<TVQActivityContainerView> TVQActivityContainerView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQActivityContainerView>(frame);
  // build runs after make_shared because it takes a weak pointer to the view.
  view->build();
  return view;
}

TVQActivityContainerView::TVQActivityContainerView(const ui::Rect& frame)
    : ui::HorizontalItemStrip(frame, frame.width()) {}

void TVQActivityContainerView::build() {
  double w = frame().width();
  titleLabel = ui::Label::make(ui::Rect(0, 0, w, 14));
  titleLabel->setText(kTitle);
  titleLabel->setFont(ui::Font::system(11));
  titleLabel->setTextAlignment(ui::TextAlignment::Center);
  titleLabel->setTextColor(kSwitcherGrey);
  titleLabel->setBackgroundColor(ui::Color::clear());

  // The targets hold only weak pointers, so buttons owned by the view do not keep it alive.
  std::weak_ptr<TVQActivityContainerView> weak = sharedAs<TVQActivityContainerView>();
  leftButton = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 18, kArrowWidth, 64));
  leftButton->setImage(ui::Image::named("switch_left.png"), ui::ControlState::Normal);
  leftButton->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->switchToLeft();
      },
      ui::ControlEvent::TouchUpInside);
  rightButton = ui::Button::make(ui::ButtonType::Custom, ui::Rect(w - kArrowWidth, 18, kArrowWidth, 64));
  rightButton->setImage(ui::Image::named("switch_right.png"), ui::ControlState::Normal);
  rightButton->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->switchToRight();
      },
      ui::ControlEvent::TouchUpInside);
  lineImageView = ui::ImageView::make(ui::Rect(0, 0, w, 20));
  lineImageView->setImage(ui::Image::named("xian.png"));
  lineImageView->setContentMode(ui::ContentMode::ScaleAspectFit);

  addSubview(titleLabel);
  addSubview(leftButton);
  addSubview(rightButton);
  addSubview(lineImageView);
}

void TVQActivityContainerView::didMoveToSuperview() {
  ui::HorizontalItemStrip::didMoveToSuperview();
  // Removal changes nothing; each move into a superview rewires the data source and delegate and
  // reloads.
  if (!superview()) return;
  auto self = sharedAs<TVQActivityContainerView>();
  setDataSource(std::weak_ptr<ui::HorizontalItemStripDataSource>(self));
  setStripDelegate(std::weak_ptr<ui::HorizontalItemStripDelegate>(self));
  setPagingEnabled(true);
  // One item per page: the item width equals the strip's width.
  setItemWidth(bounds().width());
  setShowsHorizontalScrollIndicator(false);
  reloadData();
}

void TVQActivityContainerView::layoutSubviews() {
  ui::HorizontalItemStrip::layoutSubviews();
  placeFixedViews();
}

void TVQActivityContainerView::contentOffsetDidChange(const ui::Point& oldOffset) {
  ui::HorizontalItemStrip::contentOffsetDidChange(oldOffset);
  // Without this every scroll step would slide the fixed views away with the content.
  placeFixedViews();
}

// The title, the arrows and the line keep their place over the scrolling items.
void TVQActivityContainerView::placeFixedViews() {
  // Before build has made the views there is nothing to place.
  if (!titleLabel) return;
  // Example: width 375 at page 2 gives offset 750, so the right arrow goes to x 750 + 375 - 17 =
  // 1108.
  double x = contentOffset().x, w = bounds().width();
  const std::vector<std::pair<ui::ViewPtr, ui::Rect>> places = {
      {lineImageView, ui::Rect(x, 0, w, 20)},
      {titleLabel, ui::Rect(x, 0, w, 14)},
      {leftButton, ui::Rect(x, 18, kArrowWidth, 64)},
      {rightButton, ui::Rect(x + w - kArrowWidth, 18, kArrowWidth, 64)},
  };
  // Only what moved is touched, so laying out again finds nothing to do.
  const auto& subs = subviews();
  // Holds only when the last four subviews are the line, title, left and right arrows, in that
  // order.
  bool onTop = subs.size() >= places.size();
  for (std::size_t i = 0; onTop && i < places.size(); ++i) {
    onTop = subs[subs.size() - places.size() + i] == places[i].first;
  }
  for (const auto& [fixed, place] : places) {
    if (fixed->frame() != place) fixed->setFrame(place);
    // Raising them in list order leaves exactly that order on top, so the next check passes.
    if (!onTop) bringSubviewToFront(fixed);
  }
}

long TVQActivityContainerView::currentItemIndex() const {
  double page = bounds().width();
  if (page <= 0) return 0;
  // Rounds to the nearest page: at width 375, offset 560 gives 1.49 + 0.5 → 1 and offset 570 gives
  // 2.02 → 2. The result is clamped to the last item and is 0 when there are no items.
  return std::clamp(static_cast<long>(contentOffset().x / page + 0.5), 0L, numberOfItems() > 0 ? numberOfItems() - 1 : 0L);
}

void TVQActivityContainerView::scrollToPage(long page) {
  // Clamping means switchToRight on the last page animates to the page it is already on.
  page = std::clamp(page, 0L, std::max(0L, numberOfItems() - 1));
  ui::Point target(page * bounds().width(), contentOffset().y);
  ui::ViewAnimation::animate(kPageDuration, 0, ui::AnimationOption::CurveEaseInOut,
                             [&] { setContentOffset(target); });
}

void TVQActivityContainerView::switchToLeft() {
  if (currentItemIndex() > 0) scrollToPage(currentItemIndex() - 1);
}

void TVQActivityContainerView::switchToRight() { scrollToPage(currentItemIndex() + 1); }

void TVQActivityContainerView::createSwipeView() {
  // A second 75-point strip below the title, fed by the same methods, which ignore which strip
  // calls them.
  swipeView = ui::HorizontalItemStrip::make(ui::Rect(0, 20, bounds().width(), 75), bounds().width());
  auto self = sharedAs<TVQActivityContainerView>();
  swipeView->setDataSource(std::weak_ptr<ui::HorizontalItemStripDataSource>(self));
  swipeView->setStripDelegate(std::weak_ptr<ui::HorizontalItemStripDelegate>(self));
  swipeView->setPagingEnabled(true);
  addSubview(swipeView);
}

ui::ViewPtr TVQActivityContainerView::viewForItemAtIndex(ui::HorizontalItemStrip&, long, ui::ViewPtr reusing) {
  // A reused view comes back unchanged and the index is ignored, so every item is the same kind of
  // gift view.
  if (reusing) return reusing;
  ui::ViewPtr item = GiftView::loadView();
  // An empty view stands in when the layout file yields no GiftView.
  return item ? item : ui::View::make();
}

void TVQActivityContainerView::didSelectItemAtIndex(ui::HorizontalItemStrip&, long) {
  // Any item tap tells the delegate; nothing happens once the delegate is gone.
  if (auto delegate = delegateAcitivity.lock()) delegate->didActivityClicked();
}
