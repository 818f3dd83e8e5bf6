/*
 * Keeps request state on the views and pages themselves, as values attached under fixed keys. It
 * attaches a RequestGate to each control or page, a RequestGates map keyed by row to each list,
 * and SettlingRequest<bool> toggles to each control or row. Most entry points fetch or lazily
 * create their attached object through controlRequestAttached, then enter, query or set it; the
 * held overloads only read and never attach. Named resources share one process-wide RequestGates.
 * press and hold(page) check visibility or navigation first, so a covered page or a hidden,
 * disabled or held control sends nothing.
 */
#include "kestrel/uikit/controls/control_request.h"

#include <map>
#include <string>

#include "platform/base/process_state.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/views/view.h"
#include "platform/ui/window/window.h"

namespace {

// The toggle keys differ from the gate keys, so one control can carry a gate and a settling
// request side by side.
constexpr const char* kControlRequestGateKey = "kestrel.requestGate";
constexpr const char* kControlRequestRowsKey = "kestrel.rowRequestGates";
constexpr const char* kControlRequestToggleKey = "kestrel.settlingRequest";
constexpr const char* kControlRequestRowTogglesKey = "kestrel.rowSettlingRequests";

// Returns the object already attached under key, or default-constructs one and attaches it. Later
// calls with the same owner and key reach that same object, so the state lives as long as the
// owner keeps it, not the caller.
template <class Value, class Owner>
std::shared_ptr<Value> controlRequestAttached(Owner& owner, const char* key) {
  if (auto value = owner.template associated<std::shared_ptr<Value>>(key)) return *value;
  auto made = std::make_shared<Value>();
  owner.setAssociatedValue(key, made);
  return made;
}

template <class Owner>
bool controlRequestHeld(const Owner& owner) {
  // Reads without attaching: a control that was never held has no gate and counts as free.
  auto gate = owner.template associated<std::shared_ptr<RequestGate>>(kControlRequestGateKey);
  return gate && (*gate)->busy();
}

// Whether the page (or the container it is in) is not its navigation's top page.
bool controlRequestCovered(ui::ViewController& page) {
  // A page with no navigation controller is never covered.
  auto navigation = page.navigationController();
  if (!navigation) return false;
  ui::ViewController* entry = &page;
  // Climbs to the ancestor whose parent is the navigation controller. For a page inside a
  // container that was pushed, the container is the entry compared with the top.
  for (auto parent = entry->parentViewController(); parent && parent != navigation; parent = parent->parentViewController()) {
    entry = parent.get();
  }
  return navigation->topViewController().get() != entry;
}

RequestGates& controlRequestResources() {
  // One RequestGates for the whole process, looked up by resource name.
  static base::SingletonSlot<RequestGates> slot;
  return *slot.get();
}

// Whether the view shows: in a window, neither it nor a view above it hidden.
bool controlRequestShown(const ui::View& view) {
  // A view outside any window never shows, even when nothing in its chain is hidden.
  if (!view.window()) return false;
  for (auto at = view.superview(); at; at = at->superview()) {
    if (at->isHidden()) return false;
  }
  return !view.isHidden();
}

// operator[] default-constructs a row's request on first use, so a row key reaches the same
// request across cell reuse and reloads.
SettlingRequest<bool>& controlRequestRowToggle(ui::View& list, const std::string& rowKey) {
  using Toggles = std::map<std::string, SettlingRequest<bool>>;
  return (*controlRequestAttached<Toggles>(list, kControlRequestRowTogglesKey))[rowKey];
}

}  // namespace

namespace ControlRequest {

RequestGate::Pass hold(ui::View& control) {
  return controlRequestAttached<RequestGate>(control, kControlRequestGateKey)->enter();
}

RequestGate::Pass hold(ui::ViewController& page) {
  // A covered page gets an empty pass before its gate is touched, so the refusal attaches nothing.
  if (controlRequestCovered(page)) return {};
  return controlRequestAttached<RequestGate>(page, kControlRequestGateKey)->enter();
}

RequestGate::Pass hold(ui::View& list, const std::string& rowKey) {
  // All rows of a list share one RequestGates attached to the list, each row entered by its key.
  return controlRequestAttached<RequestGates>(list, kControlRequestRowsKey)->enter(rowKey);
}

RequestGate::Pass choose(ui::View& list, const std::optional<std::string>& chosen, const std::string& choice) {
  // Picking the choice already made sends nothing, so it holds nothing.
  if (chosen && *chosen == choice) return {};
  // Any other choice takes the list's own gate, shared by every choice in the list: a second
  // choice is refused while the first is out.
  return hold(list);
}

bool held(const ui::View& control) { return controlRequestHeld(control); }
bool held(const ui::ViewController& page) { return controlRequestHeld(page); }

bool held(const ui::View& list, const std::string& rowKey) {
  auto gates = list.associated<std::shared_ptr<RequestGates>>(kControlRequestRowsKey);
  return gates && (*gates)->busy(rowKey);
}

RequestGate::Pass holdResource(const std::string& resource) { return controlRequestResources().enter(resource); }

bool resourceHeld(const std::string& resource) { return controlRequestResources().busy(resource); }

void press(ui::Control& control) {
  // Checked in the order enabled, shown, then not held; TouchUpInside is the event a tap on the
  // control sends.
  if (!control.isEnabled() || !controlRequestShown(control) || controlRequestHeld(control)) return;
  control.sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
}

void settle(ui::View& control, bool value, SettlingRequest<bool>::Send send) {
  // Each call goes to the one request attached to the control, so taps made while a request is out
  // reach the same SettlingRequest.
  controlRequestAttached<SettlingRequest<bool>>(control, kControlRequestToggleKey)->set(value, std::move(send));
}

void setServerValue(ui::View& control, bool value) {
  controlRequestAttached<SettlingRequest<bool>>(control, kControlRequestToggleKey)->setServerValue(value);
}

void settle(ui::View& list, const std::string& rowKey, bool value, SettlingRequest<bool>::Send send) {
  controlRequestRowToggle(list, rowKey).set(value, std::move(send));
}

void setServerValue(ui::View& list, const std::string& rowKey, bool value) {
  controlRequestRowToggle(list, rowKey).setServerValue(value);
}

// Asking about a row never settled attaches a fresh request for it through
// controlRequestRowToggle.
std::optional<bool> pendingValue(ui::View& list, const std::string& rowKey) {
  return controlRequestRowToggle(list, rowKey).pendingValue();
}

void leave(ui::ViewController& page) {
  auto navigation = page.navigationController();
  // The page itself must be the top: when a container holding the page is on top, nothing pops.
  if (!navigation || navigation->topViewController().get() != &page) return;
  navigation->popViewController(true);
}

}  // namespace ControlRequest
