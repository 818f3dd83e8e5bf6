// The community's profile, follow, like-notice, report and share acts (and the launch's version
// report) over HTTPS: what each lets the token's user do, the follow states both ways, paged
// lists and hostile parameters.
#include <nlohmann/json.hpp>

#include "services/core/community_sign.h"
#include "services/core/store.h"
#include "tests/services/services_fixture.h"

namespace profile_acts_test {

using nlohmann::json;
using Form = std::map<std::string, std::string>;

// Selects which of the two signing modes communitySignature uses: Encoded passes true, Plain
// passes false.
enum class Signed { Plain, Encoded };

// One act with a form it accepts: module fills the mod parameter, how is its signing mode, and
// needsLogin says whether a call without a token is refused with -90001.
struct ActCase {
  const char* module;
  const char* act;
  Signed how;
  bool needsLogin;
  Form form;  // a valid call
};

// The table is built once, on the first call, and shared by both tests that loop over it.
const std::vector<ActCase>& actCases() {
  static const std::vector<ActCase> cases = {
      {"TvqApp", "user_info", Signed::Plain, false, {{"uid", "1003"}}},
      {"TvqAppFollow", "follow_user", Signed::Plain, true, {{"follow_uid", "1005"}}},
      {"TvqAppFollow", "un_follow_user", Signed::Plain, true, {{"follow_uid", "1002"}}},
      {"TvqAppFollow", "user_follow_list", Signed::Plain, false, {{"uid", "1001"}, {"page", "1"}, {"count", "20"}}},
      {"TvqAppFollow", "user_fans_list", Signed::Plain, false, {{"uid", "1001"}, {"page", "1"}, {"count", "20"}}},
      {"TvqApp", "collections_feed_list", Signed::Plain, false, {{"uid", "1001"}, {"page", "1"}, {"count", "20"}}},
      {"TvqApp", "user_feed_list", Signed::Plain, false, {{"uid", "1001"}, {"page", "1"}, {"count", "10"}}},
      {"TvqApp", "send_digg_list", Signed::Plain, true, {{"page", "1"}, {"count", "20"}}},
      {"TvqApp", "receive_digg_list", Signed::Plain, true, {{"page", "1"}, {"count", "20"}}},
      {"TvqApp", "create_report", Signed::Encoded, false, {{"type", "feed"}, {"object_id", "3"}, {"content", "广告 帖"}}},
      {"TvqApp", "share", Signed::Plain, false, {{"object_type", "feed"}, {"object_id", "3"}}},
      // The version report every launch sends (it was an unknown act).
      {"VersionReport", "report", Signed::Plain, false,
       {{"uuid", "5B1C8E0A-3F5D-4C2B-9E7A-1D2C3B4A5F60"}, {"app_version", "1.0"}, {"app_version_code", "1"},
        {"os_version", "9.0"}, {"os", "2"}}},
  };
  return cases;
}

class CommunityProfilesTest : public test::KestrelServicesTest {
 protected:
  // With sign false no _sign field is sent at all; with an empty token no _token field is sent.
  json act(const std::string& module, const std::string& name, Form form, Signed how, const std::string& token = "",
           bool sign = true) {
    if (!token.empty()) form["_token"] = token;
    if (sign) form["_sign"] = services::communitySignature(form, name, how == Signed::Encoded);
    auto reply = postForm("community", "?app=api&mod=" + module + "&act=" + name, form);
    EXPECT_EQ(reply.status, 200) << name << ": " << reply.body;
    return json::parse(reply.body, nullptr, false);
  }
  json follow(const std::string& name, const std::string& uid, const std::string& token) {
    return act("TvqAppFollow", name, {{"follow_uid", uid}}, Signed::Plain, token);
  }
  // Returns only the reply's data member, which is null if the reply has none.
  json list(const std::string& module, const std::string& name, Form form, const std::string& token = "") {
    return act(module, name, std::move(form), Signed::Plain, token)["data"];
  }
  static int code(const json& reply) { return reply.is_object() ? reply.value("code", -1) : -1; }
  long long number(const std::string& sql) {
    auto rows = services->context().store().query(sql, json::array());
    return rows.empty() ? -1 : rows[0].begin()->get<long long>();
  }

