// The kestrel program: its screenshot tour on a fresh home, its window's launch log written as it
// runs and its clean end on a signal (also with the video player open, and in a real window on an X
// display of its own with a post page open after a reply sent by mouse and keyboard), and the app and the
// widget on one home showing the same password once the app corrected its clock against skewed
// services.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "platform/base/user_defaults.h"
#include "platform/extension/url_handlers.h"
#include "platform/media/video/video_decoder.h"
#include "platform/ui/image/image.h"
#include "tests/support/first_run.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

struct Run {
  int status = -1;
  std::string output;
};

// Runs a program to its end and collects its standard output (its standard error goes to
// `errorFile` when one is named). One that writes nothing for four minutes is taken for hung and
// killed.
Run runProgram(std::vector<std::string> args, const std::string& errorFile = {}) {
  Run run;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return run;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    if (!errorFile.empty()) {
      int errors = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (errors >= 0) ::dup2(errors, STDERR_FILENO);
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // No display: the program works headless.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char chunk[4096];
  // Only a program that hangs meets the deadline, which each line of output moves on (the tour
  // writes one per picture): a slow or loaded machine takes what it takes.
  constexpr auto kSilence = std::chrono::seconds(240);
  auto deadline = std::chrono::steady_clock::now() + kSilence;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd fd{pipeFds[0], POLLIN, 0};
    if (::poll(&fd, 1, 1000) < 0) break;
    if (!(fd.revents & (POLLIN | POLLHUP))) continue;
    ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
    if (n <= 0) break;
    run.output.append(chunk, static_cast<size_t>(n));
    deadline = std::chrono::steady_clock::now() + kSilence;
  }
  ::close(pipeFds[0]);
  int status = 0;
  // Its output ended: it is ending too, unless the deadline came. A hung program's threads say
  // where each waits (the kernel's wait channel and system call) before it is killed.
  if (std::chrono::steady_clock::now() >= deadline) {
    run.output += "\n(silent for " + std::to_string(kSilence.count()) + " s; its threads:)\n";
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::string line = task.path().filename().string();
      for (const char* part : {"comm", "wchan", "syscall"}) {
        std::ifstream in(task.path() / part);
        std::string text;
        std::getline(in, text);
        line += std::string(" ") + part + "=" + text;
      }
      run.output += line + "\n";
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return run;
  }
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) out.push_back(text.substr(start, end - start));
  return out;
}

// The error lines a tour of a fresh home is expected to write, each with its reason. Any other
// error line (a page class nobody registered, a picture that is missing or does not decode, a
// reply the seed data cannot give) fails the tour.
struct ExpectedError {
  std::regex line;
  const char* reason;
};
const std::vector<ExpectedError>& expectedTourErrors() {
  static const std::vector<ExpectedError> expected = {};
  return expected;
}

// The error lines of a run: what it wrote before its output went to the log, then its logs.
std::vector<std::string> errorLines(const std::string& errorFile, const std::string& logs) {
  std::vector<std::string> files{errorFile};
  for (const auto& name : base::files::list(logs)) files.push_back(base::files::join(logs, name));
  std::vector<std::string> found;
  for (const auto& file : files) {
    for (auto& line : lines(base::files::read(file).value_or(""))) {
      if (line.rfind("[error] ", 0) == 0) found.push_back(std::move(line));
    }
  }
  return found;
}

