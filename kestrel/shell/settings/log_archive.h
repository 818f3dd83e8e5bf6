#pragma once
// The launch logs the settings page mails: one file per launch in "Log" under Library. The launch
// sequence names the file it writes this run; zipping takes every file, deleting after a sent mail
// keeps that one, which is still open.
#include <optional>
#include <string>

namespace TVQLogArchive {

// <Library>/Log
std::string logFolder();
// <Library>/NewLog.zip
std::string archivePath();

// The file this launch writes its output to (set by the launch sequence).
void setCurrentLogFile(const std::string& path);
std::optional<std::string> currentLogFile();

// Writes the archive of the log folder, replacing an earlier one: every file below it under its
// relative path with its modification time (a log path that is no folder goes in as "Log", empty
// when nothing is there). False when the archive could not be written whole.
bool writeArchive(const std::string& logPath, const std::string& zipPath);
// Removes every file below the folder except the current launch's; folders stay.
void deleteLogFiles(const std::string& logPath);

}  // namespace TVQLogArchive
