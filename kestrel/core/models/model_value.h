#pragma once
// The value of a model property that the design types as a text or a number object.
//
// Replies are read as they come: a JSON number under a key that feeds a text property stays
// a number, a text under a number property stays a text, and a few properties hold whole
// JSON objects or arrays. A ModelValue keeps whichever arrived; nil is "no value".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

class ModelValue {
 public:
  ModelValue() = default;
  ModelValue(std::string text) : value_(std::move(text)) {}  // NOLINT: a text converts implicitly
  ModelValue(const char* text) : value_(std::string(text ? text : "")) {}
  ModelValue(std::string_view text) : value_(std::string(text)) {}
  static ModelValue integer(long long number);
  static ModelValue real(double number);
  // A JSON value as it came (null gives nil).
  static ModelValue fromJSON(const nlohmann::json& value);
  nlohmann::json toJSON() const;

  bool isNil() const { return value_.index() == 0; }
  explicit operator bool() const { return !isNil(); }
  bool isText() const { return std::holds_alternative<std::string>(value_); }
  bool isNumber() const;
  // A JSON object or array.
  bool isStructured() const { return std::holds_alternative<std::shared_ptr<const nlohmann::json>>(value_); }

  // The text, or "" when the value is not a text.
  const std::string& string() const;
  // The text when the value is a text.
  std::optional<std::string> text() const;
  // The value written as text: a text as it is, a number in decimal, a JSON object or
  // array as compact JSON, nil as "".
  std::string description() const;
  // The integer value: a number's (truncated), a text's leading decimal integer, else 0.
  long long longLongValue() const;
  double doubleValue() const;
  // A number: non-zero. A text: "Y", "y", "T", "t" or a digit 1-9 after white space, a sign
  // and zeros. Else false.
  bool boolValue() const;
  // The JSON object or array, when the value is one.
  const nlohmann::json* structured() const;

  bool operator==(const ModelValue& other) const;
  bool operator==(std::string_view text) const { return isText() && string() == text; }
  bool operator==(const char* text) const { return *this == std::string_view(text); }

 private:
  std::variant<std::monostate, std::string, long long, double, bool, std::shared_ptr<const nlohmann::json>> value_;
};

// The integer value of a text the way the model layer reads it: leading white space, an
// optional sign, then decimal digits up to the first other character; 0 when none.
long long textIntegerValue(std::string_view text);
