// "misc" (HTTPS): the misc configuration server. "appversion.php" and "lookup" answer the
// newest version in the shape of the store's lookup answer, "appapi.php" the lowest build under
// store review ("minVersion"), "bannerapi.php" the welcome page's banner picture and activity
// package. The package is a zip made at start from the seed: one page "<yyyy-MM-dd>.geojson"
// for each day around the start day (and the days the seed lists) with its picture; it is
// served with "Last-Modified", answers "If-Modified-Since" with 304 and "Range: bytes=N-" with
// 206. "/activity/hostile/dotdot.zip", "absolute.zip" and "link.zip" are packages whose
// entries try to leave the folder they are unpacked into ("..", an absolute path, a link).
//
// The answers come from "<data>/misc.json", else the seed's "misc/misc.json", read at every
// request (so a test can change them).
#include <sys/stat.h>
#include <zip.h>

#include <ctime>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "services/core/names.h"
#include "services/core/service.h"

namespace services {
namespace {

struct ZipEntry {
  std::string name;
  std::string data;
  bool link = false;  // a symbolic link whose target is `data`
};

// The zip archive of the entries, or nothing.
std::optional<std::string> makeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return std::nullopt;
  bool ok = true;
  for (const auto& entry : entries) {
    zip_fileinfo info{};
    // Unix permissions in the high half of the external attributes (version made by: Unix).
    unsigned long mode = entry.link ? (S_IFLNK | 0777) : (S_IFREG | 0644);
    info.external_fa = mode << 16;
    ok = ok && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                       0, (3 << 8) | 20, 0, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  if (!ok || ::chmod(path.c_str(), 0600) != 0) return std::nullopt;
  return base::files::read(path);
}

std::string day(std::time_t time) {
  std::tm tm{};
  localtime_r(&time, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

struct Packages {
  std::string activity;
  std::map<std::string, std::string> malicious;  // by the way it tries to escape
  std::string lastModified;
};

nlohmann::json answers(Context& context) {
  for (const auto& folder : {context.dataDir(), base::files::join(context.seedDir(), "misc")}) {
    auto text = base::files::read(base::files::join(folder, "misc.json"));
    if (!text) continue;
    auto value = nlohmann::json::parse(*text, nullptr, false);
    if (value.is_object()) return value;
  }
  return nlohmann::json::object();
}

std::shared_ptr<Packages> makePackages(Context& context) {
  auto packages = std::make_shared<Packages>();
  auto seed = answers(context);
  auto activity = seed.value("activity", nlohmann::json::object());
  auto page = activity.value("page", nlohmann::json::object());
  std::string imageName = page.value("imageName", "activity.png");
  auto picture = base::files::read(base::files::join(base::files::join(context.seedDir(), "misc"), imageName));

  std::vector<std::string> days;
  for (const auto& fixed : activity.value("days", nlohmann::json::array())) {
    if (fixed.is_string()) days.push_back(fixed.get<std::string>());
  }
  std::time_t now = std::time(nullptr);
  int around = base::JSON::integer(activity, "daysAround");
  for (int i = -around; i <= around; ++i) days.push_back(day(now + static_cast<std::time_t>(i) * 86400));

  std::vector<ZipEntry> entries;
  for (const auto& name : days) entries.push_back({name + ".geojson", page.dump()});
  if (picture) entries.push_back({imageName, *picture});
  std::string folder = context.dataDir();
  base::files::createDirectories(folder);
  auto made = makeZip(base::files::join(folder, "activity-package.zip"), entries);
  if (made) packages->activity = std::move(*made);

  // Hostile packages: each begins with a good page, then tries to leave the folder one way.
  const std::pair<const char*, std::vector<ZipEntry>> hostile[] = {
      {"dotdot", {{"nested/../../escaped-too.geojson", "{}"}, {"../escaped.geojson", "{}"}}},
      {"absolute", {{"/tmp/kestrel-absolute.geojson", "{}"}}},
      {"link", {{"link", "/tmp", true}, {"link/kestrel-through-link.geojson", "written through a link"}}},
  };
  bool allMade = made.has_value();
  for (const auto& [kind, entries] : hostile) {
    std::vector<ZipEntry> withPage = {{"2023-11-14.geojson", page.dump()}};
    withPage.insert(withPage.end(), entries.begin(), entries.end());
    auto bad = makeZip(base::files::join(folder, std::string("activity-malicious-") + kind + ".zip"), withPage);
    if (bad) packages->malicious[std::string(kind) + ".zip"] = std::move(*bad);
    allMade = allMade && bad.has_value();
  }
  if (!allMade) base::log::error("misc", "the activity packages could not be made");
  packages->lastModified = httpDate(now);
  return packages;
}

// A zip, whole or one "Range: bytes=" range of it; 304 when "If-Modified-Since" names its date.
Reply zipReply(Request& request, const std::string& data, const std::string& lastModified) {
  if (data.empty()) return Reply::error(404, "not found");
  if (request.header("if-modified-since") == lastModified) {
    Reply out = Reply::text("", "");
    out.status = 304;
    out.header("Last-Modified", lastModified);
    return out;
  }
  Reply out = Reply::text("", "application/zip");
  out.header("Last-Modified", lastModified);
  setRangedBody(out, data, request.header("range"));
  return out;
}


}  // namespace

ServiceDefinition miscService() {
  ServiceDefinition definition;
  definition.name = "misc";
  definition.tls = true;
  definition.routes = [](Router& router, Context& context) {
    auto packages = makePackages(context);
    auto version = [&context](Request&) {
      return Reply::json(answers(context).value("version", nlohmann::json::object()));
    };
    router.get("/appversion.php", version);
    router.get("/lookup", version);
    router.get("/appapi.php",
               [&context](Request&) { return Reply::json(answers(context).value("review", nlohmann::json::object())); });
    router.get("/bannerapi.php", [&context](Request&) {
      auto banner = answers(context).value("banner", nlohmann::json::object());
      std::string self = context.address("misc");
      for (const char* key : {"bannerPath", "zipPath"}) {
        auto it = banner.find(key);
        if (it != banner.end() && it->is_string() && it->get<std::string>().find("://") == std::string::npos)
          *it = self + it->get<std::string>();
      }
      return Reply::json(banner);
    });
    router.get("/activity/package.zip",
               [packages](Request& request) { return zipReply(request, packages->activity, packages->lastModified); });
    router.get("/activity/hostile/:name", [packages](Request& request) {
      auto found = packages->malicious.find(request.params["name"]);
      if (found == packages->malicious.end()) return Reply::error(404, "not found");
      return zipReply(request, found->second, packages->lastModified);
    });
    router.get("/activity/:name", [&context](Request& request) {
      const std::string& name = request.params["name"];
      if (!isPlainName(name)) return Reply::error(404, "not found");
      auto data = base::files::read(base::files::join(base::files::join(context.seedDir(), "misc"), name));
      if (!data) return Reply::error(404, "not found");
      return Reply::text(std::move(*data), contentTypeForName(name));
    });
  };
  return definition;
}

}  // namespace services
