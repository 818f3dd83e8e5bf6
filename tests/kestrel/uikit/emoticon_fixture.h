#pragma once
// A small emoticon bundle and keyboard-picture bundle in the test's own resources folder:
// "[可爱]" (also its traditional code "[可愛]") and "[哈哈]" with pictures, "[坏]" whose
// picture file is missing, and the movie card's picture.
#include <string>

#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "platform/ui/image/bitmap.h"
#include "platform/ui/image/image_codec.h"

namespace test {

inline void writeSquare(const std::string& path, ui::RGBA colour) {
  ui::Bitmap bitmap(32, 32);
  bitmap.fill(colour);
  base::files::writeAtomic(path, *ui::encodePNG(bitmap).value);
}

// Points the sandbox's resources at `root`/resources, which gets the two bundles.
inline void installEmoticonBundles(const std::string& root) {
  std::string resources = base::files::join(root, "resources");
  std::string group = base::files::join(resources, "EmoticonWeibo.bundle/com.test.default");
  base::files::createDirectories(group);
  base::files::writeAtomic(base::files::join(resources, "EmoticonWeibo.bundle/emoticons.plist"),
                           R"({"packages": [{"id": "com.test.default"}]})");
  base::files::writeAtomic(base::files::join(group, "info.plist"), R"({
    "id": "com.test.default", "group_name_cn": "默认",
    "emoticons": [
      {"chs": "[可爱]", "cht": "[可愛]", "png": "smile.png", "type": "0"},
      {"chs": "[哈哈]", "png": "haha.png", "type": "0"},
      {"chs": "[坏]", "png": "missing.png", "type": "0"},
      {"chs": "[空]", "type": "0"}
    ]})");
  writeSquare(base::files::join(group, "smile@2x.png"), {255, 200, 0, 255});
  writeSquare(base::files::join(group, "haha@2x.png"), {255, 120, 0, 255});
  std::string keyboard = base::files::join(resources, "ResourceWeibo.bundle");
  base::files::createDirectories(keyboard);
  writeSquare(base::files::join(keyboard, "timeline_card_small_movie@2x.png"), {82, 126, 173, 255});

  base::SandboxConfig config;
  config.home = base::files::join(root, "app");
  config.appGroupsRoot = base::files::join(root, "groups");
  config.resourcesDir = resources;
  base::Sandbox::configure(config);
}

}  // namespace test
