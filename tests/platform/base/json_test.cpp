/*
 * Checks base::JSON's lenient readers against one fixed reply. Each scalar reader converts what it
 * can from strings, numbers and booleans and otherwise returns the caller's fallback. Missing
 * keys, nulls and inputs that are not objects give the fallback or an empty container, and neither
 * the readers nor parse throw.
 */
#include "platform/base/json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
namespace J = base::JSON;

// The reply covers text that does and does not hold a number, integers, floats, a value beyond
// long long, booleans as values and as text, null, and containers.
const json kReply = json::parse(R"({
  "text": "abc", "intText": " 42 ", "floatText": "12.75", "badText": "12abc", "bigText": "1e30",
  "int": 7, "negative": -3, "float": 2.5, "wholeFloat": 3.0, "huge": 18446744073709551615,
  "yes": true, "no": false, "yesText": "YES", "zeroText": "0", "null": null,
  "list": [1, "2"], "map": {"a": 1}
})");

// Numeric text is trimmed and parsed, integer drops the fraction (12.75 gives 12), values out of
// range clamp to LLONG_MAX, and string prints booleans as "1" or "0".
TEST(JSON, ScalarReadersFollowTheFallbackRule) {
  struct Case {
    const char* key;
    std::string text;
    long long integer;
    double number;
    bool boolean;
  };
  // Fallbacks in the readers below: "fb", -1, -1.0, true.
  const std::vector<Case> cases = {
      {"text", "abc", -1, -1.0, true},
      {"intText", " 42 ", 42, 42.0, true},
      {"floatText", "12.75", 12, 12.75, true},
      {"badText", "12abc", -1, -1.0, true},
      {"bigText", "1e30", LLONG_MAX, 1e30, true},
      {"int", "7", 7, 7.0, true},
      {"negative", "-3", -3, -3.0, true},
      {"float", "2.5", 2, 2.5, true},
      {"wholeFloat", "3", 3, 3.0, true},
      {"huge", "18446744073709551615", LLONG_MAX, 1.8446744073709552e19, true},
      {"yes", "1", 1, 1.0, true},
      {"no", "0", 0, 0.0, false},
      {"yesText", "YES", -1, -1.0, true},
      {"zeroText", "0", 0, 0.0, false},
      {"null", "fb", -1, -1.0, true},
      {"missing", "fb", -1, -1.0, true},
      {"list", "fb", -1, -1.0, true},
      {"map", "fb", -1, -1.0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(J::string(kReply, c.key, "fb"), c.text) << c.key;
    EXPECT_EQ(J::integer(kReply, c.key, -1), c.integer) << c.key;
    EXPECT_DOUBLE_EQ(J::number(kReply, c.key, -1.0), c.number) << c.key;
    EXPECT_EQ(J::boolean(kReply, c.key, true), c.boolean) << c.key;
  }
  // The text "no" reads as false even with a true fallback; with no fallback given, "maybe" gives
  // false.
  EXPECT_FALSE(J::boolean(json{{"t", "no"}}, "t", true));
  EXPECT_FALSE(J::boolean(json{{"t", "maybe"}}, "t"));
}

// array and object return an empty container of the requested kind when the value is the other
// kind or null.
TEST(JSON, ContainersAndNonObjectsNeverThrow) {
  EXPECT_EQ(J::array(kReply, "list"), json::array({1, "2"}));
  EXPECT_EQ(J::array(kReply, "map"), json::array());
  EXPECT_EQ(J::object(kReply, "map"), json({{"a", 1}}));
  EXPECT_EQ(J::object(kReply, "list"), json::object());
  EXPECT_EQ(J::object(kReply, "null"), json::object());
  // Keyed reads on null, an array, a string or a number give the fallback, and value() gives null.
  for (const json& notObject : {json(), json::array({1}), json("s"), json(3)}) {
    EXPECT_EQ(J::string(notObject, "a", "fb"), "fb");
    EXPECT_EQ(J::integer(notObject, "a", 5), 5);
    EXPECT_TRUE(J::value(notObject, "a").is_null());
  }
  // asInteger converts a bare value, here the string "2" from the list.
  EXPECT_EQ(J::asInteger(kReply["list"][1]), 2);
}

TEST(JSON, ParseIsSafeAndStringifyTakesAnyText) {
  EXPECT_EQ(J::parse(R"({"a": [1, 2]})"), json({{"a", {1, 2}}}));
  EXPECT_EQ(J::parse("3"), json(3));
  // Rejected: empty, unterminated, a missing value, a trailing comma, trailing text, a bare word,
  // and a string with invalid UTF-8.
  for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "{} x", "nul", "\"\xFF\""}) {
    EXPECT_EQ(J::parse(bad), std::nullopt) << bad;
  }
  // Nesting 100000 levels deep is refused while 200 levels parse, so the depth limit lies between
  // them.
  std::string deep(100000, '[');
  EXPECT_EQ(J::parse(deep + std::string(100000, ']')), std::nullopt);
  std::string fine(200, '[');
  EXPECT_TRUE(J::parse(fine + std::string(200, ']')));
  EXPECT_TRUE(J::parse(R"(["[[[[", "\"{"])"));  // brackets inside strings do not count
  // An invalid UTF-8 byte is written as U+FFFD, whose UTF-8 bytes are EF BF BD, rather than
  // failing the output.
  EXPECT_EQ(J::stringify(json{{"k", "a\xFF"}}), "{\"k\":\"a\xEF\xBF\xBD\"}");
}

}  // namespace
