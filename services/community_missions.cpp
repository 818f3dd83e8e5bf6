// The mission module: missions earn experience ("米粒") once (novice missions, period 1) or once a
// day (growth missions, period 2); every earning is one row of community_exp_history and adds to
// the user's "exp", from which the level follows. Days are the publisher's days (UTC+8).
#include "services/community_missions.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/base/json.h"
#include "services/core/request.h"
#include "services/core/store.h"
#include "services/core/texts.h"

namespace services {

// Each mission's tid is unique. The history rows are the only record of earnings, and missionDone
// reads them. Check-ins keep one row per user and day text.
const char* const kCommunityMissionTables[] = {
    "CREATE TABLE IF NOT EXISTS community_missions (tid TEXT PRIMARY KEY, task_name TEXT, task_desc TEXT, "
    "period INTEGER, action_name TEXT, url TEXT, condition TEXT, exp INTEGER, sort INTEGER, pic_url TEXT)",
    "CREATE TABLE IF NOT EXISTS community_exp_history (record_id INTEGER PRIMARY KEY, uid INTEGER, tid TEXT, "
    "exp INTEGER, create_time INTEGER, format_day TEXT)",
    "CREATE TABLE IF NOT EXISTS community_check_ins (uid INTEGER, day TEXT, PRIMARY KEY (uid, day))",
    nullptr,
};

namespace {

using nlohmann::json;

// Code the app reads as a login that must be renewed, returned when a report's _token names no
// user.
constexpr int kMissionTokenExpired = -90001;
// Upper bound of the history list's "count".
constexpr long long kMissionMostPerPage = 50;
// Eight hours in seconds, added before cutting time into days so that days turn at the publisher's
// midnight.
constexpr double kPublisherUtcOffset = 8 * 3600;
constexpr const char* kCheckInAction = "check_in";
// Mission reports anyone may send: the action's length (UTF-16 units), and how many per client
// address and per account within a window of seconds.
constexpr size_t kLongestMissionAction = 64;
constexpr int kMissionReportsPerWindow = 60;
constexpr int kMissionReportsPerAccount = 30;
constexpr double kMissionReportWindow = 600;
// The experience at which each level begins: level 1 at 0, …, level 15 (the top) at 9999.
constexpr std::array<long long, 15> kLevelFloors = {0, 30, 100, 180, 250, 400, 600, 800, 1200, 1500, 2000, 3000, 5000, 8000, 9999};
// The reward strip: the consecutive days of each step and the picture's reward.
struct CheckInStep {
  int days;
  const char* reward;
};
constexpr std::array<CheckInStep, 5> kCheckInSteps = {{{1, "米粒+2"}, {2, "米粒+3"}, {3, "米粒+5"}, {5, "米粒+8"}, {7, "米粒+10"}}};
// The bonus experience for reaching each step's day count, by the same index as kCheckInSteps: day
// 1 adds 0, day 2 adds 1, up to day 7 adding 8.
constexpr std::array<long long, 5> kCheckInStepBonus = {0, 1, 3, 6, 8};

// Zero-padded year-month-day text is the day key in community_check_ins and format_day. Code
// elsewhere cuts it with substr(0, 7) for the month and substr(8) for the day.
struct MissionDay {
  int year, month, day;
  std::string text() const {
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
    return out;
  }
};

// The civil date of a day number counted from 1970-01-01.
MissionDay missionCivilDay(long long days) {
  // Shifts the count so years start in March and the leap day ends a year. Day 0 traces to era 4,
  // doe 135080, yoe 369, doy 306 and mp 10, which gives day 1, month 1 and year 369 + 1600 + 1 =
  // 1970.
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

long long missionDayNumber(double seconds) {
  const double local = seconds + kPublisherUtcOffset;
  // For a non-negative local time this is the floor of local over 86400. For example, 57600
  // seconds, which is 16:00 UTC, becomes local 86400 and so day 1, already the next publisher's
  // day.
  return static_cast<long long>(local >= 0 ? local / 86400 : local / 86400 - 1);
}

std::string missionToday(Context& context) { return missionCivilDay(missionDayNumber(context.now())).text(); }

// The caller's uid, or null when no user row is attached to the call.
json missionCaller(const CommunityCall& call) { return call.user.is_object() ? call.user.value("uid", json()) : json(); }

// Integer exp is read directly. String exp, which experienceEarn writes, is parsed within 0 to
// 2^40, and anything else counts as 0.
long long missionExpOf(const json& userRow) {
  auto exp = userRow.value("exp", json());
  if (exp.is_number_integer()) return base::JSON::asInteger(exp);
  if (exp.is_string()) return parseInteger(exp.get<std::string>(), 0, 1LL << 40).value_or(0);
  return 0;
}

// The highest floor not above exp gives the level. For example, 450 reaches the floor 400 at index
// 5, so it is level 6.
long long missionLevelOf(long long exp) {
  long long level = 1;
  for (size_t i = 0; i < kLevelFloors.size(); ++i) {
    if (exp >= kLevelFloors[i]) level = static_cast<long long>(i) + 1;
  }
  return level;
}

// No row gives an empty object, which missionExpOf reads as 0 exp and so level 1.
json missionUserRow(Context& context, const json& uid) {
  auto rows = context.store().query("SELECT * FROM community_users WHERE uid = ?", json::array({uid}));
  return rows.empty() ? json::object() : rows[0];
}

// Whether the mission is finished: ever (novice) or today (growth).
bool missionDone(Context& context, const json& uid, const json& mission, const std::string& today) {
  // Any period other than 1 counts as daily, and a daily mission is done only when a history row
  // carries today's format_day.
  const bool daily = base::JSON::integer(mission, "period") != 1;
  const std::string sql = std::string("SELECT 1 FROM community_exp_history WHERE uid = ? AND tid = ?") +
                          (daily ? " AND format_day = ?" : "");
  json params = json::array({uid, mission["tid"]});
  if (daily) params.push_back(today);
  return !context.store().query(sql, params).empty();
}

// Adds `exp` to the user's experience under the record `tid`: one history row, the user's exp
// and level.
void experienceEarn(Context& context, const json& uid, const json& tid, long long exp, const std::string& today) {
  auto& store = context.store();
  store.run("INSERT INTO community_exp_history (uid, tid, exp, create_time, format_day) VALUES (?, ?, ?, ?, ?)",
            {uid, tid, exp, static_cast<long long>(context.now()), today});
  // The history row is written first and the total read afterwards as separate statements, so the
  // sum is right only while no other earning runs between them, as inside the store's exclusive
  // section.
  const long long total = missionExpOf(missionUserRow(context, uid)) + exp;
  store.run("UPDATE community_users SET exp = ?, current_level = ? WHERE uid = ?",
            {std::to_string(total), std::to_string(missionLevelOf(total)), uid});
}

// Earns a mission's experience for the user: one record, the user's exp and level; false when it
// was finished already. Runs inside the store's exclusive section of the caller.
bool missionEarn(Context& context, const json& uid, const json& mission, long long exp, const std::string& today) {
  if (missionDone(context, uid, mission, today)) return false;
  experienceEarn(context, uid, mission["tid"], exp, today);
  return true;
}

// The first mission with that action_name, or null when none has it.
json missionByAction(Context& context, const std::string& action) {
  auto rows = context.store().query("SELECT * FROM community_missions WHERE action_name = ?", json::array({action}));
  return rows.empty() ? json() : rows[0];
}

// Null becomes "", and non-string values go through jsonText, so every mission field in a reply is
// text.
std::string missionText(const json& value) {
  if (value.is_null()) return {};
  return value.is_string() ? value.get<std::string>() : jsonText(value);
}

// The count fields are fixed at one step: num is "1", and current_num follows done.
json missionJSON(Context& context, const json& uid, const json& row, const std::string& today) {
  const bool done = missionDone(context, uid, row, today);
  return {{"tid", missionText(row["tid"])},
          {"task_name", missionText(row["task_name"])},
          {"task_desc", missionText(row["task_desc"])},
          {"status", done ? 1 : 0},
          {"url", missionText(row["url"])},
          {"condition", missionText(row["condition"])},
          {"action_name", missionText(row["action_name"])},
          {"period", missionText(row["period"])},
          {"num", "1"},
          {"current_num", done ? "1" : "0"},
          {"sort", missionText(row["sort"])},
          {"pic_url", missionText(row["pic_url"])},
          {"create_time", ""},
          {"format_day", done && base::JSON::integer(row, "period") != 1 ? today : ""}};
}

// The level figures of the user: current_level, exp_all, next_level, up_need_exp (0 at the top).
json missionLevelJSON(const json& userRow) {
  const long long exp = missionExpOf(userRow);
  const long long level = missionLevelOf(exp);
  // At level 15 next_level stays 15 and up_need_exp is 0. Otherwise kLevelFloors[level] is the
  // next floor: exp 450 at level 6 needs 600 - 450 = 150.
  const bool top = level >= static_cast<long long>(kLevelFloors.size());
  return {{"current_level", std::to_string(level)},
          {"exp_all", exp},
          {"next_level", top ? level : level + 1},
          {"up_need_exp", top ? 0 : kLevelFloors[static_cast<size_t>(level)] - exp}};
}

// The consecutive days signed up to today (or up to yesterday while today is not signed).
long long checkInStreak(Context& context, const json& uid) {
  long long day = missionDayNumber(context.now());
  auto signedOn = [&](long long number) {
    return !context.store()
                .query("SELECT 1 FROM community_check_ins WHERE uid = ? AND day = ?", {uid, missionCivilDay(number).text()})
                .empty();
  };
  // An unsigned today does not break the streak, because counting starts at yesterday.
  if (!signedOn(day)) --day;
  long long streak = 0;
  while (signedOn(day - streak) && streak < 3660) ++streak;
  return streak;
}

// A reward of a reply's "_task" list: a toast (notice type 1) or a picture alert (2).
json rewardItem(const std::string& tid, const std::string& message, const std::string& reward, long long exp,
                int noticeType = 1) {
  return {{"tid", tid}, {"msg", message}, {"reward", reward}, {"exp", exp}, {"notice_type", noticeType}};
}

}  // namespace

std::optional<json> earnMissionOfAction(Context& context, const json& uid, const std::string& action) {
  auto mission = missionByAction(context, action);
  // Nothing is earned for an anonymous caller or an action that names no mission.
  if (uid.is_null() || mission.is_null()) return std::nullopt;
  const long long exp = base::JSON::integer(mission, "exp");
  // nullopt also when the mission is already done, ever for a novice mission or today for a daily
  // one.
  if (!missionEarn(context, uid, mission, exp, missionToday(context))) return std::nullopt;
  return rewardItem(missionText(mission["tid"]), missionText(mission["task_name"]), "米粒+" + std::to_string(exp), exp);
}

json earnLikeReward(Context& context, const json& uid) {
  // No done check: each call adds another history row and more experience.
  experienceEarn(context, uid, kLikeRewardTid, kLikeRewardExp, missionToday(context));
  return rewardItem(kLikeRewardTid, kLikeRewardName, "经验+" + std::to_string(kLikeRewardExp), kLikeRewardExp);
}

bool checkedInToday(Context& context, const json& uid) {
  // Anonymous callers are never checked in.
  if (uid.is_null()) return false;
  return !context.store()
              .query("SELECT 1 FROM community_check_ins WHERE uid = ? AND day = ?", {uid, missionToday(context)})
              .empty();
}

Reply userTaskList(CommunityCall& call) {
  auto& context = call.context;
  auto uid = missionCaller(call);
  const std::string today = missionToday(context);
  json period = json::array(), disposable = json::array();
  for (const auto& row : context.store().query("SELECT * FROM community_missions ORDER BY sort, tid", json::array())) {
    (base::JSON::integer(row, "period") == 1 ? disposable : period).push_back(missionJSON(context, uid, row, today));
  }
  json data = missionLevelJSON(missionUserRow(context, uid));
  data["list"] = {{"period", period}, {"disposable", disposable}};
  return Reply::codeMsg(1, "", data);
}

// A finished action, reported by anyone: an action name of 1 to kLongestMissionAction
// characters; past kMissionReportsPerWindow from one address or kMissionReportsPerAccount
// from one account within kMissionReportWindow seconds, nothing is recorded.
Reply doCustomTask(CommunityCall& call) {
  auto& context = call.context;
  std::string token = call.parameter("_token");
  std::string action = call.parameter("action");
  if (!isTextWithin(action, 1, kLongestMissionAction)) return Reply::codeMsg(0, "参数错误");
  // A token must name a user: rewards are the user's, whichever of their tokens reports.
  json uid;
  // Without a token the report is anonymous. It is rate-limited by address and recorded, but earns
  // nothing.
  if (!token.empty()) {
    auto user = userForToken(context, token);
    if (!user) return Reply::codeMsg(kMissionTokenExpired, "登录已过期，请重新登录");
    uid = (*user)["uid"];
  }
  // Once the account limit refuses, the || ends there and the address limit is not consulted.
  if ((!uid.is_null() &&
       !context.allowAct("mission-report-account", uid.dump(), kMissionReportsPerAccount, kMissionReportWindow)) ||
      !context.allowAct("mission-report", call.request.remoteAddress, kMissionReportsPerWindow, kMissionReportWindow)) {
    return Reply::codeMsg(0, "操作太频繁，请稍后再试");
  }
  auto& store = context.store();
  json tasks = json::array();
  store.exclusively([&] {
    // Anonymous reports are stored under "" and users under their uid's JSON text; OR IGNORE lets
    // a repeat leave the table as it was.
    const std::string reporter = uid.is_null() ? std::string() : uid.dump();
    store.run("INSERT OR IGNORE INTO community_task_done (uid, action) VALUES (?, ?)", {reporter, action});
    // check_in earns only through checkIn, so a report cannot take the check-in reward or its step
    // bonus.
    if (uid.is_null() || action == kCheckInAction) return true;
    if (auto task = earnMissionOfAction(context, uid, action)) tasks.push_back(*task);
    return true;
  });
  return Reply::codeMsg(1, "", {{"_task", tasks}});
}

Reply userExpHistoryList(CommunityCall& call) {
  auto page = community::pageNumberOf(call);
  // count defaults to 10 when absent, and a value outside 1 to 50 is a parameter error.
  auto count = call.has("count") ? parseInteger(call.parameter("count"), 1, kMissionMostPerPage)
                                 : std::optional<long long>(10);
  if (!page || !count || *page > 1000000) return Reply::codeMsg(0, "参数错误");
  auto& context = call.context;
  auto uid = missionCaller(call);
  json list = json::array();
  // The newest entries come first, and record_id orders entries of the same second. Page 3 with
  // count 10 skips 20 rows.
  for (const auto& row : context.store().query(
           "SELECT h.*, m.task_name, m.task_desc, m.action_name, m.period FROM community_exp_history h LEFT JOIN "
           "community_missions m ON m.tid = h.tid WHERE h.uid = ? ORDER BY h.create_time DESC, h.record_id DESC "
           "LIMIT ? OFFSET ?",
           {uid, *count, (*page - 1) * *count})) {
    // A like reward has no mission row, so the join leaves task_name null and the name comes from
    // kLikeRewardName.
    const bool like = row["task_name"].is_null() && missionText(row["tid"]) == kLikeRewardTid;
    list.push_back({{"task_name", like ? std::string(kLikeRewardName) : missionText(row["task_name"])},
                    {"task_desc", missionText(row["task_desc"])},
                    {"action_name", missionText(row["action_name"])},
                    {"create_time", missionText(row["create_time"])},
                    {"format_day", missionText(row["format_day"])},
                    {"exp", missionText(row["exp"])},
                    {"period", row["period"].is_number() ? base::JSON::asInteger(row["period"]) : 2}});
  }
  json data = missionLevelJSON(missionUserRow(context, uid));
  // The "YYYY-MM" of today, matched against the first seven characters of each row's format_day.
  const std::string month = missionToday(context).substr(0, 7);
  auto sum = context.store().query(
      "SELECT COALESCE(SUM(exp), 0) AS n FROM community_exp_history WHERE uid = ? AND substr(format_day, 1, 7) = ?",
      {uid, month});
  data["exp_month"] = sum.empty() ? 0 : base::JSON::integer(sum[0], "n");
  // Counts all of the user's rows, not one page, so the app can page through the history.
  data["list_total"] =
      community::rowCount(context, "SELECT COUNT(*) AS n FROM community_exp_history WHERE uid = ?", json::array({uid}));
  data["list"] = list;
  return Reply::codeMsg(1, "", data);
}

Reply userCheckInList(CommunityCall& call) {
  auto& context = call.context;
  auto uid = missionCaller(call);
  const std::string today = missionToday(context);
  const long long streak = checkInStreak(context, uid);
  json strip = json::array();
  for (const auto& step : kCheckInSteps) {
    // A step is finished once the current streak reaches its day count.
    strip.push_back({{"reward", step.reward}, {"pic_url", ""}, {"is_finish", streak >= step.days}});
  }
  json days = json::array();
  for (const auto& row : context.store().query("SELECT day FROM community_check_ins WHERE uid = ? AND substr(day, 1, 7) = ? "
                                               "ORDER BY day",
                                               {uid, today.substr(0, 7)})) {
    // Characters from index 8 on are the day of the month, so a day text ending in "-07" gives 7,
    // and one that does not parse gives 0.
    days.push_back(parseInteger(row["day"].get<std::string>().substr(8), 1, 31).value_or(0));
  }
  return Reply::codeMsg(1, "", {{"current_date", today},
                                {"is_today_check_in", checkedInToday(context, uid)},
                                {"check_in_con_day_num", streak},
                                {"check_in_con_list", strip},
                                {"check_in_list", days}});
}

Reply checkIn(CommunityCall& call) {
  auto& context = call.context;
  auto uid = missionCaller(call);
  const std::string today = missionToday(context);
  auto& store = context.store();
  bool first = false;
  json tasks = json::array();
  store.exclusively([&] {
    // Checked and written while no other request may use the store: one check-in a day.
    first = !checkedInToday(context, uid);
    if (!first) return true;
    store.run("INSERT INTO community_check_ins (uid, day) VALUES (?, ?)", {uid, today});
    // Counted after the insert, so the streak includes today.
    const long long streak = checkInStreak(context, uid);
    long long bonus = 0;
    const CheckInStep* reached = nullptr;
    for (size_t i = 0; i < kCheckInSteps.size(); ++i) {
      // Only an exact match earns a bonus: a streak of 4 or 8 earns none, and 7 earns 8.
      if (streak == kCheckInSteps[i].days) {
        bonus = kCheckInStepBonus[i];
        reached = &kCheckInSteps[i];
      }
    }
    auto mission = missionByAction(context, kCheckInAction);
    // The mission's exp, 2 when it is missing or has none, plus the step bonus. With base 2, a
    // streak of 5 gives 2 + 6 = 8, the strip's "米粒+8".
    long long exp = (mission.is_null() ? 2 : base::JSON::integer(mission, "exp", 2)) + bonus;
    // Without a mission row, the earning is recorded under tid "check_in" as a daily mission.
    if (mission.is_null()) mission = {{"tid", kCheckInAction}, {"period", 2}};
    // The result is not used: this is the first check-in today, and the reply lists the reward
    // either way.
    missionEarn(context, uid, mission, exp, today);
    tasks.push_back(rewardItem(missionText(mission["tid"]), "签到成功", "米粒+" + std::to_string(exp), exp));
    // The picture alert (notice type 2) appears only for steps past day 1, and it adds 0
    // experience of its own.
    if (reached && reached->days > 1) {
      tasks.push_back(rewardItem(missionText(mission["tid"]), "连续签到" + std::to_string(reached->days) + "天",
                                 reached->reward, 0, 2));
    }
    return true;
  });
  if (!first) return Reply::codeMsg(0, "今天已经签到过了");
  return Reply::codeMsg(1, "签到成功", {{"_task", tasks}});
}

}  // namespace services
