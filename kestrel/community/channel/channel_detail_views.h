#pragma once
// The views around a channel's feeds: the header (cover, name, description, counts, bookmark
// button), the two-button switch between the latest ("看帖") and the hot ("热帖") posts, the
// announcement lines and the pinned-post lines. Taps go to a delegate or a block: a line's
// announcement to the list's delegate (the cell) and on to the cell's delegate (the page); a
// pinned post to the list's block (the cell's) and on to the cell's delegate. Main thread.
#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "kestrel/community/views/tvq_channel_summary_views.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view.h"

class TVQGameChannelItem;
class TVQGameChannelDetailItem;
class TVQGameFeedItem;
using TVQGameFeedItems = std::vector<std::shared_ptr<TVQGameFeedItem>>;

class ChannelHeaderViewCellDelegate {
 public:
  virtual ~ChannelHeaderViewCellDelegate() = default;
  virtual void didFavoriteClicked(bool selected) = 0;
};

// The channel header, 90 high.
class ChannelHeaderView : public ui::View, public TVQChannelSummaryViews {
 public:
  static constexpr double kHeight = 90;
  // Its layout: the nib "ChannelHeaderView", whose last top-level view is the header.
  static constexpr const char* kNibName = "ChannelHeaderView";
  static void registerNib();
  // The last top-level view of the nib (registered on first use when no registration ran).
  static std::shared_ptr<ChannelHeaderView> loadChannelHeaderView();
  explicit ChannelHeaderView(const ui::Rect& frame);

  // Fills the header from a std::shared_ptr<TVQGameChannelItem>; anything else changes nothing.
  void setupItem(const std::any& item, const ui::IndexPath& indexPath = {});
  // Grey (204, 204, 204) and selected when bookmarked, the theme tint when not.
  void setIsFavorite(bool favorite);
  void favoriteButtonClicked() override;
  std::weak_ptr<ChannelHeaderViewCellDelegate> delegate;

  const std::shared_ptr<ui::Label>& nameLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& desLabel() const { return summaryLabel_; }
};

// The switch between the latest (0) and the hot (1) feed, 45 high.
class TVQGameChannelMenuView : public ui::View {
 public:
  static constexpr double kHeight = 45;
  static std::shared_ptr<TVQGameChannelMenuView> channelMenuView();
  explicit TVQGameChannelMenuView(const ui::Rect& frame);

  long currentIndex() const { return currentIndex_; }
  void selectItemAtIndex(long index);
  // A tap on the button not selected: select it, slide the indicator, tell the block.
  void normalClicked();
  void hotClicked();
  void animationToView(const ui::View& button);
  std::function<void(long index)> menuSelectBlock;

  const std::shared_ptr<ui::Button>& normalButton() const { return normalButton_; }
  const std::shared_ptr<ui::Button>& hotButton() const { return hotButton_; }
  const std::shared_ptr<ui::View>& animationView() const { return animationView_; }

 private:
  void choose(long index);
  long currentIndex_ = 0;
  std::shared_ptr<ui::Button> normalButton_, hotButton_;
  std::shared_ptr<ui::View> animationView_;
};

// One announcement line: the "公告" icon and the post's text ("[图片]" or "[语音]" without text).
class TVQGameAnnouncementTableViewCell : public BaseTableViewCell {
 public:
  explicit TVQGameAnnouncementTableViewCell(std::string reuseIdentifier = {});
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  const std::shared_ptr<ui::ImageView>& announcementIconLabel() const { return icon_; }
  const std::shared_ptr<ui::Label>& announcementTitleLabel() const { return title_; }

 protected:
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> title_;
};

// One pinned-post line: the "置顶" icon and the post's text.
class TVQGameChannelTopViewCell : public TVQGameAnnouncementTableViewCell {
 public:
  explicit TVQGameChannelTopViewCell(std::string reuseIdentifier = {});
  // The text of a std::shared_ptr<TVQGameChannelDetailItem>'s pinned post at the row's index, or
  // of a std::shared_ptr<TVQGameFeedItem> (the pinned list fills its lines with their posts).
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  const std::shared_ptr<ui::ImageView>& topImageView() const { return icon_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
};

// A list of lines in its own table (announcements 30 high, pinned posts 31): what the two
// lists share. A tap on a line deselects it and hands its post to lineTapped.
class TVQGameFeedLinesView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  TVQGameFeedLinesView(const ui::Rect& frame, double lineHeight, bool announcements);
  template <class T>
  static std::shared_ptr<T> make(const ui::Rect& frame) {
    auto view = std::make_shared<T>(frame);
    view->build();
    return view;
  }
  // Height = line height × the number of lines; the table fills the view.
  void reloadData();
  const std::shared_ptr<ui::TableView>& tableView() const { return table_; }

  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(items_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return lineHeight_; }
  // Each line shown gets the normal separator inset.
  void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 protected:
  void build();
  virtual void lineTapped(const std::shared_ptr<TVQGameFeedItem>& post) = 0;
  TVQGameFeedItems items_;

