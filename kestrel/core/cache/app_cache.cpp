/*
 * Maps file names to paths under the sandbox's Caches and Documents folders and reads and writes
 * them through base::files. Writers call initialize first so the AppCache and StoreKit folders
 * exist. Readers answer nothing for a missing file, and getFile and getDocumentFile also refuse
 * bytes that are not valid UTF-8. The size helpers answer 0 for paths of the wrong kind, and
 * cacheSize rounds the total of the two cache folders to hundredths of a MiB.
 */
#include "kestrel/core/cache/app_cache.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/sandbox.h"
#include "platform/base/text.h"

namespace {

std::optional<std::string> readText(const std::string& path) {
  auto data = base::files::read(path);
  if (!data || !base::text::isValidUTF8(*data)) return std::nullopt;
  return data;
}

}  // namespace

void AppCache::initialize() {
  // ImageCache is never created here; in this file it is only measured, by cacheSize.
  base::files::createDirectories(base::files::join(base::Sandbox::caches(), "AppCache"));
  base::files::createDirectories(base::files::join(base::Sandbox::documents(), "StoreKit"));
}

std::string AppCache::cacheDirectory() { return base::files::join(base::Sandbox::caches(), "AppCache"); }
std::string AppCache::documentDirectory() { return base::files::join(base::Sandbox::documents(), "StoreKit"); }
std::string AppCache::imageCacheDirectory() { return base::files::join(base::Sandbox::caches(), "ImageCache"); }
std::string AppCache::cacheDirectoryName(const std::string& name) { return cacheDirectory() + "/" + name; }
std::string AppCache::documentDirectory(const std::string& name) { return documentDirectory() + "/" + name; }

bool AppCache::cacheData(const std::string& text, const std::string& file) {
  initialize();
  const std::string path = cacheDirectoryName(file);
  // Removing first makes the append write the file from empty, so the file holds only this text.
  base::files::remove(path);
  return base::files::append(path, text);
}

bool AppCache::saveToDocument(const std::string& text, const std::string& file) {
  initialize();
  return base::files::writeAtomic(documentDirectory(file), text);
}

std::optional<std::string> AppCache::getFile(const std::string& file) { return readText(cacheDirectoryName(file)); }
std::optional<std::string> AppCache::getDocumentFile(const std::string& file) { return readText(documentDirectory(file)); }

bool AppCache::writeImageArray(const nlohmann::json& array, const std::string& file) {
  if (!array.is_array()) return false;
  initialize();
  return base::files::writeAtomic(cacheDirectoryName(file), base::JSON::stringify(array));
}

bool AppCache::writeData(const std::string& data, const std::string& file) {
  initialize();
  return base::files::writeAtomic(cacheDirectoryName(file), data);
}

std::optional<nlohmann::json> AppCache::getNetWorkImage(const std::string& file) {
  auto data = base::files::read(cacheDirectoryName(file));
  if (!data) return std::nullopt;
  auto array = base::JSON::parse(*data);
  // Text that does not parse and JSON that is not an array both answer nothing.
  if (!array || !array->is_array()) return std::nullopt;
  return array;
}

std::optional<std::string> AppCache::getNetworkFile(const std::string& file) {
  return base::files::read(cacheDirectoryName(file));
}

std::optional<std::string> AppCache::getImagePathWithFile(const std::string& file) {
  std::string path = cacheDirectoryName(file);
  if (!base::files::exists(path)) return std::nullopt;
  return path;
}

std::uint64_t AppCache::fileSizeAtPath(const std::string& path) {
  return base::files::exists(path) && !base::files::isDirectory(path) ? base::files::size(path) : 0;
}

std::uint64_t AppCache::folderSizeAtPath2(const std::string& path) {
  // Answers 0 for a missing path or a plain file.
  return base::files::isDirectory(path) ? base::files::size(path) : 0;
}

double AppCache::cacheSize() {
  double bytes = static_cast<double>(folderSizeAtPath2(cacheDirectory()) + folderSizeAtPath2(imageCacheDirectory()));
  // For example, 1,234,567 bytes is about 1.17737 MiB; times 100 gives 117.737, adding 0.5 and
  // taking the floor gives 118, so the result is 1.18.
  return std::floor(bytes / 1048576.0 * 100.0 + 0.5) / 100.0;
}

void AppCache::clearCache() {
  // Only the entries inside AppCache are removed; the folder itself stays, and ImageCache is
  // untouched.
  for (const auto& name : base::files::list(cacheDirectory())) {
    base::files::remove(base::files::join(cacheDirectory(), name));
  }
}
