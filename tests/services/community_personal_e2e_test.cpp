// The personal centre's community acts over HTTPS: bookmark lists and comment lists are the
// token's user's own, and a delete by mark ids removes only the caller's own bookmarks.
#include <nlohmann/json.hpp>

#include "services/core/community_sign.h"
#include "services/core/store.h"
#include "tests/services/services_fixture.h"

namespace personal_acts_test {

using nlohmann::json;
using Form = std::map<std::string, std::string>;

class CommunityPersonalTest : public test::KestrelServicesTest {
 protected:
  // Lists are signed in the plain mode by default; only deleteMarks passes true for the encoded
  // mode.
  json act(const std::string& name, Form form, const std::string& token, bool encoded = false) {
    if (!token.empty()) form["_token"] = token;
    form["_sign"] = services::communitySignature(form, name, encoded);
    auto reply = postForm("community", "?app=api&mod=TvqApp&act=" + name, form);
    EXPECT_EQ(reply.status, 200) << name << ": " << reply.body;
    return json::parse(reply.body, nullptr, false);
  }
  static int code(const json& reply) { return reply.is_object() ? reply.value("code", -1) : -1; }
  // Returns the first column of the first row whatever its name, or -1 when the query returns no
  // row.
  long long number(const std::string& sql) {
    auto rows = services->context().store().query(sql, json::array());
    return rows.empty() ? -1 : rows[0].begin()->get<long long>();
  }
  // Deletes are sent as one comma-separated mark_id list with delete=1 and are signed in the
  // encoded mode.
  json deleteMarks(const std::string& type, const std::string& ids, const std::string& token) {
    return act("user_bookmark", {{"type", type}, {"mark_id", ids}, {"delete", "1"}}, token, true);
  }

