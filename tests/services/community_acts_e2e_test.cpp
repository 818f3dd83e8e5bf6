// The community acts of kestrel-services over HTTPS: what each act lets the token's user do,
// the likes and bookmarks that toggle, the home square's batches, the channel feeds' anchors,
// hostile parameters, and the seed's pictures and clips on the media host.
#include <nlohmann/json.hpp>

#include "services/core/community_sign.h"
#include "services/core/store.h"
#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;
using Form = std::map<std::string, std::string>;

// How an act is signed: None sends no `_sign`, Plain and Encoded pick the encoding flag passed to
// `communitySignature`, and Message uses `messageServiceSignature` with the fixed key below, which
// only create_channel expects.
enum class Signed { None, Plain, Encoded, Message };  // Message: create_channel's account-key recipe

// Fixture for the community host's acts. `act` builds and signs each call, and `rows` and `number`
// read the store directly, so a test can compare a reply with what was saved.
class CommunityActsTest : public test::KestrelServicesTest {
 protected:
  // Posts an act on the community host's root, signed as the act signs, and reads the envelope.
  json act(const std::string& name, Form form, Signed how, const std::string& token = "") {
    // The token goes into the form before `_sign` is computed, so it is among the fields the
    // signature covers.
    if (!token.empty()) form["_token"] = token;
    // Message signing also takes the act's name and the account key, so a form signed this way
    // fails the community recipe, as the create_channel test shows.
    if (how == Signed::Message) {
      form["_sign"] = services::messageServiceSignature(form, name, "kEstr3lAcc0unt5k");
    } else if (how != Signed::None) {
      form["_sign"] = services::communitySignature(form, name, how == Signed::Encoded);
    }
    auto reply = postForm("community", "?app=api&mod=TvqApp&act=" + name, form);
    // Refusals still come back with status 200; the outcome is read from the envelope's `code` and
    // `msg`, not from the HTTP status.
    EXPECT_EQ(reply.status, 200) << name << ": " << reply.body;
    // Parsing with exceptions off turns a malformed body into a discarded value rather than
    // throwing. `is_object()` then rejects it, and `code` maps it to -1.
    return json::parse(reply.body, nullptr, false);
  }
  // Yields -1 both for a reply that is not an object and for an object without `code`, so neither
  // can match a real code such as 0, 1, 11 or 13.
  static int code(const json& reply) { return reply.is_object() ? reply.value("code", -1) : -1; }

  json rows(const std::string& sql, const json& params = json::array()) {
    return services->context().store().query(sql, params);
  }
  // First column of the first row as an integer, or -1 when the query finds no row; the tests use
  // it for counts, ids and single fields.
  long long number(const std::string& sql, const json& params = json::array()) {
    auto found = rows(sql, params);
    return found.empty() ? -1 : found[0].begin()->get<long long>();
  }

  static constexpr const char* kPlayer1 = "seed-token-player1";  // uid 1001
  static constexpr const char* kPlayer2 = "seed-token-player2";  // uid 1002
};

// One act with a form it accepts. Both the signature test and the hostile-parameter test start
// from these forms and change one thing at a time.
struct ActCase {
  const char* act;
  Signed how;
  bool needsLogin;
  Form form;  // a valid call
};

// Built once and shared by every test that walks the acts.
const std::vector<ActCase>& actCases() {
  static const std::vector<ActCase> cases = {
      {"show_square_index_by_follow", Signed::Encoded, false, {{"page", "1"}, {"random_token", "T"}, {"feed_num", "200"}}},
      {"show_channel", Signed::None, false, {{"channel_id", "3"}, {"page", "1"}}},
      {"recommend_feed_list", Signed::None, false, {{"channel_id", "3"}, {"page", "1"}}},
      {"show_feed", Signed::None, false, {{"feed_id", "3"}, {"page", "1"}}},
      {"digg_feed", Signed::Plain, true, {{"feed_id", "5"}}},
      {"delete_feed", Signed::Plain, true, {{"feed_id", "1"}}},
      {"delete_comment", Signed::Plain, true, {{"comment_id", "1"}}},
      {"digg_comment", Signed::Plain, true, {{"comment_id", "2"}}},
      {"user_bookmark", Signed::Encoded, true, {{"type", "2"}, {"mark_id", "7"}}},
      {"my_join_channel_list", Signed::Encoded, true, {{"page", "1"}}},
      {"my_create_channel_list", Signed::Encoded, true, {{"page", "1"}, {"uid", "1007"}}},
      {"show_category_hot_channel_list", Signed::Plain, false, {{"category_id", "1"}, {"page", "1"}}},
      {"show_category_new_channel_list", Signed::Plain, false, {{"category_id", "1"}, {"page", "1"}}},
      {"search_channel", Signed::None, false, {{"title", "频道"}, {"page", "1"}, {"count", "20"}}},
      {"search_recommend_channel", Signed::None, false, {}},
      {"show_category_channel_list", Signed::Plain, false, {{"count", "100"}}},
      {"get_recommend_activity", Signed::Plain, false, {{"env", "prod"}}},
      {"hot_group_list", Signed::Plain, false, {}},
      {"hot_user_list", Signed::Plain, false, {{"user_group_id", "1"}, {"page", "1"}, {"count", "20"}}},
      {"get_config", Signed::Plain, false, {{"env", "prod"}}},
      {"create_channel", Signed::Message, true,
       {{"title", "测试频道"}, {"description", "描述"}, {"thumb_url", "https://img.example/a.png"}, {"category_id", "2"}}},
  };
  return cases;
}

