// The mission module over HTTPS: every act needs the caller's login and signature and shows or
// changes only the caller's own missions; a check-in counts once a day; reported actions earn
// their mission once; hostile paging is refused.
#include <nlohmann/json.hpp>

#include "services/core/community_sign.h"
#include "services/core/store.h"
#include "tests/services/services_fixture.h"

namespace missions_acts_test {

using nlohmann::json;
using Form = std::map<std::string, std::string>;

class CommunityMissionsTest : public test::KestrelServicesTest {
 protected:
  // Every mission act is signed in the plain mode; an empty token sends no _token field at all.
  json act(const std::string& name, Form form, const std::string& token) {
    if (!token.empty()) form["_token"] = token;
    form["_sign"] = services::communitySignature(form, name, false);
    auto reply = postForm("community", "?app=api&mod=TvqAppTask&act=" + name, form);
    EXPECT_EQ(reply.status, 200) << name << ": " << reply.body;
    return json::parse(reply.body, nullptr, false);
  }
  static int code(const json& reply) { return reply.is_object() ? reply.value("code", -1) : -1; }
  // The missions of the caller by tid: their status.
  std::map<std::string, int> statuses(const std::string& token) {
    std::map<std::string, int> out;
    auto data = act("user_task_list", {}, token)["data"];
    for (const char* member : {"period", "disposable"}) {
      for (const auto& mission : data["list"][member]) out[mission["tid"]] = mission["status"];
    }
    return out;
  }

