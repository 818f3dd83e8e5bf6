/*
 * Lays out a horizontally scrolling row of title buttons with a moving indicator under the
 * selected one, plus the grid of category buttons used elsewhere. setup builds the scroll view,
 * the optional shadows, the optional manager button and the indicator; reloadData then makes one
 * button per menu item, spaces them and places the indicator on the selected index. A tap flows
 * from menuButtonSelected through setSelectedIndex, which scrolls the tab into view and then moves
 * the indicator, and only then reports the new index to the delegate. TVQCategoryView lays out
 * titles three to a row and reports the tapped title and index to its completion.
 */
#include "kestrel/uikit/menu/tab_scroll_menu.h"

#include <algorithm>
#include <cmath>

#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/views/table_additions.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/uikit/views/tvq_skin_tint_color.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/window/screen.h"

// ---- TabIndicatorView --------------------------------------------------------------------

TabIndicatorView::TabIndicatorView(const ui::Rect& frame) : ui::ImageView(frame), indicatorWidth_(frame.size.width) {
  // Plain views get this solid colour; setIndicatorTintColor and reloadData replace it.
  setBackgroundColor(ui::Color(0.888, 0.026, 0.034, 1));
}

std::shared_ptr<TabIndicatorView> TabIndicatorView::initIndicatorView() {
  return std::make_shared<TabIndicatorView>(ui::Rect(0, 0, 50, 2));
}

void TabIndicatorView::setIndicatorWidth(double width) {
  indicatorWidth_ = width;
  auto f = frame();
  // Only the width changes; origin and height are kept.
  setFrame(ui::Rect(f.origin.x, f.origin.y, width, f.size.height));
}

// ---- TabScrollMenu -----------------------------------------------------------------------

TabScrollMenu::TabScrollMenu(const ui::Rect& frame) : ui::View(frame) { applyDefaults(); }

void TabScrollMenu::applyDefaults() {
  tabIndicatorPositionType = TabIndicatorPosition::Center;
  hasShadowForBoth = true;
  setBackgroundColor(ui::Color::white());
}

void TabScrollMenu::awakeFromNib() { applyDefaults(); }

void TabScrollMenu::willMoveToSuperview(const ui::ViewPtr& newSuperview) {
  // Called on every move into a superview, so each move rebuilds the menu and resets the selection
  // to 0; a move out (null superview) changes nothing.
  if (newSuperview) setup();
}

void TabScrollMenu::setup() {
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  selectedIndex_ = 0;
  // A later set-up (a move into another superview) builds everything again.
  if (scrollView_) scrollView_->removeFromSuperview();
  if (leftShadowView_) leftShadowView_->removeFromSuperview();
  if (rightShadowView_) rightShadowView_->removeFromSuperview();
  if (managerMenusButton_) managerMenusButton_->removeFromSuperview();
  leftShadowView_.reset();
  rightShadowView_.reset();
  managerMenusButton_.reset();
  menuButtons_.clear();

  // The manager button is a square as high as the bar at the right edge, so the shadows and scroll
  // view are sized against its left side.
  double w = bounds().size.width, h = bounds().size.height;
  if (hasManagerButton) {
    managerMenusButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(w - h, 0, h, h));
    managerMenusButton_->setBackgroundColor(backgroundColor());
    managerMenusButton_->setImage(ui::Image::named("managerMenuButton"), ui::ControlState::Normal);
    managerMenusButton_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    std::weak_ptr<TabScrollMenu> weak = std::static_pointer_cast<TabScrollMenu>(shared_from_this());
    managerMenusButton_->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->managerMenusButtonClicked();
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(managerMenusButton_);
  }
  if (hasShadowForBoth) {
    leftShadowView_ = std::make_shared<ui::ImageView>(ui::Image::named("leftShadow"));
    leftShadowView_->setFrame(ui::Rect(0, 0, kShadowWidth, h));
    leftShadowView_->setHidden(true);
    leftShadowView_->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin);
    addSubview(leftShadowView_);
    // The right shadow sits left of the manager button when there is one, else at the right edge.
    double right = managerMenusButton_ ? managerMenusButton_->frame().origin.x : w;
    rightShadowView_ = std::make_shared<ui::ImageView>(ui::Image::named("rightShadow"));
    rightShadowView_->setFrame(ui::Rect(right - kShadowWidth, 0, kShadowWidth, h));
    rightShadowView_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    addSubview(rightShadowView_);
  }
  double x = hasShadowForBoth ? kShadowWidth : 0;
  // Example: w 375, h 44, shadow width s, manager button on: the scroll view starts at s and is
  // 375 - 2s - 44 wide.
  double width = w - (hasShadowForBoth ? 2 * kShadowWidth : 0) - (managerMenusButton_ ? h : 0);
  scrollView_ = ui::ScrollView::make(ui::Rect(x, 0, width, h));
  scrollView_->setScrollsToTop(false);
  scrollView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(
      std::static_pointer_cast<TabScrollMenu>(shared_from_this())));

  if (indicatorImage) {
    indicatorView_ = std::make_shared<TabIndicatorView>(ui::Rect(0, 0, 50, indicatorImage->size().height));
    indicatorView_->setImage(indicatorImage);
    indicatorView_->setBackgroundColor(ui::Color::clear());
  } else {
    indicatorView_ = TabIndicatorView::initIndicatorView();
  }
  // A tint set before setup is applied to the new indicator.
  if (indicatorTintColor_) indicatorView_->setBackgroundColor(indicatorTintColor_);
  // The indicator stays invisible until reloadData has a selected button to place it under.
  indicatorView_->setAlpha(0);
  scrollView_->addSubview(indicatorView_);
  // Index 0 puts the scroll view beneath the shadows and the manager button, so they draw over the
  // scrolling titles.
  insertSubview(scrollView_, 0);
}