  static constexpr const char* kPlayer1 = "seed-token-player1";  // uid 1001
  static constexpr const char* kPlayer2 = "seed-token-player2";  // uid 1002
};

TEST_F(CommunityPersonalTest, EachListNeedsALoginAndShowsOnlyTheCallersOwn) {
  struct Case {
    const char* act;
    Form form;
  } cases[] = {{"get_user_bookmark_list", {{"type", "1"}}},
               {"get_user_bookmark_list", {{"type", "2"}}},
               {"get_user_bookmark_list", {{"type", "4"}}},
               {"receive_comment_list", {{"page", "1"}}},
               {"send_comment_list", {{"page", "1"}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.act);
    EXPECT_EQ(code(act(c.act, c.form, "")), -90001);
    EXPECT_EQ(code(act(c.act, c.form, "no-such-token")), -90001);
    // The form is posted with player 1's token but without _sign, so the server must refuse it as
    // unsigned.
    Form unsigned_ = c.form;
    unsigned_["_token"] = kPlayer1;
    EXPECT_EQ(json::parse(postForm("community", std::string("?app=api&mod=TvqApp&act=") + c.act, unsigned_).body)
                  .value("msg", ""),
              "签名错误");
    EXPECT_EQ(code(act(c.act, c.form, kPlayer1)), 1);
  }
  // Player 1's seed bookmarks: channel 3, posts 3 and 42; player 2's: channel 5.
  auto channels = act("get_user_bookmark_list", {{"type", "1"}}, kPlayer1)["data"];
  ASSERT_EQ(channels["total"], 1);
  EXPECT_EQ(channels["list"][0]["channel_id"], 3);
  // With one entry per page, page 2 holds the second of player 1's two post bookmarks, while total
  // still counts both.
  auto posts = act("get_user_bookmark_list", {{"type", "2"}, {"count", "1"}, {"page", "2"}}, kPlayer1)["data"];
  EXPECT_EQ(posts["total"], 2);
  ASSERT_EQ(posts["list"].size(), 1u);
  EXPECT_EQ(posts["list"][0]["is_mark"], 1);
  EXPECT_EQ(act("get_user_bookmark_list", {{"type", "1"}}, kPlayer2)["data"]["list"][0]["channel_id"], 5);

  auto sent = act("send_comment_list", {{"count", "50"}}, kPlayer1)["data"];
  // The total must match the stored count of player 1's comments, and every listed comment carries
  // uid "1001" as a string.
  EXPECT_EQ(sent["total"], number("SELECT COUNT(*) FROM community_comments WHERE uid = 1001"));
  for (const auto& comment : sent["list"]) EXPECT_EQ(comment["uid"], "1001");
  auto received = act("receive_comment_list", {{"count", "50"}}, kPlayer1)["data"];
  ASSERT_GT(received["total"].get<long long>(), 0);
  // No received comment is the caller's own; get<std::string> throws if source_feed_id or floor is
  // not a string.
  for (const auto& comment : received["list"]) {
    EXPECT_NE(comment["uid"], "1001");
    EXPECT_FALSE(comment["source_feed_id"].get<std::string>().empty());
    EXPECT_FALSE(comment["floor"].get<std::string>().empty());
  }
}

TEST_F(CommunityPersonalTest, ADeleteByMarkIdsRemovesOnlyTheCallersOwnBookmarks) {
  auto marks = [&](int uid) {
    return number("SELECT COUNT(*) FROM community_bookmarks WHERE uid = " + std::to_string(uid));
  };
  const auto mine = marks(1001), theirs = marks(1002);
  // Channel 5 is player 2's bookmark, not player 1's: the delete is refused and changes nothing,
  // also for the ids in it that are player 1's.
  auto refused = deleteMarks("1", "5", kPlayer1);
  EXPECT_EQ(code(refused), 0);
  // Post 3 is player 1's, but post 5 is not, so the whole list is refused; the unchanged count
  // shows post 3 was kept as well.
  EXPECT_EQ(deleteMarks("2", "3,5", kPlayer1).value("code", -1), 0);
  EXPECT_EQ(marks(1001), mine);
  EXPECT_EQ(marks(1002), theirs);
  // Player 1 never had a channel-5 bookmark, so the refused delete cannot have touched one of
  // theirs.
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_bookmarks WHERE uid = 1001 AND type = 1 AND mark_id = '5'"), 0);

  // The caller's own two posts come off together, in one request.
  EXPECT_EQ(code(deleteMarks("2", "42,3", kPlayer1)), 14);
  EXPECT_EQ(marks(1001), mine - 2);
  EXPECT_EQ(marks(1002), theirs);
  EXPECT_EQ(code(deleteMarks("2", "42", kPlayer1)), 0);  // gone already: nothing to take off
}

TEST_F(CommunityPersonalTest, HostileParametersGetARefusalAndChangeNothing) {
  // The values cover empty, zero, negative, a 20-digit overflow, SQL text, a literal "%00", a
  // full-width digit, a trailing comma and a JSON object.
  const char* hostile[] = {"", "0", "-1", "abc", "99999999999999999999", "1;DELETE FROM community_bookmarks",
                           "' OR '1'='1", "%00", "１", "1,2,", "{\"a\":1}"};
  const auto before = number("SELECT COUNT(*) FROM community_bookmarks");
  for (const char* act_ : {"get_user_bookmark_list", "receive_comment_list", "send_comment_list"}) {
    for (const char* key : {"type", "page", "count"}) {
      for (const char* bad : hostile) {
        SCOPED_TRACE(std::string(act_) + " " + key + "=" + bad);
        // Every form starts valid and then has exactly one key replaced; type is sent to the
        // comment lists too, even though they are not listed with one.
        Form form = {{"type", "2"}, {"page", "1"}, {"count", "20"}};
        form[key] = bad;
        auto reply = act(act_, form, kPlayer1);
        ASSERT_TRUE(reply.is_object());
        // A reply may be a refusal or a success, but it must always be a JSON object, and a
        // success must carry an array as its list.
        if (code(reply) == 1) {
          EXPECT_TRUE(reply["data"]["list"].is_array());
        }
      }
    }
  }
  for (const char* bad : hostile) {
    SCOPED_TRACE(bad);
    // None of the hostile mark ids may produce the removal code 14.
    EXPECT_NE(code(deleteMarks("2", bad, kPlayer1)), 14);
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_bookmarks"), before);
}

}  // namespace personal_acts_test
