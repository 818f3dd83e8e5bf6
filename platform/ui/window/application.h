#pragma once
// The application object: its windows and key window, URLs it opens, remote-notification
// registration, the icon badge, the status bar, supported orientations, and the entry of
// touches and motion events.
//
// Opening a URL is recorded (openedURLs) instead of leaving the app. A URL can be opened
// when its scheme belongs to an installed app; "http", "https", "tel", "mailto" and "sms"
// are installed by default, and tests install or remove schemes.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/ui/views/responder.h"
#include "platform/ui/window/window.h"

namespace ui {

class Application;

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // A URL opened by another app (or the widget) for this one. True when handled.
  virtual bool openURL(Application&, const std::string& /*url*/, const std::string& /*sourceApplication*/) { return false; }
  // `deviceToken` holds the raw token bytes.
  virtual void didRegisterForRemoteNotifications(Application&, const std::string& /*deviceToken*/) {}
  virtual void didFailToRegisterForRemoteNotifications(Application&, const base::Error&) {}
  // Orientations for a window; nullopt leaves it to the window's root controller.
  virtual std::optional<unsigned> supportedInterfaceOrientations(Application&, Window*) { return std::nullopt; }
  // The system's memory runs short (ViewController::simulateMemoryWarning).
  virtual void didReceiveMemoryWarning(Application&) {}
};

// Kinds of user notifications (badge, sound, alert), combined with |.
namespace UserNotificationType {
inline constexpr unsigned None = 0;
inline constexpr unsigned Badge = 1u << 0;
inline constexpr unsigned Sound = 1u << 1;
inline constexpr unsigned Alert = 1u << 2;
}  // namespace UserNotificationType

enum class MotionPhase { Began, Ended, Cancelled };

// One changed touch for sendTouches: which finger, what happened, where on the screen.
struct TouchInput {
  int finger = 0;
  TouchPhase phase = TouchPhase::Began;
  Point location;
};

class Application : public Responder {
 public:
  static std::shared_ptr<Application> shared();
  Application();
  ~Application() override;

  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  // The delegate, when it is a responder.
  std::shared_ptr<Responder> nextResponder() const override;

  // ---- Windows ---------------------------------------------------------------------------
  // The windows made visible at least once and still alive, back to front (by level, then
  // in the order they were shown).
  std::vector<WindowPtr> windows() const;
  // The key window, as the app is told it. An app may put its own answer in place of the
  // platform's once for the whole run, as it loads (replaceKeyWindowAnswer): every caller of
  // keyWindow() then gets that answer. The platform's own answer is platformKeyWindow(), which
  // the platform itself goes by and a replacement starts from.
  WindowPtr keyWindow() const;
  WindowPtr platformKeyWindow() const { return keyWindow_.lock(); }
  using KeyWindowAnswer = WindowPtr (*)(const Application&);
  // Puts `answer` in place of the current one and hands back the one replaced (null: the
  // platform's own). Process-wide; any thread, before or while the app runs.
  static KeyWindowAnswer replaceKeyWindowAnswer(KeyWindowAnswer answer);

  // ---- URLs ------------------------------------------------------------------------------
  // Whether an installed app handles the URL's scheme (the browser's http and https, "tel",
  // "mailto", "sms" and those installed).
  bool canOpenURL(const std::string& url) const;
  // Records the URL and answers whether it could be opened. http and https addresses go to
  // the outside opener when one is set, and the answer is its own. `done` hears once, on the
  // main queue, whether a program opened the URL in the end: an outside opener may learn only
  // later that nothing did.
  bool openURL(const std::string& url, std::function<void(bool opened)> done = nullptr);
  // What opens web addresses outside the app (the desktop's browser, which the program sets);
  // none by default. It answers whether it started; when it did, it tells `done` later whether
  // it opened the address, and otherwise never.
  using ExternalURLOpener = std::function<bool(const std::string& url, std::function<void(bool opened)> done)>;
  void setExternalURLOpener(ExternalURLOpener opener) { externalOpener_ = std::move(opener); }
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  void clearOpenedURLs() { openedURLs_.clear(); }
  void installScheme(const std::string& scheme);
  void uninstallScheme(const std::string& scheme);
  // Hands a URL from another app (or the widget) to the delegate.
  bool handleIncomingURL(const std::string& url, const std::string& sourceApplication = {});

