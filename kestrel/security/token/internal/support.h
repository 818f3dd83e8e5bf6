#pragma once
// Pieces shared by the passport client, the key downloads and the clock measurement.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/security/token/auth_token.h"
#include "kestrel/security/token/internal/transport.h"

namespace token_support {

// Runs the block on the main queue, later (completions are never called re-entrantly).
void onMain(std::function<void()> block);

// Percent-escapes a value for one path segment: everything but letters, digits and "-._~".
std::string escapeSegment(const std::string& value);

// Fills the "%@" placeholders of an address pattern with the values in order ("%%" stands
// for "%"). Nothing when the pattern's placeholders and the values do not pair up.
std::optional<std::string> fillPattern(const std::string& pattern, const std::vector<std::string>& values);

// The serial (header "sn") and key (hex body up to the first CR LF) of a key reply; the
// key is present only with the serial, and only when the body is hex.
AuthToken::DownloadedKey parseKeyReply(const token_transport::Response& response);

}  // namespace token_support
