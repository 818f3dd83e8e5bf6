#include "platform/extension/url_handlers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/ui/window/application.h"
#include "tests/support/fixture.h"

namespace {

class URLHandlersTest : public test::KestrelTest {
 protected:
  std::string groups() const { return root() + "/groups"; }

  // A handler program that notes each start in a file.
  std::string writeProgram(const std::string& name) {
    auto path = root() + "/" + name;
    auto marker = root() + "/" + name + ".started";
    base::files::writeAtomic(path, "#!/bin/sh\necho started >> '" + marker + "'\n", 0755);
    return path;
  }
  int starts(const std::string& name) {
    auto text = base::files::read(root() + "/" + name + ".started");
    if (!text) return 0;
    int lines = 0;
    for (char c : *text) lines += c == '\n';
    return lines;
  }

  using Received = std::vector<std::pair<std::string, std::string>>;
  std::shared_ptr<ext::URLReceiver> receiver(Received& into, bool watch = false) {
    return ext::URLReceiver::claim(
        "vesko", [&into](const std::string& url, const std::string& source) { into.emplace_back(url, source); },
        groups(), watch);
  }
};

TEST_F(URLHandlersTest, SchemesAreReadAsURLsDefineThem) {
  EXPECT_EQ(ext::schemeOfURL("vesko:scanning"), "vesko");
  EXPECT_EQ(ext::schemeOfURL("VESKO://tool"), "vesko");
  EXPECT_EQ(ext::schemeOfURL("a+b-c.d://x"), "a+b-c.d");
  for (const char* bad : {"", "vesko", ":x", "1abc:x", "ve sko:x", "vé:x", "/path:x"}) {
    EXPECT_FALSE(ext::schemeOfURL(bad)) << bad;
  }
}

TEST_F(URLHandlersTest, RunningHandlerReceivesURLsInOrderWithTheirSource) {
  ext::URLHandlerRegistry registry(groups());
  ASSERT_TRUE(registry.registerHandler("vesko", {{writeProgram("kestrel")}}));
  Received received;
  auto handler = receiver(received);
  ASSERT_TRUE(handler);
  runUntilIdle();

  ext::URLOpener opener(groups());
  EXPECT_TRUE(opener.isReceiverRunning("vesko"));
  std::vector<bool> answers;
  for (const char* url : {"vesko:scanning", "vesko://banner", "vesko://tool"}) {
    opener.open(url, "com.tvqgame.kestrel.vesko", [&answers](bool ok, auto) { answers.push_back(ok); });
  }
  runUntilIdle();
  EXPECT_EQ(answers, std::vector<bool>(3, true));
  EXPECT_EQ(handler->receive(), 3);
  EXPECT_EQ(received, (Received{{"vesko:scanning", "com.tvqgame.kestrel.vesko"},
                                {"vesko://banner", "com.tvqgame.kestrel.vesko"},
                                {"vesko://tool", "com.tvqgame.kestrel.vesko"}}));
  EXPECT_EQ(handler->receive(), 0);
  EXPECT_EQ(starts("kestrel"), 0);

  // A second receiver cannot claim the same scheme while the first holds it.
  Received other;
  EXPECT_FALSE(receiver(other));
  handler.reset();
  EXPECT_FALSE(opener.isReceiverRunning("vesko"));
}

// Another program asks again and again whether a receiver runs (a second start opening a link)
// while this one claims the inbox: the question takes nothing, and every claim holds.
TEST_F(URLHandlersTest, AskingWhetherAReceiverRunsNeverKeepsOneFromClaiming) {
  ext::URLHandlerRegistry registry(groups());
  ASSERT_TRUE(registry.registerHandler("vesko", {{writeProgram("kestrel")}}));
  { Received first; ASSERT_TRUE(receiver(first)); }  // the inbox and its lock file exist
  std::atomic<bool> asking{true};
  std::thread asker([&] {
    ext::URLOpener opener(groups());
    while (asking) opener.isReceiverRunning("vesko");
  });
  int refused = 0;
  for (int i = 0; i < 300; ++i) {
    Received received;
    refused += receiver(received) ? 0 : 1;
  }
  asking = false;
  asker.join();
  EXPECT_EQ(refused, 0);
}

TEST_F(URLHandlersTest, AWatchingReceiverHearsWhatArrivesWithoutLookingOnATimer) {
  ext::URLHandlerRegistry registry(groups());
  ASSERT_TRUE(registry.registerHandler("vesko", {{writeProgram("kestrel")}}));
  Received received;
  auto handler = receiver(received, true);
  ASSERT_TRUE(handler);
  runUntilIdle();
  // Waiting costs nothing: no timer wakes the run loop to look into the inbox.
  EXPECT_LT(base::RunLoop::main().nextTimerDue(), 0);
  ext::URLOpener opener(groups());
  ASSERT_TRUE(opener.deliver("vesko://tool", "widget"));
  ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
  ASSERT_TRUE(opener.deliver("vesko:scanning", "widget"));
  ASSERT_TRUE(runUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received, (Received{{"vesko://tool", "widget"}, {"vesko:scanning", "widget"}}));
}

TEST_F(URLHandlersTest, ProgramIsStartedWhenNoHandlerRunsAndFindsTheURLWaiting) {
  ext::URLHandlerRegistry registry(groups());
  ASSERT_TRUE(registry.registerHandler("vesko", {{writeProgram("kestrel"), "--home", root()}}));
  ext::URLOpener opener(groups());
  ASSERT_TRUE(opener.deliver("vesko://tool", "widget"));
  ASSERT_TRUE(runUntil([&] { return starts("kestrel") == 1; }));

  // Opened again before it claimed its inbox: it is on its way, not started twice.
  ASSERT_TRUE(opener.deliver("vesko:scanning", "widget"));
  Received received;
  auto handler = receiver(received);
  ASSERT_TRUE(handler);
  runUntilIdle();
  EXPECT_EQ(received, (Received{{"vesko://tool", "widget"}, {"vesko:scanning", "widget"}}));
  EXPECT_EQ(starts("kestrel"), 1);
}

TEST_F(URLHandlersTest, OpeningFailsWithoutAUsableHandler) {
  ext::URLHandlerRegistry registry(groups());
  ext::URLOpener opener(groups());
  auto code = [&](const std::string& url) {
    auto result = opener.deliver(url, "widget");
    return result ? 0L : result.error->code;
  };
  EXPECT_EQ(code("not a url"), ext::kErrorBadURL);
  EXPECT_EQ(code("vesko://tool"), ext::kErrorNoHandler);

  // A program that cannot run: refused before anything waits in the inbox.
  ASSERT_TRUE(registry.registerHandler("vesko", {{root() + "/missing-program"}}));
  EXPECT_EQ(code("vesko://tool"), ext::kErrorUntrusted);

  // A registry others may write is not trusted to name a program.
  ASSERT_TRUE(registry.registerHandler("vesko", {{writeProgram("kestrel")}}));
  ::chmod(registry.registryPath().c_str(), 0666);
  EXPECT_EQ(code("vesko://tool"), ext::kErrorUntrusted);
  ::chmod(registry.registryPath().c_str(), 0644);
  Received received;
  auto handler = receiver(received);  // so that nothing is started
  EXPECT_EQ(code("vesko://tool"), 0);
  EXPECT_EQ(code("other://x"), ext::kErrorNoHandler);

  EXPECT_FALSE(registry.registerHandler("vesko", {{"relative/kestrel"}}));
  EXPECT_FALSE(registry.registerHandler("bad scheme", {{writeProgram("kestrel")}}));
}

TEST_F(URLHandlersTest, AProgramThatFailsToStartLeavesNoURLBehind) {
  ext::URLHandlerRegistry registry(groups());
  // Executable but not a program the system can start.
  auto path = root() + "/broken";
  base::files::writeAtomic(path, "not a program\n", 0755);
  ASSERT_TRUE(registry.registerHandler("vesko", {{path}}));
  ext::URLOpener opener(groups());
  auto result = opener.deliver("vesko://tool", "widget");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error->code, ext::kErrorLaunchFailed);
  Received received;
  auto handler = receiver(received);
  runUntilIdle();
  EXPECT_TRUE(received.empty());
}

