// The push-message client's signature and query: known answers for the escaping, the key a
// method is signed with, and the transport escaping of the query; and how a list reply's
// entries are merged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/personal/data/tvq_game_message_date_manager.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;
using Client = TVQGameMessageDateManager;

class MessageClientTest : public test::KestrelTest {};

TEST_F(MessageClientTest, TheSignedTextEscapesEachValueAndTheQueryCarriesThemEscapedForTransport) {
  struct Case {
    const char* name;
    json parameters;
    const char* method;
    const char* signedPairs;  // the text signed before ":method:key"
    const char* query;        // without "&sign=..."
  } cases[] = {
      {"the worked example", {{"pageSize", "20"}, {"account", "ab-c"}, {"pageNo", "1"}, {"appId", "nhmzivmw"}},
       "getMessagesList", "account=ab%2Dc&appId=nhmzivmw&pageNo=1&pageSize=20",
       "account=ab%2Dc&appId=nhmzivmw&pageNo=1&pageSize=20"},
      {"a space and no plus", {{"account", "a b"}}, "hasNOReadMessagesOrNot", "account=a+b", "account=a%20b"},
      {"a space and a plus", {{"account", "a b+c"}}, "hasNOReadMessagesOrNot", "account=a%20b%2Bc", "account=a%20b%2Bc"},
      {"reserved characters", {{"messageId", "x-y&z=1"}}, "updateMessageStatus", "messageId=x%2Dy%26z%3D1",
       "messageId=x%2Dy%26z%3D1"},
      {"a Chinese nickname", {{"account", "红隼"}}, "hasNOReadMessagesOrNot", "account=%E7%BA%A2%E9%9A%BC",
       "account=%E7%BA%A2%E9%9A%BC"},
      {"a number as it is", {{"pageNo", 2}}, "getMessagesList", "pageNo=2", "pageNo=2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto prepared = Client::prepareParams(c.parameters, c.method);
    const std::string key = std::string(c.method) == "create_channel" ? TVQGameParametersManager::accountSignKey()
                                                                        : TVQGameParametersManager::communitySignKey();
    EXPECT_EQ(prepared.signature,
              TVQGameParametersManager::signEncode(std::string(c.signedPairs) + ":" + c.method + ":" + key));
    EXPECT_EQ(prepared.query, std::string(c.query) + "&sign=" + Client::urlEncodedString(prepared.signature));
  }
}

TEST_F(MessageClientTest, SignaturesMatchTheirKnownAnswers) {
  // Base64 of the MD5 of the signed text with the default keys: 24 characters ending "==".
  auto example = Client::prepareParams({{"account", "ab-c"}, {"appId", "nhmzivmw"}, {"pageNo", "1"}, {"pageSize", "20"}},
                                       "getMessagesList");
  EXPECT_EQ(example.signature, "zdpqYpT5f6Yi4MTgVejzgQ==");
  EXPECT_EQ(example.query, "account=ab%2Dc&appId=nhmzivmw&pageNo=1&pageSize=20&sign=zdpqYpT5f6Yi4MTgVejzgQ%3D%3D");
  EXPECT_EQ(Client::signedStringWithMethod("hasNOReadMessagesOrNot", {{"account", "a b"}, {"appId", "nhmzivmw"}}),
            "cJIREG2l4omIxdzDPJR6gA==");
  // Any other method takes the account key and gets no "appId"; the signature comes unescaped.
  const json channel = {{"title", "x-y"}};
  EXPECT_EQ(Client::signedStringWithMethod("create_channel", channel), "kZdC1PgJUHKMi5YRpAzvAA==");
  EXPECT_EQ(channel, json({{"title", "x-y"}}));
  // The escaper keeps letters, digits, "_", "." and "!" only; "+" only when asked.
  EXPECT_EQ(Client::urlEncodedString("aZ09_.!-~ /+=《》"), "aZ09_.!%2D%7E%20%2F%2B%3D%E3%80%8A%E3%80%8B");
  EXPECT_EQ(Client::urlEncodedString("a+b", true), "a+b");
  // The digest leaves an empty text as it is.
  EXPECT_EQ(Client::SignEncode(""), "");
  EXPECT_EQ(Client::encodeSignWtihText(""), "");
  EXPECT_EQ(Client::SignEncode("a"), "DMF1ucDxtqgxw5niaXcmYQ==");
}

TEST_F(MessageClientTest, ListEntriesMergeTheirExtraAndKeepTheOrderOfTheLists) {
  registerCoreModels();
  const json reply = {{"code", 1},
                      {"data",
                       {{"readList", {{{"messageId", "3"}, {"status", "1"}, {"extra", R"({"title":"read"})"}}}},
                        {"unReadList",
                         {{{"messageId", "1"}, {"status", "0"}, {"extra", R"({"title":"unread","messageType":"5"})"}},
                          {{"messageId", "9"}, {"status", "0"}}}},
                        {"messageList",
                         {{{"messageId", "2"}, {"status", "0"}, {"extra", "not json"}},
                          {{"messageId", "4"}, {"status", "0"}, {"extra", R"({"messageId":"40","status":"1"})"}}}}}}};
  json merged = json::array();
  for (const char* key : {"unReadList", "messageList", "readList"}) Client::handleResponseObject(reply, key, merged);
  ASSERT_EQ(merged.size(), 4u);  // the entry without "extra" is dropped
  EXPECT_EQ(merged[0], json({{"messageId", "1"}, {"status", "0"}, {"title", "unread"}, {"messageType", "5"}}));
  EXPECT_EQ(merged[1], json({{"messageId", "2"}, {"status", "0"}}));  // an "extra" that is no object adds nothing
  EXPECT_EQ(merged[2], json({{"messageId", "40"}, {"status", "1"}}));  // the extra's own fields win
  EXPECT_EQ(merged[3]["title"], "read");
  // Malformed replies add nothing.
  for (const json& bad : {json(nullptr), json({{"data", "x"}}), json({{"data", {{"unReadList", 3}}}})}) {
    json none = json::array();
    Client::handleResponseObject(bad, "unReadList", none);
    EXPECT_TRUE(none.empty()) << bad.dump();
  }
}

}  // namespace
