#pragma once
// One experience record of the player's history.
#include "kestrel/core/models/json_model.h"

class TVQHistoryRecordItem : public JSONModel {
  KESTREL_MODEL(TVQHistoryRecordItem)
 public:
  ModelValue task_name;
  ModelValue task_desc;
  ModelValue action_name;
  ModelValue create_time;
  ModelValue format_day;  // the day the record belongs to
  ModelValue exp;
  long long period = 0;
};
