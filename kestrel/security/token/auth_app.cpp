/*
 * Serves the token library's app list, a JSON object keyed by code name, and the AuthToken
 * operations that need an app's addresses. The list lives in one process-wide ListState guarded by
 * its mutex. getAuthAppNameMap fills it from the kept file for the named address, else from the
 * bundle, and starts one background download that, on success over HTTPS, replaces the list and
 * rewrites the kept file. saveAppListURL and the reset hook drop the list and bump the generation,
 * so a download begun earlier is ignored when it finishes. The getters read entries through
 * getAuthAppNameMap and resolve relative addresses against the token service.
 */
#include "kestrel/security/token/auth_app.h"

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "kestrel/security/token/auth_token.h"
#include "kestrel/security/token/default_user_agent.h"
#include "kestrel/security/token/internal/support.h"
#include "kestrel/security/token/internal/transport.h"
#include "platform/base/config.h"
#include "platform/base/date_format.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"
#include "platform/base/user_defaults.h"

namespace {

constexpr const char* kTag = "AuthApp";
constexpr const char* kUnknownApp = "未知应用";
// The passport app key the token service expects unless configured otherwise.
constexpr const char* kDefaultAppKey = "k7r2u0ee6e5u7r7z2n1e2p6y3v6m1p4h";
// Seconds, used as request timeouts by the time check and the key download.
constexpr double kTimeFixTimeout = 3;
constexpr double kKeyDownloadTimeout = 20;
// The strings-table key of a failed key download; without a translation it is the text.
constexpr const char* kCannotDownloadKey = "CannotDownloadKey";

// The list read so far (null: not read), and the download that may replace it.
struct ListState {
  std::mutex mutex;
  // Null until read; getAuthAppNameMap reads again on every call while it stays null, for example
  // when the bundle has no list.
  nlohmann::json list;
  // Bumped whenever the list is dropped, so that a download started for an older address
  // cannot replace a newer list.
  unsigned generation = 0;
  // Set once per generation, so at most one download starts between resets, even when no address
  // is named.
  bool downloadStarted = false;
};

ListState& listState() {
  // Allocated once and never freed, so the pointer captured by the reset hook stays valid for the
  // life of the process.
  static ListState* state = [] {
    auto* s = new ListState();
    // The hook clears the same fields as saveAppListURL, under the same mutex.
    base::registerResetHook([s] {
      std::lock_guard lock(s->mutex);
      s->list = nullptr;
      s->downloadStarted = false;
      ++s->generation;
    });
    return s;
  }();
  return *state;
}

// The time of a reply's "Date" header ("Tue, 14 Nov 2023 22:13:20 GMT").
std::optional<double> parseHTTPDate(const std::string& text) {
  // Literal text is quoted in the pattern, and the en_US locale fixes the English day and month
  // names; the optional result is passed straight on.
  base::DateFormatter formatter("EEE',' dd MMM yyyy HH':'mm':'ss z", "en_US");
  formatter.setTimeZone("GMT");
  return formatter.parse(text);
}

nlohmann::json parseList(const std::string& text, const std::string& source) {
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  // A valid array or string is rejected like malformed text, since lookups by code name need an
  // object.
  if (parsed.is_discarded() || !parsed.is_object()) {
    base::log::warning(kTag, "Cannot parse applist.json: " + source + " is not a JSON object");
    return nullptr;
  }
  return parsed;
}

nlohmann::json readBundledList() {
  auto path = base::Sandbox::pathForResource("AuthApp", "json");
  if (!path) {
    base::log::warning(kTag, "Cannot parse applist.json: the bundle has no AuthApp.json");
    return nullptr;
  }
  auto text = base::files::read(*path);
  if (!text) {
    base::log::warning(kTag, "Cannot parse applist.json: cannot read " + *path);
    return nullptr;
  }
  return parseList(*text, "AuthApp.json");
}

// The last list downloaded well, kept with its address for the next launches.
std::string keptListPath() { return base::files::join(base::Sandbox::applicationSupport(), "AuthAppList.json"); }

void keepList(const std::string& address, const nlohmann::json& list) {
  nlohmann::json kept = {{"address", address}, {"list", list}};
  // A failed write is only logged; the downloaded list still replaces the one in memory.
  if (!base::files::writeAtomic(keptListPath(), kept.dump())) {
    base::log::warning(kTag, "Cannot keep applist.json: the file cannot be written");
  }
}

// The kept list when it was downloaded from `address`, else null.
nlohmann::json readKeptList(const std::string& address) {
  auto text = base::files::read(keptListPath());
  if (!text) return nullptr;
  auto kept = nlohmann::json::parse(*text, nullptr, false);
  // The address must match exactly: a kept list from an older AppListURL, or one whose address
  // differs only by a trailing slash, is ignored and the bundle is used.
  if (!kept.is_object() || kept.value("address", std::string()) != address) return nullptr;
  auto list = kept.find("list");
  if (list == kept.end() || !list->is_object()) return nullptr;
  return *list;
}

// Replaces the list with the one at `address`, in the background, when it comes over
// HTTPS and parses, and keeps it for the next launches.
void startListDownload(const std::string& address, unsigned generation) {
  // Non-HTTPS addresses are never fetched, and keepList runs only after a fetch, so no kept list
  // exists for them and the bundled list stays.
  if (!token_transport::isHTTPS(address)) {
    base::log::warning(kTag, "Cannot download applist.json: the address is not HTTPS; using the bundled list");
    return;
  }
  token_transport::Request request;
  request.url = address;
  request.timeout = 60;
  token_transport::send(request, [address, generation](token_transport::Response response) {
    if (response.error || !response.isSuccessStatus()) {
      std::string reason = response.error ? response.error->localizedDescription
                                          : "HTTP status " + std::to_string(response.status);
      base::log::warning(kTag, "Cannot download applist.json: " + reason);
      return;
    }
    auto list = parseList(response.body, "the downloaded list");
    // A failed or unparsable download changes nothing; the current list stays until the next
    // generation.
    if (list.is_null()) return;
    auto& state = listState();
    std::lock_guard lock(state.mutex);
    // Example: a download for generation 0 that finishes after saveAppListURL has raised the count
    // to 1 is dropped, so it neither replaces the list nor rewrites the kept file.
    if (state.generation != generation) return;
    // Writing the file under the mutex keeps the file and the in-memory list from the same
    // download.
    keepList(address, list);
    state.list = std::move(list);
  });
}

}  // namespace