TEST_F(URLHandlersTest, MalformedInboxEntriesAreDropped) {
  ext::URLHandlerRegistry registry(groups());
  ASSERT_TRUE(registry.registerHandler("vesko", {{writeProgram("kestrel")}}));
  auto inbox = registry.inboxPath("vesko");
  base::files::writeAtomic(inbox + "/1.url", "not json", 0600);
  base::files::writeAtomic(inbox + "/2.url", R"({"url": "other://x"})", 0600);
  base::files::writeAtomic(inbox + "/3.url", R"({"url": 7})", 0600);
  base::files::writeAtomic(inbox + "/4.url", R"({"url": "vesko://tool"})", 0600);
  base::files::writeAtomic(inbox + "/5.txt", R"({"url": "vesko://banner"})", 0600);
  Received received;
  auto handler = receiver(received);
  EXPECT_EQ(handler->receive(), 1);
  EXPECT_EQ(received, (Received{{"vesko://tool", ""}}));
  EXPECT_TRUE(base::files::exists(inbox + "/5.txt"));
  EXPECT_FALSE(base::files::exists(inbox + "/1.url"));
}

}  // namespace

// Web addresses the app does not show itself reach the desktop's browser through the
// application's outside opener; without a browser program, or with an opener that opens nothing,
// the app hears so.
TEST_F(URLHandlersTest, WebAddressesGoToTheDesktopBrowserWhenThereIsOne) {
  auto bin = root() + "/bin";
  ASSERT_TRUE(base::files::createDirectories(bin));
  auto opened = root() + "/opened";
  base::files::writeAtomic(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n", 0755);
  struct SavedPath {
    std::string value = std::getenv("PATH") ? std::getenv("PATH") : "";
    ~SavedPath() { ::setenv("PATH", value.c_str(), 1); }
  } saved;
  ::setenv("PATH", (bin + ":" + saved.value).c_str(), 1);

  auto app = ui::Application::shared();
  const std::string store = "https://store.kestrel.example/app/id1000000001";
  EXPECT_TRUE(app->openURL(store));  // no opener: only recorded
  EXPECT_FALSE(base::files::exists(opened));
  auto opener = [](std::string program) {
    return [program](const std::string& url, std::function<void(bool)> done) {
      return ext::openInDesktopBrowser(url, program, std::move(done));
    };
  };
  app->setExternalURLOpener(opener(ext::kDesktopOpener));
  EXPECT_TRUE(app->openURL("tel://4006001234"));  // not a web address: stays inside
  std::vector<bool> heard;
  auto hear = [&heard](bool done) { heard.push_back(done); };
  EXPECT_TRUE(app->openURL(store, hear));
  EXPECT_TRUE(runUntil([&] { return base::files::read(opened).value_or("") == store && heard.size() == 1; }));
  EXPECT_EQ(heard, std::vector<bool>{true});

  // An opener that finds nothing to open with (xdg-open without a browser) is heard once it ends.
  base::files::writeAtomic(bin + "/xdg-open", "#!/bin/sh\nexit 3\n", 0755);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(app->openURL(store, hear));
  EXPECT_TRUE(runUntil([&] { return heard.size() == 2; }));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("opened nothing for " + store + " (exit status 3)"), std::string::npos);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  app->setExternalURLOpener(opener("kestrel-no-such-browser"));
  EXPECT_FALSE(app->openURL(store, hear));  // no browser: the caller hears so
  EXPECT_TRUE(runUntil([&] { return heard.size() == 3; }));
  EXPECT_EQ(heard, (std::vector<bool>{true, false, false}));
  app->setExternalURLOpener(nullptr);

  // An address that is not http(s), or no browser program: refused, nothing started.
  EXPECT_FALSE(ext::openInDesktopBrowser("file:///etc/passwd"));
  EXPECT_FALSE(ext::openInDesktopBrowser(store, "kestrel-no-such-browser"));
}
