/*
 * Implements ModelValue, a tagged value that holds nil, a text, an integer, a real, a bool, or a
 * shared JSON object or array, together with the loose conversions the model layer reads through.
 * fromJSON picks the kind from the JSON type and toJSON turns it back. The accessors convert
 * between kinds instead of failing: texts parse to numbers, numbers are written as text, and
 * anything unreadable gives 0, "" or false. textIntegerValue is the text-to-integer rule that
 * longLongValue applies to texts, and it saturates at the long long limits.
 */
#include "kestrel/core/models/model_value.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

// string() returns a reference to this for non-texts, so the reference it gives stays valid after
// the call.
const std::string kEmpty;

// 9.2233720368547758e18 is 2^63, the first double past the long long range. Casting a double
// outside that range to an integer is undefined, hence the saturating branches. Inside the range
// the cast truncates toward zero, so -2.7 gives -2.
long long clampToLongLong(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(d);
}

}  // namespace

// Parsing stops at the first non-digit. Examples: "  -42abc" gives -42 and "+7" gives 7; "abc" and
// "" give 0 because no digit is read.
long long textIntegerValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned long long value = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // When the next multiply-and-add could pass the unsigned maximum, the flag is set. Later
    // digits are still consumed but no longer added.
    if (value > (std::numeric_limits<unsigned long long>::max() - 9) / 10) overflow = true;
    if (!overflow) value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  const unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  // A negative value may reach one past the long long maximum. "9223372036854775808" gives the
  // maximum, while "-9223372036854775808" passes this test.
  if (overflow || value > limit + (negative ? 1 : 0)) {
    return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
  // limit + 1 is the magnitude of the minimum, which has no positive long long to negate, so the
  // minimum is returned directly.
  if (negative) return value == limit + 1 ? std::numeric_limits<long long>::min() : -static_cast<long long>(value);
  return static_cast<long long>(value);
}

ModelValue ModelValue::integer(long long number) {
  ModelValue v;
  v.value_ = number;
  return v;
}

ModelValue ModelValue::real(double number) {
  ModelValue v;
  v.value_ = number;
  return v;
}

ModelValue ModelValue::fromJSON(const nlohmann::json& value) {
  ModelValue v;
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      v.value_ = value.get_ref<const std::string&>();
      break;
    case nlohmann::json::value_t::number_integer:
      v.value_ = value.get<long long>();
      break;
    // An unsigned JSON number above the long long maximum is stored as a double and may lose its
    // lowest digits.
    case nlohmann::json::value_t::number_unsigned: {
      auto u = value.get<unsigned long long>();
      if (u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
        v.value_ = static_cast<long long>(u);
      } else {
        v.value_ = static_cast<double>(u);
      }
      break;
    }
    case nlohmann::json::value_t::number_float:
      v.value_ = value.get<double>();
      break;
    case nlohmann::json::value_t::boolean:
      v.value_ = value.get<bool>();
      break;
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
      // Objects and arrays are copied once into an immutable shared JSON, so copies of this
      // ModelValue share that one copy.
      v.value_ = std::make_shared<const nlohmann::json>(value);
      break;
    default:
      break;  // null, binary, discarded: no value
  }
  return v;
}

nlohmann::json ModelValue::toJSON() const {
  return std::visit(
      [](const auto& v) -> nlohmann::json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<V, std::shared_ptr<const nlohmann::json>>) {
          return *v;
        } else {
          return v;
        }
      },
      value_);
}

bool ModelValue::isNumber() const {
  return std::holds_alternative<long long>(value_) || std::holds_alternative<double>(value_) ||
         std::holds_alternative<bool>(value_);
}

const std::string& ModelValue::string() const {
  if (auto* s = std::get_if<std::string>(&value_)) return *s;
  return kEmpty;
}

std::optional<std::string> ModelValue::text() const {
  if (auto* s = std::get_if<std::string>(&value_)) return *s;
  return std::nullopt;
}

std::string ModelValue::description() const {
  if (auto* s = std::get_if<std::string>(&value_)) return *s;
  if (auto* i = std::get_if<long long>(&value_)) return std::to_string(*i);
  // A bool is written as "1" or "0", not "true" or "false".
  if (auto* b = std::get_if<bool>(&value_)) return *b ? "1" : "0";
  // A real is written through JSON dumping, so 1.5 gives "1.5".
  if (auto* d = std::get_if<double>(&value_)) return nlohmann::json(*d).dump();
  if (auto* j = std::get_if<std::shared_ptr<const nlohmann::json>>(&value_)) return (*j)->dump();
  return {};
}

long long ModelValue::longLongValue() const {
  if (auto* s = std::get_if<std::string>(&value_)) return textIntegerValue(*s);
  if (auto* i = std::get_if<long long>(&value_)) return *i;
  if (auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
  if (auto* d = std::get_if<double>(&value_)) return clampToLongLong(*d);
  return 0;
}

double ModelValue::doubleValue() const {
  if (auto* s = std::get_if<std::string>(&value_)) {
    try {
      // std::stod skips leading white space and stops at the first character it cannot read, so
      // "3.5kg" gives 3.5. A text with no number, or one out of range, throws, and the catch turns
      // that into 0.
      return std::stod(*s);
    } catch (...) {
      return 0;
    }
  }
  if (auto* i = std::get_if<long long>(&value_)) return static_cast<double>(*i);
  if (auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
  if (auto* d = std::get_if<double>(&value_)) return *d;
  return 0;
}

bool ModelValue::boolValue() const {
  if (auto* s = std::get_if<std::string>(&value_)) {
    size_t i = 0;
    while (i < s->size() && ((*s)[i] == ' ' || (*s)[i] == '\t' || (*s)[i] == '\n')) ++i;
    // Only space, tab and newline count as white space here. Examples: " -007" gives true, "000"
    // and "no" give false, "true" gives true.
    if (i < s->size() && ((*s)[i] == '+' || (*s)[i] == '-')) ++i;
    while (i < s->size() && (*s)[i] == '0') ++i;
    if (i >= s->size()) return false;
    char c = (*s)[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
  }
  if (auto* i = std::get_if<long long>(&value_)) return *i != 0;
  if (auto* b = std::get_if<bool>(&value_)) return *b;
  if (auto* d = std::get_if<double>(&value_)) return *d != 0;
  return false;
}

const nlohmann::json* ModelValue::structured() const {
  if (auto* j = std::get_if<std::shared_ptr<const nlohmann::json>>(&value_)) return j->get();
  return nullptr;
}

bool ModelValue::operator==(const ModelValue& other) const {
  // A JSON object or array equals only another object or array with equal contents, never a text
  // or a number.
  if (isStructured() || other.isStructured()) {
    return isStructured() && other.isStructured() && *structured() == *other.structured();
  }
  // Numbers compare as doubles, so the integer 1, the real 1.0 and the bool true are all equal.
  if (isNumber() && other.isNumber()) return doubleValue() == other.doubleValue();
  // Otherwise the variants compare their kind first: the text "1" and the integer 1 differ, and
  // two nils are equal.
  return value_ == other.value_;
}
