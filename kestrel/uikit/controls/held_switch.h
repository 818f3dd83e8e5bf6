#pragma once
// A switch whose server takes one change per period (the passport takes one change of a lock or
// a protected game per dynamic-password period): from the tap to the change's reply the switch is
// held, a spinner turns in its place and a tap there reaches no switch. No tap is kept to be sent
// after the reply, as a settling toggle's is: the server would refuse it within the period, and
// the player would see an error for the second tap of a double tap.
//
//   auto pass = ControlRequest::hold(*table, rowKey);   // the row's change, by its item's key
//   if (!pass) return;
//   table->reloadData();                                 // the row draws its spinner
//   send(..., [pass](...) { pass.release(); ... table->reloadData(); });
//
//   // drawing the row:
//   cell->heldSwitch()->show(serverValue, ControlRequest::held(*table, rowKey));
//
// A switch that is a row's only accessory takes the whole HeldSwitch as the accessory view.
// Main thread only.
#include <memory>

#include "platform/ui/controls/progress_views.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/views/view.h"

class HeldSwitch : public ui::View {
 public:
  // The switch's own size at the frame's origin; the spinner turns in its centre.
  static std::shared_ptr<HeldSwitch> make(const ui::Point& origin = ui::Point());
  explicit HeldSwitch(const ui::Rect& frame);

  const std::shared_ptr<ui::Switch>& control() const { return switch_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }
  // While `waiting` the spinner turns where the switch stands and the switch is hidden; else the
  // switch shows `on`.
  void show(bool on, bool waiting);
  bool waiting() const { return switch_->isHidden(); }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Switch> switch_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};
