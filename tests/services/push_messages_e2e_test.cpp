// The push-message service: signed calls, a player's messages with their read state and paging,
// the refusals (bad signature, an account without its own login token, another player's
// message), a message sent as a push, and the community's unread comment and like counts.
#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "services/core/admin.h"
#include "services/core/community_sign.h"
#include "services/push_messages.h"
#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;

// Helpers that call the push-message service the way the app does and pull single fields out of
// its replies; every check in the tests below goes through `call`.
class PushMessagesTest : public test::KestrelServicesTest {
 protected:
  // A signed call as the app makes it: the parameters and "sign" in the query, the login
  // token in the form body.
  json call(const std::string& method, std::map<std::string, std::string> parameters, const std::string& token = "",
            const std::string& sign = "") {
    // Set before signing, so the app id is both signed and sent. Because `parameters` is a
    // `std::map`, the query lists the keys in sorted order.
    parameters["appId"] = "nhmzivmw";
    // A non-empty `sign` replaces the computed signature, so a test can send a signature that
    // cannot match.
    const std::string signature =
        sign.empty() ? services::messageServiceSignature(parameters, method, "kEstr3lC0mmun1ty") : sign;
    std::string query;
    // Each pair ends in "&" so that "sign" can be appended straight after the signed parameters.
    for (const auto& [key, value] : parameters) query += key + "=" + base::codec::percentEncode(value, "_.!") + "&";
    query += "sign=" + base::codec::percentEncode(signature, "");
    std::map<std::string, std::string> form;
    // With an empty token no `_token` field is sent, which is how the tests call without a login.
    if (!token.empty()) form["_token"] = token;
    auto response = postForm("message", "vaRariZavudu/" + method + "?" + query, form);
    // Refusals also come back as HTTP 200; the outcome is in the JSON "code" field (1 success, 0
    // malformed, -1 signature, -2 token, -3 another player's message).
    EXPECT_EQ(response.status, 200) << response.body;
    // Parsing without exceptions: a body that is not JSON gives a discarded value instead of
    // throwing here.
    return json::parse(response.body, nullptr, false);
  }
  // An empty account leaves out the "account" parameter entirely; the page and size stay strings
  // so tests can pass malformed ones.
  json list(const std::string& account, const std::string& token, const std::string& page = "1",
            const std::string& size = "20") {
    std::map<std::string, std::string> parameters{{"pageNo", page}, {"pageSize", size}};
    if (!account.empty()) parameters["account"] = account;
    return call("getMessagesList", parameters, token);
  }
  // Message ids come back as strings, which is why the tests compare them with `std::to_string` of
  // the numeric ids.
  static std::vector<std::string> ids(const json& reply, const char* key) {
    std::vector<std::string> out;
    for (const auto& entry : reply["data"][key]) out.push_back(entry["messageId"].get<std::string>());
    return out;
  }
  // The unread count for one account, as a number.
  long long unread(const std::string& account, const std::string& token) {
    return call("hasNOReadMessagesOrNot", {{"account", account}}, token)["data"]["UnReadMessageCount"].get<long long>();
  }
};