TEST_F(CommunityActsTest, EachActChecksItsSignatureAndTheTokensUser) {
  for (const auto& c : actCases()) {
    SCOPED_TRACE(c.act);
    // A signed act refuses the other encoding and a missing signature.
    if (c.how != Signed::None) {
      // The wrong recipe to try. For Plain it is Encoded, and for Encoded or Message it is Plain;
      // so create_channel, signed by message, is also refused when signed the plain community way.
      Signed other = c.how == Signed::Plain ? Signed::Encoded : Signed::Plain;
      Form withSpace = c.form;
      withSpace["note"] = "a b/c 中";  // signs differently in the two encodings
      EXPECT_EQ(act(c.act, withSpace, other, kPlayer1).value("msg", ""), "签名错误");
      // The valid form, sent with no signature at all, is refused just as the wrong encoding is.
      EXPECT_EQ(act(c.act, c.form, Signed::None, kPlayer1).value("msg", ""), "签名错误");
    }
    // A token that names nobody is an expired login wherever a token is read.
    const std::string name = c.act;
    // The acts starting with show_category or hot_, plus the three named here, ignore `_token`, so
    // an unknown token still gets code 1. Every other act rejects an unknown token with -90001,
    // even when it does not require a login.
    bool readsToken = name.rfind("show_category", 0) != 0 && name.rfind("hot_", 0) != 0 &&
                      name != "search_recommend_channel" && name != "get_recommend_activity" && name != "get_config";
    EXPECT_EQ(code(act(c.act, c.form, c.how, "no-such-token")), readsToken ? -90001 : 1);
    // With no token at all, only the acts marked as needing a login answer -90001; the rest serve
    // an anonymous caller with code 1.
    EXPECT_EQ(code(act(c.act, c.form, c.how)), c.needsLogin ? -90001 : 1);
  }
}

