#pragma once
// The emoji of the emoji panel: the app's resource "emoji.json" (a JSON object whose keys
// name emoji sets and whose values are arrays of emoji strings), read once per process;
// one emoji (`BHEmojiItem`) and one tab of the panel (`BHEmojiTabItem`).
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class BHEmoji {
 public:
  std::string title;
  std::vector<std::string> emojis;

  // The parsed resource (the class's `emojis`; an empty object when the file is missing or
  // not a JSON object).
  static const nlohmann::json& emojisResource();
  // The set "people", titled "人物" (no emoji when the resource lacks it).
  static std::shared_ptr<BHEmoji> peopleEmoji();
};

class BHEmojiItem {
 public:
  std::string emojiStr;
  explicit BHEmojiItem(std::string emoji = {}) : emojiStr(std::move(emoji)) {}
};
using BHEmojiItemPtr = std::shared_ptr<const BHEmojiItem>;

class BHEmojiTabItem {
 public:
  std::string tabImageStr;  // the name of the tab's picture
  std::vector<BHEmojiItemPtr> emojiItems;

  static std::shared_ptr<BHEmojiTabItem> initEmojiTabWithImage(std::string image, std::vector<BHEmojiItemPtr> items);
};
using BHEmojiTabItemPtr = std::shared_ptr<const BHEmojiTabItem>;