TEST_F(PushMessagesTest, APlayerReadsAndMarksOnlyTheirOwnMessages) {
  // A message for player1 with a code form in its extra data, and one for player2 that player1
  // must never see.
  auto mine = services::sendPushMessage(services->context(), "player1",
                                        {{"title", "礼包"}, {"content", "礼包码"}, {"messageType", "5"},
                                         {"codeForm", {{{"label", "码"}, {"value", "X1"}, {"copyBtn", "1"}}}}});
  auto theirs = services::sendPushMessage(services->context(), "player2", {{"title", "别人的"}, {"messageType", "0"}});
  const std::string token = "seed-token-player1";

  auto page = list("player1", token);
  ASSERT_EQ(page["code"], 1) << page.dump();
  const auto unreadIds = ids(page, "unReadList");
  EXPECT_EQ(unreadIds.front(), std::to_string(mine));  // newest first
  EXPECT_EQ(std::count(unreadIds.begin(), unreadIds.end(), std::to_string(theirs)), 0);
  // "extra" is a JSON document held in a string, so it is parsed a second time.
  json extra = json::parse(page["data"]["unReadList"][0]["extra"].get<std::string>());
  EXPECT_EQ(extra["codeForm"][0]["value"], "X1");
  // With an account given, messages are split into unReadList and readList, and messageList stays
  // empty.
  EXPECT_EQ(page["data"]["messageList"], json::array());

  const long long before = unread("player1", token);
  EXPECT_GT(before, 0);
  // Marking one message read lowers the unread count by exactly one and moves the message into
  // readList.
  EXPECT_EQ(call("updateMessageStatus", {{"account", "player1"}, {"messageId", std::to_string(mine)}}, token)["code"], 1);
  EXPECT_EQ(unread("player1", token), before - 1);
  EXPECT_EQ(ids(list("player1", token), "readList"), std::vector<std::string>{std::to_string(mine)});

  // Another player's message, an account without its own token, a bad signature: refused.
  EXPECT_EQ(call("updateMessageStatus", {{"account", "player1"}, {"messageId", std::to_string(theirs)}}, token)["code"], -3);
  // player1's token used for player2's account is refused with -2, and so is a call with no token
  // at all.
  EXPECT_EQ(call("updateMessageStatus", {{"account", "player2"}, {"messageId", std::to_string(theirs)}}, token)["code"], -2);
  EXPECT_EQ(call("hasNOReadMessagesOrNot", {{"account", "player2"}})["code"], -2);
  // A valid token does not help when the signature is wrong: -1.
  EXPECT_EQ(call("hasNOReadMessagesOrNot", {{"account", "player1"}}, token, "c2lnbg==")["code"], -1);
  // Messages to everyone are stored with an empty account.
  auto toEveryone = services->context().store().query("SELECT COUNT(*) AS n FROM push_messages WHERE account = ''",
                                                     json::array());
  // player2 has every message to everyone plus `theirs` unread; with three to everyone, for
  // example, the count is 4.
  EXPECT_EQ(unread("player2", "seed-token-player2"), toEveryone[0]["n"].get<long long>() + 1);

  // Without an account: only the messages to everyone, all in the plain list.
  auto anyone = list("", "");
  // Without an account nothing counts as read or unread, so unReadList stays empty and only
  // messages to everyone appear.
  EXPECT_EQ(anyone["code"], 1);
  for (const auto& entry : anyone["data"]["messageList"]) EXPECT_NE(entry["messageId"], std::to_string(mine));
  EXPECT_EQ(anyone["data"]["unReadList"], json::array());
}

TEST_F(PushMessagesTest, PagesSayWhetherMoreFollowAndRefuseMalformedNumbers) {
  const std::string token = "seed-token-player1";
  // All five are unread, so every listed entry of player1 falls in unReadList or readList.
  for (int i = 0; i < 5; ++i) services::sendPushMessage(services->context(), "player1", {{"title", std::to_string(i)}});
  auto first = list("player1", token, "1", "3");
  EXPECT_EQ(first["data"]["hasNextPage"], true);
  // A page holds exactly `size` entries across both lists when more follow.
  EXPECT_EQ(first["data"]["unReadList"].size() + first["data"]["readList"].size(), 3u);
  // Three messages to everyone and these five: the third page of three is the last.
  EXPECT_EQ(list("player1", token, "2", "3")["data"]["hasNextPage"], true);
  // Eight messages in pages of three split 3, 3, 2: the third page holds the last two, both
  // unread, and says no more follow.
  auto last = list("player1", token, "3", "3");
  EXPECT_EQ(last["data"]["hasNextPage"], false);
  EXPECT_EQ(last["data"]["unReadList"].size(), 2u);
  // Page 0, a page that is no number, a size of 51 and a negative size are each refused with code
  // 0.
  for (const auto& [page, size] : {std::pair{"0", "3"}, {"x", "3"}, {"1", "51"}, {"1", "-1"}}) {
    EXPECT_EQ(list("player1", token, page, size)["code"], 0) << page << " " << size;
  }
  // A message id that is no number is refused the same way.
  EXPECT_EQ(call("updateMessageStatus", {{"account", "player1"}, {"messageId", "1; DROP"}}, token)["code"], 0);
}