 private:
  double lineHeight_;
  bool announcements_;
  std::shared_ptr<ui::TableView> table_;
};

class TVQGameAnnouncementViewDelegate {
 public:
  virtual ~TVQGameAnnouncementViewDelegate() = default;
  // The tapped line's announcement (its post, not an index path).
  virtual void didSelectedAnnouncementAtIndexPath(const std::shared_ptr<TVQGameFeedItem>& announcement) = 0;
};

// A channel's announcements, one line each.
class TVQGameAnnouncementView : public TVQGameFeedLinesView {
 public:
  explicit TVQGameAnnouncementView(const ui::Rect& frame) : TVQGameFeedLinesView(frame, 30, true) {}
  const TVQGameFeedItems& announcements() const { return items_; }
  void setAnnouncements(TVQGameFeedItems announcements) { items_ = std::move(announcements); }
  std::weak_ptr<TVQGameAnnouncementViewDelegate> delegate;

 protected:
  void lineTapped(const std::shared_ptr<TVQGameFeedItem>& post) override;
};

// A channel's pinned posts, one line each.
class TVQGameChannelTopView : public TVQGameFeedLinesView {
 public:
  explicit TVQGameChannelTopView(const ui::Rect& frame) : TVQGameFeedLinesView(frame, 31, false) {}
  const TVQGameFeedItems& dataSource() const { return items_; }
  // Keeps a copy of the posts and reloads.
  void setDataSource(TVQGameFeedItems posts);
  // Handed the tapped line's post.
  std::function<void(const std::shared_ptr<TVQGameFeedItem>&)> ListClickedBlock;

 protected:
  void lineTapped(const std::shared_ptr<TVQGameFeedItem>& post) override;
};

class TVQGameAnnounceCellDelegate {
 public:
  virtual ~TVQGameAnnounceCellDelegate() = default;
  virtual void announceCellDidClicked(const std::shared_ptr<TVQGameFeedItem>& announcement) = 0;
};

// Row 0 of a channel page: its announcements. It is its list's delegate and passes a tapped
// announcement on to its own.
class TVQGameAnnounceCell : public BaseTableViewCell, public TVQGameAnnouncementViewDelegate {
 public:
  static constexpr const char* kIdentifier = "TVQGameAnnounceCell";
  explicit TVQGameAnnounceCell(std::string reuseIdentifier = kIdentifier);
  // A std::shared_ptr<TVQGameChannelDetailItem>.
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  void didSelectedAnnouncementAtIndexPath(const std::shared_ptr<TVQGameFeedItem>& announcement) override;
  std::weak_ptr<TVQGameAnnounceCellDelegate> delegate;
  const std::shared_ptr<TVQGameAnnouncementView>& announcementView() const { return lines_; }

 private:
  std::shared_ptr<TVQGameAnnouncementView> lines_;
};

class TVQGameTopCellDelegate {
 public:
  virtual ~TVQGameTopCellDelegate() = default;
  virtual void topCellDidClicked(const std::shared_ptr<TVQGameFeedItem>& post) = 0;
};

// Row 1 of a channel page: its pinned posts. Its list's block passes a tapped post on to its
// delegate.
class TVQGameTopCell : public BaseTableViewCell {
 public:
  static constexpr const char* kIdentifier = "TVQGameTopCell";
  explicit TVQGameTopCell(std::string reuseIdentifier = kIdentifier);
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  std::weak_ptr<TVQGameTopCellDelegate> delegate;
  const std::shared_ptr<TVQGameChannelTopView>& topTableView() const { return lines_; }

 private:
  std::shared_ptr<TVQGameChannelTopView> lines_;
};
