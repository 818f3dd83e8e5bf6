// "imagehost" (HTTPS): the cloud image host. A multipart POST to "/" with "token", "key"
// (optional: the host names the object by its hash) and "file" stores the file when the
// token is genuine, unexpired and for the bucket, and answers the token's return body with
// its placeholders filled. A stored object remembers the user its token was issued to, and
// only that user may replace it. Stored files are served under "/files/<bucket>/<key>".
//
// A picture is also served in the derived sizes the app asks for: "<key>_tb_w140" is the
// stored PNG or JPEG made 140 pixels wide (turned upright, its shape kept; one no wider is
// answered as stored), made once with the platform's image code and kept beside the bucket
// ("imagehost-derived/<bucket>/<key>/w140") until the object is replaced. Decoding draws on the
// services' memory budget: 503 with "Retry-After: 1" while it is spent; a file that is no
// picture, is unreadable or larger than the host scales has no derived size (404).
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/ui/image/bitmap_scaling.h"
#include "platform/ui/image/image_codec.h"
#include "services/core/digest.h"
#include "services/core/memory_budget.h"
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

// The derived sizes: widths the app asks for, as "<key>_tb_w<width>".
constexpr std::string_view kDerivedSuffix = "_tb_w";
constexpr int kDerivedWidths[] = {140};
// The most memory one derived size may take to make (a 16-megapixel JPEG decoded whole, an
// 8-megapixel PNG); larger pictures have none.
constexpr std::uint64_t kLargestDerivation = 64ull * 1024 * 1024;
constexpr double kDerivedJpegQuality = 0.85;

// The key and the width a name "<key>_tb_w<width>" asks for (a width written without a leading 0).
std::optional<std::pair<std::string, int>> derivedSizeOf(std::string_view name) {
  const auto at = name.rfind(kDerivedSuffix);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const std::string_view digits = name.substr(at + kDerivedSuffix.size());
  if (digits.empty() || digits.size() > 9 || digits.front() == '0') return std::nullopt;
  int width = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    width = width * 10 + (c - '0');
  }
  return std::make_pair(std::string(name.substr(0, at)), width);
}

bool isDerivedWidth(int width) {
  for (int known : kDerivedWidths) {
    if (known == width) return true;
  }
  return false;
}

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

// Where the derived sizes of an object are kept.
std::optional<std::string> derivedFolder(Context& context, const std::string& bucket, const std::string& key) {
  auto folder = childPath(base::files::join(context.dataDir(), "imagehost-derived"), bucket);
  return folder ? childPath(*folder, key) : std::nullopt;
}

// What tells one stored file's bytes from the next ones stored under its name.
std::optional<std::pair<off_t, std::int64_t>> storedStamp(const std::string& path) {
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  return std::make_pair(facts.st_size, static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec);
}

Reply derivedPicture(Context& context, const std::string& bucket, const std::string& key, int width) {
  auto folder = childPath(base::files::join(context.dataDir(), "imagehost"), bucket);
  auto source = folder ? childPath(*folder, key) : std::nullopt;
  auto kept = derivedFolder(context, bucket, key);
  if (!source || !kept) return Reply::error(404, "not found");
  const std::string keptFile = base::files::join(*kept, "w" + std::to_string(width));
  if (auto made = base::files::read(keptFile)) {
    FileFacts facts = inspect(*made);
    return Reply::text(std::move(*made), facts.mimeType);
  }
  const auto stamp = storedStamp(*source);
  auto data = stamp ? base::files::read(*source) : std::nullopt;
  if (!data) return Reply::error(404, "not found");
  auto info = ui::readImageInfo(*data);
  if (!info || info.value->format == ui::ImageFormat::GIF) return Reply::error(404, "no such size");
  // Already as narrow: the picture itself.
  if (info.value->uprightWidth() <= width) {
    const std::string type = inspect(*data).mimeType;
    return Reply::text(std::move(*data), type);
  }
  const int uprightHeight = ui::isSideways(info.value->orientation) ? info.value->width : info.value->height;
  const int height = ui::heightAtWidth(info.value->uprightWidth(), uprightHeight, width);
  const std::uint64_t needed = ui::decodingBytes(*info.value, {width, 0}) + 2 * static_cast<std::uint64_t>(width) * height * 4;
  if (needed > kLargestDerivation) return Reply::error(404, "no such size");
  MemoryReservation reservation(needed);
  if (!reservation) {
    Reply busy = Reply::error(503, "too many pictures being made at once");
    busy.header("Retry-After", "1");
    return busy;
  }
  auto decoded = ui::decodeImage(*data, {width, 0});
  data.reset();
  if (!decoded || decoded.value->frames.empty()) return Reply::error(404, "no such size");
  const bool sideways = ui::isSideways(decoded.value->orientation);
  ui::Bitmap small = ui::scaledDown(decoded.value->frames.front().bitmap, sideways ? height : width, sideways ? width : height);
  decoded.value->frames.clear();
  small = ui::applyOrientation(small, decoded.value->orientation);
  const bool jpeg = info.value->format == ui::ImageFormat::JPEG;
  auto encoded = jpeg ? ui::encodeJPEG(small, kDerivedJpegQuality) : ui::encodePNG(small);
  if (!encoded) return Reply::error(500, "cannot make the size");
  // Kept only when the object still holds the bytes it was made of (it may have been replaced
  // meanwhile); a replacement removes what was kept of it.
  context.store().exclusively([&] {
    const std::string bucketFolder = base::files::deletingLastComponent(*kept);
    if (storedStamp(*source) == stamp && createPrivateFolder(base::files::deletingLastComponent(bucketFolder)) &&
        createPrivateFolder(bucketFolder) && createPrivateFolder(*kept)) {
      base::files::writeAtomic(keptFile, *encoded.value, 0600);
    }
    return true;
  });
  return Reply::text(std::move(*encoded.value), jpeg ? "image/jpeg" : "image/png");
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
  // Such a name is a derived size of another object's picture.
  if (derivedSizeOf(key)) return Reply::error(400, "bad key");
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
      // The sizes made of the bytes it replaces go with them.
      if (auto derived = derivedFolder(context, bucket, key)) base::files::remove(*derived);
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
  const std::string bucket = rest.substr(0, slash), name = rest.substr(slash + 1);
  auto folder = childPath(base::files::join(context.dataDir(), "imagehost"), bucket);
  auto path = folder ? childPath(*folder, name) : std::nullopt;
  if (auto data = path ? base::files::read(*path) : std::nullopt) {
    FileFacts facts = inspect(*data);
    return Reply::text(std::move(*data), facts.mimeType);
  }
  auto derived = derivedSizeOf(name);
  if (!folder || !derived || !isDerivedWidth(derived->second)) return Reply::error(404, "not found");
  return derivedPicture(context, bucket, derived->first, derived->second);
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
