#pragma once
// What the desktop the programs run on names for its user: its own folders, as the XDG
// user-dirs settings give them.
#include <optional>
#include <string>

namespace base::desktop {

// The folder the desktop names for `kind` ("PICTURES", "DOCUMENTS", ...): $XDG_<kind>_DIR, else
// the line XDG_<kind>_DIR="..." of $XDG_CONFIG_HOME/user-dirs.dirs ($HOME/.config when that is
// unset), with "$HOME" in it replaced. Nothing when it is not named, names the home folder itself
// (the desktop's way of saying "none") or is no folder.
std::optional<std::string> userDirectory(const std::string& kind);

}  // namespace base::desktop
