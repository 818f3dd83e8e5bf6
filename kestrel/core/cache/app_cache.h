#pragma once
// Named files in the app's own folders: Caches/AppCache (texts, arrays and data),
// Caches/ImageCache (only measured) and Documents/StoreKit (documents).
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class AppCache {
 public:
  // Creates Caches/AppCache and Documents/StoreKit when missing; every method below calls it.
  static void initialize();

  static std::string cacheDirectory();
  static std::string documentDirectory();
  static std::string imageCacheDirectory();
  static std::string cacheDirectoryName(const std::string& name);
  static std::string documentDirectory(const std::string& name);

  // A text as UTF-8 into the cache folder / atomically into the document folder.
  static bool cacheData(const std::string& text, const std::string& file);
  static bool saveToDocument(const std::string& text, const std::string& file);
  // The text of such a file; nothing when missing or not UTF-8.
  static std::optional<std::string> getFile(const std::string& file);
  static std::optional<std::string> getDocumentFile(const std::string& file);

  // An array (as JSON) or data, written atomically into the cache folder.
  static bool writeImageArray(const nlohmann::json& array, const std::string& file);
  static bool writeData(const std::string& data, const std::string& file);
  // The array, the data, or the path of a cache-folder file; nothing when missing.
  static std::optional<nlohmann::json> getNetWorkImage(const std::string& file);
  static std::optional<std::string> getNetworkFile(const std::string& file);
  static std::optional<std::string> getImagePathWithFile(const std::string& file);

  static std::uint64_t fileSizeAtPath(const std::string& path);
  static std::uint64_t folderSizeAtPath2(const std::string& path);
  // Caches/AppCache plus Caches/ImageCache in MiB, rounded to two decimals.
  static double cacheSize();
  // Removes every entry of Caches/AppCache.
  static void clearCache();
};