  // ---- Remote notifications --------------------------------------------------------------
  void registerUserNotificationSettings(unsigned types) { notificationTypes_ = types; }
  unsigned currentUserNotificationTypes() const { return notificationTypes_; }
  // On the next turn of the run loop the delegate hears the device token (or the error set
  // with failRemoteNotificationRegistration).
  void registerForRemoteNotifications();
  void unregisterForRemoteNotifications() { registered_ = false; }
  bool isRegisteredForRemoteNotifications() const { return registered_; }
  // The token handed out (32 bytes); tests may choose it, or make registration fail.
  void setRemoteNotificationDeviceToken(std::string token) { deviceToken_ = std::move(token); }
  const std::string& remoteNotificationDeviceToken() const { return deviceToken_; }
  void failRemoteNotificationRegistration(std::optional<base::Error> error) { registrationError_ = std::move(error); }

  // ---- Badge, status bar, orientations ---------------------------------------------------
  long applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(long badge) { badge_ = badge < 0 ? 0 : badge; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style, bool /*animated*/ = false) { statusBarStyle_ = style; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, bool /*animated*/ = false) { statusBarHidden_ = hidden; }
  // 20 points across the top of the screen; zero while hidden.
  Rect statusBarFrame() const;
  // The spinner in the status bar that tells the user the network is in use.
  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
  void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
  InterfaceOrientation statusBarOrientation() const { return InterfaceOrientation::Portrait; }
  // The delegate's answer for the window, else its root controller's, else portrait.
  unsigned supportedInterfaceOrientations(Window* window) const;

  // ---- Events ----------------------------------------------------------------------------
  bool applicationSupportsShakeToEdit() const { return shakeToEdit_; }
  void setApplicationSupportsShakeToEdit(bool on) { shakeToEdit_ = on; }
  // Delivers a motion to the first responder (or the key window) and up its chain.
  void sendMotion(EventSubtype motion, MotionPhase phase);
  // A shake of the device: its motion begins now and ends kShakeDuration seconds later on the
  // run loop's clock.
  static constexpr double kShakeDuration = 0.1;
  void shake();
  // Delivers touches: a new finger is hit-tested in the front-most window that answers,
  // gesture recognisers see the touches first, then the touched views (unless a
  // recogniser cancelled them).
  void sendTouches(const std::vector<TouchInput>& changes);
  // The live touch of a finger, or null.
  TouchPtr touchForFinger(int finger) const;
  // The view a touch beginning now at a screen point lands on, as sendTouches finds it: in the
  // front-most window that has a view there (`window` gets it); none when no window has, or for
  // the second tap of a quick double tap whose first went away (below).
  ViewPtr viewForTouchAt(const Point& screen, WindowPtr* window = nullptr, const Event* event = nullptr) const;
  // Whether a touch beginning now at the point would be such a second tap, going nowhere.
  bool isSecondTapAfterViewWentAway(const Point& screen) const;
  // A touch whose view left its window (or whose window was hidden) before the finger lifted
  // ends nowhere: it is cancelled, so no control or recogniser acts on it. So does the second
  // tap of a quick double tap (within the multi-tap time and distance) whose first tap's view
  // went away at it (hid itself, closed its list or panel): it was meant for what went.

  // ---- Touches held while something goes away ---------------------------------------------
  // An alert or action sheet, a presented page or the keyboard going away with its animation
  // (and a page being presented) holds the touches: while a hold lives, a touch that begins
  // stops at the window it lands in, which does nothing with it, as a navigation's view stops
  // the touches on it while a push or pop runs. The hold ends when the last copy of the handle
  // goes (or `release` drops it).
  using TouchHold = std::shared_ptr<void>;
  TouchHold holdTouches();
  bool touchesHeld() const { return *touchHolds_ > 0; }

  // Called by windows.
  void windowVisibilityChanged(const WindowPtr& window);
  void makeKey(const WindowPtr& window);

 private:
  struct TouchState;
  std::weak_ptr<ApplicationDelegate> delegate_;
  std::vector<std::weak_ptr<Window>> windows_;  // in the order first shown
  std::vector<WindowPtr> visible_;               // kept alive while shown
  std::weak_ptr<Window> keyWindow_;
  std::set<std::string> schemes_{"http", "https", "tel", "mailto", "sms"};
  std::vector<std::string> openedURLs_;
  ExternalURLOpener externalOpener_;
  unsigned notificationTypes_ = UserNotificationType::None;
  bool registered_ = false;
  std::string deviceToken_;
  std::optional<base::Error> registrationError_;
  long badge_ = 0;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  bool networkActivity_ = false;
  bool shakeToEdit_ = true;
  std::unique_ptr<TouchState> touches_;
  std::shared_ptr<int> touchHolds_ = std::make_shared<int>(0);
};

}  // namespace ui
