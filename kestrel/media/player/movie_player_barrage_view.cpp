/*
 * Places danmaku items on the overlay and drives how they move. setupBarrageWithModel builds a
 * VRBarrageView, picks its row, lane or start offset from the process-wide BarrageLanes, and adds
 * it. The item's didMoveToSuperview then sizes it and, by style, centres it, throws it with a
 * turn, or calls move(); on an overlay, move() hands the item to startFlight. Flights live in
 * flights_ with their items in flyers_ at the same index, and each item keeps that index in
 * flightSlot_; endFlight and willRemoveSubview keep both arrays and the slots in step. pause() and
 * resume() freeze flights by time arithmetic and freeze other items by layer speed.
 */
#include "kestrel/media/player/movie_player_barrage_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/views/layer.h"

namespace {

// What every overlay of the process shares: the next scrolling lane, the last bottom row and
// the random source of the start offsets.
struct BarrageLanes {
  // Lane of the next scrolling item, 0 to 9, advanced after each one is placed.
  int lane = 0;
  // Stays -1 until a bottom item has been placed, so the first bottom item never matches it.
  int lastBottomRow = -1;
  std::mt19937 random{std::random_device{}()};
};

// Created on first use; the hook registered on that same first call puts every field back to its
// default, including a newly seeded random source.
BarrageLanes& barrageLanes() {
  static BarrageLanes lanes;
  static int hook = base::registerResetHook([] { lanes = BarrageLanes(); });
  (void)hook;
  return lanes;
}

// Uniform over 0 to upTo inclusive, so barrageRandom(29) gives one of 30 values.
int barrageRandom(int upTo) { return std::uniform_int_distribution<int>(0, upTo)(barrageLanes().random); }

}  // namespace

// The layer of an item: while the item flies on an overlay, its position is where its flight
// has brought it (the renderer and presentationFrame() read it from here).
class BarrageFlightLayer : public ui::Layer {
 public:
  BarrageFlightLayer() { setAnswersGeometryByKey(); }
  const VRBarrageView* item = nullptr;
  // While the item flies, position is the centre of its flight's frame at the current media time,
  // so the renderer follows the flight with no animation on the layer; once flightOwner_ is
  // cleared it falls back to the stored value.
  ui::AnimationValue valueForKeyPath(const std::string& keyPath) const override {
    if (item && item->flightOwner_ && keyPath == "position") {
      auto f = item->flightOwner_->flights_[item->flightSlot_].frameAt(ui::Layer::mediaTime());
      return ui::Point(f.midX(), f.midY());
    }
    return ui::Layer::valueForKeyPath(keyPath);
  }
};

VRBarrageView::VRBarrageView() : ui::View(ui::Rect(), std::make_shared<BarrageFlightLayer>()) {
  // Links the layer to this view so valueForKeyPath can find the view's flight.
  static_cast<BarrageFlightLayer&>(*layer()).item = this;
  setUserInteractionEnabled(false);
  textLabel_ = ui::ShadowLabel::make();
  textLabel_->setTextAlignment(ui::TextAlignment::Center);
}

std::shared_ptr<VRBarrageView> VRBarrageView::make() {
  auto view = std::make_shared<VRBarrageView>();
  view->addSubview(view->textLabel_);
  return view;
}

void VRBarrageView::setPosition(const ui::Point& point) {
  position_ = point;
  auto f = frame();
  setFrame(ui::Rect(point.x, point.y, f.size.width, f.size.height));
}

void VRBarrageView::setupSize() {
  auto size = ui::textSize(textLabel_->text(), textLabel_->font());
  auto f = frame();
  // Example: text measuring 80 by 18 gives a 90 by 20 frame.
  setFrame(ui::Rect(f.origin.x, f.origin.y, size.width + 10, size.height + 2));
}

// A zero width gives duration 0, so startFlight sets speed 0 and the leave timer fires at once.
double VRBarrageView::animationDuration() const { return frame().size.width == 0 ? 0 : kScrollDuration; }

