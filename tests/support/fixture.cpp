/*
 * Gives each test a fresh temporary folder as its sandbox, with process state, the main run loop
 * and the clock reset around it. SetUp resets everything and starts a virtual clock at kStartTime.
 * TearDown drains queued work, reports any picture asked for that no resource provides, resets
 * again and deletes the folder. relaunch keeps the folder and the current virtual time, so a test
 * can see what a second launch of the same install finds.
 */
#include "tests/support/fixture.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/base/clock.h"
#include "platform/base/missing_resources.h"
#include "platform/base/process_state.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"

namespace test {

namespace {
// mkdtemp replaces the six X's in place. When it fails, the pattern is returned with its X's still
// in it.
std::string makeTempRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  return made ? std::string(made) : pattern;
}

void configureSandbox(const std::string& root) {
  base::SandboxConfig config;
  config.home = root + "/app";
  config.appGroupsRoot = root + "/groups";
  base::Sandbox::configure(config);
}
}  // namespace

void KestrelTest::SetUp() {
  root_ = makeTempRoot();
  base::resetProcessState();
  base::RunLoop::main().reset();
  base::Clock::reset();
  base::Clock::useVirtual(kStartTime);
  configureSandbox(root_);
  // Remembered so TearDown can tell whether a test pointed the resources somewhere else.
  appResources_ = base::Sandbox::resourcesDirectory();
}

void KestrelTest::TearDown() {
  // The background queue is drained before the run loop, so work it posts to the main loop has run
  // before the checks below.
  base::Queue::global()->waitIdle();
  base::RunLoop::main().runUntilIdle();
  // Every picture asked of the project's resources exists (the widget's bundle is a folder of
  // them; a test that points the bundle at a folder of its own checks that folder itself).
  const std::string resources = base::Sandbox::resourcesDirectory();
  // The trailing "/" makes a subfolder such as resources/vesko count while a sibling such as
  // resources2 does not.
  if (resources == appResources_ || resources.rfind(appResources_ + "/", 0) == 0) {
    for (const auto& name : base::missing_resources::names()) {
      ADD_FAILURE() << "no resource provides the picture \"" << name << "\"";
    }
  }
  base::resetProcessState();
  base::RunLoop::main().reset();
  base::Clock::reset();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void KestrelTest::advance(double seconds) { base::RunLoop::main().advance(seconds); }

int KestrelTest::runUntilIdle() { return base::RunLoop::main().runUntilIdle(); }

bool KestrelTest::runUntil(const std::function<bool()>& done, double realTimeout) {
  return base::RunLoop::main().runUntil(done, realTimeout);
}

void KestrelTest::relaunch() {
  base::Queue::global()->waitIdle();
  base::RunLoop::main().runUntilIdle();
  // Read before the reset so the new launch carries on at the same virtual time instead of going
  // back to kStartTime.
  double now = base::Clock::now();
  base::resetProcessState();
  base::RunLoop::main().reset();
  base::Clock::useVirtual(now);
  configureSandbox(root_);
}

}  // namespace test
