#pragma once
// The push-message service's request signature. The channel creation signs its community
// request with it too ("create_channel" is not a message method, so it takes the account key).
#include <string>

#include <nlohmann/json_fwd.hpp>

class TVQGameMessageDateManager {
 public:
  // The signature alone (Base64, unescaped) of the parameters for `method`; the parameters are
  // not changed. Keys sorted ascending; each value escaped as the query carries it; then
  // ":method:key", the community key for the three message methods ("getMessagesList",
  // "updateMessageStatus", "hasNOReadMessagesOrNot"), the account key for any other.
  static std::string signedStringWithMethod(const std::string& method, const nlohmann::json& parameters);
  // The signed text of the pairs ("k=v&k=v:method:key") and the query ("k=v&...&sign=..."),
  // the query's values as given.
  struct Prepared {
    std::string query;
    std::string signature;
  };
  static Prepared prepareParams(const nlohmann::json& parameters, const std::string& method);
  // Percent-escaping that keeps only ASCII letters, digits, "_", "." and "!" (and "+" when
  // `keepPlus`, where "+" stands for a space).
  static std::string urlEncodedString(const std::string& text, bool keepPlus = false);
};
