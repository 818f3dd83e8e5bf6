// The desktop's own folders as its user-dirs settings name them ($XDG_<KIND>_DIR, else
// user-dirs.dirs under $XDG_CONFIG_HOME or ~/.config), and what counts as none.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/desktop.h"
#include "platform/base/files.h"
#include "tests/support/fixture.h"

namespace {

// Points HOME at a temporary folder that holds a "Bilder" directory and clears both XDG variables,
// then restores all three from saved_ so the process environment is the same for other tests.
class DesktopTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    // An unset variable is saved as nullopt, so TearDown unsets it rather than setting it to an
    // empty string.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    home = base::files::join(root(), "home");
    // The folder must exist, because a settings line that names a missing folder gives none.
    ASSERT_TRUE(base::files::createDirectories(base::files::join(home, "Bilder")));
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_PICTURES_DIR");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    KestrelTest::TearDown();
  }
  // Creates the folder if needed and replaces user-dirs.dirs in it, so each call overwrites the
  // previous settings.
  void writeUserDirs(const std::string& folder, const std::string& text) {
    ASSERT_TRUE(base::files::createDirectories(folder));
    ASSERT_TRUE(base::files::writeAtomic(base::files::join(folder, "user-dirs.dirs"), text));
  }
  std::string home;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DesktopTest, ThePicturesFolderTheSettingsName) {
  const std::string pictures = base::files::join(home, "Bilder");
  const struct {
    const char* line;
    bool named;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", true},
      {"  XDG_PICTURES_DIR = \"$HOME/Bilder/\"  ", true},
      {"# XDG_PICTURES_DIR=\"$HOME/Bilder\"", false},  // a comment
      {"XDG_PICTURES_DIR=\"$HOME/\"", false},          // the home itself: none
      {"XDG_PICTURES_DIR=\"$HOME/Fotos\"", false},     // no such folder
      {"XDG_PICTURES_DIR=\"Bilder\"", false},          // neither $HOME/… nor absolute
      {"XDG_PICTURES_DIRS=\"$HOME/Bilder\"", false},   // another key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Another valid key comes first, so a match can only come from the line under test; the file
    // sits under $HOME/.config because XDG_CONFIG_HOME is unset here.
    writeUserDirs(base::files::join(home, ".config"), std::string("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n") + c.line + "\n");
    // A trailing slash is dropped: "$HOME/Bilder/" gives the same path as the bare folder.
    EXPECT_EQ(base::desktop::userDirectory("PICTURES"), c.named ? std::optional<std::string>(pictures) : std::nullopt);
  }
  // $XDG_CONFIG_HOME holds the settings when set; the variable itself wins over them.
  const std::string elsewhere = base::files::join(root(), "elsewhere");
  ASSERT_TRUE(base::files::createDirectories(elsewhere));
  writeUserDirs(base::files::join(root(), "config"), "XDG_PICTURES_DIR=\"" + elsewhere + "\"\n");
  ::setenv("XDG_CONFIG_HOME", base::files::join(root(), "config").c_str(), 1);
  // With XDG_CONFIG_HOME set, the settings there are read instead of those under $HOME/.config,
  // and an absolute path is accepted.
  EXPECT_EQ(base::desktop::userDirectory("PICTURES"), elsewhere);
  ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  EXPECT_EQ(base::desktop::userDirectory("PICTURES"), pictures);
  // A kind named neither in the environment nor in any settings gives nullopt.
  EXPECT_EQ(base::desktop::userDirectory("MUSIC"), std::nullopt);
}

}  // namespace