TEST_F(CommunityActsTest, OnlyTheAuthorOrTheChannelsCreatorDeletes) {
  // Post 1 is player1's in channel 1, which the official account (1014, no token) created.
  EXPECT_EQ(act("delete_feed", {{"feed_id", "1"}}, Signed::Plain, kPlayer2).value("msg", ""), "没有权限删除这个帖子");
  // The refused delete left the post in place.
  EXPECT_EQ(number("SELECT is_del FROM community_feeds WHERE feed_id = 1"), 0);
  auto feedsBefore = number("SELECT feed_num FROM community_channels WHERE channel_id = 1");
  EXPECT_EQ(code(act("delete_feed", {{"feed_id", "1"}}, Signed::Plain, kPlayer1)), 1);
  // A successful delete also lowers the channel's post count by exactly one.
  EXPECT_EQ(number("SELECT feed_num FROM community_channels WHERE channel_id = 1"), feedsBefore - 1);
  EXPECT_EQ(act("show_feed", {{"feed_id", "1"}}, Signed::None).value("msg", ""), "帖子不存在或已被删除");
  // Deleting an already deleted post answers 0, and the count is not lowered again.
  EXPECT_EQ(code(act("delete_feed", {{"feed_id", "1"}}, Signed::Plain, kPlayer1)), 0);  // only once

  // A channel's creator deletes any post in it: give player2 channel 7 for this.
  services->context().store().run("UPDATE community_channels SET uid = 1002 WHERE channel_id = 7", json::array());
  // Picks a live post in channel 7 written by someone other than player2, so only the creator rule
  // can allow this delete.
  auto inSeven = number("SELECT feed_id FROM community_feeds WHERE channel_id = 7 AND uid != 1002 AND is_del = 0");
  EXPECT_EQ(code(act("delete_feed", {{"feed_id", std::to_string(inSeven)}}, Signed::Plain, kPlayer2)), 1);

  // A comment: its author or the post's author, nobody else.
  auto comment = rows("SELECT c.comment_id, c.feed_id, c.uid FROM community_comments c JOIN community_feeds f ON "
                      "f.feed_id = c.feed_id WHERE c.uid NOT IN (1001, 1002) AND f.uid = 1001 AND f.is_del = 0 "
                      "LIMIT 1")[0];
  // `dump()` of a JSON number gives its decimal text, e.g. 12 becomes "12", which is the form
  // value the act expects.
  std::string id = comment["comment_id"].dump();
  auto countBefore = number("SELECT comment_count FROM community_feeds WHERE feed_id = ?", json::array({comment["feed_id"]}));
  EXPECT_EQ(act("delete_comment", {{"comment_id", id}}, Signed::Plain, kPlayer2).value("msg", ""),
            "没有权限删除这条评论");
  EXPECT_EQ(code(act("delete_comment", {{"comment_id", id}}, Signed::Plain, kPlayer1)), 1);
  // Removing the comment lowers the post's comment count by one.
  EXPECT_EQ(number("SELECT comment_count FROM community_feeds WHERE feed_id = ?", json::array({comment["feed_id"]})), countBefore - 1);
}

