/*
 * Asks a store lookup service for the newest release, compares its version with the installed one
 * and can raise a once-a-day update alert; it also builds the store addresses from configuration.
 * lookupURL feeds checkNewVersionWithURL. Its reply handler takes the last element of "results"
 * and passes that element's fields to a FinishBlock. The launch variants wrap that block so the
 * alert comes first. The cache helpers do the disk work on a background queue and hand the result
 * back through the main run loop.
 */
#include "kestrel/shell/version/check_helper.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/cache/cache_helper.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/model_value.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/shell/version/misc_config_api.h"
#include "platform/base/config.h"
#include "platform/base/error.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_operation.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace {

constexpr const char* kDefaultStoreIdentifier = "1000000001";
constexpr const char* kDefaultStoreHost = "store.kestrel.example";

// Splits at every dot, so each piece becomes one entry: "2.10.1" gives {2, 10, 1}. A trailing dot
// adds one more, empty piece. The loop ends once start moves past the end, which happens right
// after the piece that runs to the end of the text.
std::vector<long long> components(const std::string& version) {
  std::vector<long long> out;
  size_t start = 0;
  while (start <= version.size()) {
    size_t dot = version.find('.', start);
    if (dot == std::string::npos) dot = version.size();
    out.push_back(textIntegerValue(std::string_view(version).substr(start, dot - start)));
    start = dot + 1;
  }
  return out;
}

std::string textOf(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// A configured "store.lookup_url" wins outright. Otherwise the misc service address gets a slash
// if it lacks one, then "lookup?id=" and the store identifier. With no misc address the result is
// empty.
std::string CheckHelper::lookupURL() {
  if (auto configured = base::Config::get("store.lookup_url"); configured && !configured->empty()) return *configured;
  std::string misc = base::Config::serviceAddress("misc");
  if (misc.empty()) return {};
  if (misc.back() != '/') misc += '/';
  return misc + "lookup?id=" + appStoreIdentifier();
}

std::string CheckHelper::appStoreIdentifier() { return base::Config::get("store.app_id", kDefaultStoreIdentifier); }

// Store "2.10" against installed "2.9" compares 10 with 9 and reports newer. Store "1.2" against
// "1.2.0" ends with all shared components equal and is not newer because it is the shorter one.
// Store "1.2.1" against "1.2" is newer for the same reason.
bool CheckHelper::isNewerVersion(const std::string& store, const std::string& installed) {
  if (store.empty()) return false;
  auto ours = components(installed), theirs = components(store);
  for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
    if (theirs[i] != ours[i]) return theirs[i] > ours[i];
  }
  return theirs.size() > ours.size();
}

void CheckHelper::checkNewVersionWithURL(const std::string& url, FinishBlock finish, FailureBlock failure) {
  TVQGameMiscAPI::manager()->GET(
      url, nullptr,
      [finish](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        // A reply that is not an object returns here without calling finish, so the caller hears
        // nothing at all for it.
        if (!reply.is_object()) return;
        // When "results" is missing, not an array, empty or ends in a non-object, release stays an
        // empty object. Every field then reads as empty text, and isNewerVersion reports not
        // newer.
        nlohmann::json release = nlohmann::json::object();
        auto results = reply.find("results");
        if (results != reply.end() && results->is_array() && !results->empty() && results->back().is_object())
          release = results->back();
        std::string version = textOf(release, "version");
        bool newer = isNewerVersion(version, NSStringAdditions::appCurrentVersion());
        if (finish) finish(newer, version, textOf(release, "releaseNotes"), textOf(release, "trackViewUrl"));
      },
      [failure](const std::shared_ptr<net::HTTPOperation>& operation, const base::Error& error) {
        if (failure) failure(operation, error);
      });
}

void CheckHelper::checkNewVersionDidFinishCheckUpdateNewVersion(FinishBlock finish, FailureBlock failure) {
  checkNewVersionWithURL(lookupURL(), std::move(finish), std::move(failure));
}

