#pragma once
// The newest released version and the once-a-day update alert; the disk cache's size and
// clearing for the settings page. The version reply has the shape of the store's lookup
// answer: {"results": [{"version", "trackViewUrl", "releaseNotes"}, ...]}, of which only the
// last release is read. Main thread; replies and blocks come back on the main queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace base {
struct Error;
}
namespace net {
class HTTPOperation;
}
namespace ui {
class Image;
class View;
}  // namespace ui

class CheckHelper {
 public:
  // (newer, version, release notes, store page address)
  using FinishBlock = std::function<void(bool newer, const std::string& version, const std::string& releaseNotes,
                                         const std::string& trackViewUrl)>;
  using FailureBlock = std::function<void(const std::shared_ptr<net::HTTPOperation>&, const base::Error&)>;

  // The settings: the store's lookup service ("store.lookup_url", default the misc
  // configuration server's "lookup"), the app's store identifier ("store.app_id") and the
  // store's host for its pages ("store.host").
  static std::string lookupURL();
  static std::string appStoreIdentifier();

  // Whether `store` is newer than `installed`: components split at "." compared from the left
  // as integers; the first that differs decides; when all shared ones are equal, the longer
  // one is newer. An empty store version is not newer.
  static bool isNewerVersion(const std::string& store, const std::string& installed);

  // GETs the address and calls the finish block with the comparison against the installed
  // version. A reply that is not a JSON object calls no block; a failed request the failure
  // block.
  static void checkNewVersionWithURL(const std::string& url, FinishBlock finish, FailureBlock failure);
  static void checkNewVersionDidFinishCheckUpdateNewVersion(FinishBlock finish, FailureBlock failure);
  // The check with the update alert "发现新版本:<version>" ("取消" / "现在更新") at most once a
  // day while a newer version exists; then the finish block in any case. "现在更新" opens the
  // reply's store address only when it is an https address.
  static void checkNewVersionOnLaunchingWithURLString(const std::string& url, bool showAlert, FinishBlock finish,
                                                      FailureBlock failure);
  static void checkNewVersionOnLaunchingWithURLString(const std::string& url, FinishBlock finish, FailureBlock failure);
  static void checkNewVersionOnLaunchingWithURLString(const std::string& url);
  static void checkNewVersionOnLaunching();
  // Opens the app's page in the store when the system can open it.
  static void jumpToAppStoreDownPage();
  // Opens a web page outside the app (the desktop's browser); when no program opens it, an
  // alert titled kNoProgramNotice shows the address (the platform writes the log line).
  static constexpr const char* kNoProgramNotice = "没有可以打开该网址的程序";
  static void openWebPage(const std::string& page);
  // The store page address jumpToAppStoreDownPage opens.
  static std::string appStorePageURL();
  // The app's page on the store's web site (what the settings page's rating opens).
  static std::string appStoreWebPageURL();

  // The disk cache's size in bytes (or clears the disk and memory caches) on a background
  // queue, then the block on the main queue. A null block is allowed.
  static void loadCacheSize(std::function<void(std::uint64_t size)> block);
  static void clearCache(std::function<void()> block);

  // Does nothing.
  static void showGuidePhotos(const std::vector<std::shared_ptr<const ui::Image>>& images, double animateDuration,
                              const std::shared_ptr<ui::View>& view);
};
