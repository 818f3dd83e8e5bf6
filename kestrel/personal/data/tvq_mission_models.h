#pragma once
// The models of the missions page and the daily sign-in: a mission, the player's level with the
// two mission lists, and the sign-in state of the month.
#include <memory>
#include <vector>

#include "kestrel/core/models/json_model.h"

// One mission. `status` 0 is unfinished, any other value finished; `url` holds the go-to code
// (1 to 6, 0 or empty for none) and `condition` its argument (the channel id of code 4).
class TVQMyMissionItem : public JSONModel {
  KESTREL_MODEL(TVQMyMissionItem)
 public:
  ModelValue task_name, task_desc, url, condition;
  long long status = 0;
  ModelValue action_name, create_time, current_num, format_day, num, pic_url, sort, tid, period;
};

// The player's level and missions: the growth missions ("list"."period") and the novice
// missions ("list"."disposable"), each unfinished first. A list that is missing or not an array
// is nil.
class TVQMyMissionInfoItem : public JSONModel {
  KESTREL_MODEL(TVQMyMissionInfoItem)
 public:
  using Missions = std::vector<std::shared_ptr<TVQMyMissionItem>>;

  ModelValue current_level;
  long long exp_all = 0;
  long long next_level = 0;
  long long up_need_exp = 0;  // 0: the top level is reached
  ModelList<TVQMyMissionItem> periodList;
  ModelList<TVQMyMissionItem> disposableList;

  // The unfinished missions, then the finished ones, each in the given order; nil for an empty
  // list.
  static ModelList<TVQMyMissionItem> sorMissionArrayWithFinishStatus(const Missions& missions);
};

// The daily sign-in's month: the server's today ("yyyy-MM-dd"), whether today is signed, the
// consecutive days, the reward strip (objects with "reward", "pic_url", "is_finish") and the
// signed days of the month.
class TVQSignInDataModel : public JSONModel {
  KESTREL_MODEL(TVQSignInDataModel)
 public:
  ModelValue current_date;
  bool is_today_check_in = false;
  long long check_in_con_day_num = 0;
  ModelValue check_in_con_list;  // the JSON array as it came
  std::vector<long long> check_in_list;
};

// Registers the models by class name (once per process).
void registerMissionModels();
