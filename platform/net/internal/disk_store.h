#pragma once
// A folder of cache files named by the digest of their key, with their dates on the
// platform clock (so ages follow virtual time in tests), trimmed by age and total size.
#include <cstdint>
#include <optional>
#include <string>

namespace net::internal {

class DiskStore {
 public:
  explicit DiskStore(std::string folder) : folder_(std::move(folder)) {}

  const std::string& folder() const { return folder_; }
  // The file of a key: the MD5 of the key in hex, plus `extension` (".png") when given.
  std::string pathFor(const std::string& key, const std::string& extension = {}) const;

  // Writes atomically and dates the file now.
  bool write(const std::string& path, const std::string& data) const;
  std::optional<std::string> read(const std::string& path) const;
  // Dates the file now (a use, for the least-recently-used order).
  void touch(const std::string& path) const;
  void remove(const std::string& path) const;
  void removeAll() const;

  std::uint64_t size() const;
  std::size_t count() const;
  // Removes the files older than `maxAge` seconds (when positive), then the least recently
  // dated ones until the total is at most `maxBytes` (when positive).
  void trim(double maxAge, std::uint64_t maxBytes) const;

 private:
  std::string folder_;
};

}  // namespace net::internal
