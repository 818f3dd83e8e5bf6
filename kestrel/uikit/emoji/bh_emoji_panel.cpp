/*
 * Builds the emoji keyboard panel: BHEmojiPanel owns one BHEmojiCollectionView per tab item and a
 * BHEmojiTabBar along its bottom edge, and keeps only the selected tab's grid visible. Each grid
 * is a paged scroll view of BHEmojiView buttons with a page control, laid out a fixed delay after
 * it joins a superview. Each emoji button renders its glyph to an image on a background queue and
 * applies it on the main run loop only if it still shows the same item. Tab taps go from the bar's
 * buttons to the panel, which swaps the visible grid; emoji and delete taps go to the keyboard's
 * delegates.
 */
#include "kestrel/uikit/emoji/bh_emoji_panel.h"

#include <cmath>

#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/window/screen.h"

namespace {

const ui::Color kGridBackground = ui::Color::rgb255(248, 252, 253);
const ui::Color kGrey136 = ui::Color::rgb255(136, 136, 136);
const ui::Color kGrey204 = ui::Color::rgb255(204, 204, 204);

// Read at construction only: the panel, bar and grid widths do not follow later screen changes.
double screenWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

// ---- BHEmojiView --------------------------------------------------------------------------

BHEmojiView::BHEmojiView(const ui::Rect& frame) : ui::Button(ui::ButtonType::Custom, frame) {
  setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
  setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
}

void BHEmojiView::setItem(BHEmojiItemPtr item) {
  item_ = std::move(item);
  // A null item is stored but leaves the frame and background image as they were.
  if (!item_) return;
  const std::string text = item_->emojiStr;
  ui::Size size = ui::textSize(text, ui::Font::system(kFontSize));
  ui::Rect frame = this->frame();
  // Replaces the width and height the grid gave (27 by 32) with the glyph's measured size, keeping
  // the origin.
  setFrame(ui::Rect(frame.origin.x, frame.origin.y, size.width, size.height));
  // An empty measurement draws no image.
  if (size.width <= 0 || size.height <= 0) return;
  double scale = ui::Screen::main().scale();
  // A weak pointer, so queued drawing does not keep a discarded button alive.
  std::weak_ptr<BHEmojiView> weak = sharedAs<BHEmojiView>();
  BHEmojiItemPtr shown = item_;
  base::Queue::global()->async([weak, shown, text, size, scale] {
    ui::ImagePtr image;
    {
      // The context is scoped so the image is taken before the context ends.
      ui::GraphicsContext context(size, scale);
      context.drawText(text, ui::Rect(ui::Point(), size), ui::Font::system(kFontSize), ui::Color::black(),
                       ui::TextAlignment::Center);
      image = context.makeImage();
    }
    base::RunLoop::main().async([weak, shown, image] {
      auto view = weak.lock();
      // If the button was given another item meanwhile, the stale image is dropped. The match is
      // by pointer, so an equal but different item also drops it.
      if (view && view->item_ == shown) view->setBackgroundImage(image, ui::ControlState::Normal);
    });
  });
}

// ---- BHTabbarButton -----------------------------------------------------------------------

BHTabbarButton::BHTabbarButton(const ui::Rect& frame) : ui::Button(ui::ButtonType::Custom, frame) {
  setBackgroundColor(ui::Color::white());
}

void BHTabbarButton::setSelected(bool selected) {
  ui::Button::setSelected(selected);
  // Keeps the background colour in step with the base selection state.
  setBackgroundColor(selected ? kGrey204 : ui::Color::white());
}

// ---- BHEmojiTabBar ------------------------------------------------------------------------

std::shared_ptr<BHEmojiTabBar> BHEmojiTabBar::emojiTabBar() { return std::make_shared<BHEmojiTabBar>(); }

// Starts at x = -1 and is 2 points wider than the screen, so the 0.5-point side borders sit just
// off screen.
BHEmojiTabBar::BHEmojiTabBar() : ui::View(ui::Rect(-1, 0, screenWidth() + 2, kHeight)) {
  setBackgroundColor(ui::Color::white());
  layer()->setBorderWidth(0.5);
  layer()->setBorderColor(kGrey136);
}

void BHEmojiTabBar::setItems(std::vector<BHEmojiTabItemPtr> items) {
  items_ = std::move(items);
  setupTab();
}

void BHEmojiTabBar::setupTab() {
  // Iterates over a copy while removing, which also removes the old delete button.
  for (auto subviews = this->subviews(); auto& view : subviews) view->removeFromSuperview();
  currentTab_.reset();
  auto self = sharedAs<BHEmojiTabBar>();
  for (size_t i = 0; i < items_.size(); ++i) {
    // Tab i sits at x = 55 × i; for example, the third tab is at 110.
    auto button = std::make_shared<BHTabbarButton>(ui::Rect(kTabWidth * static_cast<double>(i), 0, kTabWidth, kHeight));
    auto image = ui::Image::named(items_[i] ? items_[i]->tabImageStr : std::string());
    button->setImage(image, ui::ControlState::Normal);
    button->setImage(image, ui::ControlState::Highlighted);
    // The tag is the tab's index, passed on to the item delegate.
    button->setTag(static_cast<long>(i));
    button->addTarget(self, &BHEmojiTabBar::tabItemSelect, ui::ControlEvent::TouchUpInside);
    if (i == 0) {
      button->setSelected(true);
      currentTab_ = button;
    }
    addSubview(button);
  }
  // At the bar's right end: on a 375-wide screen, maxX is -1 + 377 = 376, so x = 321.
  deleteButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(frame().maxX() - kTabWidth, 0, kTabWidth, kHeight));
  deleteButton_->setImage(ui::Image::named("icon_delete_emoji.png"), ui::ControlState::Normal);
  deleteButton_->layer()->setBorderWidth(0.5);
  deleteButton_->layer()->setBorderColor(kGrey204);
  deleteButton_->addTarget(self, &BHEmojiTabBar::deleteBtnClicked, ui::ControlEvent::TouchUpInside);
  addSubview(deleteButton_);
}

