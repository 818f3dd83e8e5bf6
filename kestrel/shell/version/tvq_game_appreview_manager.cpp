/*
 * Reads the lowest build under review from "appapi.php" and sets the review flag by comparing the
 * installed build with it. need creates a FetchAgain under kFetch once, and that FetchAgain's
 * retry closure calls ask. requestServerGetAppreviewingStatus calls ask directly and drops the
 * answered flag.
 */
#include "kestrel/shell/version/tvq_game_appreview_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/model_value.h"
#include "kestrel/shell/version/misc_config_api.h"
#include "platform/base/error.h"
#include "platform/base/json.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"
#include "platform/net/http_operation.h"

namespace {

// The integer a reply's "minVersion" names: a number, or a text of decimal digits.
std::optional<long long> minimumBuild(const nlohmann::json& reply) {
  auto it = reply.find("minVersion");
  if (it == reply.end()) return std::nullopt;
  // A fraction is cut; a number beyond the integers counts as their end.
  if (it->is_number()) return base::JSON::asInteger(*it);
  if (it->is_string()) {
    const auto& text = it->get_ref<const std::string&>();
    // Leading spaces, tabs and one sign are skipped only to check that a digit follows. The whole
    // text is then handed to textIntegerValue, so "  7" and "-3" pass, while "v7" or an empty text
    // give no value.
    size_t at = text.find_first_not_of(" \t");
    if (at != std::string::npos && (text[at] == '-' || text[at] == '+')) ++at;
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
    return textIntegerValue(text);
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<TVQGameAppreviewManager> TVQGameAppreviewManager::sharedAppreviewManager() {
  static base::SingletonSlot<TVQGameAppreviewManager> slot;
  return slot.get();
}

void TVQGameAppreviewManager::requestServerGetAppreviewingStatus(std::function<void()> done) {
  ask([done](bool) {
    if (done) done();
  });
}

void TVQGameAppreviewManager::need() {
  if (!fetch_) {
    // The closure holds the manager weakly because the manager owns the FetchAgain, and a strong
    // reference would keep both alive in a cycle.
    std::weak_ptr<TVQGameAppreviewManager> weak = sharedAppreviewManager();
    fetch_ = std::make_shared<FetchAgain>(kFetch, [weak](FetchAgain::Done done) {
      if (auto self = weak.lock()) self->ask(std::move(done));
    });
  }
  fetch_->need();
}

void TVQGameAppreviewManager::ask(std::function<void(bool answered)> done) {
  std::weak_ptr<TVQGameAppreviewManager> weak = sharedAppreviewManager();
  TVQGameMiscAPI::manager()->GET(
      "appapi.php", nullptr,
      [weak, done](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        auto self = weak.lock();
        auto minimum = reply.is_object() ? minimumBuild(reply) : std::nullopt;
        // Only a reply with a readable minVersion changes the flag, and the change can go either
        // way. Build 120 against minVersion 118 sets the flag; against 125 it clears it.
        if (self && minimum) self->appReviewing_ = textIntegerValue(base::Sandbox::bundleInfo().build) >= *minimum;
        // Answered means a JSON object came back, even when that object had no usable minVersion.
        if (done) done(reply.is_object());
      },
      [done](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        if (done) done(false);
      });
}
