/*
 * Builds the security pages' text HUDs. Timed notices hide and remove themselves. The
 * clock-correction HUD is shown first and then replaced by a short result notice on the same view.
 * Message length is counted in separateString pieces, and it picks both the label slot and how
 * long the notice stays.
 */
#include "kestrel/security/views/security_notices.h"

#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/device/uidevice_additions.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace SecurityNotices {

std::shared_ptr<ui::ProgressHUD> showTimedNotice(const std::shared_ptr<ui::View>& view,
                                                 const std::optional<std::string>& message) {
  if (!view || !message || message->empty()) return nullptr;
  auto hud = ui::ProgressHUD::showHUDAddedTo(view, true);
  hud->setMode(ui::ProgressHUDMode::Text);
  hud->setUserInteractionEnabled(false);
  hud->setRemoveFromSuperViewOnHide(true);
  // A message of 15 pieces goes into the main label and stays kShortDuration. One of 16 pieces
  // goes into the details text and stays kLongDuration.
  bool shortText = NSStringAdditions::separateString(*message).size() < 16;
  if (shortText) {
    hud->setLabelText(*message);
  } else {
    hud->setDetailsLabelText(*message);
  }
  hud->hide(true, shortText ? kShortDuration : kLongDuration);
  return hud;
}

std::shared_ptr<ui::ProgressHUD> showWindowNotice(const std::optional<std::string>& message) {
  return showTimedNotice(ui::Application::shared()->keyWindow(), message);
}

std::shared_ptr<ui::ProgressHUD> showClockCorrection(const std::shared_ptr<ui::View>& view) {
  if (!view) return nullptr;
  auto hud = ui::ProgressHUD::showHUDAddedTo(view, true);
  hud->setMode(ui::ProgressHUDMode::Text);
  hud->setLabelText(std::string("手机时间错误，校准时间中..."));
  return hud;
}

void finishClockCorrection(const std::shared_ptr<ui::ProgressHUD>& hud, const std::string& text) {
  if (!hud) return;
  // The superview is read before hiding, because removal on hide detaches the HUD. A HUD that had
  // no superview shows no result notice.
  auto view = hud->superview();
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(false);
  if (!view) return;
  auto result = ui::ProgressHUD::showHUDAddedTo(view, false);
  result->setMode(ui::ProgressHUDMode::Text);
  result->setLabelText(text);
  result->setRemoveFromSuperViewOnHide(true);
  result->hide(true, kShortDuration);
}

ui::Point raisedPoint() {
  // The 40-point offset applies only to the PhoneHigh resolution class. Every other class gets 0.
  double offset = UIDeviceResolutions::currentResolution() == ui::DeviceResolution::PhoneHigh ? 40 : 0;
  return ui::Point(ui::Screen::main().bounds().size.width / 2, offset);
}

}  // namespace SecurityNotices
