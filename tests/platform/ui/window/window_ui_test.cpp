/*
 * Drives the UI layer through the fixture's window, a simulated clock and fake input. A
 * first-responder change shows, moves or hides the keyboard and posts keyboard notifications with
 * frames. Text controls ask their delegates before each edit and send control events. The
 * application picks the key window, opens URLs and answers push registration on a later turn.
 * Motion events climb the responder chain to the app delegate. Each test builds views, adds them
 * to `window`, then steps input and time with `advance` or `runUntilIdle` and checks the recorded
 * results.
 */
#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/base/text.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/screen.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

// Empty subclass that gives these tests their own suite name while inheriting `window`, `advance`
// and `runUntilIdle` from the UI test base.
class WindowTest : public test::UITest {};

// One recorded keyboard notification: its name, the begin and end frames, and the animation
// duration and curve, all read from the notification's user info.
struct KeyboardNote {
  std::string name;
  Rect begin, end;
  double duration;
  int curve;
};


TEST_F(WindowTest, KeyboardNotificationsCarryFramesWithTheAccessoryAndInputViews) {
  std::vector<KeyboardNote> notes;
  // Registers the same recorder for all five keyboard notifications, so one vector shows their
  // relative order.
  for (const char* name : {kKeyboardWillChangeFrameNotification, kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                           kKeyboardWillHideNotification, kKeyboardDidHideNotification}) {
    base::NotificationCenter::defaultCenter().addObserver(name, nullptr, [&notes](const base::Notification& n) {
      notes.push_back({n.name, n.value<Rect>(kKeyboardFrameBeginUserInfoKey), n.value<Rect>(kKeyboardFrameEndUserInfoKey),
                       n.value<double>(kKeyboardAnimationDurationUserInfoKey),
                       n.value<int>(kKeyboardAnimationCurveUserInfoKey)});
    });
  }
  auto field = TextField::make(Rect(10, 100, 200, 30));
  auto toolbar = View::make(Rect(0, 0, 375, 44));
  auto toolbarButton = Button::make(ButtonType::Custom, Rect(10, 5, 30, 30));
  toolbar->addSubview(toolbarButton);
  // The 44-point toolbar adds to the keyboard height, which is why the frames below are 260 points
  // tall rather than 216.
  field->setInputAccessoryView(toolbar);
  auto other = TextField::make(Rect(10, 200, 200, 30));
  // This input view takes the place of the standard keyboard, so while `other` edits, the keyboard
  // frame is this view's 300 points with no accessory.
  other->setInputView(View::make(Rect(0, 0, 375, 300)));
  window->addSubview(field);
  window->addSubview(other);

  // Becoming first responder posts will-change-frame and will-show at once; did-show waits for the
  // animation.
  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_EQ(notes.size(), 2u);  // will-change-frame comes first, with the same frames
  EXPECT_EQ(notes[0].name, kKeyboardWillChangeFrameNotification);
  EXPECT_EQ(notes[1].name, kKeyboardWillShowNotification);
  for (const auto& note : notes) {
    EXPECT_EQ(note.begin, Rect(0, 667, 375, 260));  // 216 + 44, from below the screen
    // The end origin y is 667 - 260 = 407, so the keyboard's bottom meets the screen's bottom.
    EXPECT_EQ(note.end, Rect(0, 407, 375, 260));
    EXPECT_EQ(note.duration, 0.25);
    EXPECT_EQ(note.curve, 7);
  }
  // Advancing by the 0.25-second duration finishes the show animation, which posts did-show and
  // sets the shared keyboard frame.
  advance(0.25);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[2].name, kKeyboardDidShowNotification);
  EXPECT_EQ(Keyboard::shared().frame(), Rect(0, 407, 375, 260));

  // The accessory view sits on the keyboard and takes taps.
  int taps = 0;
  toolbarButton->addTarget([&](Control&, const Event*) { ++taps; }, ControlEvent::TouchUpInside);
  EXPECT_TRUE(input::tap(toolbarButton));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(window->isKeyWindow(), true);  // the keyboard's window never takes the key

  // Another field with its own input view: the keyboard moves from frame to frame.
  notes.clear();
  // Switching fields ends editing in the first field and moves the keyboard without a hide, from
  // the old 260-point frame to 667 - 300 = 367.
  ASSERT_TRUE(other->becomeFirstResponder());
  EXPECT_FALSE(field->isEditing());
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].name, kKeyboardWillShowNotification);
  EXPECT_EQ(notes[1].begin, Rect(0, 407, 375, 260));
  EXPECT_EQ(notes[1].end, Rect(0, 367, 375, 300));

  notes.clear();
  // The hide uses the same 0.25 seconds, so after only 0.1 the two will-notifications have arrived
  // but not did-hide.
  window->endEditing(true);
  advance(0.1);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].name, kKeyboardWillChangeFrameNotification);
  EXPECT_EQ(notes[1].name, kKeyboardWillHideNotification);
  // The hide keeps the 300-point height and moves the frame to y 667, just below the screen.
  EXPECT_EQ(notes[1].end, Rect(0, 667, 375, 300));
  // 0.1 + 0.15 completes the 0.25-second animation, which posts did-hide and leaves the keyboard
  // not visible.
  advance(0.15);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[2].name, kKeyboardDidHideNotification);
  EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(WindowTest, TextFieldAsksItsDelegateWithUtf16RangesAndReportsEdits) {
  struct Delegate : TextFieldDelegate {
    std::vector<std::pair<base::Range, std::string>> asked;
    size_t maxLength = 100;
    bool returned = false;
    // Records every request and allows the edit only if the length after it stays within
    // maxLength, all in UTF-16 units.
    bool shouldChangeCharacters(TextField& f, base::Range r, const std::string& s) override {
      asked.push_back({r, s});
      // For example, with "ab中" (3 units) and "c" typed at {3,0}, 3 - 0 + 1 = 4 fits a limit of 4;
      // a following "d" would make 5 and is refused.
      return base::text::utf16Length(f.text()) - r.length + base::text::utf16Length(s) <= maxLength;
    }
    bool shouldReturn(TextField&) override {
      returned = true;
      return true;
    }
  };
  auto delegate = std::make_shared<Delegate>();
  auto field = TextField::make(Rect(10, 100, 200, 30));
  field->setDelegate(delegate);
  window->addSubview(field);
  std::vector<unsigned> events;
  // One target per editing event, each pushing its own value, so `events` shows the order in which
  // the events fire.
  for (unsigned e : {ControlEvent::EditingDidBegin, ControlEvent::EditingChanged, ControlEvent::EditingDidEnd,
                     ControlEvent::EditingDidEndOnExit})
    field->addTarget([&events, e](Control&, const Event*) { events.push_back(e); }, e);
  int changedNotes = 0;
  base::NotificationCenter::defaultCenter().addObserver(kTextFieldTextDidChangeNotification, nullptr,
                                                        [&](const base::Notification&) { ++changedNotes; });

  field->setText("ab");  // code changes tell nobody
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(input::typeText("x"));  // nothing is first responder yet
  ASSERT_TRUE(input::tap(field));
  EXPECT_TRUE(field->isFirstResponder());
  // Characters are typed one at a time, so the delegate is asked twice: at {2,0}, then at {3,0}
  // after the one-unit "中".
  ASSERT_TRUE(input::typeText("中😀"));
  EXPECT_EQ(field->text(), "ab中😀");
  ASSERT_EQ(delegate->asked.size(), 2u);
  EXPECT_EQ(delegate->asked[1].first, (base::Range{3, 0}));
  // The emoji takes two UTF-16 units, so the caret ends at 3 + 2 = 5.
  EXPECT_EQ(field->selectedRange(), (base::Range{5, 0}));
  input::deleteBackward();  // the emoji goes whole (two UTF-16 units)
  EXPECT_EQ(field->text(), "ab中");
  // Deleting asks for the two-unit range that starts at 3 and covers the whole emoji.
  EXPECT_EQ(delegate->asked.back().first, (base::Range{3, 2}));

  delegate->maxLength = 4;
  input::typeText("cd");  // only "c" fits
  EXPECT_EQ(field->text(), "ab中c");
  // Four accepted user edits post the change notification: two typed characters, one delete and
  // the "c". The setText before the tap and the refused "d" add none.
  EXPECT_EQ(changedNotes, 4);

  field->setSecureTextEntry(true);
  // Secure entry shows one bullet for each of the four characters in "ab中c".
  EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022\u2022");

  input::typeText("\n");  // the return key: a target for did-end-on-exit makes it resign
  EXPECT_TRUE(delegate->returned);
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(events.front(), ControlEvent::EditingDidBegin);
  // EditingChanged fires once for each of the same four accepted edits.
  EXPECT_EQ(std::count(events.begin(), events.end(), ControlEvent::EditingChanged), 4);
  EXPECT_EQ(events[events.size() - 2], ControlEvent::EditingDidEndOnExit);
  EXPECT_EQ(events.back(), ControlEvent::EditingDidEnd);
}

