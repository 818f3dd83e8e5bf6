#include "kestrel/core/network/tvq_game_parameters_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "kestrel/core/common/account_session.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/net/form.h"

namespace {

// What the signature's percent encoding keeps as it is, beside ASCII letters and digits.
constexpr std::string_view kSignUnreserved = "-._";

// The settings that hold the signing keys, and the keys without them (made once: every
// signed request reads its key).
struct SignKey {
  std::string setting;
  std::string fallback;
};
struct SignKeys {
  SignKey community{"community.sign_key", "kEstr3lC0mmun1ty"};
  SignKey account{"account.sign_key", "kEstr3lAcc0unt5k"};
};
const SignKeys& signKeys() {
  static const SignKeys keys;
  return keys;
}

void setIdentifier(nlohmann::json& parameters, const char* name, const ModelValue& id) {
  if (!id.isNil()) parameters[name] = id.description();
}

}  // namespace

nlohmann::json TVQGameParametersManager::initializerVersionParametersNeedTokened(bool tokened) {
  if (!tokened) return nlohmann::json::object();
  // The running work's account: a reply's follow-up goes for the account it was asked for.
  return initializerVersionParametersOf(AskedAccount());
}

nlohmann::json TVQGameParametersManager::initializerVersionParameters() {
  return initializerVersionParametersNeedTokened(true);
}

nlohmann::json TVQGameParametersManager::initializerVersionParametersOf(const AskedAccount& account) {
  nlohmann::json parameters = nlohmann::json::object();
  if (auto token = account.loginToken(); token && !token->empty()) parameters["_token"] = *token;
  return parameters;
}

nlohmann::json TVQGameParametersManager::initializerPageParametersWithPage(long page) {
  auto parameters = initializerVersionParameters();
  parameters["page"] = std::to_string(page);
  return parameters;
}

nlohmann::json TVQGameParametersManager::initializerPageParametersNotTokenWithPage(long page) {
  return initializerPageParametersWithPage(page);
}

nlohmann::json TVQGameParametersManager::initializerPageParametersWittChannelID(const ModelValue& channelID, long page) {
  auto parameters = initializerPageParametersNotTokenWithPage(page);
  setIdentifier(parameters, "channel_id", channelID);
  return parameters;
}

nlohmann::json TVQGameParametersManager::initializerPageParametersWittCommentID(const ModelValue& commentID) {
  auto parameters = initializerVersionParameters();
  setIdentifier(parameters, "comment_id", commentID);
  return parameters;
}

nlohmann::json TVQGameParametersManager::initializerPageParametersWittFeedID(const ModelValue& feedID) {
  auto parameters = initializerVersionParameters();
  setIdentifier(parameters, "feed_id", feedID);
  return parameters;
}

nlohmann::json TVQGameParametersManager::initializerPageParametersWittFeedIDPage(const ModelValue& feedID, long page) {
  auto parameters = initializerPageParametersWittFeedID(feedID);
  parameters["page"] = std::to_string(page);
  return parameters;
}

nlohmann::json TVQGameParametersManager::initializerPageParametersWithCategoryID(const ModelValue& categoryID,
                                                                                 long page) {
  nlohmann::json parameters = nlohmann::json::object();
  setIdentifier(parameters, "category_id", categoryID);
  parameters["page"] = std::to_string(page + 1);
  return parameters;
}

nlohmann::json TVQGameParametersManager::initializerPageParametersWittUserBookMark(const ModelValue& markID) {
  auto parameters = initializerVersionParameters();
  setIdentifier(parameters, "mark_id", markID);
  return parameters;
}

std::string TVQGameParametersManager::parameterText(const nlohmann::json& value) {
  return net::formValueText(value);
}

namespace {

// The signed text up to its key: the sorted "key=value" pairs joined by "&", then
// ":method:". Written once into one buffer: the encoded form percent-encodes keys and text
// values straight into it (a space as "+", as a form writes it).
std::string signedTextBeforeKey(const nlohmann::json& parameters, const std::string& method, bool urlEncoded) {
  std::string text;
  text.reserve(urlEncoded ? 1024 : 256);
  if (parameters.is_object()) {
    // nlohmann keeps object keys in ascending byte order: the order the signature needs.
    // The object's map is walked directly (its iterator wrapper costs more than the map's).
    bool first = true;
    for (const auto& [key, value] : parameters.get_ref<const nlohmann::json::object_t&>()) {
      if (!first) text += '&';
      first = false;
      if (urlEncoded) {
        base::codec::appendPercentEncoded(text, key, kSignUnreserved);
      } else {
        text += key;
      }
      text += '=';
      if (value.is_string()) {
        const auto& string = value.get_ref<const std::string&>();
        if (urlEncoded) {
          base::codec::appendPercentEncoded(text, string, kSignUnreserved, true);
        } else {
          text += string;
        }
      } else {
        text += TVQGameParametersManager::parameterText(value);
      }
    }
  }
  text += ':';
  text += method;
  text += ':';
  return text;
}

// Signs with the configured key, read straight into the signed text, else the fallback.
std::string signWithConfiguredKey(const nlohmann::json& parameters, const std::string& method, bool urlEncoded,
                                  const SignKey& key) {
  std::string text = signedTextBeforeKey(parameters, method, urlEncoded);
  if (!base::Config::appendValue(key.setting, text)) text += key.fallback;
  return TVQGameParametersManager::signEncode(text);
}

}  // namespace

std::string TVQGameParametersManager::signParameters(const nlohmann::json& parameters, const std::string& method,
                                                     bool urlEncoded, const std::string& appKey) {
  std::string text = signedTextBeforeKey(parameters, method, urlEncoded);
  text += appKey;
  return signEncode(text);
}

std::string TVQGameParametersManager::signCommunityParameters(const nlohmann::json& parameters,
                                                              const std::string& method, bool urlEncoded) {
  return signWithConfiguredKey(parameters, method, urlEncoded, signKeys().community);
}

std::string TVQGameParametersManager::signDunMarshParameters(const nlohmann::json& parameters, const std::string& method,
                                                             bool urlEncoded) {
  return signWithConfiguredKey(parameters, method, urlEncoded, signKeys().account);
}

std::string TVQGameParametersManager::urlEncodedString(const std::string& text) {
  return base::codec::percentEncode(text, kSignUnreserved);
}

std::string TVQGameParametersManager::signEncode(const std::string& text) {
  if (text.empty()) return text;
  return NSDataAdditions::base64String(NSDataAdditions::MD5Digest(text));
}

bool TVQGameParametersManager::loginTokenMayTravelTo(const std::string& address) {
  if (address.rfind("https://", 0) == 0) return true;
  return base::Config::serviceAddress("community").rfind("https://", 0) != 0;
}

std::string TVQGameParametersManager::communitySignKey() {
  return base::Config::get(signKeys().community.setting, signKeys().community.fallback);
}

std::string TVQGameParametersManager::accountSignKey() {
  return base::Config::get(signKeys().account.setting, signKeys().account.fallback);
}
