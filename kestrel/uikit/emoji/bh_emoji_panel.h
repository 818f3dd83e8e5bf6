#pragma once
// The emoji panel: a keyboard-sized view with one paged grid of emoji buttons per tab, a
// tab bar along its bottom and a delete button at the bar's right end. It reports a tapped
// emoji and the delete button to its keyboard (in the app, the input panel).
#include <memory>
#include <vector>

#include "kestrel/uikit/emoji/bh_emoji_models.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/page_control.h"
#include "platform/ui/scroll/scroll_view.h"

// Both optional (the defaults do nothing).
class BHEmojiCollectionViewDelegate {
 public:
  virtual ~BHEmojiCollectionViewDelegate() = default;
  virtual void didSelecteEmojiItem(const BHEmojiItemPtr& /*item*/, long /*index*/) {}
};

class BHEmojiTabbarDeleteBtnDelegate {
 public:
  virtual ~BHEmojiTabbarDeleteBtnDelegate() = default;
  virtual void didClickedDeleteButton() {}
};

class BHEmojiTabbarItemDelegate {
 public:
  virtual ~BHEmojiTabbarItemDelegate() = default;
  virtual void didSelectTabbarItemAtIndex(long /*index*/) {}
};

// One emoji: the button takes the size of the glyph drawn in the system font of size 30,
// keeping its origin; the picture is drawn off the main thread.
class BHEmojiView : public ui::Button {
 public:
  static constexpr double kFontSize = 30;
  explicit BHEmojiView(const ui::Rect& frame = ui::Rect());
  const BHEmojiItemPtr& item() const { return item_; }
  void setItem(BHEmojiItemPtr item);

 private:
  BHEmojiItemPtr item_;
};

// A group tab: light grey while selected, white otherwise.
class BHTabbarButton : public ui::Button {
 public:
  explicit BHTabbarButton(const ui::Rect& frame = ui::Rect());
  void setSelected(bool selected) override;
};

class BHEmojiTabBar : public ui::View {
 public:
  static constexpr double kHeight = 40;
  static constexpr double kTabWidth = 55;

  static std::shared_ptr<BHEmojiTabBar> emojiTabBar();
  BHEmojiTabBar();

  const std::vector<BHEmojiTabItemPtr>& items() const { return items_; }
  // Rebuilds the tab buttons (the first selected) and the delete button.
  void setItems(std::vector<BHEmojiTabItemPtr> items);
  void setItemDelegate(std::weak_ptr<BHEmojiTabbarItemDelegate> delegate) { itemDelegate_ = std::move(delegate); }
  void setDeleteBtnDelegate(std::weak_ptr<BHEmojiTabbarDeleteBtnDelegate> delegate) {
    deleteBtnDelegate_ = std::move(delegate);
  }
  std::shared_ptr<ui::Button> currentTab() const { return currentTab_; }
  std::shared_ptr<ui::Button> deleteButton() const { return deleteButton_; }

 private:
  void setupTab();
  void tabItemSelect(ui::Button& button);
  void deleteBtnClicked(ui::Button& button);

  std::vector<BHEmojiTabItemPtr> items_;
  std::weak_ptr<BHEmojiTabbarItemDelegate> itemDelegate_;
  std::weak_ptr<BHEmojiTabbarDeleteBtnDelegate> deleteBtnDelegate_;
  std::shared_ptr<ui::Button> currentTab_, deleteButton_;
};

// The paged grid of one tab.
class BHEmojiCollectionView : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr double kHeight = 215;
  static constexpr double kItemWidth = 27, kItemHeight = 32, kPaddingX = 16, kPaddingY = 10;
  static constexpr long kRows = 3;
  // Seconds between being put into a superview and laying out the buttons.
  static constexpr double kLayoutDelay = 1.0;

  static std::shared_ptr<BHEmojiCollectionView> emojiCollectionViewWithTabItem(BHEmojiTabItemPtr tabItem);
  explicit BHEmojiCollectionView(BHEmojiTabItemPtr tabItem);
  ~BHEmojiCollectionView() override;

  // Columns per row for the screen: 9 at 1242 pixels wide, 8 at 1125 or 750, else 7.
  static long columnsPerRow();

  const BHEmojiTabItemPtr& emojiTabIem() const { return emojiTabIem_; }
  std::shared_ptr<BHEmojiCollectionViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHEmojiCollectionViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ui::ScrollView> emojiScrollView() const { return emojiScrollView_.lock(); }
  std::shared_ptr<ui::PageControl> emojiPageControl() const { return emojiPageControl_.lock(); }

  // Lays the buttons out on pages.
  void reloadData();

  void didMoveToSuperview() override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

 private:
  void setup();
  void emojiItemButtonClicked(ui::Button& button);

  BHEmojiTabItemPtr emojiTabIem_;
  std::weak_ptr<BHEmojiCollectionViewDelegate> delegate_;
  std::weak_ptr<ui::ScrollView> emojiScrollView_;
  std::weak_ptr<ui::PageControl> emojiPageControl_;
};

class BHEmojiPanel : public ui::View, public BHEmojiTabbarItemDelegate {
 public:
  static constexpr double kHeight = 215;

  // `keyboard` hears the tapped emoji and the delete button.
  template <class Keyboard>
  static std::shared_ptr<BHEmojiPanel> emojiPanelWithKayboard(const std::shared_ptr<Keyboard>& keyboard,
                                                              std::vector<BHEmojiTabItemPtr> tabItems) {
    return emojiPanelWithKayboard(std::static_pointer_cast<BHEmojiCollectionViewDelegate>(keyboard),
                                  std::static_pointer_cast<BHEmojiTabbarDeleteBtnDelegate>(keyboard),
                                  std::move(tabItems));
  }
  static std::shared_ptr<BHEmojiPanel> emojiPanelWithKayboard(std::weak_ptr<BHEmojiCollectionViewDelegate> items,
                                                              std::weak_ptr<BHEmojiTabbarDeleteBtnDelegate> deletes,
                                                              std::vector<BHEmojiTabItemPtr> tabItems);
  BHEmojiPanel();

  const std::vector<BHEmojiTabItemPtr>& tabItems() const { return tabItems_; }
  // Rebuilds the grids.
  void setTabItems(std::vector<BHEmojiTabItemPtr> tabItems);
  const std::shared_ptr<BHEmojiTabBar>& emojiTabbar();
  const std::vector<std::shared_ptr<BHEmojiCollectionView>>& emojCollectionViews() const { return emojCollectionViews_; }
  // The grid shown now (the first after a rebuild, then the chosen tab's), and its tab item.
  const std::shared_ptr<BHEmojiCollectionView>& emojiCollcectionView() const { return emojiCollcectionView_; }
  BHEmojiTabItemPtr tabItem() const { return emojiCollcectionView_ ? emojiCollcectionView_->emojiTabIem() : nullptr; }

  void reloadData();
  void didSelectTabbarItemAtIndex(long index) override;

 private:
  std::vector<BHEmojiTabItemPtr> tabItems_;
  std::weak_ptr<BHEmojiCollectionViewDelegate> keyboardItems_;
  std::shared_ptr<BHEmojiTabBar> emojiTabbar_;
  std::vector<std::shared_ptr<BHEmojiCollectionView>> emojCollectionViews_;
  std::shared_ptr<BHEmojiCollectionView> emojiCollcectionView_;
};