nlohmann::json AuthApp::getAuthAppNameMap() {
  auto& state = listState();
  std::unique_lock lock(state.mutex);
  // Empty text counts as no address: no kept list is read and no download starts.
  auto address = base::UserDefaults::standard()->stringForKey(kAppListURLKey);
  bool listNamed = address && !address->empty();
  // Kept list first, then the bundle; each is tried only while the list is still null.
  if (state.list.is_null() && listNamed) state.list = readKeptList(*address);
  if (state.list.is_null()) state.list = readBundledList();
  if (!state.downloadStarted) {
    state.downloadStarted = true;
    if (listNamed) {
      unsigned generation = state.generation;
      // The mutex is released while the request is handed to the transport, since the completion
      // takes the same mutex; the generation read before unlocking is what the completion
      // compares.
      lock.unlock();
      startListDownload(*address, generation);
      lock.lock();
    }
  }
  // The list is returned by value, so a caller keeps the list it got even if a download or reset
  // replaces it later.
  return state.list;
}

void AuthApp::saveAppListURL(const std::string& address) {
  base::UserDefaults::standard()->setString(kAppListURLKey, address);
  auto& state = listState();
  std::lock_guard lock(state.mutex);
  // Nothing is downloaded here; the next getAuthAppNameMap reads the list for the new address and
  // starts the download.
  state.list = nullptr;
  state.downloadStarted = false;
  ++state.generation;
}