void CheckHelper::checkNewVersionOnLaunchingWithURLString(const std::string& url, bool showAlert, FinishBlock finish,
                                                          FailureBlock failure) {
  checkNewVersionWithURL(
      url,
      [showAlert, finish](bool newer, const std::string& version, const std::string& notes, const std::string& page) {
        // The alert needs all three: the caller asked for it, the store is ahead, and no alert was
        // dealt with today. Finish runs below whether or not the alert showed.
        if (showAlert && newer && !TVQGameCommon::appVersionHasCheckedToday()) {
          UIAlertViewAdditions::showAlertViewWithTitle(
              "发现新版本:" + version, notes, "取消", {"现在更新"}, nullptr,
              [page](long) {
                // Only a store page over https is opened: the address comes from a server.
                if (page.rfind("https://", 0) == 0 && ui::Application::shared()->canOpenURL(page)) openWebPage(page);
                // Either button records today's check, so later launches on the same day skip the
                // alert.
                TVQGameCommon::setVersionHasCheckedToday();
              },
              [] { TVQGameCommon::setVersionHasCheckedToday(); }, nullptr);
        }
        if (finish) finish(newer, version, notes, page);
      },
      std::move(failure));
}

void CheckHelper::checkNewVersionOnLaunchingWithURLString(const std::string& url, FinishBlock finish,
                                                          FailureBlock failure) {
  // Without a showAlert argument the alert is on.
  checkNewVersionOnLaunchingWithURLString(url, true, std::move(finish), std::move(failure));
}

void CheckHelper::checkNewVersionOnLaunchingWithURLString(const std::string& url) {
  // With no blocks, only the alert remains as an effect of the check.
  checkNewVersionOnLaunchingWithURLString(url, nullptr, nullptr);
}

void CheckHelper::checkNewVersionOnLaunching() { checkNewVersionOnLaunchingWithURLString(lookupURL()); }

std::string CheckHelper::appStorePageURL() {
  std::string host = base::Config::get("store.host", kDefaultStoreHost);
  const std::string& system = ui::Device::current().systemVersion;
  // A system version that reads below 7 gets the older review-page address form; later systems get
  // the shorter /app/id form.
  if (textIntegerValue(system) < 7) {
    return "itms-apps://" + host +
           "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + appStoreIdentifier();
  }
  return "itms-apps://" + host + "/app/id" + appStoreIdentifier();
}

std::string CheckHelper::appStoreWebPageURL() {
  return "https://" + base::Config::get("store.host", kDefaultStoreHost) + "/cn/app/id" + appStoreIdentifier();
}

void CheckHelper::jumpToAppStoreDownPage() {
  std::string page = appStorePageURL();
  // When the system reports it cannot open the itms-apps address, nothing happens and nothing is
  // shown.
  if (ui::Application::shared()->canOpenURL(page)) ui::Application::shared()->openURL(page);
}

void CheckHelper::openWebPage(const std::string& page) {
  // Whether the open worked arrives in the callback; only a failure raises the alert, with the
  // address as its message.
  ui::Application::shared()->openURL(page, [page](bool opened) {
    if (!opened) UIAlertViewAdditions::showAlertViewWithTitle(kNoProgramNotice, page, "确定", {}, nullptr, nullptr, nullptr, nullptr);
  });
}

void CheckHelper::loadCacheSize(std::function<void(std::uint64_t)> block) {
  // The disk size is measured off the main thread, and the block goes back through the main run
  // loop, so callers may update views in it.
  base::Queue::global()->async([block = std::move(block)] {
    std::uint64_t size = CacheHelper::getDiskCacheSize();
    base::RunLoop::main().async([block, size] {
      if (block) block(size);
    });
  });
}

void CheckHelper::clearCache(std::function<void()> block) {
  base::Queue::global()->async([block = std::move(block)] {
    // The clearing also runs on the background queue, and the block is called only after it
    // returns.
    CacheHelper::clearCacheForDiskMemory();
    base::RunLoop::main().async([block] {
      if (block) block();
    });
  });
}

// Does nothing.
void CheckHelper::showGuidePhotos(const std::vector<std::shared_ptr<const ui::Image>>&, double,
                                  const std::shared_ptr<ui::View>&) {}
