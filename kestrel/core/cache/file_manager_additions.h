#pragma once
// Paths in the bundle and the three home folders, archived arrays, file moves and the
// app's settings file. Folder codes differ between functions, as noted at each.
//
// The bundle is read-only: writing, deleting or moving into it fails.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace NSFileManagerAdditions {

// A bundle resource, name and extension split at the last dot.
std::optional<std::string> getBundlePathForFile(const std::string& file);
std::string getDocumentsDirectoryForFile(const std::string& file);
std::string getLibraryDirectoryForFile(const std::string& file);
std::string getCacheDirectoryForFile(const std::string& file);

// Folder codes: 0 bundle, 1 Library, 2 Documents, 3 Caches. The object is kept as JSON in
// "<filename>.plist".
bool saveArrayToPath(int directory, const std::string& filename, const nlohmann::json& array);
std::optional<nlohmann::json> loadArrayFromPath(int directory, const std::string& filename);
// Removes the file when it exists; false for an empty name.
bool deleteFile(const std::string& file, int directory);

// Source codes: 0 bundle, 1 Documents, 2 Library, 3 Caches; target codes: 0 bundle,
// 1 Library, 2 Documents, 3 Caches. Copies the file into the target folder (into the
// subfolder `folderName` when one is given), then removes the source unless it is the
// bundle. True when both steps succeeded.
bool moveLocalFile(const std::string& file, int fromDirectory, int toDirectory, const std::string& folderName = {});
bool duplicateFileAtPath(const std::string& path, const std::string& newPath);
// Codes: 0 bundle, 1 Documents, 2 Library, 3 Caches. Copies <folder>/<path>/<oldName> to
// <folder>/<path>/<newName>, then removes the old file.
bool renameFileFromDirectory(int directory, const std::string& path, const std::string& oldName,
                             const std::string& newName);
// The text of a bundle resource.
std::optional<std::string> readTextFile(const std::string& name, const std::string& type);

// One key of "<name>-Settings.plist" in the Library folder (a JSON object), seeded from
// the bundle resource "<name>-Settings" of type "plist" when missing.
nlohmann::json getSettings(const std::string& name, const std::string& key);
bool setSettings(const std::string& name, const nlohmann::json& object, const std::string& key);
// The same for the settings file named after the bundle's display name.
nlohmann::json getAppSettingsForObjectWithKey(const std::string& key);
bool setAppSettingsForObject(const nlohmann::json& object, const std::string& key);

}  // namespace NSFileManagerAdditions
