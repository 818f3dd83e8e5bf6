#pragma once
// Opening a URL in the program that handles its scheme, from another process.
//
// A program that handles a scheme registers in the registry file at the root of the
// app-group containers (<root>/url-handlers.json), naming the program to start and how URLs
// reach it:
//
//   {"vesko": {"program": ["/opt/kestrel/bin/kestrel", "--home", "/home/p/.kestrel"],
//              "delivery": "inbox"}}
//
// "inbox" (the one way of delivery) is the scheme's folder <root>/url-inbox/<scheme>/. The
// opener writes one small file per URL there, atomically, under a name that sorts in the
// order the URLs were opened. The running handler claims the inbox (an exclusive lock on
// its ".receiver" file, held for as long as it runs), takes the files oldest first, removes
// them and hands each URL on. When nobody holds the claim, the opener starts the registered
// program, which finds the URL waiting once it claims the inbox.
//
// The registry names a program to run, so it is trusted only when it belongs to this user
// and nobody else may write it; the program must be an absolute path to an executable. The
// program is started directly (no shell); the URL never appears on its command line.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/folder_watch.h"

namespace base {
class Timer;
}

namespace ext {

inline constexpr const char* kRegistryFileName = "url-handlers.json";
inline constexpr const char* kInboxFolderName = "url-inbox";
inline constexpr const char* kDeliveryInbox = "inbox";
inline constexpr const char* kErrorDomain = "ExtensionErrorDomain";

// Error codes of kErrorDomain.
enum ErrorCode : long {
  kErrorBadURL = 1,         // not a URL with a scheme
  kErrorNoHandler = 2,      // no program is registered for the scheme
  kErrorUntrusted = 3,      // the registry or its program cannot be trusted
  kErrorDeliveryFailed = 4, // the inbox could not be written
  kErrorLaunchFailed = 5,   // the program could not be started
  kErrorRegistryFailed = 6, // the registry could not be written
};

// The scheme of a URL, lower-cased ("vesko" of "vesko://tool"); nothing when the text does
// not start with a valid scheme and ":".
std::optional<std::string> schemeOfURL(const std::string& url);

// Hands an http or https address to the desktop's browser: the program `opener` (found on
// PATH unless it is a path) is started in a session of its own with the address as its one
// argument. False, with a line in the log, when the address is not http(s) or there is no such
// program. Once the opener has ended, `done` hears on the main queue whether it opened the
// address (it exited with 0); one that did not (xdg-open finding no browser) leaves a line in
// the log too.
inline constexpr const char* kDesktopOpener = "xdg-open";
bool openInDesktopBrowser(const std::string& url, const std::string& opener = kDesktopOpener,
                          std::function<void(bool opened)> done = nullptr);

struct URLHandler {
  // The program and its arguments; the first is an absolute path.
  std::vector<std::string> program;
  std::string delivery = kDeliveryInbox;
};

class URLHandlerRegistry {
 public:
  // The registry under an app-groups root (the sandbox's when empty).
  explicit URLHandlerRegistry(std::string root = {});

  const std::string& root() const { return root_; }
  std::string registryPath() const;
  std::string inboxPath(const std::string& scheme) const;

  // Registers (or replaces) the handler of a scheme.
  base::Result<bool> registerHandler(const std::string& scheme, const URLHandler& handler);
  bool unregisterHandler(const std::string& scheme);
  // The registered handler, or the reason there is none to use (kErrorNoHandler,
  // kErrorUntrusted).
  base::Result<URLHandler> handler(const std::string& scheme) const;

 private:
  std::string root_;
};

// The opening side: what a widget's host uses.
class URLOpener {
 public:
  using Completion = std::function<void(bool success, std::optional<base::Error> error)>;

  explicit URLOpener(std::string root = {});
  virtual ~URLOpener() = default;

  // Hands the URL to its scheme's handler, starting the program when no handler runs.
  // The completion runs once, on the main queue.
  virtual void open(const std::string& url, const std::string& sourceApplication, Completion completion);
  // The same, synchronously.
  base::Result<bool> deliver(const std::string& url, const std::string& sourceApplication);

  // Whether a handler holds the scheme's inbox.
  bool isReceiverRunning(const std::string& scheme) const;

  const URLHandlerRegistry& registry() const { return registry_; }

 private:
  URLHandlerRegistry registry_;
};

// The handling side: a program claims its scheme's inbox and receives what was opened.
class URLReceiver : public std::enable_shared_from_this<URLReceiver> {
 public:
  using Handler = std::function<void(const std::string& url, const std::string& sourceApplication)>;

  // Claims the inbox of a scheme and delivers what waits there on the next turn of the main
  // run loop. With `watch`, what arrives later is delivered on the main run loop as soon as
  // the system tells the inbox changed (no polling: a program that waits wakes for nothing
  // else); without, only when receive() is called. Null when another process holds the claim
  // or the inbox cannot be made.
  static std::shared_ptr<URLReceiver> claim(const std::string& scheme, Handler handler, std::string root = {},
                                            bool watch = true);
  ~URLReceiver();
  URLReceiver(const URLReceiver&) = delete;
  URLReceiver& operator=(const URLReceiver&) = delete;

  // Hands every waiting URL to the handler, oldest first; the number handed on.
  int receive();
  // Gives the claim up (also done when the receiver goes away).
  void release();

  const std::string& scheme() const { return scheme_; }

 private:
  URLReceiver(std::string scheme, std::string inbox, int lockFd, Handler handler);
  void poll(base::Timer&) { receive(); }
  // Watches the inbox for what arrives; false when the system cannot watch it.
  bool startWatching();

  std::string scheme_;
  std::string inbox_;
  int lockFd_ = -1;
  Handler handler_;
  // Where the system cannot watch the inbox: a look every quarter second.
  std::shared_ptr<base::Timer> timer_;
  std::unique_ptr<base::FolderWatch> watch_;
};

}  // namespace ext
