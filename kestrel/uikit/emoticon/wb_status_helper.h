#pragma once
// The emoticon text helper behind the composer, the emoticon keyboard and the display of
// posts: the four patterns that find mentions, topics, emoticon codes and links (compiled
// once per process), the emoticon bundle's groups and code-to-picture table (each built
// once), the pictures of the two resource bundles, kept in a memory cache by name or by
// path, and the relative date and short number texts of posts.
//
// The emoticon bundle is "EmoticonWeibo.bundle" among the app's resources: every folder at
// any depth may describe a group in "info.json" or, failing that, "info.plist" (JSON), whose
// "emoticons" carry "chs" and "cht" codes and the "png" file beside the description. The
// keyboard's own pictures lie in "ResourceWeibo.bundle". The keyboard's groups are listed
// in "emoticons.plist" ("packages", each with its "id"); "additional/<id>/info.json" puts
// more emoticons in front of a group's own.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/uikit/emoticon/wb_emoticon_models.h"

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

  // The keyboard's groups in the order of the package list: groups without an id or
  // without emoticons are left out. Built once; the same objects on every call.
  static const std::vector<WBEmoticonGroupPtr>& emoticonGroups();

  // "刚刚", "%d分钟前", "%d小时前", "昨天 HH:mm", "M-d" or "yy-M-dd" for a time (seconds since
  // 1970) against now; "" without one.
  static std::string stringWithTimelineDate(std::optional<double> date);
  // "9999", "1万" … "999万", then whole ten-millions "%d千万".
  static std::string shortedNumberDesc(unsigned long long number);

  static const base::Regex& regexAt();
  static const base::Regex& regexTopic();
  static const base::Regex& regexEmoticon();
  static const base::Regex& regexUrl();
};
