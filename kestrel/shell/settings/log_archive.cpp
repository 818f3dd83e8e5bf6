/*
 * Zips the launch-log folder with minizip and removes old logs, while a mutex-guarded process-wide
 * slot holds the path of the log this launch writes. writeArchive walks the folder and hands each
 * regular file to addEntry, which takes the entry's date from infoFor and streams the bytes in 16
 * KiB chunks. deleteLogFiles reads the slot and spares the file equivalent to it, so
 * setCurrentLogFile should run before any deletion.
 */
#include "kestrel/shell/settings/log_archive.h"

#include <zip.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"

namespace fs = std::filesystem;

namespace {

// Function-local statics are built on first use, so the mutex and the slot exist before any caller
// in another translation unit touches them.
std::mutex& currentMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::string>& currentSlot() {
  static std::optional<std::string> current;
  return current;
}

zip_fileinfo infoFor(const fs::path& file) {
  zip_fileinfo info{};
  std::error_code error;
  auto written = fs::last_write_time(file, error);
  // When the time can't be read, the entry keeps zeroed date fields.
  if (error) return info;
  // file_time_type's clock need not be system_clock, so the time is carried across as its offset
  // from that clock's now, added to system_clock's now; the gap between the two now() calls makes
  // it off by that much.
  auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      written - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  std::time_t time = std::chrono::system_clock::to_time_t(system);
  std::tm local{};
  localtime_r(&time, &local);
  info.tmz_date.tm_sec = local.tm_sec;
  info.tmz_date.tm_min = local.tm_min;
  info.tmz_date.tm_hour = local.tm_hour;
  info.tmz_date.tm_mday = local.tm_mday;
  info.tmz_date.tm_mon = local.tm_mon;
  // tm_year counts from 1900 while minizip takes the full year; tm_mon stays 0-based as in struct
  // tm.
  info.tmz_date.tm_year = local.tm_year + 1900;
  return info;
}

bool addEntry(zipFile zip, const std::string& name, const fs::path* file) {
  zip_fileinfo info = file ? infoFor(*file) : zip_fileinfo{};
  if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION) != ZIP_OK) {
    return false;
  }
  bool ok = true;
  if (file) {
    std::ifstream in(*file, std::ios::binary);
    char buffer[16384];
    // A short final read still leaves gcount above zero, so the last partial chunk is written
    // before the stream turns false; the loop also stops at the first failed write.
    while (ok && in) {
      in.read(buffer, sizeof buffer);
      if (in.gcount() > 0) ok = zipWriteInFileInZip(zip, buffer, static_cast<unsigned>(in.gcount())) == ZIP_OK;
    }
    // Reaching end of file sets failbit, which is expected here; only badbit counts as a read
    // failure.
    ok = ok && !in.bad();
  }
  // The entry is closed even after a failed write, and the result needs both the close and the
  // writes to succeed.
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

}  // namespace

namespace TVQLogArchive {

std::string logFolder() { return base::files::join(base::Sandbox::library(), "Log"); }
std::string archivePath() { return base::files::join(base::Sandbox::library(), "NewLog.zip"); }

void setCurrentLogFile(const std::string& path) {
  std::lock_guard lock(currentMutex());
  currentSlot() = path;
}

std::optional<std::string> currentLogFile() {
  std::lock_guard lock(currentMutex());
  return currentSlot();
}

bool writeArchive(const std::string& logPath, const std::string& zipPath) {
  std::error_code error;
  fs::remove(zipPath, error);
  zipFile zip = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  if (fs::is_directory(logPath, error)) {
    // increment(error) reports failures instead of throwing; the walk stops at the first failed
    // entry or iterator error.
    for (fs::recursive_directory_iterator it(logPath, error), end; ok && !error && it != end; it.increment(error)) {
      if (!it->is_regular_file(error)) continue;
      fs::path file = it->path();
      // Entry names use forward slashes relative to the folder, so "<logPath>/a/b.log" goes in as
      // "a/b.log".
      ok = addEntry(zip, fs::relative(file, logPath, error).generic_string(), &file);
    }
    ok = ok && !error;
  } else {
    fs::path file = logPath;
    ok = addEntry(zip, "Log", fs::exists(file, error) ? &file : nullptr);
  }
  // zipClose runs even after a failed entry, so the handle is released on every path.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

void deleteLogFiles(const std::string& logPath) {
  auto current = currentLogFile();
  std::error_code error;
  std::vector<fs::path> files;
  // Paths are collected before any removal, so deleting does not disturb the running directory
  // iteration.
  for (fs::recursive_directory_iterator it(logPath, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  for (const auto& file : files) {
    // equivalent matches the same file under another spelling of its path; if it fails, for
    // instance because the current file is gone, it yields false and the file is removed.
    if (current && fs::equivalent(file, *current, error)) continue;
    fs::remove(file, error);
  }
}

}  // namespace TVQLogArchive
