#pragma once
// Defensive reading of JSON (nlohmann) that came from a server, a file or a user.
//
// Every reader follows one rule: a missing key, a null, or a value of a kind that cannot
// stand for the one asked gives the fallback; a number sent as text ("12") and text sent
// as a number (12) are both read. Nothing here throws.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace base::JSON {

// Deeper nesting than this is refused by parse(): it would exhaust the stack later.
inline constexpr int kMaxDepth = 512;

// Whether the arrays and objects of a (possibly malformed) JSON text nest at most `maxDepth`
// deep; brackets inside strings do not count. A cheap check before parsing.
bool withinDepth(std::string_view text, size_t maxDepth);

// The value of a whole JSON text, or std::nullopt when the text is not JSON.
std::optional<nlohmann::json> parse(std::string_view text);
// Compact JSON text. Invalid UTF-8 in strings is replaced by U+FFFD instead of throwing.
std::string stringify(const nlohmann::json& value, int indent = -1);

// One value. Text from a number is its decimal form ("12", "1.5"); booleans read as
// 1/0, and from text "true"/"yes"/"false"/"no" (any case) or a number.
std::string asString(const nlohmann::json& value, const std::string& fallback = {});
long long asInteger(const nlohmann::json& value, long long fallback = 0);  // fractions are cut
double asDouble(const nlohmann::json& value, double fallback = 0);
bool asBool(const nlohmann::json& value, bool fallback = false);

// The value of a key of a JSON object (anything else has no keys).
std::string string(const nlohmann::json& dictionary, std::string_view key, const std::string& fallback = {});
long long integer(const nlohmann::json& dictionary, std::string_view key, long long fallback = 0);
double number(const nlohmann::json& dictionary, std::string_view key, double fallback = 0);
bool boolean(const nlohmann::json& dictionary, std::string_view key, bool fallback = false);
// An array or object value; an empty array or object unless the value is of that kind.
nlohmann::json array(const nlohmann::json& dictionary, std::string_view key);
nlohmann::json object(const nlohmann::json& dictionary, std::string_view key);
// The raw value, or null when absent.
const nlohmann::json& value(const nlohmann::json& dictionary, std::string_view key);

}  // namespace base::JSON