void TabScrollMenu::setIndicatorTintColor(std::optional<ui::Color> color) {
  indicatorTintColor_ = std::move(color);
  // reloadData later paints the indicator with the skin tint, so this colour lasts only until the
  // next reload.
  if (indicatorView_) indicatorView_->setBackgroundColor(indicatorTintColor_);
}

std::shared_ptr<ui::Button> TabScrollMenu::getButtonWithMenu(const TabItem& menu) const {
  double h = bounds().size.height;
  // The title is measured with no limit on width and at most h - 10 high; the button gets exactly
  // the measured width and the bar's full height.
  auto measured = ui::boundingRect(menu.title, ui::Size(HUGE_VAL, h - 10),
                                   ui::DrawingOptions::UsesLineFragmentOrigin | ui::DrawingOptions::UsesFontLeading |
                                       ui::DrawingOptions::TruncatesLastVisibleLine,
                                   menu.titleFont);
  auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, measured.size.width, h));
  button->titleLabel()->setFont(menu.titleFont);
  button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
  button->setTitle(menu.title, ui::ControlState::Normal);
  button->setTitleColor(menu.titleNormalColor, ui::ControlState::Normal);
  button->setTitleColor(menu.titleHighlightedColor, ui::ControlState::Highlighted);
  button->setTitleColor(menu.titleSelectedColor, ui::ControlState::Selected);
  return button;
}

void TabScrollMenu::removeAllButtonSubviews() {
  for (auto& button : menuButtons_) button->removeFromSuperview();
}

void TabScrollMenu::reloadData() {
  // reloadData can run before the view joins a superview; setup is then run here first.
  if (!scrollView_) setup();
  removeAllButtonSubviews();
  menuButtons_.clear();
  std::vector<std::shared_ptr<ui::Button>> buttons;
  double total = 0, estimate = 0;
  for (size_t i = 0; i < menus.size(); ++i) {
    auto button = getButtonWithMenu(*menus[i]);
    button->setTag(kButtonTagBase + static_cast<long>(i));
    std::weak_ptr<TabScrollMenu> weak = std::static_pointer_cast<TabScrollMenu>(shared_from_this());
    button->addTarget(
        [weak](ui::Control& sender, const ui::Event*) {
          if (auto self = weak.lock()) self->menuButtonSelected(static_cast<ui::Button&>(sender));
        },
        ui::ControlEvent::TouchUpInside);
    double width = button->frame().size.width;
    total += width;
    // The estimate counts kFirstX for the first button and width plus kGap for each later one; it
    // only decides whether to spread the buttons evenly.
    estimate += i == 0 ? kFirstX : width + kGap;
    buttons.push_back(button);
  }
  double scrollWidth = scrollView_->bounds().size.width;
  double h = bounds().size.height;
  bool uniform = shouldUniformizeMenus && estimate < scrollWidth;
  // Worked example: a 300-point scroll view and buttons of 40, 50 and 60 (total 150) give gap (300
  // - 150) / 4 = 37.5, so x is 37.5, 115 and 202.5 and the last button ends at 262.5.
  double gap = uniform ? (scrollWidth - total) / static_cast<double>(menus.size() + 1) : kGap;
  double right = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    auto& button = buttons[i];
    auto f = button->frame();
    double x = i == 0 ? (uniform ? gap : kFirstX) : right + gap;
    // Buttons are as high as the bar, so the centering term comes to 0 unless a button's height
    // differs from h.
    button->setFrame(ui::Rect(x, (h - f.size.height) / 2, f.size.width, f.size.height));
    right = x + f.size.width;
    scrollView_->addSubview(button);
    menuButtons_.push_back(button);
  }
  // Ten points of padding after the last button: 262.5 gives a content width of 272.5.
  scrollView_->setContentSize(ui::Size(10 + right, scrollView_->bounds().size.height));
  // selectedIndex_ was set to 0 by setup, so after a fresh set-up the first tab is selected; with
  // no menus no button is selected and the indicator stays invisible.
  if (selectedIndex_ < menuButtons_.size()) {
    auto& button = menuButtons_[selectedIndex_];
    button->setSelected(true);
    indicatorView_->setAlpha(1);
    setupIndicatorFrame(button->frame(), false, false);
  }
  // The skin tint overrides any item's own selected colour and any indicator tint.
  setupMenuItemButtonSelectedColor(TVQSkinTintColor());
  indicatorView_->setBackgroundColor(TVQSkinTintColor());
  // Called directly so the shadows match the new content width before any scroll happens.
  scrollViewDidScroll(*scrollView_);
}