TEST_F(WindowTest, TextViewGrowsWithItsLinesAndKeepsLineBreaks) {
  struct Delegate : TextViewDelegate {
    int changes = 0;
    void didChange(TextView&) override { ++changes; }
  };
  auto delegate = std::make_shared<Delegate>();
  auto view = TextView::make(Rect(0, 0, 110, 30));  // 100 points for text after the padding
  view->setFont(Font::system(10));
  view->setDelegate(delegate);
  window->addSubview(view);
  EXPECT_EQ(view->sizeThatFits(Size(110, 0)).height, 29);  // one line of 12.5 and 16 of insets
  ASSERT_TRUE(view->becomeFirstResponder());
  input::typeText("hello\nworld");
  EXPECT_EQ(view->text(), "hello\nworld");
  // A second line adds another 12.5 points: 2 × 12.5 + 16 = 41.
  EXPECT_EQ(view->sizeThatFits(Size(110, 0)).height, 41);
  // didChange runs once per typed character: "hello\nworld" is eleven, with the line break
  // counted.
  EXPECT_EQ(delegate->changes, 11);
}

TEST_F(WindowTest, KeyWindowNeverGoesToHudWindowsAndPassesOnWhenHidden) {
  auto second = Window::make();
  auto hud = std::make_shared<HUDWindow>();
  // A HUD window becomes visible but never takes key, so the fixture's window stays key.
  hud->makeKeyAndVisible();
  EXPECT_EQ(Application::shared()->keyWindow(), window);
  EXPECT_FALSE(hud->isHidden());
  second->makeKeyAndVisible();
  EXPECT_EQ(Application::shared()->keyWindow(), second);
  auto windows = Application::shared()->windows();
  ASSERT_EQ(windows.size(), 3u);
  // Three windows are listed back to front: the fixture's window, second and the HUD.
  EXPECT_EQ(windows.back(), hud);  // higher level, in front
  // Hiding the key window hands key back to the fixture's visible window.
  second->setHidden(true);
  EXPECT_EQ(Application::shared()->keyWindow(), window);

  // A touch goes to the front-most window that has a view there.
  auto hudButton = Button::make(ButtonType::Custom, Rect(0, 0, 50, 50));
  hud->addSubview(hudButton);
  EXPECT_TRUE(input::tap(hudButton));
  // With interaction off, the HUD no longer catches touches there, so the tap reaches the button
  // beneath it in the main window.
  hud->setUserInteractionEnabled(false);
  auto under = Button::make(ButtonType::Custom, Rect(0, 0, 50, 50));
  window->addSubview(under);
  EXPECT_TRUE(input::tap(under));
}

