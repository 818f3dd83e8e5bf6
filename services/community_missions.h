#pragma once
// The community API's mission module ("mod=TvqAppTask", services/community_missions.cpp): the
// player's missions with level and experience, the report of a finished custom action, the
// experience history, the daily check-in list and the check-in. Every act reads and changes only
// the token's user's own missions, experience and check-ins; the community service's dispatch
// has checked the signature and, where the act needs one, the login.
#include <optional>
#include <string>

#include "services/community_feeds.h"

namespace services {

// "user_task_list": {"current_level", "exp_all", "next_level", "up_need_exp",
// "list": {"period": growth missions (once a day), "disposable": novice missions (once)}}.
Reply userTaskList(CommunityCall& call);
// "do_custom_task": "action" names a finished action. A logged-in user's action that names a
// mission not yet finished (today, for a growth mission) earns its experience and a toast reward
// under "_task"; anything else earns nothing. A token that names nobody is refused (-90001).
Reply doCustomTask(CommunityCall& call);
// "user_exp_history_list": "page" from 1 and "count" 1 to 50 (10 when missing), newest first.
Reply userExpHistoryList(CommunityCall& call);
// "user_check_in_list": today, whether today is signed, the consecutive days, the reward strip
// and the signed days of this month.
Reply userCheckInList(CommunityCall& call);
// "check_in": signs today once; a second check-in on one day is refused (code 0) and earns nothing.
Reply checkIn(CommunityCall& call);

// Earns the mission whose action is `action` for the user, when there is one not yet finished
// (today, for a growth mission): its experience and record are written, and the toast reward of
// a reply's "_task" list ("米粒+<exp>" with the mission's name) comes back. Nothing earned,
// nothing to say. Runs inside the store's exclusive section of the caller, so that two requests
// at once earn it once.
std::optional<nlohmann::json> earnMissionOfAction(Context& context, const nlohmann::json& uid, const std::string& action);

// The first like a user gives a post earns them kLikeRewardExp of experience, recorded as
// kLikeRewardTid (no mission: the history names it kLikeRewardName). earnLikeReward writes it
// and gives the reward item a like's reply says ("经验+1", "点赞帖子"); the caller knows it is
// the first, inside the store's exclusive section.
inline constexpr const char* kLikeRewardTid = "digg";
inline constexpr const char* kLikeRewardName = "点赞帖子";
inline constexpr long long kLikeRewardExp = 1;
nlohmann::json earnLikeReward(Context& context, const nlohmann::json& uid);

// Whether the user (a community user's row) has checked in today (the user-info replies say it).
bool checkedInToday(Context& context, const nlohmann::json& uid);

// The tables of these acts: the missions (seed), the experience records and the check-ins.
extern const char* const kCommunityMissionTables[];

}  // namespace services