void TabScrollMenu::setupMenuItemButtonSelectedColor(const std::optional<ui::Color>& color) {
  for (auto& button : menuButtons_) button->setTitleColor(color, ui::ControlState::Selected);
}

std::shared_ptr<ui::Button> TabScrollMenu::menuButtonAtIndex(size_t index) const {
  return index < menuButtons_.size() ? menuButtons_[index] : nullptr;
}

ui::Rect TabScrollMenu::rectForSelectedItemAtIndex(size_t index) const {
  auto button = menuButtonAtIndex(index);
  return button ? button->frame() : ui::Rect();
}

void TabScrollMenu::setupIndicatorFrame(const ui::Rect& tabRect, bool animated, bool callDelegate) {
  if (!indicatorView_) return;
  // An indicator picture is drawn 6 points wider than the tab, 3 on each side; a plain bar matches
  // the tab width.
  double extra = indicatorImage ? 6 : 0;
  double h = bounds().size.height;
  double ih = indicatorView_->frame().size.height;
  double y = 0;
  switch (tabIndicatorPositionType) {
    case TabIndicatorPosition::Top: y = 0; break;
    case TabIndicatorPosition::Center: y = h / 2 - ih / 2; break;
    case TabIndicatorPosition::Bottom: y = h - ih; break;
  }
  ui::Rect target(tabRect.origin.x - extra / 2, y, tabRect.size.width + extra, ih);
  std::weak_ptr<TabScrollMenu> weak = std::static_pointer_cast<TabScrollMenu>(shared_from_this());
  auto finish = [weak, callDelegate](bool) {
    auto self = weak.lock();
    if (!self || !callDelegate) return;
    // The delegate hears only when callDelegate is set, and gets the index as it stands when the
    // move ends.
    if (auto listener = self->delegate.lock()) listener->scrollMenuDidSelected(*self, self->selectedIndex_);
  };
  if (!animated) {
    indicatorView_->setFrame(target);
    finish(true);
    return;
  }
  auto indicator = indicatorView_;
  ui::View::animate(kIndicatorDuration, 0, ui::AnimationOption::CurveLinear,
                    [indicator, target] { indicator->setFrame(target); }, finish);
}

void TabScrollMenu::setSelectedIndex(size_t index, bool animated, bool calledDelegate) {
  // Picking the current index, or one past the buttons, does nothing: no scroll, no indicator move
  // and no delegate call.
  if (index == selectedIndex_ || index >= menuButtons_.size()) return;
  auto button = menuButtons_[index];
  if (auto previous = menuButtonAtIndex(selectedIndex_)) previous->setSelected(false);
  button->setSelected(true);
  selectedIndex_ = index;
  std::weak_ptr<TabScrollMenu> weak = std::static_pointer_cast<TabScrollMenu>(shared_from_this());
  auto scroll = scrollView_;
  auto rect = button->frame();
  ui::View::animate(
      kSelectionDuration, 0, ui::AnimationOption::CurveLinear,
      [scroll, rect] { UIScrollViewAdditions::scrollRectToVisibleCenteredOn(*scroll, rect, false); },
      [weak, button, animated, calledDelegate](bool) {
        // The indicator moves only after the scroll animation ends, using the button's frame at
        // that moment.
        if (auto self = weak.lock()) self->setupIndicatorFrame(button->frame(), animated, calledDelegate);
      });
}