TEST_F(WindowTest, UrlsOpenOnlyForInstalledAppsAndRegistrationReportsTheToken) {
  auto app = Application::shared();
  EXPECT_TRUE(app->canOpenURL("https://example.com"));
  EXPECT_TRUE(app->openURL("tel://10086"));
  EXPECT_FALSE(app->canOpenURL("weixin://"));
  EXPECT_FALSE(app->openURL("weixin://app"));
  // The scheme is installed in mixed case, yet the lowercase URL then opens, so scheme matching
  // ignores case.
  app->installScheme("WeiXin");
  EXPECT_TRUE(app->openURL("weixin://app"));
  EXPECT_FALSE(app->canOpenURL("no scheme"));
  // Only successful opens are recorded, in the order they happened; refused ones are left out.
  EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"tel://10086", "weixin://app"}));

  struct Delegate : ApplicationDelegate {
    std::string token;
    std::optional<base::Error> error;
    void didRegisterForRemoteNotifications(Application&, const std::string& t) override { token = t; }
    void didFailToRegisterForRemoteNotifications(Application&, const base::Error& e) override { error = e; }
  };
  auto delegate = std::make_shared<Delegate>();
  app->setDelegate(delegate);
  // Sets the device token that the next successful registration reports to the delegate.
  app->setRemoteNotificationDeviceToken(std::string(32, '\x5a'));
  app->registerForRemoteNotifications();
  EXPECT_TRUE(delegate->token.empty());  // answered on the next turn
  runUntilIdle();
  EXPECT_EQ(delegate->token, std::string(32, '\x5a'));
  EXPECT_TRUE(app->isRegisteredForRemoteNotifications());
  // Makes the next registration fail with this error, which is delivered on a later turn like the
  // token.
  app->failRemoteNotificationRegistration(base::Error("push", 3000, "no entitlement"));
  app->registerForRemoteNotifications();
  runUntilIdle();
  ASSERT_TRUE(delegate->error);
  EXPECT_EQ(delegate->error->code, 3000);

  // A negative badge number is stored as zero.
  app->setApplicationIconBadgeNumber(-3);
  EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
  app->setStatusBarHidden(true);
  EXPECT_EQ(app->statusBarFrame(), Rect());
}