TEST_F(CommunityActsTest, LikesAndBookmarksToggle) {
  auto likes = [&] { return number("SELECT digg_count FROM community_feeds WHERE feed_id = 9"); };
  // Clearing feed 9's likes and its task-done record makes the first like below a fresh one that
  // earns the reward.
  services->context().store().run("DELETE FROM community_feed_diggs WHERE feed_id = 9", json::array());
  services->context().store().run("DELETE FROM community_task_done WHERE action = 'community_feeds:9'", json::array());
  auto experience = [&] { return number("SELECT CAST(exp AS INTEGER) FROM community_users WHERE uid = 1001"); };
  const long long experienceBefore = experience();
  auto before = likes();
  auto liked = act("digg_feed", {{"feed_id", "9"}}, Signed::Plain, kPlayer1);
  // Code 11 means a like was added; code 12 (below) means a like was taken back.
  EXPECT_EQ(code(liked), 11);
  ASSERT_EQ(liked["data"]["_task"].size(), 1u);
  EXPECT_EQ(likes(), before + 1);
  // The reward said is the reward given: the liker's experience and its record.
  EXPECT_EQ(liked["data"]["_task"][0].value("reward", ""), "经验+1");
  EXPECT_EQ(experience(), experienceBefore + 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_exp_history WHERE uid = 1001 AND tid = 'digg'"), 1);
  // The second call by the same user undoes the like, bringing the count back to `before`.
  EXPECT_EQ(code(act("digg_feed", {{"feed_id", "9"}}, Signed::Plain, kPlayer1)), 12);
  EXPECT_EQ(likes(), before);
  // Liking again is counted again but rewarded only the first time; another user counts too.
  EXPECT_TRUE(act("digg_feed", {{"feed_id", "9"}}, Signed::Plain, kPlayer1)["data"]["_task"].empty());
  EXPECT_EQ(experience(), experienceBefore + 1);
  EXPECT_EQ(code(act("digg_feed", {{"feed_id", "9"}}, Signed::Plain, kPlayer2)), 11);
  // player1's renewed like and player2's like give two more than the start.
  EXPECT_EQ(likes(), before + 2);
  EXPECT_EQ(act("show_feed", {{"feed_id", "9"}}, Signed::None, kPlayer1)["data"].value("is_digg", 0), 1);
  // Without a token the caller has liked nothing, so `is_digg` is 0.
  EXPECT_EQ(act("show_feed", {{"feed_id", "9"}}, Signed::None)["data"].value("is_digg", 1), 0);

  EXPECT_EQ(code(act("digg_comment", {{"comment_id", "4"}}, Signed::Plain, kPlayer2)),
            number("SELECT COUNT(*) FROM community_comment_diggs WHERE uid = 1002 AND comment_id = 4") ? 12 : 11);
  EXPECT_EQ(code(act("digg_comment", {{"comment_id", "999999"}}, Signed::Plain, kPlayer2)), 0);

  struct Mark {
    const char* type;
    const char* ids;
    int code;
  } marks[] = {
      {"2", "8", 13}, {"2", "8", 14},       {"2", "8,9", 13},    {"2", "8,9", 14}, {"1", "4", 13},
      {"4", "video-77", 13}, {"4", "video-77", 14}, {"2", "999999", 0}, {"3", "8", 0},  {"1", "4,x", 0},
  };
  for (const auto& m : marks) {
    SCOPED_TRACE(std::string(m.type) + " " + m.ids);
    EXPECT_EQ(code(act("user_bookmark", {{"type", m.type}, {"mark_id", m.ids}}, Signed::Encoded, kPlayer2)), m.code);
  }
  // The type-1 mark on 4 above was made once and not undone, so channel 4 shows as marked for
  // player2.
  EXPECT_EQ(act("show_channel", {{"channel_id", "4"}}, Signed::None, kPlayer2)["data"]["channel_info"].value("is_mark", 0),
            1);
}

TEST_F(CommunityActsTest, TheSquarePagesThroughOneBatchPerRandomToken) {
  auto first = act("show_square_index_by_follow", {{"page", "1"}, {"random_token", "A"}, {"feed_num", "200"},
                                                   {"feed_id_list", ""}},
                   Signed::Encoded, kPlayer1)["data"];
  ASSERT_EQ(first["feed_list"].size(), 20u);
  // The batch holds the 200 posts asked for in `feed_num`: 20 come on this page and the rest come
  // back as ids.
  EXPECT_EQ(first["feed_list_total"], 200);
  EXPECT_EQ(first["hot_channel_list"].size(), 8u);
  std::vector<std::string> rest;
  std::string ids = first["feed_id_list"];
  // Splits the comma list. `<=` lets a trailing piece, even an empty one, be pushed. For "4,7":
  // push "4", move `at` to 2, find no comma, push "7", then `at` becomes 4 and the loop ends.
  for (size_t at = 0; at <= ids.size();) {
    size_t comma = ids.find(',', at);
    rest.push_back(ids.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    at = comma == std::string::npos ? ids.size() + 1 : comma + 1;
  }
  // 200 in the batch minus the 20 shown leaves 180 ids for later pages.
  ASSERT_EQ(rest.size(), 180u);
  // The posts of the users player1 follows come first.
  auto followed = [&](const json& feed) { return feed.value("is_follow", 0) > 0; };
  EXPECT_TRUE(followed(first["feed_list"][0]));
  // The first id held back for later is not among the posts already shown.
  for (const auto& feed : first["feed_list"]) EXPECT_EQ(std::to_string(feed["feed_id"].get<long long>()) == rest[0], false);

  // The same token gives the same batch, another token another order.
  auto again = act("show_square_index_by_follow", {{"page", "1"}, {"random_token", "A"}}, Signed::Encoded, kPlayer1);
  // Same random token without `feed_num` or an id list: the same remaining ids, so the batch is
  // fixed by the token.
  EXPECT_EQ(again["data"]["feed_id_list"], first["feed_id_list"]);
  auto other = act("show_square_index_by_follow", {{"page", "1"}, {"random_token", "B"}}, Signed::Encoded, kPlayer1);
  EXPECT_NE(other["data"]["feed_id_list"], first["feed_id_list"]);

  // A later page sends ids back and gets those posts in that order; a deleted one is left out.
  services->context().store().run("UPDATE community_feeds SET is_del = 1 WHERE feed_id = ?", {std::stoll(rest[1])});
  auto next = act("show_square_index_by_follow",
                  {{"page", "2"}, {"random_token", "C"}, {"feed_id_list", rest[0] + "," + rest[1] + "," + rest[2]}},
                  Signed::Encoded, kPlayer1)["data"]["feed_list"];
  // Three ids were sent and the middle one was deleted, so two posts come back, in the order they
  // were sent.
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(std::to_string(next[0]["feed_id"].get<long long>()), rest[0]);
  EXPECT_EQ(std::to_string(next[1]["feed_id"].get<long long>()), rest[2]);
  // Past the batch there is nothing; without a login the square still answers.
  EXPECT_TRUE(act("show_square_index_by_follow", {{"page", "3"}}, Signed::Encoded)["data"]["feed_list"].empty());
  // `feed_num` of 5 caps the first page at 5 posts.
  EXPECT_EQ(act("show_square_index_by_follow", {{"page", "1"}, {"feed_num", "5"}}, Signed::Encoded)["data"]
                ["feed_list"].size(),
            5u);
}

TEST_F(CommunityActsTest, ChannelFeedsKeepTheirAnchorAsPostsArrive) {
  // Fetches one page of channel 3. `max_id`, when given, pins the list to the state it had when
  // page 1 was read.
  auto page = [&](const char* name, const std::string& number, const std::string& maxID) {
    Form form = {{"channel_id", "3"}, {"page", number}};
    if (!maxID.empty()) form["max_id"] = maxID;
    return act(name, form, Signed::None)["data"];
  };
  auto first = page("show_channel", "1", "");
  // The anchor page 1 returns, to be passed back on later pages.
  std::string anchor = first["max_id"];
  EXPECT_EQ(first["channel_info"]["title"], "霜庭旧梦");
  EXPECT_EQ(first["allow_create_feed"], 1);
  EXPECT_FALSE(first["top_list"].empty());
  ASSERT_EQ(first["feed_list"].size(), 10u);
  auto second = page("show_channel", "2", anchor);
  // A new post in the channel moves page 2 without the anchor, not with it.
  services->context().store().run(
      "INSERT INTO community_feeds (feed_id, channel_id, uid, feed_content, publish_time) VALUES (5000, 3, 1001, "
      "'new', '1797160000')",
      json::array());
  // Anchored at the earlier max_id, page 2 ignores the post inserted after it and stays the same.
  EXPECT_EQ(page("show_channel", "2", anchor)["feed_list"], second["feed_list"]);
  // Without the anchor, the new post pushes every post one place down, so page 2 changes.
  EXPECT_NE(page("show_channel", "2", "")["feed_list"], second["feed_list"]);
  // The inserted post has a later publish time than the seed, so it leads page 1.
  EXPECT_EQ(page("show_channel", "1", "")["feed_list"][0]["feed_id"], 5000);

  // The hot feed is ordered by likes and comments.
  auto hot = page("recommend_feed_list", "1", "")["feed_list"];
  for (size_t i = 1; i < hot.size(); ++i) {
    // Heat weighs one comment as three likes: 5 likes and 2 comments give 5 + 3·2 = 11. The list
    // must never rise from one post to the next.
    auto heat = [&](const json& f) {
      return std::stoll(f["digg_count"].dump()) + 3 * std::stoll(f["comment_count"].dump());
    };
    EXPECT_GE(heat(hot[i - 1]), heat(hot[i]));
  }
  EXPECT_EQ(act("show_channel", {{"channel_id", "77"}}, Signed::None).value("msg", ""), "频道不存在");
}

TEST_F(CommunityActsTest, APostComesWithPagesOfItsCommentsAndWhatTheyAnswer) {
  auto first = act("show_feed", {{"feed_id", "3"}, {"page", "1"}}, Signed::None)["data"];
  // 45 comments in pages of 20: pages 1 and 2 hold 20 each, and page 3 holds 45 − 40 = 5.
  EXPECT_EQ(first["comment_data_total"], 45);
  ASSERT_EQ(first["comment_data"].size(), 20u);
  EXPECT_EQ(first["comment_data"][0]["floor"], 1);
  EXPECT_EQ(act("show_feed", {{"feed_id", "3"}, {"page", "3"}}, Signed::None)["data"]["comment_data"].size(), 5u);
  bool sawReply = false;
  for (const auto& comment : first["comment_data"]) {
    if (comment["is_reply"] == 1) {
      sawReply = true;
      // A reply points back to an earlier floor, and names that comment's author.
      EXPECT_LT(comment["source_floor"].get<long long>(), comment["floor"].get<long long>());
      EXPECT_FALSE(comment["source_uname"].get<std::string>().empty());
    }
  }
  EXPECT_TRUE(sawReply);
}

TEST_F(CommunityActsTest, HotPeopleComeByGroupMostFollowedFirstWithTheCallersFollowState) {
  auto groups = act("hot_group_list", {}, Signed::Plain)["data"]["list"];
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0], json({{"user_group_id", "1"}, {"user_group_name", "人气玩家"}}));
  // Adds followers to 1015 so it ranks first in group 3; `OR IGNORE` skips pairs that already
  // exist.
  services->context().store().run("INSERT OR IGNORE INTO community_follows (uid, follow_uid) VALUES (1002, 1015), "
                                  "(1003, 1015), (1001, 1015)",
                                  json::array());
  const Form group3 = {{"user_group_id", "3"}, {"page", "1"}, {"count", "2"}};
  auto page1 = act("hot_user_list", group3, Signed::Plain, kPlayer2)["data"];
  // `total` counts the whole group; `count` of 2 only limits this page.
  EXPECT_EQ(page1["total"], 4);
  ASSERT_EQ(page1["list"].size(), 2u);
  EXPECT_EQ(page1["list"][0]["uid"], 1015);
  EXPECT_EQ(page1["list"][0]["is_follow"], 1);  // player2 follows 1015
  // With no token, nobody is followed, so `is_follow` is 0.
  EXPECT_EQ(act("hot_user_list", group3, Signed::Plain)["data"]["list"][0]["is_follow"], 0);
  Form unknown = group3;
  unknown["user_group_id"] = "99";
  EXPECT_TRUE(act("hot_user_list", unknown, Signed::Plain)["data"]["list"].empty());
  // Without a group: every user, as the first-run preference sheet asks.
  EXPECT_EQ(act("hot_user_list", {{"count", "50"}}, Signed::Plain)["data"]["total"], 32);
  // The first group holds 24: its second page of 20 has the last 4.
  const Form group1 = {{"user_group_id", "1"}, {"page", "2"}, {"count", "20"}};
  // Group 1 has 24 users: page 2 of 20 holds 24 − 20 = 4.
  auto page2 = act("hot_user_list", group1, Signed::Plain)["data"];
  EXPECT_EQ(page2["total"], 24);
  EXPECT_EQ(page2["list"].size(), 4u);
}