void BHEmojiTabBar::tabItemSelect(ui::Button& button) {
  // Tapping the tab already selected first deselects it here, then the next line selects it again,
  // so it stays selected.
  if (currentTab_) currentTab_->setSelected(false);
  button.setSelected(!button.isSelected());
  currentTab_ = button.sharedAs<ui::Button>();
  if (auto delegate = itemDelegate_.lock()) delegate->didSelectTabbarItemAtIndex(button.tag());
}

void BHEmojiTabBar::deleteBtnClicked(ui::Button&) {
  if (auto delegate = deleteBtnDelegate_.lock()) delegate->didClickedDeleteButton();
}

// ---- BHEmojiCollectionView ----------------------------------------------------------------

std::shared_ptr<BHEmojiCollectionView> BHEmojiCollectionView::emojiCollectionViewWithTabItem(BHEmojiTabItemPtr tabItem) {
  // setup runs on the object owned by the shared pointer, because it passes this view to the
  // scroll view as its delegate through sharedAs.
  auto view = std::make_shared<BHEmojiCollectionView>(std::move(tabItem));
  view->setup();
  return view;
}

BHEmojiCollectionView::BHEmojiCollectionView(BHEmojiTabItemPtr tabItem)
    : ui::View(ui::Rect(0, 0, screenWidth(), kHeight)), emojiTabIem_(std::move(tabItem)) {
  setBackgroundColor(kGridBackground);
}

BHEmojiCollectionView::~BHEmojiCollectionView() {
  emojiTabIem_.reset();
  // Detaches itself from a scroll view that outlives the grid.
  if (auto scroll = emojiScrollView_.lock()) scroll->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>());
}