// An X display of this test's own (Xvfb) on which xdotool taps and types in the program's window as
// a player's mouse and keyboard do. `start` is false on a machine without them.
class XDisplay {
 public:
  ~XDisplay() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
  }
  bool start() {
    if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::access("/usr/bin/xdotool", X_OK) != 0) return false;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    server_ = ::fork();
    if (server_ == 0) {
      ::close(fds[0]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
      std::string fd = std::to_string(fds[1]);
      ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "480x800x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    char c = 0;
    pollfd fd{fds[0], POLLIN, 0};
    while (::poll(&fd, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return false;
    name_ = ":" + number;
    return true;
  }
  const std::string& name() const { return name_; }
  // Runs xdotool with the arguments on this display; whether it succeeded.
  bool xdotool(std::vector<std::string> args) const {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("DISPLAY", name_.c_str(), 1);
      args.insert(args.begin(), "xdotool");
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv("/usr/bin/xdotool", argv.data());
      ::_exit(127);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // A tap at a point of the phone's screen (the window at the display's corner).
  bool tap(int x, int y) const {
    return xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.1", "mousedown", "1", "sleep", "0.1",
                    "mouseup", "1"});
  }

 private:
  pid_t server_ = -1;
  std::string name_;
};

class KestrelProgramE2ETest : public test::KestrelTest {
 protected:
  void TearDown() override {
    if (running_ > 0) {
      ::kill(running_, SIGKILL);
      ::waitpid(running_, nullptr, 0);
    }
    KestrelTest::TearDown();
  }
  // Starts the program in the background with a window on SDL's display-less driver, or on the
  // X display named (a point a window pixel).
  void startWithWindow(const std::string& home, const std::string& display = {}, const std::string& openURL = {}) {
    running_ = ::fork();
    if (running_ == 0) {
      if (display.empty()) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
      } else {
        ::setenv("DISPLAY", display.c_str(), 1);
      }
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      std::string program = KESTREL_PROGRAM;
      std::vector<char*> argv{program.data(), const_cast<char*>("--home"), const_cast<char*>(home.c_str()),
                              const_cast<char*>("--window"), const_cast<char*>("--scale"), const_cast<char*>("1")};
      if (!openURL.empty()) {
        argv.push_back(const_cast<char*>("--open-url"));
        argv.push_back(const_cast<char*>(openURL.c_str()));
      }
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  // Waits (up to 30 real seconds, for another process: a sanitized program launched beside
  // other tests may take more than 15 to draw its first screen) until `done` holds or the
  // program ended.
  bool waitFor(const std::function<bool()>& done) {
    bool ended = false;
    runUntil(
        [&] {
          if (running_ > 0 && ::waitpid(running_, nullptr, WNOHANG) == running_) {
            running_ = -1;
            ended = true;
          }
          return ended || done();
        },
        30);
    return !ended && done();
  }

  // Sends the signal to the running program; whether it then ended by itself with status 0.
  bool endsCleanlyOn(int signal) {
    if (running_ <= 0 || ::kill(running_, signal) != 0) return false;
    int status = 0;
    if (::waitpid(running_, &status, 0) != running_) return false;
    running_ = -1;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // The text of the home's launch logs.
  static std::string launchLogs(const std::string& home) {
    std::string text;
    auto folder = base::files::join(home, "app/Library/Log");
    for (const auto& name : base::files::list(folder)) text += base::files::read(base::files::join(folder, name)).value_or("");
    return text;
  }

  // A home whose first launch is behind it (no version offer today, the preference sheet
  // answered, the guides seen); the sandbox of this process stays on it, so that the test can
  // leave more there.
  void prepareSeenHome(const std::string& home) {
    base::Clock::setVirtualWallTime(
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    base::SandboxConfig config;
    config.home = base::files::join(home, "app");
    config.appGroupsRoot = base::files::join(home, "groups");
    config.bundle.identifier = "com.tvqgame.kestrel";
    base::Sandbox::configure(config);
    TVQGameCommon::setVersionHasCheckedToday();
    test::markFirstRunSeen();
    ASSERT_TRUE(base::UserDefaults::standard()->synchronize());
  }

  pid_t running_ = -1;
};

TEST_F(KestrelProgramE2ETest, TheScreenshotTourWritesEveryScreenOfAFreshHome) {
  auto home = base::files::join(root(), "home");
  auto shots = base::files::join(root(), "shots");
  auto errors = base::files::join(root(), "tour-errors");
  auto run = runProgram({KESTREL_PROGRAM, "--home", home, "--screenshots", shots}, errors);
  // The pages after the tour's login were drawn with no message HUD (such as a refused
  // request's error) over them: the tour would say so in the app's log and fail.
  auto logs = base::files::join(home, "app/Library/Log");
  for (const auto& name : base::files::list(logs)) {
    auto text = base::files::read(base::files::join(logs, name)).value_or("");
    EXPECT_EQ(text.find("was drawn under the notice"), std::string::npos) << text;
  }
  // It logged no error it was not expected to (the pictures it asked for and lacked among them).
  for (const auto& line : errorLines(errors, logs)) {
    const auto& expected = expectedTourErrors();
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const ExpectedError& e) { return std::regex_search(line, e.line); }))
        << line;
  }
  ASSERT_EQ(run.status, 0) << run.output << base::files::read(errors).value_or("") << launchLogs(home);

  // The pictures are README.md's list, which is the tour's own list (pictures.md) word for word.
  const std::string readme = base::files::read(KESTREL_README).value_or("");
  const std::string begin = "<!-- tour pictures: begin -->\n", end = "<!-- tour pictures: end -->";
  ASSERT_NE(readme.find(begin), std::string::npos);
  const size_t from = readme.find(begin) + begin.size();
  const std::string listed = readme.substr(from, readme.find(end) - from);
  EXPECT_EQ(base::files::read(base::files::join(shots, "pictures.md")).value_or(""), listed)
      << "README.md's list of the tour's pictures differs from the tour: run scripts/tour-pictures";
  std::vector<std::string> expected;
  std::smatch name;
  for (auto at = listed.cbegin(); std::regex_search(at, listed.cend(), name, std::regex("\\| `([a-z0-9-]+)` \\|"));
       at = name.suffix().first) {
    expected.push_back(base::files::join(shots, name[1].str() + ".png"));
  }
  EXPECT_GT(expected.size(), 100u);
  EXPECT_EQ(lines(run.output), expected);
  for (const auto& path : expected) {
    auto image = ui::Image::withContentsOfFile(path);
    ASSERT_TRUE(image) << path;
    const auto& bitmap = image->bitmap();
    // The sample posts are shot on 320- and 414-point phones too, the video player turned sideways.
    const bool small = path.find("-320") != std::string::npos, large = path.find("-414") != std::string::npos;
    const bool sideways = path.find("/player-") != std::string::npos;
    const int width = small ? 640 : large ? 828 : 750, height = small ? 1136 : large ? 1472 : 1334;
    EXPECT_EQ(bitmap.width(), sideways ? height : width) << path;
    EXPECT_EQ(bitmap.height(), sideways ? width : height) << path;
    // Not blank: bars, titles and tabs give the screen many colours.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < bitmap.height(); y += 3) {
      for (int x = 0; x < bitmap.width(); x += 3) colours.insert(bitmap.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 20u) << path;
  }
  // The services it started keep their data where the widget looks, and the launch's
  // output went to its log file.
  EXPECT_TRUE(base::files::exists(base::files::join(home, "services/addresses.json")));
  EXPECT_FALSE(base::files::list(logs).empty());
}

TEST_F(KestrelProgramE2ETest, ARunningKestrelTakesTheLinksOpenedForItsHome) {
  auto home = base::files::join(root(), "home");
  startWithWindow(home);
  // It registers for the scheme on its home's app groups and claims the scheme's inbox.
  ext::URLOpener opener(base::files::join(home, "groups"));
  ASSERT_TRUE(waitFor([&] { return opener.isReceiverRunning("vesko"); })) << "no window on this machine";
  auto handler = opener.registry().handler("vesko");
  ASSERT_TRUE(handler) << handler.error->debugDescription();
  EXPECT_EQ(handler.value->program, (std::vector<std::string>{KESTREL_PROGRAM, "--home", home}));

  // The link goes into the inbox, and the running app takes it from there.
  auto run = runProgram({KESTREL_PROGRAM, "--home", home, "--open-url", "vesko://tool"});
  EXPECT_EQ(run.status, 0);
  auto inbox = opener.registry().inboxPath("vesko");
  EXPECT_TRUE(waitFor([&] {
    for (const auto& name : base::files::list(inbox)) {
      if (name.front() != '.') return false;
    }
    return true;
  }));

  // Ctrl+C in its terminal ends it.
  EXPECT_TRUE(endsCleanlyOn(SIGINT)) << launchLogs(home);
}

TEST_F(KestrelProgramE2ETest, ItsLogIsWrittenAsItRunsAndItEndsCleanlyWithTheVideoPlayerOpen) {
  auto home = base::files::join(root(), "home");
  // The banner the widget leaves in the app group: a video of the device's own.
  prepareSeenHome(home);
  auto clip = base::files::join(root(), "clip.mp4");
  ASSERT_FALSE(media::writeTestPatternClip(clip, 2));
  auto group = base::UserDefaults::suite("group.vesko");
  group->setObject("vesko_data", {{"title", "高光时刻"}, {"urlType", 2}, {"url", "file://" + clip}, {"aid", "20038"}});
  ASSERT_TRUE(group->synchronize());

  startWithWindow(home);
  // The window's lines reach the launch's log while it runs.
  ASSERT_TRUE(waitFor([&] { return launchLogs(home).find("kestrel: the phone's screen") != std::string::npos; }))
      << launchLogs(home);
  auto run = runProgram({KESTREL_PROGRAM, "--home", home, "--open-url", "vesko://banner"});
  EXPECT_EQ(run.status, 0);
  // The player opens its live danmaku channel.
  ASSERT_TRUE(waitFor([&] { return launchLogs(home).find("danmaku websocket /danmaku/ws/20038 opened") != std::string::npos; }))
      << launchLogs(home);
  EXPECT_TRUE(endsCleanlyOn(SIGTERM)) << launchLogs(home);
}

// In a real window, by the mouse and the keyboard: started for the widget's banner, a post page;
// a tap on its first comment asks for the login, which the player types; the reply typed there is
// sent with "发送"; then SIGTERM: the program ends by itself with status 0.
TEST_F(KestrelProgramE2ETest, ItEndsCleanlyWithAPostPageOpenAfterAReply) {
  XDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb and xdotool are missing (scripts/setup installs them)";
  auto home = base::files::join(root(), "home");
  prepareSeenHome(home);
  // The banner is post 14: its text and its two comments fill one screen.
  auto group = base::UserDefaults::suite("group.vesko");
  group->setObject("vesko_data", {{"title", "攻略心得"}, {"urlType", 6}, {"feedId", "14"}});
  ASSERT_TRUE(group->synchronize());

  startWithWindow(home, display.name(), "vesko://banner");
  ASSERT_TRUE(waitFor([&] { return launchLogs(home).find("kestrel: the phone's screen") != std::string::npos; }))
      << launchLogs(home);
  ASSERT_TRUE(display.xdotool({"search", "--sync", "--name", "Kestrel", "windowmove", "0", "0"}));
  auto requests = [&] { return base::files::read(base::files::join(home, "services/logs/requests.log")).value_or(""); };
  auto count = [&](const std::string& what) {
    const std::string text = requests();
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // The post and its commenters' pictures have come.
  ASSERT_TRUE(waitFor([&] {
    const std::string text = requests();
    auto post = text.find("act=show_feed");
    return post != std::string::npos && text.find("community-avatar-", post) != std::string::npos;
  })) << requests();
  // The first comment's row: the login screen, its account field taking the typing.
  ASSERT_TRUE(display.xdotool({"sleep", "0.5"}));
  ASSERT_TRUE(display.tap(200, 255));
  ASSERT_TRUE(display.xdotool({"sleep", "1", "type", "--delay", "60", "kestrel01"}));
  ASSERT_TRUE(display.tap(187, 206));
  ASSERT_TRUE(display.xdotool({"type", "--delay", "60", "kestrel-pass-01"}));
  ASSERT_TRUE(display.tap(187, 272));
  ASSERT_TRUE(waitFor([&] { return count("/api/bind") > 0 && count("act=user_info") > 0; })) << requests();
  // Back on the post, the writer of the reply is open: the reply, then "发送".
  ASSERT_TRUE(display.xdotool({"sleep", "1.5", "type", "--delay", "60", "good"}));
  ASSERT_TRUE(display.tap(343, 426));
  ASSERT_TRUE(waitFor([&] { return count("act=create_comment") > 0; })) << requests();
  EXPECT_TRUE(waitFor([&] { return count("act=show_feed") >= 2; }));  // the page shows the reply
  EXPECT_TRUE(endsCleanlyOn(SIGTERM)) << launchLogs(home);
}

// kestrel-services stopped under the running app and started again on the same folder: a port
// another program took meanwhile gives its service another address, which the app reads from
// the rewritten addresses file; a post opened afterwards comes from there.
TEST_F(KestrelProgramE2ETest, ItFollowsTheServicesStartedAgainUnderIt) {
  auto home = base::files::join(root(), "home");
  prepareSeenHome(home);
  auto group = base::UserDefaults::suite("group.vesko");
  group->setObject("vesko_data", {{"title", "攻略心得"}, {"urlType", 6}, {"feedId", "14"}});
  ASSERT_TRUE(group->synchronize());
  auto running = test::startServices(home);
  ASSERT_TRUE(running);
  const auto before = running->addresses();

  startWithWindow(home);
  ASSERT_TRUE(waitFor([&] { return launchLogs(home).find("kestrel: the phone's screen") != std::string::npos; }))
      << launchLogs(home);

  // Stopped; meanwhile another program took the port the community had last (written in the
  // addresses file as its last address), so the community comes back elsewhere.
  running.reset();
  int squatter = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  ASSERT_EQ(::bind(squatter, reinterpret_cast<sockaddr*>(&at), sizeof at), 0) << std::strerror(errno);
  ASSERT_EQ(::listen(squatter, 1), 0);
  ASSERT_EQ(::getsockname(squatter, reinterpret_cast<sockaddr*>(&at), &length), 0);
  const std::string taken = "https://127.0.0.1:" + std::to_string(ntohs(at.sin_port)) + "/";
  auto file = base::files::join(home, "services/addresses.json");
  auto written = nlohmann::json::parse(base::files::read(file).value_or("{}"));
  written["community"] = taken;
  ASSERT_TRUE(base::files::writeAtomic(file, written.dump(2) + "\n", 0600));
  running = test::startServices(home);
  ASSERT_TRUE(running);
  // The others come back where they were, the app's kept connections to them notwithstanding.
  EXPECT_NE(running->baseAddress("community"), before.at("community"));
  EXPECT_NE(running->baseAddress("community"), taken);
  for (const auto& [name, address] : before) {
    if (name != "community") {
      EXPECT_EQ(running->baseAddress(name), address) << name;
    }
  }

  // The widget's banner opens post 14 in the running app: its page asks the community where it is now.
  auto run = runProgram({KESTREL_PROGRAM, "--home", home, "--open-url", "vesko://banner"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(waitFor([&] { return test::actRequestsTaken(*running, "show_feed") > 0; }));
  ::close(squatter);
  EXPECT_TRUE(endsCleanlyOn(SIGTERM)) << launchLogs(home);
}

TEST_F(KestrelProgramE2ETest, AfterTheAppCorrectsItsClockTheWidgetShowsItsPassword) {
  // The device clock is right; the services' clock runs ten minutes ahead.
  auto realNow = [] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  base::Clock::setVirtualWallTime(realNow());
  auto services = test::startServices(root());
  ASSERT_TRUE(services);
  services->setClockSkew(600);
  registerCoreModels();
  installShellAccountSession();

  auto app = AppDelegate::make();
  app->setRedirectsOutput(false);
  app->didFinishLaunchingWithOptions(nullptr);
  auto manager = TVQAuthTokenManager::sharedManager();
  ASSERT_TRUE(runUntil([&] { return manager->token() != nullptr; }, 20));
  // The device clock stands still while the request runs (only the run loop moves it), so the
  // correction is the skew plus up to the real time the request took, however slow the machine.
  double asked = realNow();
  base::Clock::setVirtualWallTime(asked);
  std::int32_t status = -1;
  manager->getNetTimeAndFix([&](std::int32_t s, auto) { status = s; });
  ASSERT_TRUE(runUntil([&] { return status != -1; }, 20));
  double took = realNow() - asked;
  ASSERT_EQ(status, 0);
  EXPECT_GE(AuthToken::timeFix(), 600 - 2);
  EXPECT_LE(AuthToken::timeFix(), 600 + took + 2);

  // VESKO on the same home, its own process on the real clock.
  auto run = runProgram({VESKO_PROGRAM, "--home", root(), "--services", services->addressesFile(), "--headless"});
  std::smatch match;
  std::regex shown(R"((\d{6}) \((\d+) s left\))");
  ASSERT_TRUE(std::regex_search(run.output, match, shown)) << run.output;
  int left = std::stoi(match[2]);

  // The app's password in the middle of the period the widget showed: the seconds since the
  // widget read its clock are what its countdown lost meanwhile.
  base::Clock::setVirtualWallTime(realNow());
  std::int32_t appLeft = 0;
  manager->token()->genOTPWithLeftSeconds(&appLeft);
  double since = ((left - appLeft) % 30 + 30) % 30;
  base::Clock::setVirtualWallTime(realNow() - since + left - 15);
  EXPECT_EQ(match[1].str(), manager->token()->genOTPWithLeftSeconds(&appLeft));
  services->stop();
}

}  // namespace
