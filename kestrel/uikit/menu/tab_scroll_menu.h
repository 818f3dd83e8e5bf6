#pragma once
// The row of text tabs on top of every pager screen: one button per TabItem, left to right
// with 30-point gaps (scrolling sideways when they do not fit) or spread evenly; an
// indicator bar under (or behind) the selected tab; fading edge shadows where more tabs lie
// beyond an edge; an optional square manager button at the right end. After every
// reloadData the selected titles and the indicator take TVQSkinTintColor.
//
// TVQCategoryView is a separate small grid of category buttons in three columns.
#include <functional>
#include <memory>
#include <vector>

#include "kestrel/uikit/menu/tab_items.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/scroll/scroll_view.h"

class TabScrollMenu;

class TabScrollMenuDelegate {
 public:
  virtual ~TabScrollMenuDelegate() = default;
  // After a selection has finished moving the indicator (when the selection tells).
  virtual void scrollMenuDidSelected(TabScrollMenu& /*menu*/, size_t /*menuIndex*/) {}
  virtual void scrollMenuDidManagerSelected(TabScrollMenu& /*menu*/) {}
};

// The indicator bar: 50 by 2 points, red by default.
class TabIndicatorView : public ui::ImageView {
 public:
  explicit TabIndicatorView(const ui::Rect& frame);
  static std::shared_ptr<TabIndicatorView> initIndicatorView();
  double indicatorWidth() const { return indicatorWidth_; }
  // Stores the width and changes only the frame's width.
  void setIndicatorWidth(double width);

 private:
  double indicatorWidth_ = 0;
};

enum class TabIndicatorPosition : long { Top = 0, Center = 1, Bottom = 2 };

class TabScrollMenu : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr long kButtonTagBase = 100;
  static constexpr double kShadowWidth = 7;
  static constexpr double kFirstX = 8;
  static constexpr double kGap = 30;
  static constexpr double kIndicatorDuration = 0.15;
  static constexpr double kSelectionDuration = 0.2;

  explicit TabScrollMenu(const ui::Rect& frame = ui::Rect());
  static std::shared_ptr<TabScrollMenu> make(const ui::Rect& frame) { return std::make_shared<TabScrollMenu>(frame); }
  void awakeFromNib();

  std::weak_ptr<TabScrollMenuDelegate> delegate;
  // Setting them does not rebuild the row: call reloadData.
  std::vector<std::shared_ptr<TabItem>> menus;
  bool shouldUniformizeMenus = false;
  bool hasShadowForBoth = true;
  bool hasManagerButton = false;
  TabIndicatorPosition tabIndicatorPositionType = TabIndicatorPosition::Center;
  // When set before set-up the indicator shows it and is 6 points wider than its tab.
  ui::ImagePtr indicatorImage;

  size_t selectedIndex() const { return selectedIndex_; }
  const std::optional<ui::Color>& indicatorTintColor() const { return indicatorTintColor_; }
  void setIndicatorTintColor(std::optional<ui::Color> color);

  // Builds the buttons from menus and lays them out; selects selectedIndex without telling.
  void reloadData();
  // Nothing for the current index. The index must be below the number of tabs.
  void setSelectedIndex(size_t index, bool animated, bool calledDelegate);
  std::shared_ptr<ui::Button> menuButtonAtIndex(size_t index) const;
  ui::Rect rectForSelectedItemAtIndex(size_t index) const;
  void setupMenuItemButtonSelectedColor(const std::optional<ui::Color>& color);
  void setupIndicatorFrame(const ui::Rect& tabRect, bool animated, bool callDelegate);
  std::shared_ptr<ui::Button> getButtonWithMenu(const TabItem& menu) const;
  void removeAllButtonSubviews();
  void menuButtonSelected(ui::Button& button);
  void managerMenusButtonClicked();

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<TabIndicatorView>& indicatorView() const { return indicatorView_; }
  const std::shared_ptr<ui::ImageView>& leftShadowView() const { return leftShadowView_; }
  const std::shared_ptr<ui::ImageView>& rightShadowView() const { return rightShadowView_; }
  const std::shared_ptr<ui::Button>& managerMenusButton() const { return managerMenusButton_; }
  const std::vector<std::shared_ptr<ui::Button>>& menuButtons() const { return menuButtons_; }

  void willMoveToSuperview(const ui::ViewPtr& newSuperview) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  void setup();
  void applyDefaults();
  size_t selectedIndex_ = 0;
  std::optional<ui::Color> indicatorTintColor_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<TabIndicatorView> indicatorView_;
  std::shared_ptr<ui::ImageView> leftShadowView_, rightShadowView_;
  std::shared_ptr<ui::Button> managerMenusButton_;
  std::vector<std::shared_ptr<ui::Button>> menuButtons_;
};

class TVQCategoryView : public ui::View {
 public:
  using Completion = std::function<void(const std::string& title, long index)>;
  static std::shared_ptr<TVQCategoryView> make(const std::vector<std::string>& titles);
  explicit TVQCategoryView(const ui::Rect& frame) : ui::View(frame) {}

  void setCompletionBlock(Completion block) { completion_ = std::move(block); }
  std::shared_ptr<ui::Button> selectedBtn() const { return selected_.lock(); }
  std::shared_ptr<ui::Button> buttonWithTitle(const std::string& title) const;
  void buttonClicked(ui::Button& button);

 private:
  void build(const std::vector<std::string>& titles);
  Completion completion_;
  std::weak_ptr<ui::Button> selected_;
};