TEST_F(CommunityActsTest, HostileParametersGetARefusalAndChangeNothing) {
  // Values that are empty, zero, negative, non-numeric, padded, too big for 64 bits or for a
  // double's exact range, SQL fragments, a NUL escape, a full-width digit, broken lists and JSON.
  // Each is put into every field of every act.
  const char* hostile[] = {"", "0", "-1", "abc", "1e3", " 7", "7 ", "99999999999999999999", "9007199254740993",
                           "1;DELETE FROM community_feeds", "' OR '1'='1", "%00", "１", ",,,", "1,,2",
                           "{\"a\":1}"};
  std::string manyIds;
  // Builds "1,2,…,201", a list of 201 ids.
  for (int i = 1; i <= 201; ++i) manyIds += (i > 1 ? "," : "") + std::to_string(i);
  // Four totals that any successful delete, comment removal, bookmark or like would change.
  auto snapshot = [&] {
    return json::array({number("SELECT COUNT(*) FROM community_feeds WHERE is_del = 0"),
                        number("SELECT COUNT(*) FROM community_comments WHERE is_del = 0"),
                        number("SELECT COUNT(*) FROM community_bookmarks"),
                        number("SELECT SUM(digg_count) FROM community_feeds")});
  };
  const auto before = snapshot();
  for (const auto& c : actCases()) {
    for (const auto& [key, value] : c.form) {
      std::vector<std::string> values(std::begin(hostile), std::end(hostile));
      // A 20000-digit number and the long id list are added to the fixed values for every field.
      values.push_back(std::string(20000, '9'));
      values.push_back(manyIds);
      for (const auto& bad : values) {
        SCOPED_TRACE(std::string(c.act) + " " + key + "=" + bad.substr(0, 40));
        Form form = c.form;
        form[key] = bad;
        auto reply = act(c.act, form, c.how, kPlayer2);
        ASSERT_TRUE(reply.is_object());
        // Nothing hostile is taken for a valid identifier of something else.
        if (key != "random_token" && key != "page" && key != "feed_num" && bad != "" && bad != "0" && bad != "-1") {
          EXPECT_NE(code(reply), 11);
          EXPECT_NE(code(reply), 13);
        }
      }
    }
  }
  // Unchanged totals show no hostile call wrote anything.
  EXPECT_EQ(snapshot(), before);
  // The host still answers a normal call after the barrage.
  EXPECT_EQ(code(act("show_channel", {{"channel_id", "3"}}, Signed::None)), 1);
}