ui::Rect VRBarrageView::shownFrame() const {
  // A flying item's place comes straight from its flight's arithmetic at the current media time.
  if (flightOwner_) return flightOwner_->flights_[flightSlot_].frameAt(ui::Layer::mediaTime());
  return layer()->presentationFrame();
}

void VRBarrageView::move() {
  auto self = std::static_pointer_cast<VRBarrageView>(shared_from_this());
  auto f = frame();
  if (auto overlay = std::dynamic_pointer_cast<MoviePlayerBarrageView>(superview())) {
    // The end frame keeps y and size and puts the right edge at x 0, fully off the left edge: an
    // item at x 400 and 80 wide travels 480 points.
    overlay->startFlight(*this, ui::Rect(-f.size.width, f.origin.y, f.size.width, f.size.height), animationDuration());
    return;
  }
  // Outside an overlay the item uses a linear view animation and leaves its superview on
  // completion; the weak pointer skips a view already freed.
  ui::ViewAnimation::animate(
      animationDuration(), 0, ui::AnimationOption::CurveLinear,
      [&] { setFrame(ui::Rect(-f.size.width, f.origin.y, f.size.width, f.size.height)); },
      [weak = std::weak_ptr<VRBarrageView>(self)](bool) {
        if (auto view = weak.lock()) view->removeFromSuperview();
      });
}

void VRBarrageView::didMoveToSuperview() {
  auto parent = superview();
  if (!parent) return;
  // Sizing comes first, so the centring and the flight below use the text's real width.
  setupSize();
  if (style == BarrageItemModel::kBottom || style == BarrageItemModel::kTop) {
    // Only x is centred; y stays as setupBarrageWithModel set it.
    setCenter(ui::Point(parent->bounds().size.width / 2, center().y));
  } else if (style == BarrageItemModel::kFixed) {
    // stays where it was placed
  } else if (style == BarrageItemModel::kSpecial) {
    // a is 0 to 99, b 0 to 29, c 0 to 99: the frame becomes 200-299 by 40-69, and the 3 s
    // animation shifts it by a + 200 and b + 100 while turning it up to 0.099 pi radians, then
    // removes it.
    int a = barrageRandom(99), b = barrageRandom(29), c = barrageRandom(99);
    setFrame(ui::Rect(0, 0, 200 + a, 40 + b));
    auto turn = ui::AffineTransform::translation(a + 200, b + 100).rotatedBy(c / 1000.0 * std::numbers::pi);
    ui::ViewAnimation::animate(3, 0, 0, [&] { setTransform(turn); },
                               [weak = std::weak_ptr<ui::View>(std::static_pointer_cast<ui::View>(shared_from_this()))](bool) {
                                 if (auto view = weak.lock()) view->removeFromSuperview();
                               });
  } else {
    // Any other style scrolls.
    move();
  }
}

void VRBarrageView::layoutSubviews() { textLabel_->setFrame(bounds()); }

MoviePlayerBarrageView::MoviePlayerBarrageView(const ui::Rect& frame) : ui::View(frame) {
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  setUserInteractionEnabled(false);
  pathManagerArray_.reserve(kLanes);
}

MoviePlayerBarrageView::~MoviePlayerBarrageView() {
  // Items that outlive the overlay must not read its freed flights_: clearing flightOwner_ sends
  // their layer and shownFrame back to their own values, and their leave timers are stopped.
  for (auto* flyer : flyers_) {
    flyer->flightOwner_ = nullptr;
    if (flyer->leaveTimer_) flyer->leaveTimer_->invalidate();
  }
}