void BHEmojiCollectionView::setup() {
  double width = bounds().width(), height = bounds().height();
  // The scroll view is 30 points shorter than the grid: 215 - 30 = 185.
  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, width, height - 30));
  scroll->setPagingEnabled(true);
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setShowsVerticalScrollIndicator(false);
  scroll->setScrollsToTop(false);
  scroll->setDelaysContentTouches(true);
  scroll->setCanCancelContentTouches(false);
  scroll->setBackgroundColor(kGridBackground);
  scroll->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(sharedAs<BHEmojiCollectionView>()));
  addSubview(scroll);
  emojiScrollView_ = scroll;

  // The dots sit at y = 185 - 50 = 135, over the scroll view's lower part; they show no pages
  // until reloadData counts them.
  auto dots = ui::PageControl::make(ui::Rect(0, scroll->frame().maxY() - 50, width, 30));
  dots->setBackgroundColor(kGridBackground);
  dots->setHidesForSinglePage(true);
  dots->setDefersCurrentPageDisplay(true);
  dots->setCurrentPageIndicatorTintColor(kGrey136);
  dots->setPageIndicatorTintColor(kGrey204);
  dots->setNumberOfPages(0);
  addSubview(dots);
  emojiPageControl_ = dots;
}

long BHEmojiCollectionView::columnsPerRow() {
  double pixels = ui::Screen::main().pixelSize().width;
  // The pixel width is rounded before comparing, so a fractional width still matches.
  if (std::lround(pixels) == 1242) return 9;
  if (std::lround(pixels) == 1125 || std::lround(pixels) == 750) return 8;
  return 7;
}

void BHEmojiCollectionView::didMoveToSuperview() {
  if (!superview()) return;
  std::weak_ptr<BHEmojiCollectionView> weak = sharedAs<BHEmojiCollectionView>();
  // Runs on each move into a superview; the weak pointer skips the reload if the grid is freed
  // first.
  base::RunLoop::main().after(kLayoutDelay, [weak] {
    if (auto view = weak.lock()) view->reloadData();
  });
}

void BHEmojiCollectionView::reloadData() {
  auto scroll = emojiScrollView_.lock();
  // With no scroll view, tab item or emoji, it returns before removing anything, so any earlier
  // buttons stay.
  if (!scroll || !emojiTabIem_ || emojiTabIem_->emojiItems.empty()) return;
  // Only buttons are removed; other subviews of the scroll view stay.
  for (auto subviews = scroll->subviews(); auto& view : subviews)
    if (std::dynamic_pointer_cast<ui::Button>(view)) view->removeFromSuperview();
  long columns = columnsPerRow();
  long perPage = kRows * columns;
  double width = bounds().width();
  auto self = sharedAs<BHEmojiCollectionView>();
  const auto& items = emojiTabIem_->emojiItems;
  for (size_t i = 0; i < items.size(); ++i) {
    long k = static_cast<long>(i);
    long page = k / perPage;
    // With 7 columns a page holds 21 buttons. Item 23 is on page 1, column 2: x = 43 × 2 + 16 +
    // width = 102 + width.
    double x = (kItemWidth + kPaddingX) * static_cast<double>(k % columns) + kPaddingX + static_cast<double>(page) * width;
    // Item 23's row is 23 / 7 - 3 × 1 = 0, so y = 10 at the top of its page.
    double y = (kItemHeight + kPaddingY) * static_cast<double>(k / columns - kRows * page) + kPaddingY;
    auto button = std::make_shared<BHEmojiView>(ui::Rect(x, y, kItemWidth, kItemHeight));
    button->setItem(items[i]);
    button->setTag(k);
    button->addTarget(self, &BHEmojiCollectionView::emojiItemButtonClicked, ui::ControlEvent::TouchUpInside);
    scroll->addSubview(button);
  }
  long count = static_cast<long>(items.size());
  // Rounds up: 23 items on 21-button pages give 2 pages.
  long pages = count / perPage + (count % perPage ? 1 : 0);
  if (auto dots = emojiPageControl_.lock()) dots->setNumberOfPages(pages);
  // The content is whole grid widths, so paging stops at page boundaries.
  scroll->setContentSize(ui::Size(static_cast<double>(pages) * width, scroll->bounds().height()));
}

void BHEmojiCollectionView::emojiItemButtonClicked(ui::Button& button) {
  auto* view = dynamic_cast<BHEmojiView*>(&button);
  if (!view) return;
  if (auto delegate = delegate_.lock()) delegate->didSelecteEmojiItem(view->item(), view->tag());
}

