/*
 * Checks outside names before they become path components, builds child paths from them, creates
 * owner-only folders, and compares bucket names with the configured one.
 */
#include "services/core/names.h"

#include <sys/stat.h>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/text.h"

namespace services {

bool isPlainName(std::string_view name) {
  // The leading-dot rule rejects ".", ".." and hidden names. The checks run on bytes, and UTF-8
  // validity is checked last.
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) return false;
  }
  return base::text::isValidUTF8(name);
}

std::optional<std::string> childPath(const std::string& folder, std::string_view name) {
  if (!isPlainName(name)) return std::nullopt;
  return base::files::join(folder, std::string(name));
}

bool createPrivateFolder(const std::string& path) {
  // chmod runs even when the folder already existed, so an existing folder is narrowed to 0700 as
  // well.
  return base::files::createDirectories(path) && ::chmod(path.c_str(), 0700) == 0;
}

// Falls back to "kestrel-community" when the setting is absent.
std::string ownedBucket() { return base::Config::get("imagehost.bucket", "kestrel-community"); }

bool isOwnedBucket(std::string_view bucket) { return isPlainName(bucket) && bucket == ownedBucket(); }

}  // namespace services