  static constexpr const char* kPlayer1 = "seed-token-player1";  // uid 1001, 120 米粒, level 3
  static constexpr const char* kPlayer2 = "seed-token-player2";  // uid 1002
};

TEST_F(CommunityMissionsTest, EveryActNeedsTheCallersLoginAndSignature) {
  for (const char* name : {"user_task_list", "user_exp_history_list", "user_check_in_list", "check_in"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(code(act(name, {}, "")), -90001);
    EXPECT_EQ(code(act(name, {}, "no-such-token")), -90001);
    // This call carries a valid token but no _sign; json::parse here is called without disabling
    // exceptions, so a non-JSON body throws and fails the test.
    auto unsigned_ = postForm("community", std::string("?app=api&mod=TvqAppTask&act=") + name, {{"_token", kPlayer2}});
    EXPECT_EQ(json::parse(unsigned_.body).value("msg", ""), "签名错误");
  }
  // Nothing was signed in by the refused calls.
  EXPECT_TRUE(services->context().store().query("SELECT * FROM community_check_ins WHERE uid = 1002", json::array()).empty());
}

TEST_F(CommunityMissionsTest, TheTaskListShowsTheCallersLevelAndOwnMissions) {
  auto data = act("user_task_list", {}, kPlayer1)["data"];
  // current_level comes back as the string "3" while next_level is the number 4; the checks
  // compare the types too.
  EXPECT_EQ(data["current_level"], "3");
  EXPECT_EQ(data["exp_all"], 120);
  EXPECT_EQ(data["next_level"], 4);
  // Player 1 has 120 米粒 and needs 60 more, so level 4 starts at 180.
  EXPECT_EQ(data["up_need_exp"], 60);
  EXPECT_EQ(data["list"]["period"].size(), 7u);
  EXPECT_EQ(data["list"]["disposable"].size(), 5u);
  // The seed finished player 1's profile and channel missions; player 2's stay open.
  EXPECT_EQ(statuses(kPlayer1)["profile"], 1);
  EXPECT_EQ(statuses(kPlayer2)["profile"], 0);

  // A reported action earns its mission for the reporter only, once.
  auto first = act("do_custom_task", {{"action", "custom_bind_liuguang_lock"}}, kPlayer2);
  ASSERT_EQ(first["data"]["_task"].size(), 1u);
  EXPECT_EQ(first["data"]["_task"][0]["reward"], "米粒+10");
  EXPECT_TRUE(act("do_custom_task", {{"action", "custom_bind_liuguang_lock"}}, kPlayer2)["data"]["_task"].empty());
  EXPECT_EQ(statuses(kPlayer2)["lock"], 1);
  EXPECT_EQ(statuses(kPlayer1)["lock"], 0);
  // Player 2 starts with 15, so the one lock mission brings the total to 15 + 10 = 25.
  EXPECT_EQ(act("user_task_list", {}, kPlayer2)["data"]["exp_all"], 25);
  // An action no mission names, and a report without a login, earn nothing.
  EXPECT_TRUE(act("do_custom_task", {{"action", "no_such_action"}}, kPlayer2)["data"]["_task"].empty());
  // With an empty token act() sends no _token, so the report is anonymous.
  EXPECT_TRUE(act("do_custom_task", {{"action", "custom_share"}}, "")["data"]["_task"].empty());
}

// A profile edit finishes the novice profile mission once: the first edit earns its 5 米粒 and
// says so, later ones (and those of a player who finished it) earn and say nothing.
TEST_F(CommunityMissionsTest, AProfileEditEarnsTheProfileMissionOnceAndSaysOnlyWhatItGives) {
  auto& store = services->context().store();
  // The exp column may come back as a string, a null or an integer; each is read as a number, with
  // null taken as 0. rows.at(0) throws if the uid has no row.
  auto exp = [&](int uid) {
    auto rows = store.query("SELECT exp FROM community_users WHERE uid = ?", json::array({uid}));
    const auto& value = rows.at(0)["exp"];
    return value.is_string() ? std::stoll(value.get<std::string>()) : value.is_null() ? 0 : value.get<long long>();
  };
  auto records = [&](int uid) {
    return store.query("SELECT COUNT(*) AS n FROM community_exp_history WHERE uid = ? AND tid = 'profile'", json::array({uid}))
        .at(0)["n"]
        .get<long long>();
  };
  // update_user_info belongs to the TvqApp module and is signed in the encoded mode, so it is
  // posted here rather than through act().
  auto edit = [&](const char* token, const char* sex) {
    Form form = {{"sex", sex}, {"_token", token}};
    form["_sign"] = services::communitySignature(form, "update_user_info", true);
    auto reply = postForm("community", "?app=api&mod=TvqApp&act=update_user_info", form);
    return json::parse(reply.body, nullptr, false);
  };
  // The starting exp is read rather than assumed, and each later check is relative to it.
  const long long before = exp(1002);
  auto first = edit(kPlayer2, "1");
  ASSERT_EQ(code(first), 1);
  ASSERT_EQ(first["data"]["_task"].size(), 1u);
  EXPECT_EQ(first["data"]["_task"][0]["reward"], "米粒+5");
  EXPECT_EQ(first["data"]["_task"][0]["msg"], "完善个人资料");
  EXPECT_EQ(exp(1002), before + 5);
  EXPECT_EQ(records(1002), 1);
  EXPECT_EQ(statuses(kPlayer2)["profile"], 1);

  // The second edit changes sex to a different value, so it is a real edit that still earns
  // nothing.
  auto again = edit(kPlayer2, "2");
  ASSERT_EQ(code(again), 1);
  EXPECT_TRUE(again["data"]["_task"].empty());
  EXPECT_EQ(exp(1002), before + 5);
  EXPECT_EQ(records(1002), 1);

  // The seed already finished player 1's profile mission, so their edit must leave their exp
  // unchanged.
  const long long finished = exp(1001);
  auto done = edit(kPlayer1, "1");
  ASSERT_EQ(code(done), 1);
  EXPECT_TRUE(done["data"]["_task"].empty());
  EXPECT_EQ(exp(1001), finished);
}

TEST_F(CommunityMissionsTest, ACheckInCountsOnceADay) {
  auto before = act("user_check_in_list", {}, kPlayer2)["data"];
  EXPECT_EQ(before["is_today_check_in"], false);
  EXPECT_EQ(before["check_in_con_day_num"], 0);
  // The consecutive-day reward track has five steps, none finished before the first check-in.
  EXPECT_EQ(before["check_in_con_list"].size(), 5u);
  // The server's own current date is kept because it supplies today's day of the month for the
  // check-in list below.
  const std::string today = before["current_date"];

  auto signedIn = act("check_in", {}, kPlayer2);
  ASSERT_EQ(code(signedIn), 1);
  EXPECT_EQ(signedIn["data"]["_task"][0]["notice_type"], 1);
  auto again = act("check_in", {}, kPlayer2);
  // A second check-in on the same day is refused with code 0 and carries no _task.
  EXPECT_EQ(code(again), 0);
  EXPECT_EQ(again.value("msg", ""), "今天已经签到过了");
  EXPECT_FALSE(again.contains("data") && again["data"].contains("_task"));

  auto after = act("user_check_in_list", {}, kPlayer2)["data"];
  EXPECT_EQ(after["is_today_check_in"], true);
  EXPECT_EQ(after["check_in_con_day_num"], 1);
  // For a date written as year-month-day, substr(8) is the two-digit day, and stoi turns a day
  // such as "07" into 7; the list holds only today.
  EXPECT_EQ(after["check_in_list"], json::array({std::stoi(today.substr(8))}));
  EXPECT_EQ(after["check_in_con_list"][0]["is_finish"], true);
  EXPECT_EQ(after["check_in_con_list"][1]["is_finish"], false);
  // Earned once: 15 + 2, one record; player 1 is untouched.
  EXPECT_EQ(act("user_task_list", {}, kPlayer2)["data"]["exp_all"], 17);
  auto history = act("user_exp_history_list", {}, kPlayer2)["data"];
  EXPECT_EQ(history["list_total"], 1);
  // The only record this month is the check-in's 2, even though the total is 17.
  EXPECT_EQ(history["exp_month"], 2);
  EXPECT_EQ(act("user_check_in_list", {}, kPlayer1)["data"]["is_today_check_in"], false);
  // The profile says it too.
  auto user = postForm("community", "?app=api&mod=TvqApp&act=user_info",
                       {{"_token", kPlayer2}, {"_sign", services::communitySignature({{"_token", kPlayer2}}, "user_info", false)}});
  // user_info reports today's check-in as the integer 1, while user_check_in_list reports the
  // boolean true.
  EXPECT_EQ(json::parse(user.body)["data"]["is_today_check_in"], 1);
}

TEST_F(CommunityMissionsTest, TheHistoryPagesTheCallersRecordsNewestFirst) {
  auto first = act("user_exp_history_list", {{"page", "1"}, {"count", "10"}}, kPlayer1)["data"];
  // Player 1 has 15 records, so pages of 10 give 10 on page 1 and 15 − 10 = 5 on page 2.
  EXPECT_EQ(first["list_total"], 15);
  ASSERT_EQ(first["list"].size(), 10u);
  EXPECT_EQ(first["list"][0]["format_day"], "2026-12-02");
  // The newest record earned 2, returned as the string "2".
  EXPECT_EQ(first["list"][0]["exp"], "2");
  auto last = act("user_exp_history_list", {{"page", "2"}, {"count", "10"}}, kPlayer1)["data"];
  ASSERT_EQ(last["list"].size(), 5u);
  EXPECT_EQ(last["list"][4]["period"], 1);  // the oldest: a novice mission
  EXPECT_TRUE(act("user_exp_history_list", {}, kPlayer2)["data"]["list"].empty());

  // Each hostile form sets a single key: a non-number page, a count of 0 or 51 (while 10 is
  // accepted), a 20-digit page beyond 64-bit range, and a page carrying SQL text.
  for (const Form& hostile : {Form{{"page", "x"}}, Form{{"count", "0"}}, Form{{"count", "51"}},
                              Form{{"page", "99999999999999999999"}}, Form{{"page", "1; DROP TABLE community_users"}}}) {
    EXPECT_EQ(code(act("user_exp_history_list", hostile, kPlayer1)), 0) << hostile.begin()->second;
  }
  // The count of 15 is unchanged after the SQL-bearing page.
  EXPECT_EQ(act("user_exp_history_list", {}, kPlayer1)["data"]["list_total"], 15);
}

}  // namespace missions_acts_test
