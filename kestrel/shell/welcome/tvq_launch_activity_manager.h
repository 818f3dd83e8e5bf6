#pragma once
// What the welcome page's launch fetches for the launches after it: the answer of
// "bannerapi.php", the activity package (downloaded when it changed, then unpacked into
// "activity") and the banner picture's address ("welcome_page_imagename"). The page goes about
// 3 seconds after the launch; what it asked for outlives it, so this manager of the whole
// process owns the fetch and the page only shows what is there. One fetch at a time: a page
// made while one is out asks nothing more. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TVQGameFileDownLoadManager;
class TVQWelcomeViewItem;

class TVQLaunchActivityManager : public std::enable_shared_from_this<TVQLaunchActivityManager> {
 public:
  static std::shared_ptr<TVQLaunchActivityManager> sharedManager();

  // Asks "bannerapi.php"; on an answer, checks the package and downloads it when it changed, and
  // loads the banner picture, keeping its address. Nothing when a fetch is out.
  void requestRemoteZipFile();
  bool requestOut() const { return out_; }
  // The last answer of "bannerapi.php" in this process, if any.
  const std::shared_ptr<TVQWelcomeViewItem>& serverItem() const { return serverItem_; }

  // Asks for the package's first byte with "If-Modified-Since" (the value kept), and calls the
  // block on the main queue with whether it changed: anything but 304, also a failed request.
  void checkLastModifyDataWithUrlString(const std::string& url, std::function<void(bool download)> completion);
  // Downloads the package and unpacks it into "activity"; `finished` hears whether the new
  // package is in place.
  void downloadZipFile(const std::string& url, std::function<void(bool unpacked)> finished = nullptr);
  // The package downloader (the shared one, taken up with no progress or failure handling).
  std::shared_ptr<TVQGameFileDownLoadManager> fileDownloader();
  void setFileDownloader(std::shared_ptr<TVQGameFileDownLoadManager> downloader) { fileDownloader_ = std::move(downloader); }

 private:
  bool out_ = false;
  std::shared_ptr<TVQWelcomeViewItem> serverItem_;
  std::shared_ptr<TVQGameFileDownLoadManager> fileDownloader_;
};