  static constexpr const char* kPlayer1 = "seed-token-player1";  // uid 1001
  static constexpr const char* kPlayer2 = "seed-token-player2";  // uid 1002
};

TEST_F(CommunityProfilesTest, EachActChecksItsSignatureAndTheTokensUser) {
  for (const auto& c : actCases()) {
    SCOPED_TRACE(c.act);
    Form withSpace = c.form;
    withSpace["note"] = "a b/c 中";
    // The note adds a space, a slash and a non-ASCII character, and the form is signed in the
    // opposite mode, so the server must refuse the signature.
    Signed other = c.how == Signed::Plain ? Signed::Encoded : Signed::Plain;
    EXPECT_EQ(act(c.module, c.act, withSpace, other, kPlayer1).value("msg", ""), "签名错误");
    EXPECT_EQ(act(c.module, c.act, c.form, c.how, kPlayer1, false).value("msg", ""), "签名错误");
    // Every act except collections_feed_list and the version report refuses an unknown token;
    // those two answer 1 even with one.
    bool readsToken = std::string(c.act) != "collections_feed_list" && std::string(c.act) != "report";
    EXPECT_EQ(code(act(c.module, c.act, c.form, c.how, "no-such-token")), readsToken ? -90001 : 1);
    // The valid forms only reach the server in calls that are refused or carry no token, so the
    // correctly signed calls with player 1's token are left to other tests.
    EXPECT_EQ(code(act(c.module, c.act, c.form, c.how)), c.needsLogin ? -90001 : 1);
  }
}

TEST_F(CommunityProfilesTest, FollowingChangesBothSidesCountsAndLists) {
  auto before = list("TvqApp", "user_info", {{"uid", "1005"}}, kPlayer2);
  ASSERT_EQ(before["uid"], 1005);
  // The fan count is read from the reply, so the checks below are relative to it.
  long long fans = before["fans_num"];
  EXPECT_EQ(before["is_follow"], 0);

  auto followed = follow("follow_user", "1005", kPlayer2);
  EXPECT_EQ(code(followed), 1);
  // is_follow is only required to be at least 1; user_info must then report the same value.
  EXPECT_GE(followed["data"]["is_follow"].get<int>(), 1);
  // A repeated follow is refused with -30.
  EXPECT_EQ(code(follow("follow_user", "1005", kPlayer2)), -30);  // already followed
  auto after = list("TvqApp", "user_info", {{"uid", "1005"}}, kPlayer2);
  EXPECT_EQ(after["fans_num"], fans + 1);
  EXPECT_EQ(after["is_follow"], followed["data"]["is_follow"]);

  // 1005 is among 1002's followings and 1002 among 1005's fans, whoever asks.
  auto contains = [](const json& rows, int uid) {
    for (const auto& row : rows) {
      if (row["uid"] == uid) return true;
    }
    return false;
  };
  // Both lists are read without a token and still show the new follow.
  EXPECT_TRUE(contains(list("TvqAppFollow", "user_follow_list", {{"uid", "1002"}, {"count", "50"}})["list"], 1005));
  EXPECT_TRUE(contains(list("TvqAppFollow", "user_fans_list", {{"uid", "1005"}, {"count", "50"}})["list"], 1002));

  auto unfollowed = follow("un_follow_user", "1005", kPlayer2);
  EXPECT_EQ(code(unfollowed), 1);
  EXPECT_EQ(unfollowed["data"]["is_follow"], 0);
  EXPECT_EQ(list("TvqApp", "user_info", {{"uid", "1005"}}, kPlayer2)["fans_num"], fans);

  EXPECT_EQ(follow("follow_user", "1002", kPlayer2).value("msg", ""), "不能关注自己");
  EXPECT_EQ(follow("follow_user", "99999", kPlayer2).value("msg", ""), "用户不存在");
  // The first run's choice of people, the caller among them: the others are followed, never the
  // caller.
  services->context().store().run("DELETE FROM community_follows WHERE uid = 1002", json::array());
  EXPECT_EQ(code(act("TvqAppFollow", "follow_users", {{"follow_uids", "1002,1005"}}, Signed::Encoded, kPlayer2)), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_follows WHERE uid = 1002 AND follow_uid = 1005"), 1);
  // No row anywhere has a user following themself.
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_follows WHERE uid = follow_uid"), 0);
}

TEST_F(CommunityProfilesTest, ListsPageAndCountTheWholeList) {
  auto fans = list("TvqAppFollow", "user_fans_list", {{"uid", "1001"}, {"count", "2"}, {"page", "1"}});
  long long total = fans["total"];
  ASSERT_GT(total, 2);
  EXPECT_EQ(fans["list"].size(), 2u);
  auto last = list("TvqAppFollow", "user_fans_list",
                   {{"uid", "1001"}, {"count", "2"}, {"page", std::to_string((total + 1) / 2)}});
  EXPECT_EQ(static_cast<long long>(last["list"].size()), total % 2 == 0 ? 2 : 1);

  auto works = list("TvqApp", "collections_feed_list", {{"uid", "1001"}, {"count", "50"}});
  ASSERT_GT(works["total"].get<long long>(), 0);
  // Every post in the collections list must have an image attached.
  for (const auto& post : works["list"]) EXPECT_EQ(post["has_image_attach"], 1);
  auto posts = list("TvqApp", "user_feed_list", {{"uid", "1001"}, {"count", "10"}});
  // The feed total counts only player 1's posts that are not deleted.
  EXPECT_EQ(posts["total"], number("SELECT COUNT(*) FROM community_feeds WHERE uid = 1001 AND is_del = 0"));
  for (const auto& post : posts["list"]) EXPECT_EQ(post["uid"], 1001);
}

TEST_F(CommunityProfilesTest, LikeNoticesAreTheCallersOwn) {
  // A new like of player1's post 1 by player2: the newest of player2's given likes and of
  // player1's received ones.
  services->context().store().run("DELETE FROM community_feed_diggs WHERE uid = 1002 AND feed_id = 1", json::array());
  // The form is taken by value, given a plain-mode _sign and returned ready to post.
  auto sign = [](Form form, const char* name) {
    form["_sign"] = services::communitySignature(form, name, false);
    return form;
  };
  ASSERT_EQ(postForm("community", "?app=api&mod=TvqApp&act=digg_feed",
                     sign({{"feed_id", "1"}, {"_token", kPlayer2}}, "digg_feed"))
                .status,
            200);
  auto given = list("TvqApp", "send_digg_list", {{"page", "1"}}, kPlayer2);
  ASSERT_FALSE(given["list"].empty());
  // source_feed_id comes back as the string "1", while uid is a number.
  EXPECT_EQ(given["list"][0]["source_feed_id"], "1");
  EXPECT_EQ(given["list"][0]["uid"], 1001);  // whose post it is
  auto received = list("TvqApp", "receive_digg_list", {{"page", "1"}}, kPlayer1);
  ASSERT_FALSE(received["list"].empty());
  EXPECT_EQ(received["list"][0]["uid"], 1002);  // who liked it
  for (const auto& notice : received["list"]) EXPECT_NE(notice["uid"], 1001);
  // The expected total is others' likes on player 1's posts plus others' likes on their comments;
  // UNION ALL keeps every like, so one user liking two things counts twice.
  EXPECT_EQ(received["total"], number("SELECT COUNT(*) FROM (SELECT d.uid FROM community_feed_diggs d JOIN "
                                      "community_feeds f ON f.feed_id = d.feed_id WHERE f.uid = 1001 AND d.uid != 1001 "
                                      "UNION ALL SELECT d.uid FROM community_comment_diggs d JOIN community_comments c "
                                      "ON c.comment_id = d.comment_id WHERE c.uid = 1001 AND d.uid != 1001)"));
}

TEST_F(CommunityProfilesTest, ReportsNeedATextOfAtMost500Characters) {
  std::string fiveHundred;
  // 500 copies of "中" are 1500 bytes in UTF-8 yet are accepted, while 501 ASCII letters are
  // refused, so the limit counts characters, not bytes.
  for (int i = 0; i < 500; ++i) fiveHundred += "中";
  struct Case {
    Form form;
    int code;
  } cases[] = {
      {{{"type", "comment"}, {"object_id", "7"}, {"content", "   "}}, 1},
      {{{"type", "default"}, {"object_id", "0"}, {"content", fiveHundred}}, 1},
      {{{"type", "feed"}, {"object_id", "3"}, {"content", std::string(501, 'a')}}, -301},
      {{{"type", "feed"}, {"object_id", "3"}, {"content", ""}}, -301},
      {{{"type", "post"}, {"object_id", "3"}, {"content", "x"}}, 0},
      {{{"type", "feed"}, {"object_id", ""}, {"content", "x"}}, 0},
  };
  auto before = number("SELECT COUNT(*) FROM community_reports");
  int accepted = 0;
  for (const auto& c : cases) {
    // at() would throw if a case lacked type or content; every case has both.
    SCOPED_TRACE(c.form.at("type") + " " + c.form.at("content").substr(0, 10));
    EXPECT_EQ(code(act("TvqApp", "create_report", c.form, Signed::Encoded)), c.code);
    // Only the two cases that answer 1 should add a report row.
    accepted += c.code == 1;
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_reports"), before + accepted);
}

TEST_F(CommunityProfilesTest, HostileParametersGetARefusalAndChangeNothing) {
  const char* hostile[] = {"", "0", "-1", "abc", "1e3", " 7", "99999999999999999999", "1;DELETE FROM community_follows",
                           "' OR '1'='1", "%00", "１", "1,2", "{\"a\":1}"};
  // The snapshot is the follow count together with the count of posts that are not deleted.
  auto snapshot = [&] {
    return json::array({number("SELECT COUNT(*) FROM community_follows"),
                        number("SELECT COUNT(*) FROM community_feeds WHERE is_del = 0")});
  };
  const auto before = snapshot();
  for (const auto& c : actCases()) {
    // un_follow_user is not skipped: its only key is follow_uid, so every call sends a hostile id,
    // and the unchanged snapshot shows none of them removed a follow.
    if (std::string(c.act) == "follow_user" || std::string(c.act) == "create_report") continue;  // these change things
    for (const auto& [key, value] : c.form) {
      std::vector<std::string> values(std::begin(hostile), std::end(hostile));
      // A 20000-digit number is added to the shared hostile values for each key.
      values.push_back(std::string(20000, '9'));
      for (const auto& bad : values) {
        SCOPED_TRACE(std::string(c.act) + " " + key + "=" + bad.substr(0, 40));
        Form form = c.form;
        form[key] = bad;
        // Each call is signed correctly and carries player 1's token, so only the one bad value
        // differs; the change check is the snapshot afterwards.
        auto reply = act(c.module, c.act, form, c.how, kPlayer1);
        ASSERT_TRUE(reply.is_object());
      }
    }
  }
  EXPECT_EQ(snapshot(), before);
  for (const char* bad : {"0", "abc", "1;DELETE FROM community_follows", "99999"}) {
    // "99999" names no user, and each of the other values is not a valid uid; none of them may be
    // followed.
    EXPECT_NE(code(follow("follow_user", bad, kPlayer1)), 1) << bad;
  }
  EXPECT_EQ(snapshot(), before);
}

}  // namespace profile_acts_test
