// "imagehost" (HTTPS): the cloud image host. A multipart POST to "/" with "token", "key"
// (optional: the host names the object by its hash) and "file" stores the file when the
// token is genuine, unexpired and for the bucket, and answers the token's return body with
// its placeholders filled. A stored object remembers the user its token was issued to, and
// only that user may replace it. Stored files are served under "/files/<bucket>/<key>".
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "services/core/digest.h"
#include "services/core/community_sign.h"
#include "services/core/names.h"
#include "services/core/service.h"

namespace services {
namespace {

// The longest object key: a stored file's name is the key plus a suffix (a thumbnail's
// "_tb_w140"), and a file name holds 255 bytes at most.
constexpr size_t kLongestKey = 200;
// The longest file name an upload may carry, and the longest answer its return body may
// grow to once its placeholders are filled.
constexpr size_t kLongestFileName = 255;
constexpr size_t kLongestAnswer = 64 * 1024;

std::uint32_t bigEndian(std::string_view d, size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + static_cast<size_t>(i)]);
  return v;
}

std::uint32_t littleEndian(std::string_view d, size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[at + static_cast<size_t>(i)]);
  return v;
}

struct FileFacts {
  std::string mimeType = "application/octet-stream";
  std::optional<std::uint32_t> width, height;
  std::optional<double> duration;
};

// What the host reads from a file's bytes: PNG and JPEG sizes, WAV durations.
FileFacts inspect(std::string_view d) {
  FileFacts facts;
  if (d.size() >= 24 && d.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    facts.mimeType = "image/png";
    facts.width = bigEndian(d, 16, 4);
    facts.height = bigEndian(d, 20, 4);
  } else if (d.size() >= 4 && static_cast<unsigned char>(d[0]) == 0xFF && static_cast<unsigned char>(d[1]) == 0xD8) {
    facts.mimeType = "image/jpeg";
    size_t at = 2;
    while (at + 9 < d.size() && static_cast<unsigned char>(d[at]) == 0xFF) {
      unsigned marker = static_cast<unsigned char>(d[at + 1]);
      std::uint32_t length = bigEndian(d, at + 2, 2);
      if (marker >= 0xC0 && marker <= 0xC3) {
        facts.height = bigEndian(d, at + 5, 2);
        facts.width = bigEndian(d, at + 7, 2);
        break;
      }
      at += 2 + length;
    }
  } else if (d.size() >= 44 && d.compare(0, 4, "RIFF") == 0 && d.compare(8, 4, "WAVE") == 0) {
    facts.mimeType = "audio/wav";
    std::uint32_t byteRate = littleEndian(d, 28, 4);
    if (byteRate > 0) facts.duration = static_cast<double>(d.size() - 44) / byteRate;
  }
  return facts;
}

// Writes an upload (0600) under a temporary name beside `path`, from the request's body, never
// copied; the temporary path, or nothing.
std::optional<std::string> writeTemporary(const std::string& path, std::string_view data) {
  const std::string bucket = base::files::deletingLastComponent(path);
  if (!createPrivateFolder(base::files::deletingLastComponent(bucket)) || !createPrivateFolder(bucket)) return std::nullopt;
  static std::atomic<unsigned> counter{0};
  std::string temp = base::files::join(base::files::deletingLastComponent(path),
                                       ".upload." + std::to_string(::getpid()) + "." + std::to_string(counter++));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  bool ok = true;
  for (size_t written = 0; ok && written < data.size();) {
    ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n > 0) written += static_cast<size_t>(n);
    else ok = n < 0 && errno == EINTR;
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(temp.c_str());
    return std::nullopt;
  }
  return temp;
}

