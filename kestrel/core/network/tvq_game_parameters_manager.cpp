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
  nlohmann::json parameters = nlohmann::json::object();
  if (tokened) {
    auto token = AccountSession::currentLoginToken();
    if (token && !token->empty()) parameters["_token"] = *token;
  }
  return parameters;
}

nlohmann::json TVQGameParametersManager::initializerVersionParameters() {
  return initializerVersionParametersNeedTokened(true);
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

std::string TVQGameParametersManager::signParameters(const nlohmann::json& parameters, const std::string& method,
                                                     bool urlEncoded, const std::string& appKey) {
  // The signed text is written once into one buffer: the encoded form percent-encodes keys
  // and text values straight into it (a space as "+", as a form writes it).
  std::string text;
  text.reserve(urlEncoded ? 1024 : 256);
  if (parameters.is_object()) {
    // nlohmann keeps object keys in ascending byte order: the order the signature needs.
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
      if (it != parameters.begin()) text += '&';
      const nlohmann::json& value = it.value();
      if (urlEncoded) {
        base::codec::appendPercentEncoded(text, it.key(), kSignUnreserved);
      } else {
        text += it.key();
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
        text += parameterText(value);
      }
    }
  }
  text += ':';
  text += method;
  text += ':';
  text += appKey;
  return signEncode(text);
}

std::string TVQGameParametersManager::signCommunityParameters(const nlohmann::json& parameters,
                                                              const std::string& method, bool urlEncoded) {
  const auto& key = signKeys().community;
  auto configured = base::Config::get(key.setting);
  return signParameters(parameters, method, urlEncoded, configured ? *configured : key.fallback);
}

std::string TVQGameParametersManager::signDunMarshParameters(const nlohmann::json& parameters, const std::string& method,
                                                             bool urlEncoded) {
  const auto& key = signKeys().account;
  auto configured = base::Config::get(key.setting);
  return signParameters(parameters, method, urlEncoded, configured ? *configured : key.fallback);
}

std::string TVQGameParametersManager::urlEncodedString(const std::string& text) {
  return base::codec::percentEncode(text, kSignUnreserved);
}

std::string TVQGameParametersManager::signEncode(const std::string& text) {
  if (text.empty()) return text;
  return NSDataAdditions::base64String(NSDataAdditions::MD5Digest(text));
}

std::string TVQGameParametersManager::communitySignKey() {
  return base::Config::get(signKeys().community.setting, signKeys().community.fallback);
}

std::string TVQGameParametersManager::accountSignKey() {
  return base::Config::get(signKeys().account.setting, signKeys().account.fallback);
}
