/*
 * Unpacks a downloaded zip with minizip into a sibling ".unpacking" folder, then swaps that folder
 * into place with renames. The old folder is kept aside as ".previous" until the swap succeeds.
 * unzipReplacingFolder calls unzipInto, which checks every entry with isSafeEntryName and
 * isSpecialFile before writing it through writeEntry. The first problem stops the work and is
 * returned as a message.
 */
#include "kestrel/shell/welcome/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <filesystem>
#include <vector>

namespace ZipArchive {

namespace {

namespace fs = std::filesystem;

// The host system in the high byte of "version made by": 3 is Unix, whose file type and
// permissions are the high half of the external attributes.
constexpr unsigned kUnixHost = 3;

// Only entries made on a Unix host carry a file type, so entries from any other host are never
// counted as special. A mode of 0 means no type was recorded and is accepted. Symbolic links,
// devices and pipes are rejected.
bool isSpecialFile(const unz_file_info64& info) {
  if ((info.version >> 8) != kUnixHost) return false;
  unsigned long mode = (info.external_fa >> 16) & S_IFMT;
  return mode != 0 && mode != S_IFREG && mode != S_IFDIR;
}

// O_EXCL makes creation fail when the path already exists, so an archive with a duplicate entry
// name is refused. O_NOFOLLOW refuses a symbolic link in the final component. Errors from
// create_directories are ignored here and show up as the open failing.
std::optional<std::string> writeEntry(unzFile zip, const fs::path& path) {
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + path.string();
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    ::close(fd);
    return "cannot read the entry " + path.filename().string();
  }
  std::vector<char> buffer(64 * 1024);
  std::optional<std::string> problem;
  for (;;) {
    int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
    // A return of 0 means the entry is finished; a negative value means a read error.
    if (n == 0) break;
    if (n < 0) {
      problem = "the entry " + path.filename().string() + " is damaged";
      break;
    }
    // Keeps writing until all n bytes are out, which handles short writes.
    for (int written = 0; written < n;) {
      ssize_t w = ::write(fd, buffer.data() + written, static_cast<size_t>(n - written));
      if (w <= 0) {
        problem = "cannot write " + path.string();
        break;
      }
      written += static_cast<int>(w);
    }
    if (problem) break;
  }
  // A damaged entry shows as a CRC error when it is closed.
  if (unzCloseCurrentFile(zip) != UNZ_OK && !problem) problem = "the entry " + path.filename().string() + " is damaged";
  // A failure to close is reported only when no earlier problem was recorded.
  if (::close(fd) != 0 && !problem) problem = "cannot write " + path.string();
  return problem;
}

// Stops at the first problem, whether it is a bad name, a special file, a directory error or a
// write error.
std::optional<std::string> unzipInto(const std::string& zipPath, const fs::path& folder) {
  unzFile zip = unzOpen64(zipPath.c_str());
  if (!zip) return "not a zip archive: " + zipPath;
  std::optional<std::string> problem;
  int status = unzGoToFirstFile(zip);
  if (status != UNZ_OK) problem = "the archive holds nothing";
  while (!problem && status == UNZ_OK) {
    unz_file_info64 info{};
    char name[4096];
    // Names as long as the buffer or longer are refused instead of being cut short.
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof name) {
      problem = "an entry cannot be read";
      break;
    }
    // The string is built from the reported length, so an embedded NUL is kept and then caught by
    // isSafeEntryName.
    std::string entry(name, info.size_filename);
    if (!isSafeEntryName(entry)) {
      problem = "the entry \"" + entry + "\" would leave the folder";
    } else if (isSpecialFile(info)) {
      problem = "the entry \"" + entry + "\" is a link or a special file";
    } else if (entry.back() == '/') {
      std::error_code error;
      fs::create_directories(folder / entry, error);
      if (error) problem = "cannot create " + (folder / entry).string();
    } else {
      problem = writeEntry(zip, folder / entry);
    }
    // After the last entry, the next call returns UNZ_END_OF_LIST_OF_FILE, which ends the loop.
    // Any other status ends it too and is reported below as damage.
    if (!problem) status = unzGoToNextFile(zip);
  }
  if (!problem && status != UNZ_END_OF_LIST_OF_FILE) problem = "the archive is damaged";
  unzClose(zip);
  return problem;
}

}  // namespace

// Splits the name on '/' and rejects any component that is exactly "..". "a/../b" is refused,
// while "a..b" and "a/" pass. Because the loop runs while start <= size, the last component, even
// an empty one, is checked too.
bool isSafeEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  if (name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    if (name.compare(start, slash - start, "..") == 0 && slash - start == 2) return false;
    start = slash + 1;
  }
  return true;
}

// For ".../activity" the working folders are ".../activity.unpacking" and ".../activity.previous".
std::optional<std::string> unzipReplacingFolder(const std::string& zipPath, const std::string& destination) {
  fs::path target(destination);
  fs::path fresh = target;
  fresh += ".unpacking";
  fs::path old = target;
  old += ".previous";
  std::error_code error;
  // Leftovers from an interrupted run are removed first.
  fs::remove_all(fresh, error);
  if (!fs::create_directories(fresh, error) || error) return "cannot create " + fresh.string();
  if (auto problem = unzipInto(zipPath, fresh)) {
    fs::remove_all(fresh, error);
    return problem;
  }
  fs::remove_all(old, error);
  // symlink_status counts a link at the target as present, so the link itself is moved aside and
  // not followed.
  bool hadTarget = fs::exists(fs::symlink_status(target));
  if (hadTarget) {
    fs::rename(target, old, error);
    if (error) {
      fs::remove_all(fresh, error);
      return "cannot move the old folder aside";
    }
  }
  fs::rename(fresh, target, error);
  if (error) {
    // Puts the old folder back when the new one cannot be renamed into place.
    if (hadTarget) fs::rename(old, target, error);
    fs::remove_all(fresh, error);
    return "cannot put the new folder in place";
  }
  // The old folder is removed only after the new one is in place; a failure here is ignored.
  fs::remove_all(old, error);
  return std::nullopt;
}

}  // namespace ZipArchive
