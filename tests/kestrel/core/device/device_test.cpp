// Device classes, the key-window rule, the CPU load and the crash handler (in a child process).
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "kestrel/core/device/nsprocessinfo_additions.h"
#include "kestrel/core/device/uiapplication_vr_key_window.h"
#include "kestrel/core/device/uidevice_additions.h"
#include "kestrel/core/device/uncaught_exception_handler.h"
#include "platform/base/sandbox.h"
#include "platform/ui/window/screen.h"
#include "tests/support/fixture.h"

namespace {

class DeviceTest : public test::KestrelTest {};

TEST_F(DeviceTest, ResolutionClassFollowsScreenAndIdiom) {
  struct Case {
    ui::UserInterfaceIdiom idiom;
    ui::Size size;
    double scale;
    ui::DeviceResolution resolution;
    bool iPhone5;
  };
  using R = ui::DeviceResolution;
  using I = ui::UserInterfaceIdiom;
  const Case cases[] = {
      {I::Phone, {320, 480}, 1, R::PhoneStandard, false},       {I::Phone, {320, 480}, 2, R::PhoneHigh, false},
      {I::Phone, {320, 568}, 2, R::PhoneTallHigh, true},        {I::Phone, {414, 736}, 3, R::PhoneTallHigh, true},
      {I::Unspecified, {320, 480}, 2, R::PhoneHigh, false},     {I::Pad, {768, 1024}, 2, R::PadHigh, false},
  };
  for (const auto& c : cases) {
    ui::Device::current().idiom = c.idiom;
    ui::Screen::setMain(c.size, c.scale);
    SCOPED_TRACE(c.size.height * c.scale);
    EXPECT_EQ(UIDeviceResolutions::currentResolution(), c.resolution);
    EXPECT_EQ(UIDeviceResolutions::isRunningOniPhone5(), c.resolution == R::PhoneTallHigh);
    EXPECT_EQ(UIDeviceResolutions::isRunningOniPhone(), c.idiom != I::Pad);
    EXPECT_EQ(UIDeviceIdentifierZG::deviceIsiPhone5(), c.iPhone5);
    EXPECT_EQ(UIDeviceIdentifierZG::deviceIsiPad(), c.idiom == I::Pad);
  }
}

TEST_F(DeviceTest, BundleIdentityAndHardwareAddress) {
  auto config = base::Sandbox::config();
  config.bundle.shortVersion = " \n";
  config.bundle.build = "77";
  base::Sandbox::configure(config);
  EXPECT_EQ(UIDeviceIdentifierZG::appVersion(), "77");
  EXPECT_EQ(UIDeviceIdentifierZG::appId(), "com.tvqgame.kestrel");
  EXPECT_EQ(UIDeviceIdentifierZG::hardwareAddress("lo"), "00:00:00:00:00:00");
  EXPECT_FALSE(UIDeviceIdentifierZG::hardwareAddress("no-such-interface"));
  EXPECT_FALSE(UIDeviceTVQUtilities::mobileName().empty());
  EXPECT_GE(NSProcessInfoAdditions::cpuUsage(), 0.0f);
}

class AlertWindow : public ui::Window {};

// The app's answer replaces the platform's for every caller: with an alert's window key, the
// answer is the main window, made key again; without a plain window, the platform's own.
TEST_F(DeviceTest, TheApplicationsKeyWindowIsThePlainWindowWhenAnotherKindIsKey) {
  auto application = ui::Application::shared();
  auto alert = std::make_shared<AlertWindow>();
  alert->makeKeyAndVisible();
  EXPECT_EQ(application->keyWindow(), alert);

  auto main = ui::Window::make();
  main->makeKeyAndVisible();
  EXPECT_EQ(application->keyWindow(), main);
  alert->makeKeyAndVisible();
  ASSERT_EQ(application->platformKeyWindow(), alert);
  EXPECT_EQ(application->keyWindow(), main);
  EXPECT_TRUE(main->isKeyWindow());
  EXPECT_EQ(UIApplicationVRKeyWindow::keyWindow(*application), main);
}

// The trace is the caller's own stack: seen from here, the handler's frame and this one come
// first, so the 4 frames skipped leave the 5 that start 3 frames above this test's body.
TEST_F(DeviceTest, BacktraceIsTheCallersStackWithoutTheInnermostFrames) {
  void* own[32];
  int count = ::backtrace(own, 32);
  auto frames = UncaughtExceptionHandler::backtrace();
  ASSERT_GE(count, 8);
  char** symbols = ::backtrace_symbols(own, count);
  ASSERT_TRUE(symbols);
  std::vector<std::string> expected(symbols + 3, symbols + 8);
  std::free(symbols);
  EXPECT_EQ(frames, expected);
}

using CrashHandlerDeathTest = DeviceTest;

// The child process reports the signal and its stack to standard error and dies of the signal.
TEST_F(CrashHandlerDeathTest, FatalSignalIsLoggedAndRaisedAgain) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : {SIGSEGV, SIGABRT}) {
    const std::string expected = "Signal " + std::to_string(signal) + " was raised.\nApp : Kestrel 1.0.0\\(1\\)";
    EXPECT_EXIT(
        {
          InstallCrashSignalHandlers();
          ::raise(signal);
        },
        ::testing::KilledBySignal(signal), expected);
  }
}

// A broken pipe is an error of the write, not a crash.
TEST_F(CrashHandlerDeathTest, ABrokenPipeIsAnErrorReturn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallCrashSignalHandlers();
        ::raise(SIGPIPE);
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(2);
        ::close(ends[0]);
        bool refused = ::write(ends[1], "x", 1) == -1 && errno == EPIPE;
        std::fprintf(stderr, refused ? "write refused\n" : "write went through\n");
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "write refused");
}

}  // namespace