Reply upload(Request& request, Context& context) {
  if (request.formMalformed()) return Reply::error(400, "malformed upload");
  const auto& form = request.form();
  auto tokenField = form.fields.find("token");
  auto file = form.files.find("file");
  if (tokenField == form.fields.end() || file == form.files.end()) return Reply::error(400, "token and file are needed");
  auto policy = verifyUploadToken(tokenField->second, context.now());
  if (!policy) return Reply::error(401, "bad token");
  std::string bucket = policy->value("scope", "");
  std::string_view data = file->second.data;
  std::string hash = sha1Hex(data);
  auto keyField = form.fields.find("key");
  std::string key = keyField != form.fields.end() && !keyField->second.empty() ? keyField->second : hash;
  // A token signed elsewhere, or before the bucket setting changed, names no bucket of ours.
  if (!isOwnedBucket(bucket)) return Reply::error(401, "bad token");
  if (key.size() > kLongestKey) return Reply::error(400, "key too long");
  if (file->second.filename.size() > kLongestFileName) return Reply::error(400, "file name too long");
  auto path = childPath(base::files::join(base::files::join(context.dataDir(), "imagehost"), bucket), key);
  if (!path) return Reply::error(400, "bad key");

  FileFacts facts = inspect(data);
  std::map<std::string, nlohmann::json> values = {
      {"$(bucket)", bucket},           {"$(key)", key},         {"$(fname)", file->second.filename},
      {"$(fsize)", data.size()},       {"$(mimeType)", facts.mimeType}, {"$(etag)", hash},
      {"$(saves140)", key + "_tb_w140"},
  };
  if (facts.width) values["$(imageInfo.width)"] = *facts.width;
  if (facts.height) values["$(imageInfo.height)"] = *facts.height;
  if (facts.duration) values["$(avinfo.audio.duration)"] = std::to_string(*facts.duration);

  nlohmann::json returnBody;
  if (!parseJson(policy->value("returnBody", "{}"), returnBody) || !returnBody.is_object()) {
    returnBody = nlohmann::json::object();
  }
  nlohmann::json answer = nlohmann::json::object();
  size_t answered = 0;
  for (auto& [field, placeholder] : returnBody.items()) {
    if (!placeholder.is_string()) continue;
    std::string text = placeholder.get<std::string>();
    if (auto exact = values.find(text); exact != values.end()) {
      answer[field] = exact->second;
      answered += field.size() + jsonText(exact->second).size();
      continue;
    }
    if (text.rfind("$(", 0) == 0) continue;  // no value for it: the field is left out
    for (auto& [name, value] : values) {
      for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
        std::string replacement = value.is_string() ? value.get<std::string>() : value.dump();
        if (answered + text.size() + replacement.size() > kLongestAnswer) {
          return Reply::error(400, "return body too large");
        }
        text.replace(at, name.size(), replacement);
        at += replacement.size();
      }
    }
    answered += field.size() + text.size();
    if (answered > kLongestAnswer) return Reply::error(400, "return body too large");
    answer[field] = text;
  }
  // An object named by its hash holds these very bytes already: nothing to replace.
  if (key == hash && base::files::exists(*path)) return Reply::json(answer);
  auto temp = writeTemporary(*path, data);
  if (!temp) return Reply::error(500, "cannot store");
  const std::string owner = policy->value("owner", "");
  bool stored = false;
  bool mine = context.store().exclusively([&] {
    auto rows = context.store().query("SELECT owner FROM imagehost_objects WHERE bucket = ? AND key = ?", {bucket, key});
    bool taken = rows.empty() ? base::files::exists(*path) : owner.empty() || rows[0].value("owner", "") != owner;
    if (taken) return false;
    stored = std::rename(temp->c_str(), path->c_str()) == 0;
    if (stored) {
      context.store().run("INSERT OR REPLACE INTO imagehost_objects (bucket, key, owner) VALUES (?, ?, ?)",
                          {bucket, key, owner});
    }
    return true;
  });
  if (!stored) ::unlink(temp->c_str());
  if (!mine) return Reply::error(403, "the key belongs to another user");
  if (!stored) return Reply::error(500, "cannot store");
  return Reply::json(answer);
}

Reply download(Request& request, Context& context) {
  // "<bucket>/<key>", each a plain name.
  const std::string& rest = request.params["*"];
  auto slash = rest.find('/');
  if (slash == std::string::npos) return Reply::error(404, "not found");
  auto folder = childPath(base::files::join(context.dataDir(), "imagehost"), std::string_view(rest).substr(0, slash));
  auto path = folder ? childPath(*folder, std::string_view(rest).substr(slash + 1)) : std::nullopt;
  auto data = path ? base::files::read(*path) : std::nullopt;
  if (!data) return Reply::error(404, "not found");
  FileFacts facts = inspect(*data);
  return Reply::text(*data, facts.mimeType);
}

}  // namespace

ServiceDefinition imagehostService() {
  ServiceDefinition definition;
  definition.name = "imagehost";
  definition.tls = true;
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS imagehost_objects (bucket TEXT, key TEXT, owner TEXT NOT NULL, PRIMARY KEY (bucket, key))"};
  definition.routes = [](Router& router, Context& context) {
    // Pictures, voice clips and short videos: uploads are the one large body the app sends.
    router.post("/", [&context](Request& request) { return upload(request, context); },
                Limits{.bodyBytes = 32ull * 1024 * 1024});
    router.get("/files/*", [&context](Request& request) { return download(request, context); });
  };
  return definition;
}

}  // namespace services
