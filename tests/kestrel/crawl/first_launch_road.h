#pragma once
// The first launch's road to a login, as a new player takes it on a fresh home (a crawl fixture
// with `freshHome_`): "取消" on the new-version alert, a game of "选择最喜欢的游戏", "关注" on
// "可能感兴趣的人", "登录" on "关注成功！是否马上登录？", then kestrel01 and its password typed on
// the login screen and its "登录" button. The tests walk it step by step: each step is the control
// a finger taps once it shows (what comes before the tap, the typing, done first).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/view.h"

namespace crawl {

class DeadControlsTest;

struct FirstLaunchStep {
  std::string name;
  // The control to tap, once the step's screen shows it; null until then.
  std::function<ui::ViewPtr(DeadControlsTest&)> control;
  // What the player does before the tap (types the account and password); whether it could.
  std::function<bool(DeadControlsTest&)> before = {};
};

// The steps, in order; the last one is the login screen's button.
std::vector<FirstLaunchStep> firstLaunchLoginSteps();

// Waits (at most `seconds` of virtual time) until the step's control shows, then does what comes
// before its tap; the control, or null when it did not show.
ui::ViewPtr reachStep(DeadControlsTest& test, const FirstLaunchStep& step, double seconds = 20);

// Whether the road has ended: kestrel01 logged in, the login screen and the first-run sheet gone.
bool firstLaunchLoginEnded(DeadControlsTest& test);

// What the games tab's password strip and 安全锁 show now: the strip's label, and the lock tool's
// picture ("icon_tool_lock", "icon_tool_unlock", "icon_tool_lock_unknown" or "" without one).
struct ToolsTabSecurity {
  std::string strip;
  std::string lock;
  // Whether both tell a state that was read: the binding ("密保已开启" or "密保未开启") and the
  // game account (locked or open).
  bool read() const;
};
ToolsTabSecurity toolsTabSecurity(DeadControlsTest& test);

// The failing-services check (failing_services_check.cpp) over the road: the services fail from
// one of its steps on (the services named, every one when none is), the player goes on as far as
// the road lets them, then they answer and the player takes the road again where it stands. What
// the screen shows while they fail is judged as on every stop, and a security state shown as known
// then (nothing of the new account could be read) fails; once they answer, the games tab the road
// ends on must show the new account's state, read by itself while the player stays on it.
struct FirstLaunchFailure {
  std::string name;
  size_t step;  // in firstLaunchLoginSteps()
  std::vector<std::string> services;
};
void failingServicesFirstLaunchLogin(DeadControlsTest& test, const FirstLaunchFailure& failure);

// The double-tap check (double_tap_check.cpp) over the road: "关注", "登录" on the prompt and the
// login screen's "登录" are each double-tapped with the replies held, then the replies go: a change
// sent twice to the services, two alerts, dialogs or pages at once, or a second tap that went to
// another control fails; the road must still end in the login.
void doubleTapFirstLaunchLogin(DeadControlsTest& test);

}  // namespace crawl
