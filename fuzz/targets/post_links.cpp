// A post's or comment's text as the rich text label shows it (styling, emoticons, #topics#,
// @mentions, web addresses and the community's action links turned into captioned chips), and
// the input as an action link's payload (percent-encoded JSON of the message it opens).
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "kestrel/community/views/tvq_game_copy_label.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/model_registration.h"

KESTREL_FUZZ_TARGET(post_links) {
  fuzz::environment();
  registerCoreModels();
  std::string text(reinterpret_cast<const char*>(data), size);
  static const auto label = TVQGameCopyLabel::create();
  (void)label->preferredSizeWithMaxWidth(343, text);
  if (auto message = action_link::messageItem(action_link::prefix() + text)) (void)message->archive();
  return 0;
}
