#pragma once
// Unpacking zip archives that come from a server. Every entry must stay inside the folder it
// is unpacked into: a name that is absolute, has a ".." component, a backslash or a drive
// letter, and an entry that is a link or any other special file, make the whole archive
// refused. Unpacking goes into a fresh folder beside the destination, which replaces the
// destination only when every entry was written; on any failure the destination is left as
// it was. Any thread.
#include <optional>
#include <string>

namespace ZipArchive {

// Whether an entry name stays inside the folder it is unpacked into.
bool isSafeEntryName(const std::string& name);

// Unpacks the archive into `destination` (replaced whole). Nothing on success, else what
// went wrong.
std::optional<std::string> unzipReplacingFolder(const std::string& zipPath, const std::string& destination);

}  // namespace ZipArchive
