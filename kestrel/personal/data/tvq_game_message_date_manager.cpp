#include "kestrel/personal/data/tvq_game_message_date_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/base/codec.h"

namespace {

bool isMessageMethod(const std::string& method) {
  return method == "getMessagesList" || method == "updateMessageStatus" || method == "hasNOReadMessagesOrNot";
}

}  // namespace

std::string TVQGameMessageDateManager::urlEncodedString(const std::string& text, bool keepPlus) {
  return base::codec::percentEncode(text, keepPlus ? "_.!+" : "_.!");
}

TVQGameMessageDateManager::Prepared TVQGameMessageDateManager::prepareParams(const nlohmann::json& parameters,
                                                                            const std::string& method) {
  Prepared prepared;
  std::string signedText;
  if (parameters.is_object()) {
    // nlohmann keeps object keys in ascending byte order, the order of the signature.
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
      if (it.value().is_null()) continue;
      std::string given = TVQGameParametersManager::parameterText(it.value());
      std::string escaped = given;
      if (it.value().is_string()) {
        bool keepPlus = given.find(' ') != std::string::npos && given.find('+') == std::string::npos;
        if (keepPlus) std::replace(escaped.begin(), escaped.end(), ' ', '+');
        escaped = urlEncodedString(escaped, keepPlus);
      }
      const char* separator = signedText.empty() ? "" : "&";
      signedText += separator + it.key() + "=" + escaped;
      prepared.query += separator + it.key() + "=" + given;
    }
  }
  const std::string key = isMessageMethod(method) ? TVQGameParametersManager::communitySignKey()
                                                  : TVQGameParametersManager::accountSignKey();
  signedText += ":" + method + ":" + key;
  prepared.signature = TVQGameParametersManager::signEncode(signedText);
  prepared.query += "&sign=" + urlEncodedString(prepared.signature);
  return prepared;
}

std::string TVQGameMessageDateManager::signedStringWithMethod(const std::string& method,
                                                              const nlohmann::json& parameters) {
  return prepareParams(parameters, method).signature;
}
