#pragma once
// The danmaku overlay laid over the video: each item handed to it becomes one small text view
// (VRBarrageView). Scrolling items fly from the right edge to off the left edge in 10 s over
// 10 lanes; bottom (mode 4) and top (mode 5) items stand centred in rows for 4 s; mode 6 stays
// where it was placed; mode 7 is thrown across with a turn. The player's own items carry a
// thin teal border.
//
// A scrolling item's flight is no layer animation: the overlay keeps every flight (where it
// started, its speed, when it started, whether it is paused) side by side, and where an item
// is at a time is arithmetic on that (flightFrames() for all of them at once; the item's layer
// answers its position from it, so the renderer and presentationFrame() show it there). One
// timer per flight takes the item away when it is off the left edge. While any flight runs,
// the overlay's layer moves with the clock: the screen draws the overlay on every frame.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/media/data/barrage_item_model.h"
#include "platform/ui/components/shadow_label.h"
#include "platform/ui/views/view.h"

namespace base {
class Timer;
}
class MoviePlayerBarrageView;

// A scrolling item's flight: from `start` leftwards at `speed` points a second for `duration`
// seconds from `startTime` (media time, moved on by pauses); frozen at `pausedAt` when paused.
struct BarrageFlight {
  ui::Rect start;
  double speed = 0;
  double duration = 0;
  double startTime = 0;
  double pausedAt = -1;  // < 0: running
  ui::Rect frameAt(double now) const {
    double t = (pausedAt >= 0 ? pausedAt : now) - startTime;
    t = t < 0 ? 0 : (t > duration ? duration : t);
    return ui::Rect(start.origin.x - speed * t, start.origin.y, start.size.width, start.size.height);
  }
};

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
  // Flies linearly to fully off the left edge, then leaves its superview (on an overlay as
  // one of its flights; elsewhere as a view animation).
  void move();
  // Where the item is shown now: its flight's frame, else the layer's presentation frame.
  ui::Rect shownFrame() const;
  // 10 s, or 0 for a view without width.
  double animationDuration() const;

  void didMoveToSuperview() override;
  void layoutSubviews() override;

 private:
  friend class MoviePlayerBarrageView;
  friend class BarrageFlightLayer;
  std::shared_ptr<ui::ShadowLabel> textLabel_;
  ui::Point position_;
  // The overlay flying it and its flight's slot there (no owner: not flying).
  MoviePlayerBarrageView* flightOwner_ = nullptr;
  std::size_t flightSlot_ = 0;
  std::shared_ptr<base::Timer> leaveTimer_;
};

class MoviePlayerBarrageView : public ui::View {
 public:
  static constexpr size_t kLanes = 10;
  static constexpr double kRowHeight = 20;
  static constexpr double kStandDuration = 4;

  explicit MoviePlayerBarrageView(const ui::Rect& frame = ui::Rect());
  ~MoviePlayerBarrageView() override;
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

  // Where every flying item is now, in the order of flights() (one array, reused frame after
  // frame: nothing is measured or allocated).
  const std::vector<ui::Rect>& flightFrames();
  const std::vector<BarrageFlight>& flights() const { return flights_; }

  void willRemoveSubview(const ui::ViewPtr& subview) override;

 private:
  friend class VRBarrageView;
  friend class BarrageFlightLayer;
  void startFlight(VRBarrageView& view, const ui::Rect& end, double duration);
  void endFlight(VRBarrageView& view);
  static void scheduleLeave(VRBarrageView& view, double after);
  // Whether the screen must draw the overlay on every frame: some flight runs.
  void followFlights();

  void standThenLeave(const std::shared_ptr<VRBarrageView>& view, std::vector<std::shared_ptr<VRBarrageView>>* list);

  std::vector<std::shared_ptr<VRBarrageView>> pathManagerArray_;
  std::vector<std::shared_ptr<VRBarrageView>> bottomPathManagerArray_;
  std::vector<std::shared_ptr<VRBarrageView>> topPathManagerArray_;
  bool animated_ = false;
  std::vector<BarrageFlight> flights_;
  std::vector<VRBarrageView*> flyers_;  // the item of each flight
  std::vector<ui::Rect> flightFrames_;
};
