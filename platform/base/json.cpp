/*
 * Builds the defensive readers on nlohmann::json. parse first checks nesting depth with a bracket
 * scan, then parses without exceptions. Key lookups go through value(), which returns a shared
 * static null for a missing key or a non-object, so each as* converter only has to decide on one
 * value's kind. Text becomes a number through from_chars, which does not depend on the locale, and
 * a fraction becomes an integer by cutting and clamping to the range of long long.
 */
#include "platform/base/json.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/base/text.h"

namespace base::JSON {

using nlohmann::json;

namespace {

const json& nullValue() {
  // Static, so value() can return a reference that stays valid for the whole program even when
  // nothing was found.
  static const json kNull;
  return kNull;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A number written as the whole text (surrounding spaces allowed, a leading "+" too).
std::optional<double> numberInText(std::string_view text) {
  text = trimmed(text);
  // from_chars accepts a leading '-' but not '+', so the plus is dropped here: " +3.5 " reads as
  // 3.5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used and the value finite: "12abc", "inf" and "nan" all give nullopt.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A finite double cut to an integer, kept within the range of long long.
long long clamped(double d) {
  // 9.2233720368547758e18 is 2^63 as a double; casting a value at or beyond it is undefined, so
  // both ends saturate. 2.9 cuts to 2, -2.9 to -2.
  if (d >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(d);
}

std::optional<long long> integerInText(std::string_view text) {
  std::string_view t = trimmed(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  long long value = 0;
  // Integer text is read exactly first, so "9007199254740993" keeps a digit that a double would
  // round away.
  auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (!t.empty() && error == std::errc() && end == t.data() + t.size()) return value;
  auto d = numberInText(text);  // "12.5", "1e3", or too large for an integer
  if (!d) return std::nullopt;
  // "1e3" gives 1000, "12.9" gives 12, and "99999999999999999999" overflows from_chars above, then
  // saturates here to the long long maximum.
  return clamped(*d);
}

std::string decimal(double d) {
  // Whole values below 1e15 print without a fraction or exponent, so 3.0 gives "3"; other values
  // use to_chars' shortest round-trip form, such as "0.1" or "1e+20".
  if (std::trunc(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, d);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

bool withinDepth(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  // Only counts openers outside strings, without checking that the text is JSON; a stray closer at
  // depth 0 is ignored, so the parser still decides whether the text is valid.
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Fails as soon as the depth passes the limit: with maxDepth 2, "[[[" fails at the third
      // bracket.
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

std::optional<json> parse(std::string_view text) {
  if (!withinDepth(text, kMaxDepth)) return std::nullopt;
  // With exceptions turned off, a parse error gives a discarded value instead of throwing.
  json parsed = json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

std::string stringify(const json& value, int indent) {
  return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

std::string asString(const json& value, const std::string& fallback) {
  if (value.is_string()) return value.get_ref<const std::string&>();
  // Unsigned is tested before signed because nlohmann also counts an unsigned value as an integer;
  // reading it as long long would wrap values above the long long maximum.
  if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number_float()) {
    double d = value.get<double>();
    // NaN and the infinities have no JSON text, so they give the fallback.
    return std::isfinite(d) ? decimal(d) : fallback;
  }
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  return fallback;
}

long long asInteger(const json& value, long long fallback) {
  if (value.is_number_unsigned()) {
    auto u = value.get<unsigned long long>();
    // Values past the long long maximum saturate: 18446744073709551615 gives 9223372036854775807.
    return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
               ? std::numeric_limits<long long>::max()
               : static_cast<long long>(u);
  }
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    double d = value.get<double>();
    return std::isfinite(d) ? clamped(d) : fallback;
  }
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  // " 42 " gives 42, "4.7" gives 4, and "abc" gives the fallback.
  if (value.is_string()) return integerInText(value.get_ref<const std::string&>()).value_or(fallback);
  return fallback;
}

double asDouble(const json& value, double fallback) {
  if (value.is_number()) {
    double d = value.get<double>();
    return std::isfinite(d) ? d : fallback;
  }
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return numberInText(value.get_ref<const std::string&>()).value_or(fallback);
  return fallback;
}

bool asBool(const json& value, bool fallback) {
  if (value.is_boolean()) return value.get<bool>();
  // Any nonzero number is true, 0.5 included.
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    std::string lower = text::asciiLower(trimmed(value.get_ref<const std::string&>()));
    if (lower == "true" || lower == "yes") return true;
    if (lower == "false" || lower == "no") return false;
    // Text is trimmed and lowered before the words are matched; other text is read as a number, so
    // "0" gives false and " 2 " gives true, and any other word gives the fallback.
    if (auto d = numberInText(lower)) return *d != 0;
  }
  return fallback;
}

const json& value(const json& dictionary, std::string_view key) {
  if (!dictionary.is_object()) return nullValue();
  auto it = dictionary.find(key);
  return it == dictionary.end() ? nullValue() : *it;
}

std::string string(const json& dictionary, std::string_view key, const std::string& fallback) {
  return asString(value(dictionary, key), fallback);
}

long long integer(const json& dictionary, std::string_view key, long long fallback) {
  return asInteger(value(dictionary, key), fallback);
}

double number(const json& dictionary, std::string_view key, double fallback) {
  return asDouble(value(dictionary, key), fallback);
}

bool boolean(const json& dictionary, std::string_view key, bool fallback) {
  return asBool(value(dictionary, key), fallback);
}

json array(const json& dictionary, std::string_view key) {
  const json& v = value(dictionary, key);
  // A copy is returned, so a caller may change it without touching the source document.
  return v.is_array() ? v : json::array();
}

json object(const json& dictionary, std::string_view key) {
  const json& v = value(dictionary, key);
  return v.is_object() ? v : json::object();
}

}  // namespace base::JSON
