#pragma once
// The common request parameters and the two request signatures (community "_sign",
// account "sign").
//
// A parameter dictionary is a JSON object of name → text or number. The signing keys are
// the settings "community.sign_key" and "account.sign_key".
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/models/model_value.h"

class AskedAccount;

class TVQGameParametersManager {
 public:
  // "_token" = the login token of the account the running work is for (AskedAccount: the
  // current one, or inside a reply the one it was asked for) when it is a non-empty text (and
  // `tokened`).
  static nlohmann::json initializerVersionParametersNeedTokened(bool tokened);
  static nlohmann::json initializerVersionParameters();
  // "_token" = the login token the device holds for the account asked for, when it is a
  // non-empty text: what belongs to an account goes with its token, never another's.
  static nlohmann::json initializerVersionParametersOf(const AskedAccount& account);
  // "_token" and "page" (decimal).
  static nlohmann::json initializerPageParametersWithPage(long page);
  // The same as initializerPageParametersWithPage: it carries the token despite its name.
  static nlohmann::json initializerPageParametersNotTokenWithPage(long page);
  static nlohmann::json initializerPageParametersWittChannelID(const ModelValue& channelID, long page);
  static nlohmann::json initializerPageParametersWittCommentID(const ModelValue& commentID);
  static nlohmann::json initializerPageParametersWittFeedID(const ModelValue& feedID);
  static nlohmann::json initializerPageParametersWittFeedIDPage(const ModelValue& feedID, long page);
  // No "_token"; "category_id" and "page" = page + 1.
  static nlohmann::json initializerPageParametersWithCategoryID(const ModelValue& categoryID, long page);
  static nlohmann::json initializerPageParametersWittUserBookMark(const ModelValue& markID);

  // Base64 of the MD5 of the sorted "key=value" pairs joined by "&", then ":method:key".
  static std::string signParameters(const nlohmann::json& parameters, const std::string& method, bool urlEncoded,
                                    const std::string& appKey);
  static std::string signCommunityParameters(const nlohmann::json& parameters, const std::string& method,
                                             bool urlEncoded = false);
  static std::string signDunMarshParameters(const nlohmann::json& parameters, const std::string& method,
                                            bool urlEncoded = false);

  // Percent-encoding that keeps only ASCII letters, digits, "-", "." and "_".
  static std::string urlEncodedString(const std::string& text);
  // Base64 of the MD5 digest of the text (24 characters); an empty text is returned unchanged.
  static std::string signEncode(const std::string& text);

  // Whether a login token may be sent to this base address: always over TLS; over plain HTTP
  // only when the configuration reaches the community API in plain HTTP too, so a token never
  // crosses the wire in the clear where the app otherwise keeps it encrypted.
  static bool loginTokenMayTravelTo(const std::string& address);

  // The configured signing keys.
  static std::string communitySignKey();
  static std::string accountSignKey();
  // A parameter value as the signature and the form write it (net::formValueText): a text as
  // it is, a number in decimal, a boolean as 1 or 0.
  static std::string parameterText(const nlohmann::json& value);
};