// A view controller used as a responder. Its next responder is the superview of its root view, and
// its motionEnded logs before passing the event on through the base Responder.
struct Controller : ViewControllerBase {
  ViewPtr root = View::make();
  std::vector<std::string>* log = nullptr;
  ViewPtr view() override { return root; }
  unsigned supportedInterfaceOrientations() const override { return OrientationMask::AllButUpsideDown; }
  std::shared_ptr<Responder> nextResponder() const override { return root->superview(); }
  bool canBecomeFirstResponder() const override { return true; }
  void motionEnded(EventSubtype m, const Event& e) override {
    log->push_back("controller");
    // Calling the base passes the event further up the chain; without this call the log would stop
    // at "controller".
    Responder::motionEnded(m, e);
  }
};

TEST_F(WindowTest, MotionEventsClimbTheResponderChainThroughTheController) {
  // The app delegate is also a responder, so the chain can end with it; it logs only shakes.
  struct AppDelegate : ApplicationDelegate, Responder {
    std::vector<std::string>* log = nullptr;
    void motionEnded(EventSubtype m, const Event&) override {
      if (m == EventSubtype::MotionShake) log->push_back("app delegate");
    }
  };
  std::vector<std::string> log;
  auto appDelegate = std::make_shared<AppDelegate>();
  appDelegate->log = &log;
  Application::shared()->setDelegate(appDelegate);
  auto controller = std::make_shared<Controller>();
  controller->log = &log;
  // Links the root view to its controller, so the root view's chain continues to the controller.
  controller->root->setOwningController(controller);
  window->setRootViewController(controller);
  // Installing the root controller sizes its view to the window's bounds.
  EXPECT_EQ(controller->root->frame(), window->bounds());
  EXPECT_EQ(Application::shared()->supportedInterfaceOrientations(window.get()), OrientationMask::AllButUpsideDown);

  auto field = TextField::make(Rect(0, 0, 100, 30));
  controller->root->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  input::shake();
  // From the field, the shake passes the root view and then the controller, which logs and passes
  // it on, up to the app delegate.
  EXPECT_EQ(log, (std::vector<std::string>{"controller", "app delegate"}));

  // With no first responder, the key window starts the chain.
  log.clear();
  field->resignFirstResponder();
  input::shake();
  // Starting at the key window skips the controller, which sits below the window in the chain.
  EXPECT_EQ(log, (std::vector<std::string>{"app delegate"}));
  ASSERT_TRUE(controller->becomeFirstResponder());
  // The controller can become first responder, but it brings up no keyboard.
  EXPECT_FALSE(Keyboard::shared().isVisible());
  input::shake();
  EXPECT_EQ(log, (std::vector<std::string>{"app delegate", "controller", "app delegate"}));

  // A view leaving its window gives up first responder.
  ASSERT_TRUE(field->becomeFirstResponder());
  // Removing the field from its superview takes it out of the window, which makes it resign first
  // responder.
  field->removeFromSuperview();
  EXPECT_FALSE(field->isFirstResponder());
}

}  // namespace