nlohmann::json AuthApp::getAuthApp(const std::string& codename) {
  auto list = getAuthAppNameMap();
  if (!list.is_object()) return nullptr;
  auto it = list.find(codename);
  // An entry that is not an object is treated as absent.
  if (it == list.end() || !it->is_object()) return nullptr;
  return *it;
}

std::optional<std::string> AuthApp::getAURL(const std::string& codename, const std::string& key) {
  auto entry = getAuthApp(codename);
  if (!entry.is_object()) return std::nullopt;
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> AuthApp::address(const std::string& codename, const char* key) {
  auto value = getAURL(codename, key);
  if (!value) return std::nullopt;
  // Only a string value under the key is resolved; a missing or non-string value gives nothing.
  return resolveAddress(*value);
}

std::optional<std::string> AuthApp::getAuthAppName(const std::string& codename) {
  // Only a missing entry gives the fallback name; an entry without a string "Name" gives nothing.
  if (getAuthApp(codename).is_null()) return std::string(kUnknownApp);
  return getAURL(codename, "Name");
}

std::optional<std::string> AuthApp::getAuthAppURL(const std::string& c) { return address(c, "URL"); }
std::optional<std::string> AuthApp::getActiveAppURL(const std::string& c) { return address(c, "Active"); }
std::optional<std::string> AuthApp::getQueryURL(const std::string& c) { return address(c, "Passports"); }
std::optional<std::string> AuthApp::getLoginURL(const std::string& c) { return address(c, "login"); }
std::optional<std::string> AuthApp::getVerifyURL(const std::string& c) { return address(c, "verify"); }
std::optional<std::string> AuthApp::getBindURL(const std::string& c) { return address(c, "bind"); }
std::optional<std::string> AuthApp::getUnbindURL(const std::string& c) { return address(c, "unbind"); }
std::optional<std::string> AuthApp::getLinkURL(const std::string& c) { return address(c, "link"); }
std::optional<std::string> AuthApp::getUnlinkURL(const std::string& c) { return address(c, "unlink"); }
std::optional<std::string> AuthApp::getLockURL(const std::string& c) { return address(c, "lock"); }
std::optional<std::string> AuthApp::getUnlockURL(const std::string& c) { return address(c, "unlock"); }

std::optional<std::string> AuthApp::getTimeFixURL(const std::string& codename) {
  if (getAuthApp(codename).is_null()) return std::nullopt;
  // A missing or non-string TimeFixURL falls back to the default; only a code name without an
  // entry gives nothing.
  if (auto url = address(codename, "TimeFixURL")) return url;
  return defaultTimeFixURL();
}

std::vector<std::string> AuthApp::getCodenameArray() {
  std::vector<std::string> names;
  auto list = getAuthAppNameMap();
  if (list.is_object()) {
    // nlohmann::json keeps object keys sorted, so the names come back in key order, not in file
    // order.
    for (auto& [name, entry] : list.items()) names.push_back(name);
  }
  return names;
}

std::string AuthApp::tokenServiceAddress() { return base::Config::serviceAddress("token"); }

std::string AuthApp::passportAppKey() { return base::Config::get("token.app_key", kDefaultAppKey); }

std::string AuthApp::defaultTimeFixURL() {
  auto configured = base::Config::get("token.default_time_url");
  // An empty configured value counts as unset; resolveAddress("/") gives the token service's base
  // with exactly one trailing slash.
  if (configured && !configured->empty()) return *configured;
  return resolveAddress("/");
}

std::string AuthApp::resolveAddress(const std::string& address) {
  // Only a leading slash marks a relative address; empty text and every other address come back
  // unchanged.
  if (address.empty() || address.front() != '/') return address;
  // Trailing slashes of the base are trimmed so the join has one slash: base "S//" with "/mkey/a"
  // gives "S/mkey/a".
  std::string base = tokenServiceAddress();
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + address;
}

// ---- AuthToken operations that rest on the list ----

std::optional<std::string> AuthToken::AppName() const {
  // A token without a code name gets no name at all, not the unknown-app text.
  if (!AppCodename) return std::nullopt;
  return AuthApp::getAuthAppName(*AppCodename);
}

void AuthToken::getNetTimeAndFix(ErrorBlock then) {
  auto url = AppCodename ? AuthApp::getTimeFixURL(*AppCodename) : std::nullopt;
  // An empty or non-HTTPS time address fails with code 1 like a missing one; only a non-empty one
  // is logged.
  if (!url || url->empty() || !token_transport::isHTTPS(*url)) {
    if (url && !url->empty()) base::log::warning(kTag, "refusing a time address that is not HTTPS");
    // The failure goes through token_support::onMain instead of calling the block inline.
    token_support::onMain([then] {
      if (then) then(base::Error(kAppErrorDomain, 1, "Cannot get init URL"));
    });
    return;
  }
  token_transport::Request request;
  request.method = "HEAD";
  request.url = *url;
  request.timeout = kTimeFixTimeout;
  // start is taken before the request is sent, so the saved offset includes the round trip: with
  // start 1000.0 and a parsed Date of 1005.0, 5.0 is saved.
  double start = time();
  token_transport::send(request, [then, start](token_transport::Response response) {
    if (response.error) {
      if (then) then(response.error);
      return;
    }
    // A refusal's Date is the time of a server that failed; it corrects nothing.
    if (!response.isSuccessStatus()) {
      if (then) then(AuthToken::networkError());
      return;
    }
    auto date = response.header("date");
    auto serverTime = date ? parseHTTPDate(*date) : std::nullopt;
    if (!serverTime) {
      // No correction can be derived from a missing or unreadable date.
      if (then) then(base::Error(kPassportErrorDomain, 2, "系统返回错误，请稍候重试。"));
      return;
    }
    // The fix is saved through a new AuthToken, since the completion captures only then and start,
    // not this token.
    AuthToken().saveTimeFix(*serverTime - start);
    if (then) then(std::nullopt);
  });
}

void AuthToken::downloadKey(const std::string& requestValue, const std::string& appCodename, KeyBlock then) {
  // Each early failure goes through onMain; the description pointer is kept until the posted call
  // runs, which holds for the string literals passed here.
  auto fail = [then](long code, const char* description) {
    token_support::onMain([then, code, description] {
      if (then) then(std::nullopt, base::Error(kAppErrorDomain, code, description));
    });
  };
  auto pattern = AuthApp::getAuthAppURL(appCodename);
  // The request value is escaped as a path segment before it fills the pattern, which
  // getAuthAppURL has already made absolute.
  auto url = pattern ? token_support::fillPattern(*pattern, {token_support::escapeSegment(requestValue)})
                     : std::nullopt;
  if (!url) {
    fail(1, "Cannot get init URL");
    return;
  }
  // A non-HTTPS URL reports code 2 with the same text as a failed download.
  if (!token_transport::isHTTPS(*url)) {
    base::log::warning(kTag, "refusing a key download that is not over HTTPS");
    fail(2, kCannotDownloadKey);
    return;
  }
  token_transport::Request request;
  request.url = *url;
  request.timeout = kKeyDownloadTimeout;
  request.headers["User-Agent"] = DefaultUserAgent::sharedDefaultUserAgent()->userAgentWithHardwareVersion();
  token_transport::send(request, [then](token_transport::Response response) {
    if (!then) return;
    // An empty body counts as a failed download; a non-empty body goes to parseKeyReply with no
    // error, whatever it holds.
    if (response.error || !response.isSuccessStatus() || response.body.empty()) {
      then(std::nullopt, base::Error(kAppErrorDomain, 2, kCannotDownloadKey));
      return;
    }
    then(token_support::parseKeyReply(response), std::nullopt);
  });
}
