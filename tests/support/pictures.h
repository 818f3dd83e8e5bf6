// Where tests write the pictures they draw for looking at (not kept in the repository).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

// The path for the picture `name`: in $KESTREL_TEST_PICTURES when set, else in the folder the
// test program's build gives (KESTREL_PICTURES_DIR), else in ./pictures; the folder is made.
inline std::string picturePath(const std::string& name) {
  const char* chosen = std::getenv("KESTREL_TEST_PICTURES");
#ifdef KESTREL_PICTURES_DIR
  std::filesystem::path folder = chosen && *chosen ? chosen : KESTREL_PICTURES_DIR;
#else
  std::filesystem::path folder = chosen && *chosen ? chosen : "pictures";
#endif
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

}  // namespace testing_support
