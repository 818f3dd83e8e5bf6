#pragma once
// The emoticon text helper behind the composer and the display of posts: the four patterns
// that find mentions, topics, emoticon codes and links (compiled once per process), the
// emoticon bundle's code-to-picture table (built once) and the pictures of the two
// resource bundles, kept in a memory cache by name or by path.
//
// The emoticon bundle is "EmoticonWeibo.bundle" among the app's resources: every folder at
// any depth may describe a group in "info.json" or, failing that, "info.plist" (JSON), whose
// "emoticons" carry "chs" and "cht" codes and the "png" file beside the description. The
// keyboard's own pictures lie in "ResourceWeibo.bundle".
#include <map>
#include <memory>
#include <string>

#include "platform/base/regex.h"
#include "platform/ui/image/image.h"

class WBStatusHelper {
 public:
  using EmoticonDictionary = std::map<std::string, std::string>;

  // Folders of the two bundles (they need not exist).
  static std::string bundle();
  static std::string emoticonBundle();

  // A picture of the resources bundle by name ("png" when the name has no extension), in the
  // screen's scale when there is such a file; cached by name. Null when missing.
  static ui::ImagePtr imageNamed(const std::string& name);
  // A picture file; a path without a scale suffix is tried with the screen's preferred scales
  // ("@2x" …) before the path itself. Cached by path. Null when no file loads.
  static ui::ImagePtr imageWithPath(const std::string& path);

  // Every emoticon code ("chs" and "cht") → its picture file; later folders win.
  static std::shared_ptr<const EmoticonDictionary> emoticonDic();

  static const base::Regex& regexAt();
  static const base::Regex& regexTopic();
  static const base::Regex& regexEmoticon();
  static const base::Regex& regexUrl();
};
