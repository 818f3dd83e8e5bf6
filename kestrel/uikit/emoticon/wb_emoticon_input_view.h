#pragma once
// The emoticon keyboard: a keyboard-sized view with a paged grid of the bundle's emoticons
// (7 columns × 3 rows a page, the last key of every page deletes), a row of page dots for
// the group shown, a tab per group along the bottom, a magnifier that rises over the
// touched emoticon and a delete key that repeats while held. One keyboard serves the whole
// process (`sharedView`); it reports the text of a tapped emoticon and the delete key to
// its delegate.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/uikit/emoticon/wb_emoticon_models.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/window/keyboard.h"

namespace base {
class Timer;
}

// What the keyboard reports; both optional (the defaults do nothing).
class WBStatusComposeEmoticonViewDelegate {
 public:
  virtual ~WBStatusComposeEmoticonViewDelegate() = default;
  virtual void emoticonInputDidTapText(const std::string& /*text*/) {}
  virtual void emoticonInputDidTapBackspace() {}
};

// One key of the grid: an emoticon, the delete key, or nothing.
class WBEmoticonCell : public ui::CollectionViewCell {
 public:
  explicit WBEmoticonCell(const ui::Rect& frame = ui::Rect());

  const WBEmoticonPtr& emoticon() const { return emoticon_; }
  // A different emoticon or delete flag refreshes the picture.
  void setEmoticon(WBEmoticonPtr emoticon);
  bool isDelete() const { return isDelete_; }
  void setIsDelete(bool isDelete);
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

  void layoutSubviews() override;

 private:
  void updateContent();

  WBEmoticonPtr emoticon_;
  bool isDelete_ = false;
  std::shared_ptr<ui::ImageView> imageView_;
  unsigned long loadGeneration_ = 0;  // a picture loaded for an older content is dropped
};

class WBEmoticonScrollViewDelegate : public ui::CollectionViewDelegateFlowLayout {
 public:
  virtual void emoticonScrollViewDidTapCell(WBEmoticonCell* /*cell*/) {}
};

// The grid: follows the finger itself (the magnifier and the delete repeat) instead of
// selecting items.
class WBEmoticonScrollView : public ui::CollectionView {
 public:
  static constexpr double kRepeatDelay = 0.5;
  static constexpr double kRepeatInterval = 0.1;

  WBEmoticonScrollView(const ui::Rect& frame, ui::CollectionViewLayoutPtr layout);
  ~WBEmoticonScrollView() override;

  const std::shared_ptr<ui::ImageView>& magnifier() const { return magnifier_; }
  const std::shared_ptr<ui::ImageView>& magnifierContent() const { return magnifierContent_; }
  std::shared_ptr<WBEmoticonCell> currentMagnifierCell() const { return currentMagnifierCell_.lock(); }

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

 private:
  std::shared_ptr<WBEmoticonCell> cellForTouches(const ui::TouchSet& touches);
  void showMagnifierForCell(const std::shared_ptr<WBEmoticonCell>& cell);
  void hideMagnifier();
  void startBackspaceTimer();
  void endBackspaceTimer();
  void backspaceTick();
  std::shared_ptr<WBEmoticonScrollViewDelegate> emoticonDelegate();

  std::shared_ptr<ui::ImageView> magnifier_;
  std::shared_ptr<ui::ImageView> magnifierContent_;
  std::weak_ptr<WBEmoticonCell> currentMagnifierCell_;
  std::shared_ptr<base::Timer> repeatStart_, backspaceTimer_;
  bool touchMoved_ = false;
};

class WBEmoticonInputView : public ui::View,
                            public ui::CollectionViewDataSource,
                            public WBEmoticonScrollViewDelegate,
                            public ui::InputViewAudioFeedback {
 public:
  static constexpr long kItemsPerPage = 21;   // 7 columns × 3 rows
  static constexpr long kEmoticonsPerPage = 20;  // the last item deletes
  static constexpr double kHeight = 216;
  static constexpr double kTabBarHeight = 37;

  // The one keyboard of the process.
  static std::shared_ptr<WBEmoticonInputView> sharedView();

  WBEmoticonInputView();

  std::shared_ptr<WBStatusComposeEmoticonViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WBStatusComposeEmoticonViewDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::vector<WBEmoticonGroupPtr>& emoticonGroups() const { return emoticonGroups_; }
  const std::vector<long>& emoticonGroupPageIndexs() const { return emoticonGroupPageIndexs_; }
  const std::vector<long>& emoticonGroupPageCounts() const { return emoticonGroupPageCounts_; }
  long emoticonGroupTotalPageCount() const { return emoticonGroupTotalPageCount_; }
  long currentPageIndex() const { return currentPageIndex_; }
  const std::shared_ptr<WBEmoticonScrollView>& collectionView() const { return collectionView_; }
  const ui::ViewPtr& pageControl() const { return pageControl_; }
  const std::vector<std::shared_ptr<ui::Button>>& toolbarButtons() const { return toolbarButtons_; }

  // The emoticon shown at an item of the grid (null past its group's end and for the
  // delete key).
  WBEmoticonPtr emoticonForIndexPath(const ui::IndexPath& indexPath) const;
  // As if the tab of group `index` was tapped.
  void selectGroupAtIndex(long index);

  bool enableInputClicksWhenVisible() const override { return true; }

  // ---- Grid data source and delegate ------------------------------------------------------
  long numberOfSectionsInCollectionView(ui::CollectionView&) override { return emoticonGroupTotalPageCount_; }
  long numberOfItemsInSection(ui::CollectionView&, long) override { return kItemsPerPage; }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  bool shouldHighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override { return false; }
  bool shouldSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override { return false; }
  void scrollViewDidScroll(ui::ScrollView&) override;
  void emoticonScrollViewDidTapCell(WBEmoticonCell* cell) override;

 private:
  void setup();
  void buildPageTables();
  void buildGrid();
  void buildTabBar();
  void toolbarButtonTapped(ui::Button& button);
  void trackPage();
  long groupIndexForPage(long page) const;
  void playInputClick();

  std::weak_ptr<WBStatusComposeEmoticonViewDelegate> delegate_;
  std::vector<WBEmoticonGroupPtr> emoticonGroups_;
  std::vector<long> emoticonGroupPageIndexs_;
  std::vector<long> emoticonGroupPageCounts_;
  long emoticonGroupTotalPageCount_ = 0;
  long currentPageIndex_;
  std::shared_ptr<WBEmoticonScrollView> collectionView_;
  ui::ViewPtr pageControl_;
  std::vector<std::shared_ptr<ui::Button>> toolbarButtons_;
};
