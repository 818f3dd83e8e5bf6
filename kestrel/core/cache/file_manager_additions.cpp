/*
 * Resolves files in the app bundle and in the sandbox's Library, Documents and Caches folders, and
 * reads and writes JSON archives and a per-name settings object there. Integer folder codes from
 * callers become a Folder through one of two code tables, then a path through folderPath.
 * writableFolder refuses the bundle, so every writing, deleting or moving function fails for code
 * 0 as its target. The settings functions go through readSettings, which seeds a missing settings
 * file from the bundle before reading it, and setSettings rewrites the whole object on each call.
 */
#include "kestrel/core/cache/file_manager_additions.h"

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/sandbox.h"

namespace NSFileManagerAdditions {
namespace {

// None stands for any code outside 0 to 3 and makes every function that receives it return false
// or nothing.
enum class Folder { Bundle, Library, Documents, Caches, None };

// 0 bundle, 1 Library, 2 Documents, 3 Caches.
Folder libraryFirst(int code) {
  switch (code) {
    case 0: return Folder::Bundle;
    case 1: return Folder::Library;
    case 2: return Folder::Documents;
    case 3: return Folder::Caches;
    // Negative codes and codes above 3 also land here.
    default: return Folder::None;
  }
}

// 0 bundle, 1 Documents, 2 Library, 3 Caches.
Folder documentsFirst(int code) {
  switch (code) {
    case 0: return Folder::Bundle;
    case 1: return Folder::Documents;
    case 2: return Folder::Library;
    case 3: return Folder::Caches;
    default: return Folder::None;
  }
}

std::optional<std::string> folderPath(Folder folder) {
  switch (folder) {
    case Folder::Bundle: return base::Sandbox::resourcesDirectory();
    case Folder::Library: return base::Sandbox::library();
    case Folder::Documents: return base::Sandbox::documents();
    case Folder::Caches: return base::Sandbox::caches();
    case Folder::None: return std::nullopt;
  }
  // Reached only for a value outside the enumerators, such as one cast from an int.
  return std::nullopt;
}

// A folder that may be written: any but the bundle.
std::optional<std::string> writableFolder(Folder folder) {
  if (folder == Folder::Bundle) return std::nullopt;
  return folderPath(folder);
}

std::string settingsPath(const std::string& name) {
  // For a name "App" the file is Library/App-Settings.plist.
  return base::files::join(base::Sandbox::library(), name + "-Settings.plist");
}

nlohmann::json readSettings(const std::string& name) {
  std::string path = settingsPath(name);
  if (!base::files::exists(path)) {
    // The seed is copied only when no settings file exists yet; if there is no seed or the copy
    // fails, the read below finds nothing.
    if (auto seed = base::Sandbox::pathForResource(name + "-Settings", "plist")) base::files::copy(*seed, path);
  }
  auto data = base::files::read(path);
  auto settings = data ? base::JSON::parse(*data) : std::nullopt;
  // A missing, unreadable, unparsable or non-object file all give an empty object, so callers can
  // always look up or assign keys on the result.
  if (!settings || !settings->is_object()) return nlohmann::json::object();
  return *settings;
}

}  // namespace

std::optional<std::string> getBundlePathForFile(const std::string& file) {
  // The split is at the last dot: "a.b.png" gives name "a.b" and type "png", while a name with no
  // dot is looked up with no type.
  auto dot = file.rfind('.');
  if (dot == std::string::npos) return base::Sandbox::pathForResource(file);
  return base::Sandbox::pathForResource(file.substr(0, dot), file.substr(dot + 1));
}

std::string getDocumentsDirectoryForFile(const std::string& file) {
  return base::files::join(base::Sandbox::documents(), file);
}
std::string getLibraryDirectoryForFile(const std::string& file) { return base::files::join(base::Sandbox::library(), file); }
std::string getCacheDirectoryForFile(const std::string& file) { return base::files::join(base::Sandbox::caches(), file); }

bool saveArrayToPath(int directory, const std::string& filename, const nlohmann::json& array) {
  // Codes follow libraryFirst, so 1 is Library here; code 0 gives no writable folder and the save
  // returns false.
  auto folder = writableFolder(libraryFirst(directory));
  if (!folder || filename.empty()) return false;
  // The file holds JSON text even though its extension is ".plist".
  return base::files::writeAtomic(base::files::join(*folder, filename + ".plist"), base::JSON::stringify(array));
}

std::optional<nlohmann::json> loadArrayFromPath(int directory, const std::string& filename) {
  // Unlike saving, loading accepts code 0 because folderPath does not exclude the bundle; a file
  // that is not JSON gives whatever parse returns for it.
  auto folder = folderPath(libraryFirst(directory));
  if (!folder || filename.empty()) return std::nullopt;
  auto data = base::files::read(base::files::join(*folder, filename + ".plist"));
  if (!data) return std::nullopt;
  return base::JSON::parse(*data);
}

bool deleteFile(const std::string& file, int directory) {
  auto folder = writableFolder(libraryFirst(directory));
  if (file.empty() || !folder) return false;
  std::string path = base::files::join(*folder, file);
  // A missing file counts as a failure rather than as already deleted.
  if (!base::files::exists(path)) return false;
  return base::files::remove(path);
}

bool moveLocalFile(const std::string& file, int fromDirectory, int toDirectory, const std::string& folderName) {
  // The source uses the documentsFirst table and the target the libraryFirst table, so
  // fromDirectory 1 and toDirectory 1 mean Documents to Library.
  Folder from = documentsFirst(fromDirectory);
  auto source = folderPath(from);
  auto target = writableFolder(libraryFirst(toDirectory));
  if (!source || !target || file.empty()) return false;
  std::string targetFolder = folderName.empty() ? *target : base::files::join(*target, folderName);
  // The target folder, including any subfolder, is created before the copy so the copy has a place
  // to land.
  if (!base::files::createDirectories(targetFolder)) return false;
  std::string sourcePath = base::files::join(*source, file);
  if (!base::files::exists(sourcePath) || !base::files::copy(sourcePath, base::files::join(targetFolder, file))) {
    return false;
  }
  // A bundle source is never removed, so moving from the bundle is a copy.
  if (from == Folder::Bundle) return true;
  // If removal fails, the copy stays in the target and the call still returns false.
  return base::files::remove(sourcePath);
}

bool duplicateFileAtPath(const std::string& path, const std::string& newPath) {
  // Takes full paths, not folder codes, and leaves the source in place.
  return base::files::exists(path) && base::files::copy(path, newPath);
}

bool renameFileFromDirectory(int directory, const std::string& path, const std::string& oldName,
                             const std::string& newName) {
  // Codes follow documentsFirst, so 1 is Documents here; code 0 is refused.
  auto folder = writableFolder(documentsFirst(directory));
  if (!folder || oldName.empty() || newName.empty()) return false;
  std::string dir = base::files::join(*folder, path);
  std::string oldPath = base::files::join(dir, oldName);
  // The rename is a copy to the new name followed by removing the old file, so a failed removal
  // leaves both names present and returns false.
  if (!base::files::exists(oldPath) || !base::files::copy(oldPath, base::files::join(dir, newName))) return false;
  return base::files::remove(oldPath);
}

std::optional<std::string> readTextFile(const std::string& name, const std::string& type) {
  auto path = base::Sandbox::pathForResource(name, type);
  if (!path) return std::nullopt;
  return base::files::read(*path);
}

nlohmann::json getSettings(const std::string& name, const std::string& key) {
  nlohmann::json settings = readSettings(name);
  auto it = settings.find(key);
  // An absent key gives a null JSON value.
  return it == settings.end() ? nlohmann::json() : *it;
}

bool setSettings(const std::string& name, const nlohmann::json& object, const std::string& key) {
  nlohmann::json settings = readSettings(name);
  settings[key] = object;
  // Each call rewrites the whole settings object, including every other key read just above.
  return base::files::writeAtomic(settingsPath(name), base::JSON::stringify(settings));
}

nlohmann::json getAppSettingsForObjectWithKey(const std::string& key) {
  // The settings file name is the bundle's display name, so the file is
  // <displayName>-Settings.plist.
  return getSettings(base::Sandbox::bundleInfo().displayName, key);
}

bool setAppSettingsForObject(const nlohmann::json& object, const std::string& key) {
  return setSettings(base::Sandbox::bundleInfo().displayName, object, key);
}

}  // namespace NSFileManagerAdditions