TEST_F(CommunityActsTest, EverySeedPictureAndClipIsOnTheMediaHost) {
  std::set<std::string> addresses;
  auto square = act("show_square_index_by_follow", {{"page", "1"}, {"random_token", "M"}}, Signed::Encoded);
  for (const auto& channel : square["data"]["hot_channel_list"]) addresses.insert(channel["thumb"]);
  std::set<int> pictureCounts;
  bool sawClip = false;
  // Walks feed ids 1 to 240, collecting avatars, pictures and clips.
  for (int feed = 1; feed <= 240; ++feed) {
    auto post = act("show_feed", {{"feed_id", std::to_string(feed)}}, Signed::None)["data"];
    addresses.insert(post["user_info"]["avatar"].get<std::string>());
    if (!post.contains("attach_resources")) continue;
    auto& attached = post["attach_resources"];
    if (attached.contains("image")) {
      pictureCounts.insert(static_cast<int>(attached["image"].size()));
      // The picture's address with the `_tb_w140` suffix asks for its thumbnail, which is checked
      // below.
      for (const auto& picture : attached["image"]) addresses.insert(picture["url"].get<std::string>() + "_tb_w140");
    }
    if (attached.contains("sound")) {
      sawClip = true;
      addresses.insert(attached["sound"][0]["url"].get<std::string>());
    }
  }
  // The seed has posts with every picture count from one to nine.
  EXPECT_EQ(pictureCounts, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(sawClip);
  const std::string media = services->baseAddress("media");
  for (const auto& address : addresses) {
    SCOPED_TRACE(address);
    ASSERT_EQ(address.rfind(media, 0), 0u);
    // Strips the media base so `get` asks the media host for the path alone.
    auto reply = get("media", address.substr(media.size()));
    EXPECT_EQ(reply.status, 200);
    EXPECT_GT(reply.body.size(), 200u);
    // A post's picture asked as its thumbnail comes as the host's copy 140 pixels wide (the
    // width of a PNG stands in its header, bytes 16 to 19).
    if (address.ends_with("_tb_w140") && reply.body.size() > 24) {
      auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(reply.body[i])); };
      // Big-endian width from bytes 16 to 19: bytes 00 00 00 8C give 140.
      EXPECT_EQ(byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19), 140u);
    }
  }
}

