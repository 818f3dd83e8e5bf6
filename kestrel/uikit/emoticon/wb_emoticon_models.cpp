/*
 * Fills the emoticon models from JSON. Each setter overwrites only the members whose keys are
 * present, so a second call layers one description over another. A group builds its emoticons
 * through WBEmoticon::modelWithJSON and then points each one back to itself. An emoji's text is
 * derived from its code string each time it is asked for.
 */
#include "kestrel/uikit/emoticon/wb_emoticon_models.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "platform/base/text.h"

namespace {

// A present key overwrites the member; an absent key leaves the current value.
void readString(const nlohmann::json& json, const char* key, std::string& into) {
  if (json.contains(key)) into = base::JSON::string(json, key);
}

template <class Integer>
void readInteger(const nlohmann::json& json, const char* key, Integer& into) {
  // The cast narrows base::JSON's integer into the member's type, such as unsigned long for
  // `type`.
  if (json.contains(key)) into = static_cast<Integer>(base::JSON::integer(json, key));
}

// A code point written as "0x1F600" or "128512"; nullopt when it is neither or not a
// Unicode scalar value.
std::optional<char32_t> codePoint(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // Hex needs the 0x or 0X prefix and at least one digit after it; "0x" alone is read as decimal
  // and rejected at the 'x'.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // At most 8 digits keeps the value within 32 bits even in hex; the range check below does the
  // rest.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  unsigned long value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    // "0x1F600" accumulates 1, 31, 502, 8032 and then 128512, the same value that "128512" gives
    // in decimal.
    value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
  }
  // Zero, values above 0x10FFFF and the surrogate range 0xD800–0xDFFF are rejected.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(value);
}

}  // namespace

std::shared_ptr<WBEmoticon> WBEmoticon::modelWithJSON(const nlohmann::json& json) {
  if (!json.is_object()) return nullptr;
  auto emoticon = std::make_shared<WBEmoticon>();
  emoticon->setValuesFromJSON(json);
  return emoticon;
}

void WBEmoticon::setValuesFromJSON(const nlohmann::json& json) {
  if (!json.is_object()) return;
  readString(json, "chs", chs);
  readString(json, "cht", cht);
  readString(json, "gif", gif);
  readString(json, "png", png);
  readString(json, "code", code);
  readInteger(json, "type", type);
}

std::string WBEmoticon::emojiText() const {
  auto c = codePoint(code);
  std::string out;
  if (c) base::text::appendUTF8(out, *c);
  return out;
}

std::shared_ptr<WBEmoticonGroup> WBEmoticonGroup::modelWithJSON(const nlohmann::json& json) {
  if (!json.is_object()) return nullptr;
  // Built inside a shared_ptr before setValuesFromJSON runs, so linkEmoticons can take a weak
  // pointer to it.
  auto group = std::make_shared<WBEmoticonGroup>();
  group->setValuesFromJSON(json);
  return group;
}

std::vector<std::shared_ptr<WBEmoticonGroup>> WBEmoticonGroup::modelArrayWithJSON(const nlohmann::json& json) {
  std::vector<std::shared_ptr<WBEmoticonGroup>> groups;
  if (!json.is_array()) return groups;
  for (const auto& entry : json)
    if (auto group = modelWithJSON(entry)) groups.push_back(std::move(group));
  return groups;
}

void WBEmoticonGroup::setValuesFromJSON(const nlohmann::json& json) {
  if (!json.is_object()) return;
  readString(json, "id", groupID);
  readInteger(json, "version", version);
  readString(json, "group_name_cn", nameCN);
  readString(json, "group_name_en", nameEN);
  readString(json, "group_name_tw", nameTW);
  readInteger(json, "display_only", displayOnly);
  readInteger(json, "group_type", groupType);
  // A present "emoticons" key replaces the whole list; when the key is absent, the earlier list
  // stays.
  if (json.contains("emoticons")) {
    emoticons.clear();
    for (const auto& entry : base::JSON::array(json, "emoticons"))
      if (auto emoticon = WBEmoticon::modelWithJSON(entry)) emoticons.push_back(std::move(emoticon));
  }
  // Links on every call, so emoticons kept from an earlier call are linked too.
  linkEmoticons();
}

void WBEmoticonGroup::linkEmoticons() {
  // weak_from_this is empty when this group is not owned by a shared_ptr; the links then stay
  // empty, and cells show no picture for those emoticons.
  auto self = weak_from_this();
  for (auto& emoticon : emoticons) emoticon->group = self;
}
