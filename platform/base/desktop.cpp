/*
 * Finds one of the user's standard folders the XDG way. The variable XDG_<kind>_DIR in the
 * environment wins. Otherwise the same key is read from user-dirs.dirs under XDG_CONFIG_HOME, or
 * under $HOME/.config. The value must be "$HOME"-based or absolute; it is expanded against HOME
 * and stripped of trailing slashes. It is returned only when it names an existing directory other
 * than home itself.
 */
#include "platform/base/desktop.h"

#include <cstdlib>
#include <sstream>

#include "platform/base/files.h"

namespace base::desktop {
namespace {

std::string environment(const char* name) {
  // An unset variable reads as empty, the same as one set to nothing.
  const char* value = std::getenv(name);
  return value ? value : "";
}

// "$HOME/yyy" or "/yyy", as user-dirs.dirs writes them; anything else is not a folder.
std::optional<std::string> expandedFolder(const std::string& value, const std::string& home) {
  // "$HOME" alone or followed by "/": with home /home/u, "$HOME/Music" gives "/home/u/Music",
  // while "$HOMEX/a" is no folder.
  if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
    // A "$HOME" value cannot be expanded without HOME.
    if (home.empty()) return std::nullopt;
    return home + value.substr(5);
  }
  if (!value.empty() && value.front() == '/') return value;
  return std::nullopt;
}

// The value of `key` in user-dirs.dirs: lines KEY="value" (comments begin with "#").
std::optional<std::string> userDirsValue(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    size_t equals = line.find('=', start);
    if (equals == std::string::npos) continue;
    std::string name = line.substr(start, equals - start);
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name != key) continue;
    std::string value = line.substr(equals + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    // "\r" is trimmed too, so files with CRLF line ends parse.
    value.erase(value.find_last_not_of(" \t\r") + 1);
    // Quotes are removed only when they are at both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // The first line with the key wins.
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> userDirectory(const std::string& kind) {
  const std::string key = "XDG_" + kind + "_DIR";
  const std::string home = environment("HOME");
  std::optional<std::string> value;
  // A variable set in the environment overrides the file, which is then not read.
  if (std::string given = environment(key.c_str()); !given.empty()) {
    value = given;
  } else {
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = files::join(home, ".config");
    if (config.empty()) return std::nullopt;
    auto text = files::read(files::join(config, "user-dirs.dirs"));
    if (!text) return std::nullopt;
    value = userDirsValue(*text, key);
  }
  if (!value) return std::nullopt;
  auto folder = expandedFolder(*value, home);
  if (!folder) return std::nullopt;
  while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
  std::string ownHome = home;
  while (ownHome.size() > 1 && ownHome.back() == '/') ownHome.pop_back();
  // Home itself, or a path that is not an existing directory, gives no folder; both sides lose
  // trailing slashes first, so "$HOME/" matches HOME.
  if (*folder == ownHome || !files::isDirectory(*folder)) return std::nullopt;
  return folder;
}

}  // namespace base::desktop