// A profile update with one bad field saves none of its fields.
TEST_F(CommunityActsTest, AProfileUpdateWithOneBadFieldSavesNothing) {
  const json before = rows("SELECT uname, avatar FROM community_users WHERE uid = 1001");
  const json profile = rows("SELECT * FROM community_profiles WHERE uid = 1001");
  // Each form holds one field the act refuses alongside valid ones, and each must answer 0.
  for (const Form& fields : {Form{{"uname", "新名字"}, {"avatar_url", "https://a/b.png"}, {"sex", "9"}},
                             Form{{"sex", "1"}, {"uname", "x"}}}) {
    EXPECT_EQ(code(act("update_user_info", fields, Signed::Encoded, kPlayer1)), 0);
  }
  // Neither refused update changed the user row or the profile row, not even the valid fields.
  EXPECT_EQ(rows("SELECT uname, avatar FROM community_users WHERE uid = 1001"), before);
  EXPECT_EQ(rows("SELECT * FROM community_profiles WHERE uid = 1001"), profile);
  // The same name with a valid sex is accepted and saved.
  EXPECT_EQ(code(act("update_user_info", {{"uname", "新名字"}, {"sex", "1"}}, Signed::Encoded, kPlayer1)), 1);
  EXPECT_EQ(rows("SELECT uname FROM community_users WHERE uid = 1001")[0]["uname"], "新名字");
}

}  // namespace

