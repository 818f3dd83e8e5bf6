#pragma once
// The tools tab's strip of game cards: one card a page with 40 points of each neighbour showing
// at both sides, wrapping around at both ends (two copies of the last games before the first and
// of the first games after the last; reaching a copy jumps to the card it copies). A list of one
// game shows one card without wrap-around; a new list replaces the cards; an empty one changes
// nothing. The "详情" button hands the card's game to DidSelectGameBlock. Main thread.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/scroll/scroll_view.h"

class TVQGameGameInfoItem;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// One card (a collection cell class used as a plain view).
class GameScrollViewCell : public ui::CollectionViewCell {
 public:
  explicit GameScrollViewCell(const ui::Rect& frame);
  // Shows the game; the badge only for a non-empty "rewardDesc".
  void setGame(const std::shared_ptr<TVQGameGameInfoItem>& game);

  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
  const std::shared_ptr<ui::Button>& welcomeTagView() const { return welcomeTagView_; }
  const std::shared_ptr<ui::Label>& gameNameLabel() const { return gameNameLabel_; }
  const std::shared_ptr<ui::Label>& typeLabel() const { return typeLabel_; }
  const std::shared_ptr<ui::Label>& activityLabel() const { return activityLabel_; }
  const std::shared_ptr<ui::Button>& detailButton() const { return detailButton_; }
  std::weak_ptr<TVQGameGameInfoItem> infoItem;

  void layoutSubviews() override;

 private:
  ui::ViewPtr panel_;
  std::shared_ptr<ui::ImageView> avatarImageView_;
  std::shared_ptr<ui::Button> welcomeTagView_;
  std::shared_ptr<ui::Label> gameNameLabel_, typeLabel_, activityLabel_;
  std::shared_ptr<ui::Button> detailButton_;
};

class GameScrollView : public ui::View, public ui::ScrollViewDelegate {
 public:
  using Games = std::vector<std::shared_ptr<TVQGameGameInfoItem>>;
  static constexpr double kSideInset = 40;
  static constexpr double kCardHeight = 115;

  // A strip with the frame (0, 0, screen width, 140).
  static std::shared_ptr<GameScrollView> defaultGameScrollView();
  static std::shared_ptr<GameScrollView> make(const ui::Rect& frame);
  explicit GameScrollView(const ui::Rect& frame) : ui::View(frame) {}

  const Games& dataSource() const { return dataSource_; }
  void setDataSource(const Games& games);
  long totalPageCount() const { return totalPageCount_; }
  std::function<void(const std::shared_ptr<TVQGameGameInfoItem>&)> DidSelectGameBlock;
  void setDidSelectGameBlock(std::function<void(const std::shared_ptr<TVQGameGameInfoItem>&)> block) {
    DidSelectGameBlock = std::move(block);
  }
  void detailButtonClicked(const ui::Button& button);
  const std::shared_ptr<ui::ScrollView>& scrollerView() const { return scrollerView_; }
  // The cards, by position.
  const std::vector<std::shared_ptr<GameScrollViewCell>>& cards() const { return cards_; }
  // The card width: the screen width less 80.
  static double cardWidth();
  // The game shown at a card position, or null.
  std::shared_ptr<TVQGameGameInfoItem> gameAtCard(long position) const;

  void adjustScollView(ui::ScrollView& scrollView);
  void scrollViewDidScroll(ui::ScrollView& scrollView) override { adjustScollView(scrollView); }
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override { adjustScollView(scrollView); }
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) override { adjustScollView(scrollView); }
  void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override { adjustScollView(scrollView); }

 private:
  Games dataSource_;
  long totalPageCount_ = 0;
  std::shared_ptr<ui::ScrollView> scrollerView_;
  std::vector<std::shared_ptr<GameScrollViewCell>> cards_;
};