void BHEmojiCollectionView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  double width = scrollView.bounds().width();
  if (width <= 0) return;
  // Rounds to the nearest page: an offset of 0.6 × width gives floor(0.1) + 1 = 1, and 0 gives
  // floor(-0.5) + 1 = 0.
  long page = static_cast<long>(std::floor((scrollView.contentOffset().x - width / 2) / width)) + 1;
  if (auto dots = emojiPageControl_.lock()) dots->setCurrentPage(page);
}

// ---- BHEmojiPanel -------------------------------------------------------------------------

std::shared_ptr<BHEmojiPanel> BHEmojiPanel::emojiPanelWithKayboard(std::weak_ptr<BHEmojiCollectionViewDelegate> items,
                                                                   std::weak_ptr<BHEmojiTabbarDeleteBtnDelegate> deletes,
                                                                   std::vector<BHEmojiTabItemPtr> tabItems) {
  auto panel = std::make_shared<BHEmojiPanel>();
  auto& bar = panel->emojiTabbar();
  // The bar is added before the grids, and reloadData brings it back to the front above them.
  panel->addSubview(bar);
  bar->setDeleteBtnDelegate(std::move(deletes));
  // Stored before setTabItems, so every grid built there gets the keyboard as its delegate.
  panel->keyboardItems_ = std::move(items);
  panel->setTabItems(std::move(tabItems));
  return panel;
}

BHEmojiPanel::BHEmojiPanel() : ui::View(ui::Rect(0, 0, screenWidth(), kHeight)) {}

const std::shared_ptr<BHEmojiTabBar>& BHEmojiPanel::emojiTabbar() {
  // Created lazily and placed on the bottom edge, at y = 215 - 40 = 175. The panel makes itself
  // the bar's item delegate, so this first runs once the panel is in a shared pointer.
  if (!emojiTabbar_) {
    emojiTabbar_ = BHEmojiTabBar::emojiTabBar();
    ui::Rect frame = emojiTabbar_->frame();
    frame.origin.y = bounds().height() - frame.height();
    emojiTabbar_->setFrame(frame);
    emojiTabbar_->setItemDelegate(std::static_pointer_cast<BHEmojiTabbarItemDelegate>(sharedAs<BHEmojiPanel>()));
  }
  return emojiTabbar_;
}

void BHEmojiPanel::setTabItems(std::vector<BHEmojiTabItemPtr> tabItems) {
  tabItems_ = std::move(tabItems);
  reloadData();
}

void BHEmojiPanel::reloadData() {
  // Discards every old grid. setItems rebuilds the bar, so the first tab is selected again
  // together with the first grid.
  for (auto& grid : emojCollectionViews_) grid->removeFromSuperview();
  emojCollectionViews_.clear();
  emojiCollcectionView_.reset();
  emojiTabbar()->setItems(tabItems_);
  for (size_t i = 0; i < tabItems_.size(); ++i) {
    auto grid = BHEmojiCollectionView::emojiCollectionViewWithTabItem(tabItems_[i]);
    grid->setDelegate(keyboardItems_);
    emojCollectionViews_.push_back(grid);
    addSubview(grid);
    if (i == 0) emojiCollcectionView_ = grid;
    // Only the first grid shows. Each grid covers the whole panel, so the bar is brought forward
    // after them.
    grid->setHidden(i != 0);
  }
  bringSubviewToFront(emojiTabbar());
}

void BHEmojiPanel::didSelectTabbarItemAtIndex(long index) {
  // An index with no grid, or the tab already shown, changes nothing.
  if (index < 0 || index >= static_cast<long>(emojCollectionViews_.size())) return;
  auto grid = emojCollectionViews_[static_cast<size_t>(index)];
  if (grid == emojiCollcectionView_) return;
  if (emojiCollcectionView_) emojiCollcectionView_->setHidden(true);
  grid->setHidden(false);
  emojiCollcectionView_ = grid;
}
