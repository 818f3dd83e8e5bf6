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
// request at a time, the last tap sent when the first ends. Main thread only.
#include <memory>
#include <string>

#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/core/helpers/settling_request.h"

namespace ui {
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

// The toggle's value chosen by a tap, sent through the control's one settling request.
void settle(ui::View& control, bool value, SettlingRequest<bool>::Send send);
// What the server holds for the control's toggle (the page's load; ignored while a request is
// out): a tap back to it sends nothing.
void setServerValue(ui::View& control, bool value);
// The same for a toggle on a list's row, told by its item's key.
void settle(ui::View& list, const std::string& rowKey, bool value, SettlingRequest<bool>::Send send);
void setServerValue(ui::View& list, const std::string& rowKey, bool value);

// Pops the page off its navigation controller when it is the top one: a page already leaving
// (a second tap, a second reply) pops nothing more.
void leave(ui::ViewController& page);

}  // namespace ControlRequest
