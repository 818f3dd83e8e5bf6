/*
 * Holds up to two children in controllers_, slot 0 the primary and slot 1 the secondary. Narrower
 * than kCollapseWidth it is collapsed: only the primary is placed, at full width. replace does
 * child containment for one slot, sending appearance transitions only while the split is shown and
 * the slot is visible. layoutChildren sizes the columns and takes the secondary's view out or puts
 * it back as the collapse state changes, with matching transitions.
 */
#include "platform/ui/controllers/split_view_controller.h"

#include <algorithm>

#include "platform/ui/controllers/navigation_controller.h"

namespace ui {

namespace {
bool isShowing(const ViewController& c) {
  return c.appearanceState() == AppearanceState::Appeared || c.appearanceState() == AppearanceState::Appearing;
}
}  // namespace

bool SplitViewController::isCollapsed() const {
  auto v = viewIfLoaded();
  double width = v ? v->bounds().width() : 0;
  // An unloaded view counts as width 0 and so as collapsed.
  return width < kCollapseWidth;
}

double SplitViewController::primaryColumnWidth() const {
  auto v = viewIfLoaded();
  double width = v ? v->bounds().width() : 0;
  if (isCollapsed()) return width;
  // Example: width 1000, fraction 0.4, min 320, max 350 gives 350. A max below min is raised to
  // min, keeping the clamp's upper bound not below its lower.
  return std::clamp(width * fraction_, minWidth_, std::max(minWidth_, maxWidth_));
}

void SplitViewController::setPreferredPrimaryColumnWidthFraction(double fraction) {
  // Fractions outside 0 to 1 are clamped, and the widths below are floored at 0.
  fraction_ = std::clamp(fraction, 0.0, 1.0);
  if (auto v = viewIfLoaded()) v->setNeedsLayout();
}
void SplitViewController::setMinimumPrimaryColumnWidth(double width) {
  minWidth_ = std::max(0.0, width);
  if (auto v = viewIfLoaded()) v->setNeedsLayout();
}
void SplitViewController::setMaximumPrimaryColumnWidth(double width) {
  maxWidth_ = std::max(0.0, width);
  if (auto v = viewIfLoaded()) v->setNeedsLayout();
}

void SplitViewController::replace(size_t slot, const ViewControllerPtr& controller) {
  auto self = sharedAs<ViewController>();
  ViewControllerPtr old = slot < controllers_.size() ? controllers_[slot] : nullptr;
  if (old == controller) return;
  // Decided before any change: a collapsed split hides the secondary slot.
  bool visible = isShowing(*this) && (slot == 0 || !isCollapsed());
  if (old) {
    if (visible) old->beginAppearanceTransition(false, false);
    old->willMoveToParentViewController(nullptr);
    // The view is removed only if it still sits directly in this view.
    if (auto v = old->viewIfLoaded(); v && v->superview() == view()) v->removeFromSuperview();
    if (visible) old->endAppearanceTransition();
    old->removeFromParentViewController();
  }
  if (slot >= controllers_.size()) controllers_.resize(slot + 1);
  controllers_[slot] = controller;
  if (!controller) {
    controllers_.resize(slot);
    return;
  }
  addChildViewController(controller);
  // A secondary added while collapsed is a child without a placed view; layoutChildren adds it
  // once the split widens.
  if (slot == 0 || !isCollapsed()) {
    if (visible) controller->beginAppearanceTransition(true, false);
    view()->addSubview(controller->view());
    layoutChildren();
    if (visible) controller->endAppearanceTransition();
  }
  controller->didMoveToParentViewController(self);
}

void SplitViewController::setViewControllers(std::vector<ViewControllerPtr> controllers) {
  view();
  std::erase(controllers, nullptr);
  // Nulls are dropped first, then anything past two is ignored.
  controllers.resize(std::min<size_t>(controllers.size(), 2));
  // With fewer than two, the secondary is cleared before the slots are filled.
  if (controllers.size() < 2) replace(1, nullptr);
  for (size_t i = 0; i < controllers.size(); ++i) replace(i, controllers[i]);
}

void SplitViewController::showDetailViewController(const ViewControllerPtr& controller) {
  if (!controller) return;
  view();
  // Expanded, the detail replaces the secondary; collapsed, it is pushed on a navigation primary
  // or else presented from the primary.
  if (!isCollapsed()) return replace(1, controller);
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(primaryViewController())) {
    nav->pushViewController(controller, true);
  } else if (auto primary = primaryViewController()) {
    primary->presentViewController(controller, true);
  }
}

std::vector<ViewControllerPtr> SplitViewController::appearanceChildren() const {
  std::vector<ViewControllerPtr> out;
  if (auto p = primaryViewController()) out.push_back(p);
  if (auto s = secondaryViewController(); s && !isCollapsed()) out.push_back(s);
  return out;
}

void SplitViewController::layoutChildren() {
  auto v = viewIfLoaded();
  if (!v) return;
  Rect b = v->bounds();
  double primary = primaryColumnWidth();
  if (auto p = primaryViewController()) placeChild(p, v, Rect(0, 0, primary, b.height()), 0, 0);
  if (auto s = secondaryViewController()) {
    if (isCollapsed()) {
      if (auto sv = s->viewIfLoaded(); sv && sv->superview() == v) {
        bool visible = isShowing(*this);
        if (visible) s->beginAppearanceTransition(false, false);
        sv->removeFromSuperview();
        if (visible) s->endAppearanceTransition();
      }
    } else {
      // Shown again after a collapse: it appears with its view.
      bool arriving = !s->viewIfLoaded() || s->viewIfLoaded()->superview() != v;
      // Only a view that is arriving sends transitions, so a plain relayout does not resend
      // appearance.
      bool visible = arriving && isShowing(*this);
      if (visible) s->beginAppearanceTransition(true, false);
      placeChild(s, v, Rect(primary, 0, b.width() - primary, b.height()), 0, 0);
      if (visible) s->endAppearanceTransition();
    }
  }
}

}  // namespace ui
