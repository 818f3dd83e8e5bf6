#pragma once
// The small views of the community home: the hot channel strip (title row with the ranking
// link, and a sideways strip of channel tiles), the hot posts' section header, the footer that
// asks to log in or to follow people, and the search placeholder of the navigation bar. None
// talks to a server; taps go to a delegate or a block. Main thread.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/components/horizontal_item_strip.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class TVQGameChannelItem;

class TVQGameRecommentChannelViewDelegate {
 public:
  virtual ~TVQGameRecommentChannelViewDelegate() = default;
  virtual void hotChannelClickedAtIndex(long index) { (void)index; }
  virtual void moreHotChannelClicked() {}
};

// The strip's title row: a grey bar, "精彩频道" and the ranking link "分类排行".
class HeaderView : public ui::View {
 public:
  explicit HeaderView(const ui::Rect& frame);
  void setupMainTintColor(const ui::Color& color);
  const std::shared_ptr<ui::View>& titleThumbView() const { return titleThumbView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& operationButton() const { return operationButton_; }

 private:
  std::shared_ptr<ui::View> titleThumbView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> operationButton_;
};

// One channel tile: the cover square under a dark veil, the title across its bottom.
class RecommentChannelItemView : public ui::View {
 public:
  explicit RecommentChannelItemView(const ui::Rect& frame);
  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

 private:
  std::shared_ptr<ui::ImageView> avatarImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
};

class TVQGameRecommentChannelView : public ui::View,
                                    public ui::HorizontalItemStripDataSource,
                                    public ui::HorizontalItemStripDelegate {
 public:
  using Channels = std::vector<std::shared_ptr<TVQGameChannelItem>>;
  static double tileWidth();
  // 9 from the left, screen width - 18 wide, screen width / 4.5 + 63 high, clear.
  static std::shared_ptr<TVQGameRecommentChannelView> defaultRecommentChannelView();
  explicit TVQGameRecommentChannelView(const ui::Rect& frame);

  const Channels& dataSource() const { return channels_; }
  // Keeps the channels and reloads the tiles.
  void setDataSource(Channels channels);
  std::weak_ptr<TVQGameRecommentChannelViewDelegate> delegate;
  void setupHeaderViewMainTintColor(const ui::Color& color);
  const std::shared_ptr<HeaderView>& headerView() const { return headerView_; }
  const std::shared_ptr<ui::HorizontalItemStrip>& itemStrip() const;

  long numberOfItemsInStrip(ui::HorizontalItemStrip&) override { return static_cast<long>(channels_.size()); }
  ui::ViewPtr viewForItemAtIndex(ui::HorizontalItemStrip& strip, long index, ui::ViewPtr reusing) override;
  void didSelectItemAtIndex(ui::HorizontalItemStrip&, long index) override;
  void moreClicked();

 private:
  void build();
  Channels channels_;
  std::shared_ptr<HeaderView> headerView_;
  mutable std::shared_ptr<ui::HorizontalItemStrip> strip_;
};

// The hot posts' section header: "精彩帖子" and the follow-more button.
class TVQGameHotTweetHeaderView : public ui::View {
 public:
  static constexpr double kHeight = 36;
  static std::shared_ptr<TVQGameHotTweetHeaderView> loadHotTweetHeaderView();
  explicit TVQGameHotTweetHeaderView(const ui::Rect& frame);
  void setupMainTintColor(const ui::Color& color);
  std::function<void()> didFollowMoreClickedBlock;

  const std::shared_ptr<ui::Label>& channelNameLabel() const { return channelNameLabel_; }
  const std::shared_ptr<ui::Button>& changeTweetButton() const { return changeTweetButton_; }
  const std::shared_ptr<ui::View>& leftLineView() const { return leftLineView_; }
  const std::shared_ptr<ui::Button>& followMoreButton() const { return followMoreButton_; }

 private:
  std::shared_ptr<ui::Label> channelNameLabel_;
  std::shared_ptr<ui::Button> changeTweetButton_, followMoreButton_;
  std::shared_ptr<ui::View> leftLineView_;
};

// The table footer: 0 asks to follow people ("去关注"), 1 to log in ("登录").
class TVQAlertFooter : public ui::View {
 public:
  static double height() { return 240; }
  static std::shared_ptr<TVQAlertFooter> make();
  TVQAlertFooter();
  long type() const { return type_; }
  void setType(long type);
  std::function<void(long type)> buttonClickedBlock;
  const std::shared_ptr<ui::ImageView>& pictureView() const { return picture_; }
  const std::shared_ptr<ui::Button>& button() const { return button_; }

 private:
  long type_ = 1;
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::Button> button_;
};

// The navigation bar's search placeholder "搜索频道"; fades in with the list's scrolling.
class TVQGameSearchBarView : public ui::View {
 public:
  static std::shared_ptr<TVQGameSearchBarView> defaultSearchBarView();
  explicit TVQGameSearchBarView(const ui::Rect& frame);
  // Clamped to 0…1: the background black at a × 0.1, the label at alpha a.
  void setSearchBackGroundAlpha(double alpha);
  std::function<void()> didClickedBlock;
  const std::shared_ptr<ui::ImageView>& searchIconView() const { return searchIconView_; }
  const std::shared_ptr<ui::Label>& searchLabel() const { return searchLabel_; }

 private:
  std::shared_ptr<ui::ImageView> searchIconView_;
  std::shared_ptr<ui::Label> searchLabel_;
};