TEST_F(PushMessagesTest, AMessageSentToAPlayerIsQueuedAsAPushForTheirAlias) {
  auto id = services::sendPushMessage(services->context(), "player1",
                                      {{"title", "频道"}, {"content", "去看看"}, {"messageType", "3"}, {"objectId", "2"}});
  // The push is queued under the alias key made from the MD5 hex digest of the account name;
  // `takePushes` hands back what was queued for it.
  auto pushes = services->context().takePushes(services::pushAliasKey(NSDataAdditions::MD5HexDigest(std::string("player1"))));
  ASSERT_EQ(pushes.size(), 1u);
  // The message's content becomes the alert text, and its id is sent as a string.
  EXPECT_EQ(pushes[0], json({{"messageId", std::to_string(id)},
                             {"messageType", "3"},
                             {"title", "频道"},
                             {"objectId", "2"},
                             {"aps", {{"alert", "去看看"}}}}));
}

TEST_F(PushMessagesTest, UnreadCommentsAndLikesCountUntilTheirListsAreRead) {
  // Adds the "_sign" field computed over the form and the action name.
  auto signedForm = [](std::map<std::string, std::string> form, const std::string& act) {
    form["_sign"] = services::communitySignature(form, act, false);
    return form;
  };
  // Posts the signed count request, with a token only when one is given, and returns the reply's
  // "data" object.
  auto counts = [&](const std::string& token) {
    std::map<std::string, std::string> form;
    if (!token.empty()) form["_token"] = token;
    auto reply = postForm("community", "index.php?app=api&mod=TvqApp&act=user_unread_notification_count",
                          signedForm(form, "user_unread_notification_count"));
    return json::parse(reply.body, nullptr, false)["data"];
  };
  // Without a token both counts are zero.
  EXPECT_EQ(counts(""), json({{"unreadCommentCount", 0}, {"unreadDiggCount", 0}}));
  // Player 2 comments on and likes a post of player 1.
  auto& store = services->context().store();
  auto feeds = store.query("SELECT feed_id FROM community_feeds WHERE uid = 1001 LIMIT 1", json::array());
  ASSERT_FALSE(feeds.empty());
  const auto feed = feeds[0]["feed_id"];
  // The counts before the new comment and like, so the check below is relative to what already
  // exists.
  const auto before = counts("seed-token-player1");
  store.run("INSERT INTO community_comments (feed_id, uid, content, ctime) VALUES (?, 1002, 'hi', '1')", json::array({feed}));
  // INSERT OR REPLACE because player 2 may already like this post; that is why the like count is
  // only checked to be at least 1.
  store.run("INSERT OR REPLACE INTO community_feed_diggs (uid, feed_id, ctime) VALUES (1002, ?, '1')", json::array({feed}));
  auto after = counts("seed-token-player1");
  EXPECT_EQ(after["unreadCommentCount"].get<long long>(), before["unreadCommentCount"].get<long long>() + 1);
  EXPECT_GE(after["unreadDiggCount"].get<long long>(), 1);

  // Fetching both received lists marks what they hold as read, so both counts return to zero.
  for (const char* act : {"receive_comment_list", "receive_digg_list"}) {
    postForm("community", std::string("index.php?app=api&mod=TvqApp&act=") + act,
             signedForm({{"_token", "seed-token-player1"}, {"page", "1"}, {"count", "20"}}, act));
  }
  EXPECT_EQ(counts("seed-token-player1"), json({{"unreadCommentCount", 0}, {"unreadDiggCount", 0}}));
}

}  // namespace
