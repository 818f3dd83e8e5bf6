/*
 * Tests the widget host: show() loads the controller made by the factory, lays it out inside the
 * margins it answers, runs the appear calls and asks for an update. hide() runs the disappear
 * calls. Also covers update completions heard once and only after the main queue runs, URL opening
 * through the registered handler, and the PNG of the widget over the backdrop.
 */
#include "platform/extension/extension_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/ui/image/image.h"
#include "tests/support/fixture.h"

namespace {

// A widget that notes what the host asks of it.
class RecordingWidget : public ext::WidgetViewController {
 public:
  // Names of host calls in order, compared against expected sequences.
  std::vector<std::string> calls;
  // Keeps the last update completion so a test can answer it later, or more than once.
  UpdateCompletion pendingUpdate;
  // Returned for any proposed margins: left 10, right 20.
  ui::EdgeInsets answeredMargins{0, 10, 0, 20};

  void loadView() override {
    calls.push_back("loadView");
    // The test expects the host's 375 by 110 content size to come from this preferred size.
    setPreferredContentSize(ui::Size(375, 110));
    ext::WidgetViewController::loadView();
  }
  void viewDidLoad() override { calls.push_back("viewDidLoad"); }
  void viewWillAppear(bool) override { calls.push_back("viewWillAppear"); }
  void viewDidAppear(bool) override { calls.push_back("viewDidAppear"); }
  void viewWillDisappear(bool) override { calls.push_back("viewWillDisappear"); }
  void viewDidDisappear(bool) override { calls.push_back("viewDidDisappear"); }
  void widgetPerformUpdate(UpdateCompletion completion) override {
    calls.push_back("update");
    pendingUpdate = std::move(completion);
  }
  ui::EdgeInsets widgetMarginInsets(const ui::EdgeInsets& proposed) override {
    // Records the proposed left margin; the test expects 48.
    calls.push_back("margins " + std::to_string(static_cast<int>(proposed.left)));
    return answeredMargins;
  }
};

class ExtensionHostTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    widget = std::make_shared<RecordingWidget>();
    // The factory returns the fixture's widget, so the test holds the very controller the host
    // shows.
    host = ext::ExtensionHost::create([this] { return widget; });
  }
  std::shared_ptr<RecordingWidget> widget;
  std::shared_ptr<ext::ExtensionHost> host;
};

TEST_F(ExtensionHostTest, ShowsTheWidgetInItsSizeAndMarginsAndAsksForAnUpdate) {
  host->show();
  EXPECT_EQ(widget->calls, (std::vector<std::string>{"loadView", "viewDidLoad", "margins 48", "viewWillAppear",
                                                     "viewDidAppear", "update"}));
  EXPECT_TRUE(host->isVisible());
  EXPECT_EQ(host->contentSize(), ui::Size(375, 110));
  // 375 wide minus the answered 10 left and 20 right margins leaves 345, placed at x 10.
  EXPECT_EQ(widget->view()->frame(), ui::Rect(10, 0, 345, 110));
  EXPECT_EQ(host->window()->frame().size, ui::Size(375, 110));
  EXPECT_EQ(widget->extensionContext() != nullptr, true);

  // The widget asks for another height: the host follows.
  widget->setPreferredContentSize(ui::Size(375, 200));
  // A new preferred height resizes both the view and the window.
  EXPECT_EQ(widget->view()->frame().size.height, 200);
  EXPECT_EQ(host->window()->frame().size.height, 200);

  // Shown twice is shown once.
  host->show();
  // A second show adds no appear calls.
  EXPECT_EQ(std::count(widget->calls.begin(), widget->calls.end(), "viewDidAppear"), 1);

  widget->calls.clear();
  host->hide();
  EXPECT_EQ(widget->calls, (std::vector<std::string>{"viewWillDisappear", "viewDidDisappear"}));
  EXPECT_FALSE(host->isVisible());
}

TEST_F(ExtensionHostTest, UpdateCompletionIsHeardOnceOnTheMainQueue) {
  host->show();
  ASSERT_TRUE(widget->pendingUpdate);
  widget->pendingUpdate(ext::UpdateResult::NoData);
  // The completion is heard only when the main queue runs, so no result is recorded yet.
  EXPECT_FALSE(host->lastUpdateResult());
  runUntilIdle();
  EXPECT_EQ(host->lastUpdateResult(), ext::UpdateResult::NoData);

  std::vector<ext::UpdateResult> heard;
  host->requestUpdate([&heard](ext::UpdateResult result) { heard.push_back(result); });
  auto completion = widget->pendingUpdate;
  completion(ext::UpdateResult::NewData);
  // A second call of the same completion is ignored: only NewData is heard and kept.
  completion(ext::UpdateResult::Failed);
  runUntilIdle();
  EXPECT_EQ(heard, std::vector<ext::UpdateResult>{ext::UpdateResult::NewData});
  EXPECT_EQ(host->lastUpdateResult(), ext::UpdateResult::NewData);
}

TEST_F(ExtensionHostTest, OpensURLsThroughTheRegisteredHandlerWithTheWidgetsIdentity) {
  auto groups = root() + "/groups";
  auto program = root() + "/kestrel";
  // Written executable so the registry accepts it as a handler program.
  base::files::writeAtomic(program, "#!/bin/sh\n", 0755);
  ASSERT_TRUE(ext::URLHandlerRegistry(groups).registerHandler("vesko", {{program}}));
  std::vector<std::string> received;
  // Claimed without watching, so a delivered URL waits until receive() is called.
  auto receiver = ext::URLReceiver::claim(
      "vesko", [&](const std::string& url, const std::string& source) { received.push_back(url + " " + source); },
      groups, false);
  ASSERT_TRUE(receiver);
  host->show();

  std::vector<bool> answers;
  widget->extensionContext()->openURL("vesko://tool", [&](bool ok) { answers.push_back(ok); });
  widget->extensionContext()->openURL("nohandler://x", [&](bool ok) { answers.push_back(ok); });
  runUntilIdle();
  receiver->receive();
  // The scheme without a registered handler answers false.
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  EXPECT_EQ(received, std::vector<std::string>{"vesko://tool com.tvqgame.kestrel"});

  // The host's picture is the widget over the backdrop: its margins show the backdrop.
  widget->view()->setBackgroundColor(ui::Color(1, 0, 0));
  auto path = root() + "/widget.png";
  // Scale 1 makes pixels match points, so the picture is 375 by 110.
  ASSERT_TRUE(host->writePNG(path, 1));
  auto picture = ui::Image::withContentsOfFile(path);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), ui::Size(375, 110));
  // x 5 lies in the 10-point left margin and shows the opaque backdrop, near 0.12 red and 0.14
  // blue; x 200 lies over the red widget view.
  auto backdrop = picture->pixel(5, 55);  // in the 10-point left margin
  EXPECT_NEAR(backdrop.r, 0.12 * 255, 1);
  EXPECT_NEAR(backdrop.b, 0.14 * 255, 1);
  EXPECT_EQ(backdrop.a, 255);
  EXPECT_EQ(picture->pixel(200, 55), (ui::RGBA{255, 0, 0, 255}));
}

}  // namespace
