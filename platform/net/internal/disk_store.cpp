/*
 * Turns each key into an MD5 hex file name and writes files atomically with owner-only
 * permissions. Each file's modification time is set from the platform clock on write and on touch,
 * so it records the file's last use. trim relies on those dates: it first drops files past the age
 * limit, then the least recently dated ones until the size limit holds.
 */
#include "platform/net/internal/disk_store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"

namespace net::internal {

namespace {
void stampNow(const std::string& path) {
  double now = base::Clock::now();
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(std::floor(now));
  // The clock's seconds are split into whole seconds and nanoseconds, so 12.25 gives 12 and
  // 250000000; the same time goes to both access and modification.
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((now - std::floor(now)) * 1e9);
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}
}  // namespace

std::string DiskStore::pathFor(const std::string& key, const std::string& extension) const {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The digest length comes from EVP_Digest (16 bytes for MD5), which gives a 32-character hex
  // name before the extension.
  EVP_Digest(key.data(), key.size(), digest, &length, EVP_md5(), nullptr);
  return base::files::join(folder_, base::codec::hexEncode(std::string_view(reinterpret_cast<char*>(digest), length)) + extension);
}

bool DiskStore::write(const std::string& path, const std::string& data) const {
  if (!base::files::writeAtomic(path, data, 0600)) return false;
  stampNow(path);
  return true;
}

std::optional<std::string> DiskStore::read(const std::string& path) const { return base::files::read(path); }

void DiskStore::touch(const std::string& path) const {
  // Only an existing file is stamped, so touching a missing path does not create it.
  if (base::files::exists(path)) stampNow(path);
}

void DiskStore::remove(const std::string& path) const { base::files::remove(path); }

void DiskStore::removeAll() const {
  for (const auto& name : base::files::list(folder_)) base::files::remove(base::files::join(folder_, name));
}

std::uint64_t DiskStore::size() const { return base::files::size(folder_); }

std::size_t DiskStore::count() const {
  auto entries = base::files::walk(folder_);
  return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e.isDirectory; }));
}

void DiskStore::trim(double maxAge, std::uint64_t maxBytes) const {
  auto entries = base::files::walk(folder_);
  // Directories are skipped; only files count toward the total and can be removed.
  std::erase_if(entries, [](const auto& e) { return e.isDirectory; });
  double now = base::Clock::now();
  std::uint64_t total = 0;
  std::vector<base::files::Entry> kept;
  for (auto& entry : entries) {
    // Files past the age limit are removed first and do not count toward the total.
    if (maxAge > 0 && now - entry.modificationDate > maxAge) {
      base::files::remove(base::files::join(folder_, entry.relativePath));
    } else {
      total += entry.size;
      kept.push_back(std::move(entry));
    }
  }
  if (maxBytes == 0 || total <= maxBytes) return;
  // Sorting puts the oldest dates first, so recently written or read files survive; with three
  // 100-byte files and a 150-byte limit, the two oldest are removed.
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.modificationDate < b.modificationDate; });
  for (const auto& entry : kept) {
    if (total <= maxBytes) break;
    base::files::remove(base::files::join(folder_, entry.relativePath));
    total -= entry.size;
  }
}

}  // namespace net::internal
