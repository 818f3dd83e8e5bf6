#pragma once
// The danmaku overlay laid over the video: each item handed to it becomes one small text view
// (VRBarrageView) that runs its own movement. Scrolling items fly from the right edge to
// off the left edge in 10 s over 10 lanes; bottom (mode 4) and top (mode 5) items stand
// centred in rows for 4 s; mode 6 stays where it was placed; mode 7 is thrown across with a
// turn. The player's own items carry a thin teal border.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/media/data/barrage_item_model.h"
#include "platform/ui/components/shadow_label.h"
#include "platform/ui/views/view.h"

// One item on the overlay.
class VRBarrageView : public ui::View {
 public:
  static constexpr double kScrollDuration = 10;
  VRBarrageView();
  static std::shared_ptr<VRBarrageView> make();

  const std::shared_ptr<ui::ShadowLabel>& textLabel() const { return textLabel_; }
  int style = 0;
  ui::Point position() const { return position_; }
  // Sets the origin, keeping the size.
  void setPosition(const ui::Point& point);
  // The text's size with a margin (width + 10, height + 2), keeping the origin.
  void setupSize();
  // Flies linearly to fully off the left edge, then leaves its superview.
  void move();
  // 10 s, or 0 for a view without width.
  double animationDuration() const;

  void didMoveToSuperview() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ShadowLabel> textLabel_;
  ui::Point position_;
};

class MoviePlayerBarrageView : public ui::View {
 public:
  static constexpr size_t kLanes = 10;
  static constexpr double kRowHeight = 20;
  static constexpr double kStandDuration = 4;

  explicit MoviePlayerBarrageView(const ui::Rect& frame = ui::Rect());
  static std::shared_ptr<MoviePlayerBarrageView> make(const ui::Rect& frame = ui::Rect());

  // Places each item in order; an item marked hasShowed is skipped once and unmarked.
  void performBarrageAnimationWithBarragesModelArray(const std::vector<BarrageItemPtr>& items);
  void addBarrageWithContent(const std::string& content, bool highlighted = false);
  // Every item fades out over 0.5 s and leaves.
  void removeAllBarrage();
  // Freezes every item where it is; resume lets them run on from there.
  void pause();
  void resume();
  // Shown (start) or hidden (stop); placing goes on while hidden.
  void start();
  void stop();
  bool animated() const { return animated_; }

  // The recent scrolling items (at most kLanes), the bottom and top items on screen.
  const std::vector<std::shared_ptr<VRBarrageView>>& pathManagerArray() const { return pathManagerArray_; }
  const std::vector<std::shared_ptr<VRBarrageView>>& bottomPathManagerArray() const { return bottomPathManagerArray_; }
  const std::vector<std::shared_ptr<VRBarrageView>>& topPathManagerArray() const { return topPathManagerArray_; }

  // The lane of the next scrolling item and the row of the last bottom item, shared by every
  // overlay of the process.
  static int currentLane();
  static int lastBottomRow();
  // The border colour of the player's own items.
  static ui::Color ownItemBorderColor() { return ui::Color::rgb255(159, 232, 225); }

  std::shared_ptr<VRBarrageView> setupBarrageWithModel(const BarrageItemModel& item);

 private:
  void standThenLeave(const std::shared_ptr<VRBarrageView>& view, std::vector<std::shared_ptr<VRBarrageView>>* list);

  std::vector<std::shared_ptr<VRBarrageView>> pathManagerArray_;
  std::vector<std::shared_ptr<VRBarrageView>> bottomPathManagerArray_;
  std::vector<std::shared_ptr<VRBarrageView>> topPathManagerArray_;
  bool animated_ = false;
};
