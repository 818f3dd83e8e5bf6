#pragma once
// The checks the community API makes: its "_sign" signature (each act in its own encoding,
// with the configured community key) and the upload tokens it issues for the image host.
// The account API signs its "sign" the same way with its own key (pairSignature).
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace services {

// Base64 of the MD5 of the sorted "key=value" pairs joined by "&", then ":method:key"; with
// `urlEncoded` keys and values are percent-escaped first (spaces as "+").
std::string pairSignature(const std::map<std::string, std::string>& parameters, const std::string& method,
                          bool urlEncoded, const std::string& key);
// Whether `given` is that signature, compared in constant time.
bool signatureMatches(const std::string& expected, const std::string& given);

// pairSignature with the community key, as the app signs.
std::string communitySignature(const std::map<std::string, std::string>& parameters, const std::string& method,
                               bool urlEncoded);
// Whether "_sign" matches the other parameters signed plainly or with URL encoding.
bool verifyCommunitySignature(const std::map<std::string, std::string>& parameters, const std::string& method,
                              bool urlEncoded);

// The push-message service's signature, which "create_channel" carries with the account key:
// Base64 of the MD5 of the sorted pairs "key=value" joined by "&" (each value percent-escaped
// keeping only ASCII letters, digits, "_", "." and "!"; a value with a space and no "+" has its
// spaces written as "+", kept), then ":method:key".
std::string messageServiceSignature(const std::map<std::string, std::string>& parameters, const std::string& method,
                                    const std::string& key);
// Whether "_sign" is that signature of the other parameters with the account key.
bool verifyAccountMessageSignature(const std::map<std::string, std::string>& parameters, const std::string& method);
// Whether "sign" is that signature of the other parameters with the community key (the
// push-message service's own methods).
bool verifyCommunityMessageSignature(const std::map<std::string, std::string>& parameters, const std::string& method);

// The upload-token requests' own signature: Base64 of the MD5 of
// "_token=<token>&bucket=<bucket>&policy=<policy>:<method>:<community key>", the token and
// bucket as sent and the policy percent-encoded keeping only ASCII letters, digits, "." and
// "_" (upper-case hex); without a "_token" parameter the "_token=" pair is left out.
std::string uploadTokenRequestSignature(const std::optional<std::string>& token, const std::string& bucket,
                                        const std::string& policy, const std::string& method);
// Whether "_sign" is that signature of the "_token", "bucket" and "policy" parameters.
bool verifyUploadTokenRequestSignature(const std::map<std::string, std::string>& parameters,
                                       const std::string& method);

// The longest put policy (its JSON text) a token is issued for or honoured with.
inline constexpr size_t kLongestPolicy = 4096;
// An upload token for a put policy (its "scope" and "returnBody"), valid for an hour.
std::string issueUploadToken(const nlohmann::json& policy, double now);
// The policy a token carries, when the token is genuine and not expired.
std::optional<nlohmann::json> verifyUploadToken(const std::string& token, double now);

}  // namespace services
