#pragma once
// One package of the emoticon bundle (`WBEmoticonGroup`) and one of its emoticons
// (`WBEmoticon`), filled from the bundle's JSON descriptions. A package owns its
// emoticons; each emoticon points back to its package weakly, and that link never comes
// from JSON.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class WBEmoticonGroup;

class WBEmoticon {
 public:
  std::string chs;   // "chs": the code in simplified characters, brackets included
  std::string cht;   // "cht": the same in traditional characters
  std::string gif;   // "gif": an animated picture's file; kept
  std::string png;   // "png": the still picture's file in the package's folder
  std::string code;  // "code": an emoji's code point, hexadecimal after "0x" or decimal
  unsigned long type = 0;              // "type": 1 an emoji, anything else a picture
  std::weak_ptr<WBEmoticonGroup> group;  // not mapped

  // Null when the value is not a JSON object. A "group" member is ignored.
  static std::shared_ptr<WBEmoticon> modelWithJSON(const nlohmann::json& json);
  // Sets the members whose keys the object holds.
  void setValuesFromJSON(const nlohmann::json& json);

  bool isEmoji() const { return type == 1; }
  // The character an emoji inserts ("" when the code is not a Unicode scalar value).
  std::string emojiText() const;
};
using WBEmoticonPtr = std::shared_ptr<WBEmoticon>;

class WBEmoticonGroup : public std::enable_shared_from_this<WBEmoticonGroup> {
 public:
  std::string groupID;     // "id": also the package's folder in the bundle
  long version = 0;        // "version"
  std::string nameCN;      // "group_name_cn": the name on the keyboard's tab
  std::string nameEN;      // "group_name_en"
  std::string nameTW;      // "group_name_tw"
  long displayOnly = 0;    // "display_only"
  long groupType = 0;      // "group_type"
  std::vector<WBEmoticonPtr> emoticons;  // "emoticons", in keyboard order

  // Null when the value is not a JSON object. Every emoticon gets this package as `group`.
  static std::shared_ptr<WBEmoticonGroup> modelWithJSON(const nlohmann::json& json);
  // An array of packages; entries that are not objects are skipped.
  static std::vector<std::shared_ptr<WBEmoticonGroup>> modelArrayWithJSON(const nlohmann::json& json);
  // Sets the members whose keys the object holds (the package's own description over an
  // entry of the package list), then links the emoticons back to this package.
  void setValuesFromJSON(const nlohmann::json& json);
  // Points every emoticon's `group` at this package.
  void linkEmoticons();
};
using WBEmoticonGroupPtr = std::shared_ptr<WBEmoticonGroup>;
