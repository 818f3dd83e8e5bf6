/*
 * Turns a scanned QR text into a login request, and later a confirmation, for the activity server.
 * requestQrlogin checks the text with isValid, sends only its cid with the current account and
 * login token through post, and maps the reply with loginOfReply. confirmQrlogin then sends the
 * player's choice with the confirmId that reply gave. post hands each reply that is a JSON object
 * to the success block; a transport error becomes status 1 and any other failure status 2. No
 * member state is kept between the two calls, so the caller carries confirmId from one to the
 * other.
 */
#include "kestrel/security/network/tvq_dimension_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/network/http_clients.h"
#include "platform/base/json.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"

namespace {

constexpr const char* kNoNetwork = "网络不给力";
constexpr const char* kBadData = "数据出错";

// Empty text yields an empty object, which then fails isValid for lack of cid; malformed text
// yields a discarded value, which is no object.
nlohmann::json parseCode(const std::string& text) {
  if (text.empty()) return nlohmann::json::object();
  return nlohmann::json::parse(text, nullptr, false);
}

// "status" read as an integer: a number, or a text holding one; anything else counts as 0.
long long statusOf(const nlohmann::json& reply) {
  // A missing key gives 0, which both callers read as failure because they want 1. Example: "1"
  // and 1 both give 1, "1x" gives 1 because std::stoll reads the leading digits, and "x" or true
  // give 0.
  auto it = reply.find("status");
  if (it == reply.end()) return 0;
  // A fraction is cut; a number beyond the integers counts as their end.
  if (it->is_number()) return base::JSON::asInteger(*it);
  if (it->is_string()) {
    try {
      return std::stoll(it->get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

// Only a string "tips" is passed on; a number or null leaves the message empty, so the block gets
// no text.
TVQDimensionManager::Message tipsOf(const nlohmann::json& reply) {
  auto it = reply.find("tips");
  if (it != reply.end() && it->is_string()) return it->get<std::string>();
  return std::nullopt;
}

// Posts the enciphered parameters; the success block gets the reply when it is a JSON object.
void post(const std::string& path, const nlohmann::json& parameters,
          std::function<void(const nlohmann::json& reply)> success, std::function<void(bool noAnswer)> failure) {
  auto form = TVQGameDornellAPI::encryptParameters(parameters);
  // When encipherment fails, the failure is posted to the main run loop instead of being called
  // inline, so the caller's block does not run before post returns.
  if (!form) {
    // The cipher failed (no server key): nothing can be sent.
    base::RunLoop::main().async([failure] { failure(false); });
    return;
  }
  // Any transport error becomes failure(true), which both callers report as kNoAnswer with the
  // no-network text.
  TVQGameDornellAPI::manager()->POST(
      path, *form,
      [success, failure](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        // A reply that parsed to anything but an object (array, text, null) counts as bad data
        // with status 2, not as no answer.
        if (!reply.is_object()) return failure(false);
        success(reply);
      },
      [failure](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) { failure(true); });
}

}  // namespace

std::shared_ptr<TVQDimensionManager> TVQDimensionManager::sharedManager() {
  static base::SingletonSlot<TVQDimensionManager> slot;
  return slot.get();
}

bool TVQDimensionManager::isValid(const std::string& text) const {
  auto code = parseCode(text);
  if (!code.is_object()) return false;
  auto cid = code.find("cid");
  auto game = code.find("game");
  auto type = code.find("type");
  // Only JSON types are checked: "type" may be any number, including a fraction, and of the three
  // fields only "cid" is ever sent.
  return cid != code.end() && cid->is_string() && game != code.end() && game->is_string() && type != code.end() &&
         type->is_number();
}

TVQDimensionManager::Login TVQDimensionManager::loginOfReply(const nlohmann::json& reply) {
  Login login;
  // Any status other than 1 is a refusal: status 2 with the server's tips, or with no message when
  // it sent none.
  if (statusOf(reply) != 1) {
    login.status = 2;
    login.message = tipsOf(reply);
    return login;
  }
  // A missing or null "data" leaves this empty object, so the login succeeds with status 0 but
  // carries no confirmId or serial.
  nlohmann::json data = nlohmann::json::object();
  auto it = reply.find("data");
  if (it != reply.end() && !it->is_null()) {
    // The server sends the JSON text of an object; anything else is bad data.
    data = it->is_string() ? parseCode(it->get<std::string>()) : nlohmann::json(nullptr);
  }
  if (!data.is_object()) {
    login.status = 2;
    login.message = std::string(kBadData);
    return login;
  }
  // confirmId and serial stay empty when they are absent or of another type; the status stays 0
  // either way.
  if (auto id = data.find("confirm_id"); id != data.end() && id->is_string()) login.confirmId = id->get<std::string>();
  // A fraction is cut; a number beyond the integers counts as their end.
  if (auto number = data.find("serial"); number != data.end() && number->is_number()) {
    login.serial = base::JSON::asInteger(*number);
  }
  return login;
}

void TVQDimensionManager::requestQrlogin(const std::string& text, LoginBlock block) {
  // Invalid text is answered synchronously, unlike post's failures, and no request is made.
  if (!isValid(text)) {
    if (block) block(std::nullopt, std::nullopt, 2, std::string(kUnsupportedCode));
    return;
  }
  auto code = parseCode(text);
  nlohmann::json parameters = nlohmann::json::object();
  // account and uuid are added only when the session has them; without them the request still goes
  // out.
  if (auto account = AccountSession::currentAccountName()) parameters["account"] = *account;
  if (auto token = AccountSession::currentLoginToken()) parameters["uuid"] = *token;
  // The cid keeps its JSON type, which isValid has already required to be a string; operator[]
  // inserts nothing here because the key exists.
  parameters["cid"] = code["cid"];
  post(
      kLoginPath, parameters,
      [block](const nlohmann::json& reply) {
        if (!block) return;
        auto login = loginOfReply(reply);
        block(login.confirmId, login.serial, login.status, login.message);
      },
      [block](bool noAnswer) {
        // noAnswer true gives kNoAnswer with the no-network text; false gives 2 with the bad-data
        // text.
        if (block) block(std::nullopt, std::nullopt, noAnswer ? kNoAnswer : 2, std::string(noAnswer ? kNoNetwork : kBadData));
      });
}

void TVQDimensionManager::confirmQrlogin(bool confirm, const std::optional<std::string>& confirmId,
                                         ConfirmBlock block) {
  nlohmann::json parameters = nlohmann::json::object();
  if (auto token = AccountSession::currentLoginToken()) parameters["uuid"] = *token;
  // The choice travels as the text "1" or "0", not as a JSON boolean; confirm_id is left out when
  // the caller has none.
  parameters["confirm"] = confirm ? "1" : "0";
  if (confirmId) parameters["confirm_id"] = *confirmId;
  post(
      kConfirmPath, parameters,
      [block](const nlohmann::json& reply) {
        if (!block) return;
        // Reply status 1 maps to block status 0; anything else, including a missing status, is 2
        // with the server's tips.
        if (statusOf(reply) == 1) return block(0, std::nullopt);
        block(2, tipsOf(reply));
      },
      [block](bool noAnswer) {
        if (block) block(noAnswer ? kNoAnswer : 2, std::string(noAnswer ? kNoNetwork : kBadData));
      });
}
