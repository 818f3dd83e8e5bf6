#pragma once
// File operations on the sandbox. Paths are UTF-8. No function throws.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace base::files {

bool exists(const std::string& path);
bool isDirectory(const std::string& path);
bool createDirectories(const std::string& path);
// Removes a file or a whole folder; true when nothing is left at the path.
bool remove(const std::string& path);
bool move(const std::string& from, const std::string& to);
bool copy(const std::string& from, const std::string& to);

std::optional<std::string> read(const std::string& path);
// Writes through a temporary file in the same folder and renames it over the target,
// so a reader never sees half a file. Creates the folder. `mode` sets the permissions.
bool writeAtomic(const std::string& path, const std::string& data, unsigned mode = 0644);
bool append(const std::string& path, const std::string& data);

// Size of a file, or the total of every file below a folder.
std::uint64_t size(const std::string& path);
// Modification time in seconds since 1970, or 0.
double modificationDate(const std::string& path);

struct Entry {
  std::string relativePath;  // from the walked folder, with "/" separators
  bool isDirectory = false;
  std::uint64_t size = 0;
  double modificationDate = 0;
};
// Every entry below a folder, depth first, sorted by relative path.
std::vector<Entry> walk(const std::string& folder);
// Names directly inside a folder, sorted.
std::vector<std::string> list(const std::string& folder);

std::string join(const std::string& a, const std::string& b);
std::string lastComponent(const std::string& path);
std::string deletingLastComponent(const std::string& path);
std::string extension(const std::string& path);

}  // namespace base::files