void MoviePlayerBarrageView::startFlight(VRBarrageView& view, const ui::Rect& end, double duration) {
  // An item already flying is taken out of its old flight first, so it never holds two slots.
  if (view.flightOwner_) endFlight(view);
  auto start = view.frame();
  BarrageFlight flight;
  flight.start = start;
  flight.duration = duration;
  // Points per second leftwards: from x 400 to -80 in 10 s gives 48.
  flight.speed = duration > 0 ? (start.origin.x - end.origin.x) / duration : 0;
  flight.startTime = ui::Layer::mediaTime();
  view.flightOwner_ = this;
  // The slot is the index the flight is about to take, the same in flights_ and flyers_.
  view.flightSlot_ = flights_.size();
  flights_.push_back(flight);
  flyers_.push_back(&view);
  // The item leaves once the flight's duration has run out.
  scheduleLeave(view, duration);
  followFlights();
}

void MoviePlayerBarrageView::followFlights() {
  bool running = std::any_of(flights_.begin(), flights_.end(), [](const BarrageFlight& f) { return f.pausedAt < 0; });
  // Per-frame drawing is on only while some flight is unpaused.
  layer()->setMovesWithClock(running);
  // Danmaku fly over it (and come and go) by design: the part of a still player that redraws.
  layer()->setRedrawsByDesign(true);
}

void MoviePlayerBarrageView::scheduleLeave(VRBarrageView& view, double after) {
  if (view.leaveTimer_) view.leaveTimer_->invalidate();
  std::weak_ptr<VRBarrageView> weak = std::static_pointer_cast<VRBarrageView>(view.shared_from_this());
  // Negative times, which resume() computes for an overdue flight, are raised to 0 so the item
  // leaves at once; any earlier timer was invalidated above, so an item holds at most one.
  view.leaveTimer_ = base::Timer::scheduled(std::max(after, 0.0), false, [weak](base::Timer&) {
    // Removal goes through willRemoveSubview, which ends the flight.
    if (auto item = weak.lock()) item->removeFromSuperview();
  });
}

void MoviePlayerBarrageView::endFlight(VRBarrageView& view) {
  // Ignores an item that is not flying or is flown by another overlay.
  if (view.flightOwner_ != this) return;
  std::size_t slot = view.flightSlot_;
  // The last flight takes the slot of the one that ends.
  flights_[slot] = flights_.back();
  flyers_[slot] = flyers_.back();
  // Example: with slots 0, 1 and 2, ending slot 0 copies slot 2 into 0 and tells its item its new
  // slot; ending the last slot copies it onto itself before the pop.
  flyers_[slot]->flightSlot_ = slot;
  flights_.pop_back();
  flyers_.pop_back();
  view.flightOwner_ = nullptr;
  if (view.leaveTimer_) {
    view.leaveTimer_->invalidate();
    view.leaveTimer_.reset();
  }
  followFlights();
}

void MoviePlayerBarrageView::willRemoveSubview(const ui::ViewPtr& subview) {
  ui::View::willRemoveSubview(subview);
  if (auto item = dynamic_cast<VRBarrageView*>(subview.get())) {
    // It stays where its flight had brought it.
    if (item->flightOwner_ == this) {
      // The shown frame is read before endFlight removes the flight it comes from, then set
      // without animation, so the item does not jump back to its start frame, which is still its
      // view frame.
      auto shown = item->shownFrame();
      endFlight(*item);
      ui::ViewAnimation::performWithoutAnimation([&] { item->setFrame(shown); });
    }
  }
}

const std::vector<ui::Rect>& MoviePlayerBarrageView::flightFrames() {
  const double now = ui::Layer::mediaTime();
  // Resized to the flight count each call; with an unchanged count no new storage is taken.
  flightFrames_.resize(flights_.size());
  for (std::size_t i = 0; i < flights_.size(); ++i) flightFrames_[i] = flights_[i].frameAt(now);
  return flightFrames_;
}

std::shared_ptr<MoviePlayerBarrageView> MoviePlayerBarrageView::make(const ui::Rect& frame) {
  return std::make_shared<MoviePlayerBarrageView>(frame);
}

