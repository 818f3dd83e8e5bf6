/*
 * Enforces the comments' rate limit from a last-post time kept in user defaults, and makes the
 * comment composer by looking up the class registered under its name.
 */
#include "kestrel/community/views/tvq_game_comment_composer.h"

#include <nlohmann/json.hpp>

#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/class_registry.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/user_defaults.h"

bool TVQGameCommentComposer::isTimeIntervalAvaliable() {
  auto last = base::UserDefaults::standard()->objectForKey(kPostTimeKey);
  // A missing or non-numeric stored time lets the comment through; e.g. last success at 100 s and
  // now 103 s gives 3 < 5, so it is refused.
  if (last.is_number() && base::Clock::now() - last.get<double>() < kCommentInterval) {
    UIViewControllerAdditions::showHUDInWindow("评论过快");
    return false;
  }
  return true;
}

std::shared_ptr<TVQGameCommentComposer> TVQGameCommentComposer::make() {
  auto composer = base::ClassRegistry::create<TVQGameCommentComposer>(kClassName);
  if (!composer) base::log::error("comments", std::string("no comment composer registered as ") + kClassName);
  return composer;
}
