#pragma once
// The notices of the security pages. The timed notice: a text HUD over a view that lets
// touches through; a message shorter than 16 characters is its label and stays 2 seconds,
// a longer one its detail text and stays 3 seconds; an absent or empty message shows nothing.
// The raised point: the notices of the passport gate stand 40 points higher on a phone of
// resolution class 2.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/geometry/geometry.h"

namespace ui {
class View;
class ProgressHUD;
}  // namespace ui

namespace SecurityNotices {

inline constexpr double kShortDuration = 2;
inline constexpr double kLongDuration = 3;

// Null when nothing is shown.
std::shared_ptr<ui::ProgressHUD> showTimedNotice(const std::shared_ptr<ui::View>& view,
                                                 const std::optional<std::string>& message);
// The same over the key window.
std::shared_ptr<ui::ProgressHUD> showWindowNotice(const std::optional<std::string>& message);
// A text HUD that shows `text`, for the clock correction that follows "手机时间错误": call
// finish() with the correction's result to show it for 2 seconds and take it away.
std::shared_ptr<ui::ProgressHUD> showClockCorrection(const std::shared_ptr<ui::View>& view);
void finishClockCorrection(const std::shared_ptr<ui::ProgressHUD>& hud, const std::string& text);
// (horizontal centre of the screen, 40 on a resolution-class-2 phone else 0).
ui::Point raisedPoint();

inline constexpr const char* kClockError = "手机时间错误";

}  // namespace SecurityNotices