int MoviePlayerBarrageView::currentLane() { return barrageLanes().lane; }
int MoviePlayerBarrageView::lastBottomRow() { return barrageLanes().lastBottomRow; }

void MoviePlayerBarrageView::performBarrageAnimationWithBarragesModelArray(const std::vector<BarrageItemPtr>& items) {
  for (const auto& item : items) {
    if (!item) continue;
    if (item->hasShowed) {
      item->hasShowed = false;
      continue;
    }
    setupBarrageWithModel(*item);
  }
}

void MoviePlayerBarrageView::addBarrageWithContent(const std::string& content, bool /*highlighted*/) {
  BarrageItemModel item;
  item.content = content;
  item.style = 1;
  setupBarrageWithModel(item);
}

std::shared_ptr<VRBarrageView> MoviePlayerBarrageView::setupBarrageWithModel(const BarrageItemModel& item) {
  auto view = VRBarrageView::make();
  auto& label = *view->textLabel();
  label.setText(item.content);
  label.setShadowColor(ui::Color::white(0.5));
  label.setShadowOffset(ui::Size(1, 1));
  label.setShadowBlur(0.8);
  label.setFont(ui::Font::system(15));
  label.setTextColor(item.color);
  view->style = item.style;
  // The player's own items get a 1-point border.
  if (item.isMyOwnDanmaku) {
    view->layer()->setBorderWidth(1);
    view->layer()->setBorderColor(ownItemBorderColor());
  }

  auto& lanes = barrageLanes();
  const double width = bounds().size.width, height = bounds().size.height;
  if (item.style == BarrageItemModel::kBottom) {
    bottomPathManagerArray_.push_back(view);
    int n = static_cast<int>(bottomPathManagerArray_.size());
    // Example: items A and B take rows 1 and 2; A leaves, so C makes the count 2 again, which
    // matches the last row, and C takes row 1 instead of sitting on B.
    int row = n == lanes.lastBottomRow ? 1 : n;
    lanes.lastBottomRow = row;
    // Row 1 sits 20 points above the bottom edge, row 2 at 40.
    view->setPosition(ui::Point(0, height - kRowHeight * row));
    standThenLeave(view, &bottomPathManagerArray_);
  } else if (item.style == BarrageItemModel::kTop) {
    topPathManagerArray_.push_back(view);
    double n = static_cast<double>(topPathManagerArray_.size());
    // The first top item is centred on y 0, and each later one 20 points lower, counting the items
    // still standing.
    view->setCenter(ui::Point(bounds().size.width / 2, kRowHeight * (n - 1)));
    standThenLeave(view, &topPathManagerArray_);
  } else if (item.style != BarrageItemModel::kSpecial) {
    // Lane 3 gives y 65.
    double y = kRowHeight * lanes.lane + 5;
    double x = width;
    // Once all ten lanes hold an item, the new one replaces the last item of its lane and, if that
    // item still reaches past the overlay's width, starts 30 points beyond its shown right edge:
    // width 375 and right edge 400 give x 430.
    if (pathManagerArray_.size() >= kLanes) {
      auto& previous = pathManagerArray_[static_cast<size_t>(lanes.lane) % kLanes];
      double right = previous->shownFrame().maxX();
      if (right > x) x = right + 30;
      previous = view;
    } else {
      pathManagerArray_.push_back(view);
    }
    // An even random offset of 0 to 58 points spreads items that start together.
    x += 2 * barrageRandom(29);
    view->setPosition(ui::Point(x, y));
    // Lanes cycle 0 to 9 and back to 0, shared across every overlay.
    lanes.lane = lanes.lane > 8 ? 0 : lanes.lane + 1;
  }
  // The item's didMoveToSuperview override runs from here; it sizes the item and starts its
  // motion.
  addSubview(view);
  return view;
}

