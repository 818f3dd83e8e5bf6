#pragma once
// A control's request holds that control until the request ends: success, failure, or its
// completion dropped unanswered. The gate lives on the control itself (a button, a switch, a
// row's cell, or the page for its navigation-bar buttons), so no screen keeps a flag of its own
// and an operable spinner, which lets touches through to back and the tab bar, no longer lets
// the same control send again.
//
//   auto pass = ControlRequest::hold(*button);
//   if (!pass) return;                                // its request is still out
//   send(..., [pass](...) { pass.release(); ... });
//
// A toggle (a switch, a heart, a bell) flips at every tap and sends through `settle`: one
// request at a time, the last tap sent when the first ends. A switch whose server takes one
// change per period holds instead, with a spinner in its place (`HeldSwitch`,
// kestrel/uikit/controls/held_switch.h). Main thread only.
//
// Whatever path sends a request holds the same: a key that stands for a control (a field's
// Return for its page's send button) goes through `press`, which acts only as a tap on the
// control would; controls, pages and paths that send to one resource (a gift bag's claim from
// its row or its detail page, the one passport login of the token pages) share its hold
// through `holdResource`, joined to the control's own with `RequestGate::Pass::both`.
#include <memory>
#include <optional>
#include <string>

#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/core/helpers/settling_request.h"

namespace ui {
class Control;
class View;
class ViewController;
}  // namespace ui

namespace ControlRequest {

// A pass when the control has no request out (it stays held until the pass is released or its
// last copy goes); an empty pass while one is.
RequestGate::Pass hold(ui::View& control);
// A page's hold is refused too while another page is pushed over it (or it is leaving its
// navigation): a tap that ends after the push began is no longer the page's.
RequestGate::Pass hold(ui::ViewController& page);
// A list's row, told by its item's key (a user's id), so that a reused cell or a reloaded list
// keeps the hold on the row it was asked for.
RequestGate::Pass hold(ui::View& list, const std::string& rowKey);
bool held(const ui::View& control);
bool held(const ui::ViewController& page);
// A list's control that makes a choice (a server to play on, a zone, a game): the list's hold
// (as `hold(list)`) only when `choice` is not the choice already made (`chosen`, as last read or
// chosen); an empty pass for the choice already made, which sends nothing, and while a choice
// of the list is out.
RequestGate::Pass choose(ui::View& list, const std::optional<std::string>& chosen, const std::string& choice);
// Whether the list's row, told by its item's key, has its request out (a row drawn meanwhile
// shows it waiting: a held switch's spinner, kestrel/uikit/controls/held_switch.h).
bool held(const ui::View& list, const std::string& rowKey);

// What a request changes, by a name of its own ("gift claim 12 kestrel01", "passport login
// kestrel01"), held for the whole app: a pass while nothing sent to it is out, an empty pass
// while something is.
RequestGate::Pass holdResource(const std::string& resource);
bool resourceHeld(const std::string& resource);

// What a key that stands for the control does (a text field's Return): the control's tap, its
// touch-up-inside actions, only while the control is enabled, shown in a window and not held.
// A control its road disabled, or whose request is out, sends nothing again this way either.
void press(ui::Control& control);

// The toggle's value chosen by a tap, sent through the control's one settling request.
void settle(ui::View& control, bool value, SettlingRequest<bool>::Send send);
// What the server holds for the control's toggle (the page's load; ignored while a request is
// out): a tap back to it sends nothing.
void setServerValue(ui::View& control, bool value);
// The same for a toggle on a list's row, told by its item's key.
void settle(ui::View& list, const std::string& rowKey, bool value, SettlingRequest<bool>::Send send);
void setServerValue(ui::View& list, const std::string& rowKey, bool value);
// The value the row's toggle shows while its request is out (SettlingRequest::pendingValue): a
// list reloaded meanwhile draws the toggle with it, else with what the server holds.
std::optional<bool> pendingValue(ui::View& list, const std::string& rowKey);

// Pops the page off its navigation controller when it is the top one: a page already leaving
// (a second tap) pops nothing more. A reply needs none of this: its pop pops the page that asked.
void leave(ui::ViewController& page);

}  // namespace ControlRequest