namespace {

TEST_F(CommunityActsTest, ChannelsAreRankedInTwoPagesSearchedLiterallyAndCreatedOnce) {
  // Every category together fills two pages of the ranking; one category too.
  for (const char* act_name : {"show_category_hot_channel_list", "show_category_new_channel_list"}) {
    SCOPED_TRACE(act_name);
    // All categories together hold 32 channels: 20 on page 1 and 12 on page 2.
    auto all = act(act_name, {{"page", "1"}}, Signed::Plain)["data"];
    EXPECT_EQ(all["list"].size(), 20u);
    EXPECT_EQ(all.value("total", 0), 32);
    EXPECT_EQ(act(act_name, {{"page", "2"}}, Signed::Plain)["data"]["list"].size(), 12u);
    EXPECT_GT(act(act_name, {{"page", "2"}, {"category_id", "1"}}, Signed::Plain)["data"]["list"].size(), 0u);
  }
  auto hot = act("show_category_hot_channel_list", {{"page", "1"}}, Signed::Plain)["data"]["list"];
  EXPECT_EQ(hot[0].value("title", ""), "官方公告");

  auto search = [&](const std::string& title) { return act("search_channel", {{"title", title}}, Signed::None)["data"]; };
  EXPECT_EQ(search("霜庭").value("list_total", 0), 1);
  // A search for `%` or `_` matches the character itself, not any text, so nothing matches.
  EXPECT_EQ(search("%").value("list_total", -1), 0);  // a wildcard is a character like any other
  EXPECT_EQ(search("_").value("list_total", -1), 0);
  // An empty title finds nothing rather than every channel.
  EXPECT_EQ(search("").value("list_total", -1), 0);

  auto recommended = act("search_recommend_channel", {}, Signed::None)["data"]["list"];
  ASSERT_EQ(recommended.size(), 10u);
  // The first recommendation has `title_color` 1 and the tenth has 0.
  EXPECT_EQ(recommended[0].value("title_color", 0), 1);
  EXPECT_EQ(recommended[9].value("title_color", 1), 0);
  EXPECT_EQ(act("show_category_channel_list", {{"count", "100"}}, Signed::Plain)["data"]["list"].size(), 4u);

  Form channel = {{"title", "深夜食堂😀"}, {"description", "一起聊 吃的+喝的"},
                  {"thumb_url", "https://img.example/cover.jpg"}, {"category_id", "4"}};
  auto created = act("create_channel", channel, Signed::Message, kPlayer1);
  ASSERT_EQ(code(created), 1) << created.dump();
  EXPECT_EQ(created["data"].value("title", ""), "深夜食堂😀");
  EXPECT_EQ(search("深夜食堂").value("list_total", 0), 1);
  // The new channel belongs to the caller, uid 1001.
  EXPECT_EQ(number("SELECT uid FROM community_channels WHERE title = ?", {"深夜食堂😀"}), 1001);
  // Signed with the community key instead, the same title again, a title too long.
  Form community = channel;
  community["title"] = "另一个";
  community["_token"] = kPlayer1;
  // Signed after the token is set, with the community recipe, which create_channel refuses.
  community["_sign"] = services::communitySignature(community, "create_channel", false);
  EXPECT_EQ(postForm("community", "?app=api&mod=TvqApp&act=create_channel", community).body.find("签名错误") !=
                std::string::npos,
            true);
  // The title player1 already created answers -10 for player2.
  EXPECT_EQ(code(act("create_channel", channel, Signed::Message, kPlayer2)), -10);
  channel["title"] = "一二三四五六七八九十一二三四五六";
  // A 16-character title answers -11.
  EXPECT_EQ(code(act("create_channel", channel, Signed::Message, kPlayer2)), -11);
  channel["title"] = "好";
  channel["thumb_url"] = "file:///etc/passwd";
  // A file URL as thumbnail is refused with 0, even with a valid one-character title.
  EXPECT_EQ(code(act("create_channel", channel, Signed::Message, kPlayer2)), 0);
}

TEST_F(CommunityActsTest, TheRecommendedActivityIsAnsweredWithItsPictureOnTheMediaHost) {
  auto data = act("get_recommend_activity", {{"env", "prod"}}, Signed::Plain)["data"];
  EXPECT_EQ(data.value("is_active", 0), 1);
  // The seeded activity is active, with an http picture and a link to the activity page.
  EXPECT_EQ(data["activity"].value("id", ""), "spring-2027");
  EXPECT_EQ(data["activity"].value("animation_pic", "").rfind("http", 0), 0u);
  EXPECT_NE(data["activity"].value("url", "").find("/pages/activity.html"), std::string::npos);
  services->context().store().run("UPDATE community_recommend_activities SET is_active = 0", json::array());
  // With every activity switched off, `is_active` becomes 0.
  EXPECT_EQ(act("get_recommend_activity", {{"env", "prod"}}, Signed::Plain)["data"].value("is_active", 1), 0);
}

TEST_F(CommunityActsTest, TheConfigurationNamesTheActivityListPageOnThePagesHost) {
  // Empty if the key is missing, which fails the https check below.
  auto url = act("get_config", {{"env", "prod"}}, Signed::Plain)["data"].value("app_op_activity_list_page_url", "");
  EXPECT_EQ(url.rfind("https://", 0), 0u);
  EXPECT_NE(url.find("/pages/activities.html"), std::string::npos);
}

}  // namespace
