/*
 * Fetches the welcome page's data for later launches. requestRemoteZipFile asks "bannerapi.php",
 * keeps the parsed item and loads the banner picture. It then runs
 * checkLastModifyDataWithUrlString and, when the package changed, downloadZipFile. out_ marks a
 * fetch in progress; every path that ends the chain, successful or not, goes through the ended
 * closure to clear it. Unpacking runs on a background queue, and the kept Last-Modified value
 * changes only after a package is unpacked.
 */
#include "kestrel/shell/welcome/tvq_launch_activity_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/download/tvq_game_file_download_manager.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/shell/version/misc_config_api.h"
#include "kestrel/shell/welcome/tvq_welcome_view.h"
#include "kestrel/shell/welcome/zip_archive.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/queue.h"
#include "platform/base/reply_scope.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/net/http_operation.h"
#include "platform/net/image_downloader.h"
#include "platform/net/transport.h"

namespace {

// The time limit, in seconds, for the change test's request.
constexpr double kCheckTimeout = 15;

std::shared_ptr<base::UserDefaults> activityDefaults() { return base::UserDefaults::standard(); }

}  // namespace

std::shared_ptr<TVQLaunchActivityManager> TVQLaunchActivityManager::sharedManager() {
  static base::SingletonSlot<TVQLaunchActivityManager> slot;
  return slot.get();
}

std::shared_ptr<TVQGameFileDownLoadManager> TVQLaunchActivityManager::fileDownloader() {
  // On its first use, the shared downloader's progress and failure handlers are replaced with
  // empty ones. downloadZipFile then sets its own handlers for each download.
  if (!fileDownloader_) {
    fileDownloader_ = TVQGameFileDownLoadManager::shareFileDownLoadManager();
    fileDownloader_->setProgressHandler([](double) {});
    fileDownloader_->setFailureHandler([](const base::Error&) {});
  }
  return fileDownloader_;
}

void TVQLaunchActivityManager::requestRemoteZipFile() {
  // A second call while a fetch is out returns at once; only ended clears out_.
  if (out_) return;
  out_ = true;
  std::weak_ptr<TVQLaunchActivityManager> weak = weak_from_this();
  // Holds the manager weakly, so a late reply after the manager is gone only skips the reset.
  auto ended = [weak] {
    if (auto self = weak.lock()) self->out_ = false;
  };
  // The package and the banner are the next launches', whatever page shows when they come.
  base::ReplyScope::Detached detached;
  TVQGameMiscAPI::manager()->GET(
      "bannerapi.php", nullptr,
      [weak, ended](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        auto self = weak.lock();
        auto item = std::make_shared<TVQWelcomeViewItem>();
        // A missing manager, a reply that is not an object, or an item that fill rejects ends the
        // fetch with nothing kept.
        if (!self || !reply.is_object() || !item->fill(reply)) return ended();
        self->serverItem_ = item;
        if (item->bannerPath.isText() && !item->bannerPath.string().empty()) {
          std::string banner = item->bannerPath.string();
          // The banner's address is stored from the load's callback, apart from the package chain
          // below, which does not wait for it.
          WebImages::downloader()->load(banner, nullptr,
                                        [banner](const net::ImagePtr&, const std::optional<base::Error>&,
                                                 net::ImageCacheType, const std::string&) {
                                          activityDefaults()->setString(TVQWelcomeView::kBannerImageKey, banner);
                                        });
        }
        if (!item->zipPath.isText() || item->zipPath.string().empty()) return ended();
        std::string zip = item->zipPath.string();
        // download is false only after a 304, so the package already unpacked stays.
        self->checkLastModifyDataWithUrlString(zip, [weak, zip, ended](bool download) {
          auto self = weak.lock();
          if (!self || !download) return ended();
          self->downloadZipFile(zip, [ended](bool) { ended(); });
        });
      },
      [ended](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) { ended(); });
}

void TVQLaunchActivityManager::checkLastModifyDataWithUrlString(const std::string& url,
                                                               std::function<void(bool download)> completion) {
  net::Request request;
  request.url = url;
  request.cachePolicy = net::RequestCachePolicy::ReloadIgnoringLocalCacheData;
  request.timeoutInterval = kCheckTimeout;
  // With no kept value the request has no condition, so any answer other than 304 counts as a
  // change.
  if (auto since = activityDefaults()->stringForKey(TVQWelcomeView::kLastModifiedKey); since && !since->empty())
    request.headers.set("If-Modified-Since", *since);
  // The answer's status and "Last-Modified" are all the test reads: it asks for the first byte
  // only, and the download that may follow fetches the package once.
  request.headers.set("Range", "bytes=0-0");
  base::ReplyScope::Detached detached;
  net::sendRawRequest(std::move(request), [completion = std::move(completion)](const net::RawReply& reply) {
    // The stored value changes only once a package is in place (downloadZipFile), so a
    // package that fails to arrive is asked for again on the next launch.
    bool download = reply.error || reply.response.statusCode != 304;
    base::RunLoop::main().async([completion, download] {
      if (completion) completion(download);
    });
  });
}

void TVQLaunchActivityManager::downloadZipFile(const std::string& url, std::function<void(bool unpacked)> finished) {
  auto downloader = fileDownloader();
  downloader->setUrl(url);
  // The archive lands in the documents folder as activity.zip and is unpacked into the activity
  // folder beside it.
  std::string zipPath = TVQWelcomeView::getDocumentPath() + "/activity.zip";
  downloader->setDestPath(zipPath);
  // The completion handler reaches the downloader weakly because the handler is stored inside that
  // downloader.
  std::weak_ptr<TVQGameFileDownLoadManager> weakDownloader = downloader;
  downloader->setFailureHandler([finished](const base::Error& error) {
    base::log::warning("welcome", "the activity package did not arrive: " + error.localizedDescription);
    if (finished) finished(false);
  });
  downloader->setCompletionHandler([weakDownloader, zipPath, finished] {
    auto downloader = weakDownloader.lock();
    // The Last-Modified value is read from the downloader before the move to the background queue;
    // it is empty when the downloader is gone.
    std::optional<std::string> lastModified = downloader ? downloader->lastModifiedTimeOfResponseData() : std::nullopt;
    base::Queue::global()->async([zipPath, lastModified, finished] {
      auto problem = ZipArchive::unzipReplacingFolder(zipPath, TVQWelcomeView::getDocumentPath() + "/activity");
      base::RunLoop::main().async([problem, lastModified, finished] {
        // A failed unpack leaves the kept date as it was, so the next launch downloads again. A
        // package without Last-Modified removes the key, so the next test has no condition.
        if (problem) {
          base::log::warning("welcome", "the activity package was not unpacked: " + *problem);
        } else if (lastModified && !lastModified->empty()) {
          activityDefaults()->setString(TVQWelcomeView::kLastModifiedKey, *lastModified);
        } else {
          activityDefaults()->remove(TVQWelcomeView::kLastModifiedKey);
        }
        if (finished) finished(!problem);
      });
    });
  });
  base::ReplyScope::Detached detached;
  downloader->start();
}
