// Messages of the chat server's websocket as the chat session receives them: replies, refusals
// with their notices, and the friend pushes, which the session keeps in its cache and reads
// back. Messages are separated by a line "--".
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/core/models/model_registration.h"
#include "platform/store/object_cache.h"

KESTREL_FUZZ_TARGET(chat_socket) {
  static const bool ready = [] {
    fuzz::environment();
    registerCoreModels();
    // The session's websocket never opens here (nothing listens on the discard port); what it
    // would receive is fed below.
    TVQGameChatManager::manager()->handleLoginReply(
        nlohmann::json{{"ret", "ok"}, {"data", {{"szHost", "127.0.0.1"}, {"nPort", "9"}, {"guid", "g"}}}},
        std::nullopt);
    return true;
  }();
  (void)ready;
  auto manager = TVQGameChatManager::manager();
  auto client = manager->chatClient();
  fuzz::Input input(data, size);
  while (!input.empty()) {
    client->receiveMessage(std::string(input.until("\n--\n")), false);
  }
  fuzz::note(std::to_string(manager->pushedFriends().size()) + " friends pushed");
  if (auto cache = manager->gameCache()) cache->removeObjectForKey(TVQGameChatManager::kFriendsKey);
  fuzz::settle();
  return 0;
}