void MoviePlayerBarrageView::standThenLeave(const std::shared_ptr<VRBarrageView>& view,
                                            std::vector<std::shared_ptr<VRBarrageView>>* list) {
  auto weakSelf = std::weak_ptr<MoviePlayerBarrageView>(std::static_pointer_cast<MoviePlayerBarrageView>(shared_from_this()));
  // The 4 s fade to 0.8 alpha only times the stand. On completion the item is erased from its list
  // and removed, unless the overlay or the item is already gone; the locked overlay keeps the list
  // pointer valid.
  ui::ViewAnimation::animate(kStandDuration, 0, 0, [&] { view->setAlpha(0.8); },
                             [weakSelf, weakView = std::weak_ptr<VRBarrageView>(view), list](bool) {
                               auto self = weakSelf.lock();
                               auto shown = weakView.lock();
                               if (!self || !shown) return;
                               list->erase(std::remove(list->begin(), list->end(), shown), list->end());
                               shown->removeFromSuperview();
                             });
}

void MoviePlayerBarrageView::removeAllBarrage() {
  // The subviews are copied at the call, so items added during the fade are not removed.
  auto views = subviews();
  ui::ViewAnimation::animate(0.5, 0, 0, [&] {
    for (auto& view : views) view->setAlpha(0);
  }, [views](bool) {
    for (auto& view : views) view->removeFromSuperview();
  });
}

void MoviePlayerBarrageView::pause() {
  const double now = ui::Layer::mediaTime();
  for (auto& flight : flights_) {
    // Flights already paused keep their earlier pausedAt.
    if (flight.pausedAt < 0) flight.pausedAt = now;
  }
  for (auto* flyer : flyers_) {
    // Leave timers are dropped, not paused; resume() schedules new ones from the time left.
    if (flyer->leaveTimer_) {
      flyer->leaveTimer_->invalidate();
      flyer->leaveTimer_.reset();
    }
  }
  followFlights();
  for (auto& view : subviews()) {
    // Flying items are frozen by their flight above. The rest get layer speed 0 with the current
    // local time held as offset, and layers already at speed 0 are skipped so a second pause keeps
    // the first time.
    if (auto item = dynamic_cast<VRBarrageView*>(view.get()); item && item->flightOwner_) continue;
    auto layer = view->layer();
    if (layer->speed() == 0) continue;
    double paused = layer->convertTime(ui::Layer::mediaTime(), nullptr);
    layer->setSpeed(0);
    layer->setTimeOffset(paused);
  }
}

void MoviePlayerBarrageView::resume() {
  const double now = ui::Layer::mediaTime();
  for (std::size_t i = 0; i < flights_.size(); ++i) {
    auto& flight = flights_[i];
    if (flight.pausedAt >= 0) {
      // Moving startTime on by the paused span makes frameAt give the frame it gave at the pause:
      // paused 2 s after 3 s of flight, startTime moves 2 s later and t is still 3.
      flight.startTime += now - flight.pausedAt;
      flight.pausedAt = -1;
    }
    // Time left: a 10 s flight 3 s in gets a 7 s timer.
    if (!flyers_[i]->leaveTimer_) scheduleLeave(*flyers_[i], flight.duration - (now - flight.startTime));
  }
  followFlights();
  for (auto& view : subviews()) {
    // Restores speed 1 and sets beginTime so the layer's local time continues from the moment
    // pause() held.
    if (auto item = dynamic_cast<VRBarrageView*>(view.get()); item && item->flightOwner_) continue;
    auto layer = view->layer();
    if (layer->speed() != 0) continue;
    double paused = layer->timeOffset();
    layer->setSpeed(1);
    layer->setTimeOffset(0);
    layer->setBeginTime(0);
    layer->setBeginTime(layer->convertTime(ui::Layer::mediaTime(), nullptr) - paused);
  }
}

void MoviePlayerBarrageView::start() {
  setHidden(false);
  animated_ = true;
}

void MoviePlayerBarrageView::stop() {
  setHidden(true);
  animated_ = false;
}