void TabScrollMenu::menuButtonSelected(ui::Button& button) {
  // Every button but the tapped one is deselected here, so a tap on the tab already selected
  // leaves it selected without telling the delegate.
  for (auto& other : menuButtons_) other->setSelected(other.get() == &button);
  setSelectedIndex(static_cast<size_t>(button.tag() - kButtonTagBase), true, true);
}

void TabScrollMenu::managerMenusButtonClicked() {
  if (auto listener = delegate.lock()) listener->scrollMenuDidManagerSelected(*this);
}

void TabScrollMenu::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (!leftShadowView_ || !rightShadowView_) return;
  // The content width is truncated so a fractional content width just above the view width does
  // not show the shadows.
  double contentWidth = std::trunc(scrollView.contentSize().width);
  double width = scrollView.bounds().size.width;
  if (contentWidth <= width) {
    leftShadowView_->setHidden(true);
    rightShadowView_->setHidden(true);
    return;
  }
  double offset = scrollView.contentOffset().x;
  leftShadowView_->setHidden(offset <= 0);
  // Worked example: content 500, width 300: at offset 0 only the right shadow shows, at 200 only
  // the left one, and between them both.
  rightShadowView_->setHidden(offset + width >= contentWidth);
}

// ---- TVQCategoryView ---------------------------------------------------------------------

std::shared_ptr<TVQCategoryView> TVQCategoryView::make(const std::vector<std::string>& titles) {
  double W = ui::Screen::main().bounds().size.width;
  // (n + 2) / 3 rounds up: 7 titles give 3 rows and a height of 48 × 3 + 15 = 159; no titles still
  // get one row.
  long rows = std::max<long>(1, static_cast<long>((titles.size() + 2) / 3));
  auto view = std::make_shared<TVQCategoryView>(ui::Rect(0, 0, W, 48.0 * static_cast<double>(rows) + 15));
  view->build(titles);
  return view;
}

std::shared_ptr<ui::Button> TVQCategoryView::buttonWithTitle(const std::string& title) const {
  double W = ui::Screen::main().bounds().size.width;
  // Three buttons share the width less 60 points of margin: on a 375-point screen each is 105
  // wide.
  auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, (W - 60) / 3, 34));
  button->titleLabel()->setFont(ui::Font::system(15));
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(ui::Color::rgb255(85, 85, 85), ui::ControlState::Normal);
  button->setTitleColor(ui::Color::white(), ui::ControlState::Selected);
  if (auto tint = TVQSkinTintColor()) {
    button->setBackgroundImage(UIImageAdditions::imageWithColor(*tint), ui::ControlState::Selected);
  }
  button->setBackgroundImage(UIImageAdditions::imageWithColor(ui::Color::rgb255(245, 245, 245)),
                             ui::ControlState::Normal);
  button->layer()->setCornerRadius(4);
  button->setClipsToBounds(true);
  button->layer()->setBorderWidth(0.5);
  button->layer()->setBorderColor(ui::Color::rgb255(238, 238, 238));
  return button;
}

void TVQCategoryView::build(const std::vector<std::string>& titles) {
  double W = ui::Screen::main().bounds().size.width;
  for (size_t i = 0; i < titles.size(); ++i) {
    auto button = buttonWithTitle(titles[i]);
    button->setTag(static_cast<long>(i));
    double half = button->frame().size.width / 2;
    double cy = 48.0 * static_cast<double>(i / 3) + 31;
    // On a 375-point screen the columns are centred at 67.5, 187.5 and 307.5, which leaves 15
    // points at each side and between buttons; rows are centred at 31, 79, 127.
    double cx = i % 3 == 0 ? 15 + half : i % 3 == 1 ? W / 2 : W - 15 - half;
    button->setCenter(ui::Point(cx, cy));
    std::weak_ptr<TVQCategoryView> weak = std::static_pointer_cast<TVQCategoryView>(shared_from_this());
    button->addTarget(
        [weak](ui::Control& sender, const ui::Event*) {
          if (auto self = weak.lock()) self->buttonClicked(static_cast<ui::Button&>(sender));
        },
        ui::ControlEvent::TouchUpInside);
    // The first title starts selected, so the view shows a selection before any tap.
    if (i == 0) {
      button->setSelected(true);
      selected_ = button;
    }
    addSubview(button);
  }
}

void TVQCategoryView::buttonClicked(ui::Button& button) {
  auto previous = selected_.lock();
  if (previous && previous.get() != &button) previous->setSelected(false);
  button.setSelected(true);
  selected_ = std::static_pointer_cast<ui::Button>(button.shared_from_this());
  // The completion gets the tapped title ("" when it has none) and its index, also when the tapped
  // button was already selected.
  if (completion_) completion_(button.currentTitle().value_or(""), button.tag());
}
