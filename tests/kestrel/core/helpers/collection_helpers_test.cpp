/*
 * Checks the NSDictionaryTVQUtilities typed readers over nlohmann json values, JSON text
 * conversion in both directions, NSArrayAdditions union without duplicates, and
 * TVQMessageInterceptor's choice of forwarding target. Each test builds its inputs inline and uses
 * the fixture only for its setup.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/helpers/tvq_message_interceptor.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;
namespace D = NSDictionaryTVQUtilities;

class CollectionHelpersTest : public test::KestrelTest {};

// Each typed read answers absent when the stored kind differs. Boolean reads take numbers by
// value, so "n" (5) reads true and "z" (0) reads false.
TEST_F(CollectionHelpersTest, TypedReadsAnswerAbsentForOtherKinds) {
  auto d = json::parse(R"({"s": "t", "n": 5, "z": 0, "a": [1], "o": {}, "nul": null})");
  EXPECT_EQ(D::parseStringForKey(d, "s"), "t");
  EXPECT_FALSE(D::parseStringForKey(d, "n"));
  EXPECT_EQ(D::parseNumberForKey(d, "n").longLongValue(), 5);
  EXPECT_TRUE(D::parseNumberForKey(d, "s").isNil());
  EXPECT_TRUE(D::parseBooleanForKey(d, "n"));
  EXPECT_FALSE(D::parseBooleanForKey(d, "z"));
  EXPECT_FALSE(D::parseBooleanForKey(d, "s"));
  EXPECT_TRUE(D::parseArrayForKey(d, "a"));
  EXPECT_FALSE(D::parseArrayForKey(d, "o"));
  EXPECT_TRUE(D::parseDictionaryForKey(d, "o"));
  EXPECT_FALSE(D::parseDictionaryForKey(d, "nul"));
  // Reading from a non-object answers absent instead of failing.
  EXPECT_FALSE(D::parseStringForKey(json::array(), "s"));
  // As text: a text as it is, a number written out, nothing else.
  EXPECT_EQ(D::parseTextForKey(d, "s"), "t");
  EXPECT_EQ(D::parseTextForKey(d, "n"), "5");
  EXPECT_EQ(D::textOfValue(json(2.5)), "2.5");
  for (const char* key : {"a", "o", "nul", "missing"}) EXPECT_FALSE(D::parseTextForKey(d, key)) << key;
  EXPECT_FALSE(D::textOfValue(json(true)));
}

TEST_F(CollectionHelpersTest, JsonTextBothWays) {
  // Empty text yields an empty object, and an array root is accepted. Only object and array roots
  // pass, so scalar roots fail just like malformed text.
  EXPECT_EQ(D::dictionaryWithJSONString(""), json::object());
  EXPECT_EQ(D::dictionaryWithJSONString("[1,2]"), json::parse("[1,2]"));
  EXPECT_FALSE(D::dictionaryWithJSONString("{nope"));
  for (const char* scalar : {"7", "\"text\"", "true", "null"}) EXPECT_FALSE(D::dictionaryWithJSONString(scalar)) << scalar;
  EXPECT_EQ(NSDictionaryAdditions::dictionaryToJson({{"k", "v 1"}}), R"({"k":"v 1"})");
  // JSONString pretty-prints, unlike dictionaryToJson. On text that is not UTF-8, dictionaryToJson
  // answers absent and JSONString answers an empty string.
  EXPECT_NE(D::JSONString({{"k", "v"}}).find('\n'), std::string::npos);
  EXPECT_FALSE(NSDictionaryAdditions::dictionaryToJson({{"k", "\xff"}}));  // not UTF-8
  EXPECT_EQ(D::JSONString({{"k", "\xff"}}), "");
  EXPECT_EQ(NSArrayAdditions::arrayToJson(json::array({1, "a"})), R"([1,"a"])");
}

TEST_F(CollectionHelpersTest, UnionsWithoutDuplicates) {
  // Receiver elements come first. An argument element is dropped when its "k" matches one already
  // present, and elements lacking "k" are all kept. So a, b, x0, then c and x1 from the argument,
  // gives five, with c at index 3.
  auto byKey = NSArrayAdditions::unionWithoutDuplicatesWithArray(
      json::parse(R"([{"k": "a", "n": 1}, {"k": "b", "n": 2}, {"x": 0}])"),
      json::parse(R"([{"k": "b", "n": 3}, {"k": "c", "n": 4}, {"x": 1}])"), "k");
  ASSERT_EQ(byKey.size(), 5u);
  EXPECT_EQ(byKey[1]["n"], 2);  // the receiver's b survives
  EXPECT_EQ(byKey[3]["k"], "c");
  // Without a key, plain values merge uniquely, and repeats within the receiver collapse too: 1,
  // 2, 3.
  auto plain = NSArrayAdditions::unionWithoutDuplicatesWithArray(json::parse("[1, 2, 2]"), json::parse("[2, 3]"));
  EXPECT_EQ(plain.size(), 3u);
}

struct Delegate {
  bool handlesTap = false;
};

// The interceptor is preferred while it answers. Once it declines, the receiver is chosen. After
// the test drops its receiver, nothing responds.
TEST_F(CollectionHelpersTest, InterceptorForwardsToWhoeverResponds) {
  auto interceptor = std::make_shared<Delegate>(Delegate{true});
  auto receiver = std::make_shared<Delegate>(Delegate{true});
  TVQMessageInterceptor<Delegate> split;
  split.interceptor = interceptor;
  split.receiver = receiver;
  auto tap = [](const Delegate& d) { return d.handlesTap; };
  EXPECT_EQ(split.forwardingTargetForSelector(tap), interceptor);
  interceptor->handlesTap = false;
  EXPECT_EQ(split.forwardingTargetForSelector(tap), receiver);
  receiver.reset();
  EXPECT_FALSE(split.respondsToSelector(tap));
}

}  // namespace
