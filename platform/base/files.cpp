/*
 * Wraps std::filesystem and POSIX calls so that each operation reports failure through its return
 * value: every filesystem call takes an error_code, so none throws. The path text helpers at the
 * end work on the string alone, without touching the disk. move, writeAtomic and append use
 * deletingLastComponent to create the parent folder before writing. size and walk go through a
 * folder recursively and stop quietly at the first iterator error, keeping what they gathered so
 * far.
 */
#include "platform/base/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace base::files {

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool createDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // Success is judged by the end state, so a folder that already existed counts as created.
  return fs::is_directory(path, ec);
}

bool remove(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  // True also when nothing was there to begin with; remove_all's own error is not looked at, only
  // whether the path is gone.
  return !fs::exists(path, ec);
}

bool move(const std::string& from, const std::string& to) {
  std::error_code ec;
  // rename does not create parent folders, so the target's folder is made first; a bare name has
  // an empty parent and needs none.
  if (!deletingLastComponent(to).empty()) fs::create_directories(deletingLastComponent(to), ec);
  fs::rename(from, to, ec);
  return !ec;
}

bool copy(const std::string& from, const std::string& to) {
  std::error_code ec;
  // recursive lets a folder be copied whole; overwrite_existing replaces files already at the
  // target.
  fs::copy(from, to, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
  return !ec;
}

std::optional<std::string> read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives nullopt, while an empty file gives an empty string.
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  // bad() marks a read error; reaching the end of the file is the normal finish and is not one.
  if (in.bad()) return std::nullopt;
  return out.str();
}

bool writeAtomic(const std::string& path, const std::string& data, unsigned mode) {
  std::string folder = deletingLastComponent(path);
  if (!folder.empty() && !createDirectories(folder)) return false;
  static std::atomic<unsigned> counter{0};
  // The pid and a process-wide counter keep the temporary name apart from other processes and from
  // concurrent writes in this one, e.g. "a.json.tmp.4242.7".
  std::string temp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    // The permissions are set by chmod right after creation, before any data is written, so the
    // umask does not decide them.
    if (!out) return false;
    ::chmod(temp.c_str(), mode);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
    // Checked after the flush, so a failed write or flush removes the temporary file instead of
    // renaming a partial one over the target.
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  // rename inside one folder replaces the target in one step, so a reader sees either the old or
  // the new content.
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool append(const std::string& path, const std::string& data) {
  std::string folder = deletingLastComponent(path);
  if (!folder.empty()) createDirectories(folder);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  // The stream state after the write tells whether every byte went out; the file closes when out
  // leaves scope.
  return static_cast<bool>(out);
}

std::uint64_t size(const std::string& path) {
  std::error_code ec;
  // A regular file gives its own size; a missing path, or anything that is neither a file nor a
  // folder, gives 0.
  if (fs::is_regular_file(path, ec)) return fs::file_size(path, ec);
  std::uint64_t total = 0;
  if (!fs::is_directory(path, ec)) return 0;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code e2;
    if (it->is_regular_file(e2)) total += it->file_size(e2);
  }
  return total;
}

double modificationDate(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  // st_mtim keeps nanoseconds, added as a fraction: 5 s and 250000000 ns give 5.25.
  return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
}

std::vector<Entry> walk(const std::string& folder) {
  std::vector<Entry> out;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    Entry e;
    // The iterator's paths start with the folder as given, so the relative part is a matter of
    // the text; resolving links (fs::relative) would cost a look-up per component and entry.
    e.relativePath = it->path().lexically_relative(folder).generic_string();
    std::error_code e2;
    e.isDirectory = it->is_directory(e2);
    // Folders report size 0 here; walk does not add up their contents the way size() does.
    e.size = e.isDirectory ? 0 : it->file_size(e2);
    e.modificationDate = modificationDate(it->path().string());
    out.push_back(std::move(e));
  }
  // Sorted by byte order of the relative path, so a folder's children need not follow it directly:
  // "a", "a.txt", "a/b", since '.' sorts before '/'.
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.relativePath < b.relativePath; });
  return out;
}

std::vector<std::string> list(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // Only direct children, as bare names; a missing folder makes the constructor set ec, giving an
  // empty list.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    out.push_back(it->path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  // Exactly one slash is kept at the seam: "a/" and "/b" give "a/b", "a" and "b" give "a/b";
  // either side empty returns the other unchanged.
  if (a.back() == '/') return b.front() == '/' ? a + b.substr(1) : a + b;
  return b.front() == '/' ? a + b : a + "/" + b;
}

std::string lastComponent(const std::string& path) {
  auto trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  // Trailing slashes are trimmed first, so "x/y/" gives "y".
  auto slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string deletingLastComponent(const std::string& path) {
  auto trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  auto slash = trimmed.rfind('/');
  // A bare name has no folder and gives ""; "/y" gives "/" and "x/y/" gives "x".
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return trimmed.substr(0, slash);
}

std::string extension(const std::string& path) {
  auto name = lastComponent(path);
  auto dot = name.rfind('.');
  // A leading dot marks a hidden name rather than an extension: ".profile" gives "", "a.tar.gz"
  // gives "gz".
  if (dot == std::string::npos || dot == 0) return "";
  return name.substr(dot + 1);
}

}  // namespace base::files
