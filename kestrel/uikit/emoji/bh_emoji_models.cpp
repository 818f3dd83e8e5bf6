/*
 * Loads the emoji resource lazily under a mutex and keeps the parsed object for later calls. A
 * missing, unreadable or non-object file becomes an empty object. peopleEmoji builds its list from
 * the "people" array, keeping only string entries. A reset hook, registered on first use, drops
 * the cached value so the next call reads the file again.
 */
#include "kestrel/uikit/emoji/bh_emoji_models.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"

namespace {

struct EmojiResource {
  std::mutex mutex;
  std::shared_ptr<const nlohmann::json> parsed;
};

EmojiResource& resource() {
  static EmojiResource state;
  // Initialising this static registers the hook once, on the first call to resource().
  static const int hook = base::registerResetHook([] {
    std::lock_guard lock(state.mutex);
    state.parsed.reset();
  });
  (void)hook;
  return state;
}

}  // namespace

const nlohmann::json& BHEmoji::emojisResource() {
  auto& r = resource();
  std::lock_guard lock(r.mutex);
  // The lock covers both the check and the store, so concurrent first calls parse the file only
  // once.
  if (!r.parsed) {
    auto json = std::make_shared<nlohmann::json>(nlohmann::json::object());
    if (auto path = base::Sandbox::pathForResource("emoji", "json"))
      if (auto text = base::files::read(*path))
        if (auto parsed = base::JSON::parse(*text); parsed && parsed->is_object()) *json = std::move(*parsed);
    // A failed read still stores the empty object, so the file is not read again until the reset
    // hook clears the cache.
    r.parsed = std::move(json);
  }
  return *r.parsed;
}

std::shared_ptr<BHEmoji> BHEmoji::peopleEmoji() {
  auto emoji = std::make_shared<BHEmoji>();
  emoji->title = "人物";
  for (const auto& value : base::JSON::array(emojisResource(), "people"))
    if (value.is_string()) emoji->emojis.push_back(value.get<std::string>());
  return emoji;
}

std::shared_ptr<BHEmojiTabItem> BHEmojiTabItem::initEmojiTabWithImage(std::string image,
                                                                      std::vector<BHEmojiItemPtr> items) {
  auto tab = std::make_shared<BHEmojiTabItem>();
  tab->tabImageStr = std::move(image);
  tab->emojiItems = std::move(items);
  return tab;
}
