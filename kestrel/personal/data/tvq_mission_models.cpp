/*
 * Defines the parse schemas of the mission item, the level-and-missions model and the sign-in
 * month, and registers all three by class name. The info model's single "list" object is read by
 * one custom entry into both the period and the disposable list. Each list is translated, cleared
 * of null entries and ordered unfinished first by sorMissionArrayWithFinishStatus, while archiving
 * writes and restores the two lists separately. The sign-in model reads its signed days from both
 * numbers and strings in the reply, but restores them only from integers.
 */
#include "kestrel/personal/data/tvq_mission_models.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/translator_helper.h"
#include "platform/base/class_registry.h"
#include "platform/base/json.h"

const ModelSchema& TVQMyMissionItem::modelSchema() {
  using T = TVQMyMissionItem;
  // status is read as an integer, which the unfinished-first sort compares against 0; the other
  // fields stay ModelValue.
  static const ModelSchema schema = SchemaBuilder<T>("TVQMyMissionItem")
                                        .value("task_name", &T::task_name)
                                        .value("task_desc", &T::task_desc)
                                        .integer("status", &T::status)
                                        .value("url", &T::url)
                                        .value("condition", &T::condition)
                                        .value("action_name", &T::action_name)
                                        .value("create_time", &T::create_time)
                                        .value("current_num", &T::current_num)
                                        .value("format_day", &T::format_day)
                                        .value("num", &T::num)
                                        .value("pic_url", &T::pic_url)
                                        .value("sort", &T::sort)
                                        .value("tid", &T::tid)
                                        .value("period", &T::period)
                                        .build();
  return schema;
}

namespace {

// The member of the "list" object as ordered missions; nil when it is not an array.
ModelList<TVQMyMissionItem> missionMember(const nlohmann::json& list, const char* member) {
  // Any miss gives nil: a non-object "list", a missing or non-array member, or a collection the
  // translator rejects.
  if (!list.is_object()) return std::nullopt;
  auto it = list.find(member);
  if (it == list.end() || !it->is_array()) return std::nullopt;
  auto missions = TranslatorHelper::translateCollectionFromJSON<TVQMyMissionItem>(*it, "TVQMyMissionItem");
  if (!missions) return std::nullopt;
  // Null entries are dropped before sorting. An empty array, or one whose entries all come out
  // null, ends as nil because the sort returns nil for an empty input.
  TVQMyMissionInfoItem::Missions present;
  for (auto& mission : *missions) {
    if (mission) present.push_back(mission);
  }
  return TVQMyMissionInfoItem::sorMissionArrayWithFinishStatus(present);
}

void writeMissionList(const ModelList<TVQMyMissionItem>& list, const std::string& name, nlohmann::json& archive) {
  // A nil list writes no entry under its name.
  if (!list) return;
  std::vector<const JSONModel*> raw;
  // The raw pointers borrow from the shared list and are used only within this call.
  for (auto& mission : *list) raw.push_back(mission.get());
  model_detail::writeModelList(&raw, name, archive);
}

ModelList<TVQMyMissionItem> restoreMissionList(const nlohmann::json& entry) {
  TVQMyMissionInfoItem::Missions out;
  for (auto& element : model_detail::restoreModelList(entry)) {
    // Restored elements of any other class are dropped. The result is always a list, empty rather
    // than nil when nothing matched, unlike a parse.
    if (auto mission = std::dynamic_pointer_cast<TVQMyMissionItem>(element)) out.push_back(mission);
  }
  return out;
}

}  // namespace

const ModelSchema& TVQMyMissionInfoItem::modelSchema() {
  using T = TVQMyMissionInfoItem;
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQMyMissionInfoItem")
          .value("current_level", &T::current_level)
          .integer("exp_all", &T::exp_all)
          .integer("next_level", &T::next_level)
          .integer("up_need_exp", &T::up_need_exp)
          // Both lists come from the one "list" object.
          .custom(
              "periodList", "list",
              [](JSONModel& m, const nlohmann::json& v) {
                // Both lists are set on each parse, so a reply lacking one member clears that list
                // to nil. Returning true accepts the entry whatever it held.
                auto& item = static_cast<T&>(m);
                item.periodList = missionMember(v, "period");
                item.disposableList = missionMember(v, "disposable");
                return true;
              },
              [](const JSONModel& m, nlohmann::json& a) { writeMissionList(static_cast<const T&>(m).periodList, "periodList", a); },
              [](JSONModel& m, const nlohmann::json& e) { static_cast<T&>(m).periodList = restoreMissionList(e); })
          .custom(
              "disposableList", "", nullptr,
              [](const JSONModel& m, nlohmann::json& a) {
                // disposableList has no reply key and no reader: parsing fills it through the
                // periodList entry above, and only the archive writes and restores it.
                writeMissionList(static_cast<const T&>(m).disposableList, "disposableList", a);
              },
              [](JSONModel& m, const nlohmann::json& e) { static_cast<T&>(m).disposableList = restoreMissionList(e); })
          .build();
  return schema;
}

ModelList<TVQMyMissionItem> TVQMyMissionInfoItem::sorMissionArrayWithFinishStatus(const Missions& missions) {
  if (missions.empty()) return std::nullopt;
  Missions unfinished, finished;
  // A stable split in which a null mission counts as unfinished. For statuses 1, 0, 2, 0 the
  // result is the second and fourth missions, then the first and third.
  for (const auto& mission : missions) {
    (mission && mission->status != 0 ? finished : unfinished).push_back(mission);
  }
  unfinished.insert(unfinished.end(), finished.begin(), finished.end());
  return unfinished;
}

const ModelSchema& TVQSignInDataModel::modelSchema() {
  using T = TVQSignInDataModel;
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQSignInDataModel")
          .value("current_date", &T::current_date)
          .boolean("is_today_check_in", &T::is_today_check_in)
          .integer("check_in_con_day_num", &T::check_in_con_day_num)
          .value("check_in_con_list", &T::check_in_con_list)
          .custom(
              "check_in_list", "check_in_list",
              [](JSONModel& m, const nlohmann::json& v) {
                auto& days = static_cast<T&>(m).check_in_list;
                // Cleared first, so parsing the same model again replaces the days rather than
                // appending to them.
                days.clear();
                if (!v.is_array()) return true;  // no days signed
                for (const auto& day : v) {
                  long long number = 0;
                  // Numbers and strings go to readInteger and are kept when it reads them; other
                  // JSON types are skipped, so [3, null, true] gives only 3.
                  if ((day.is_number() || day.is_string()) && model_detail::readInteger(number, day)) days.push_back(number);
                }
                return true;
              },
              [](const JSONModel& m, nlohmann::json& a) { a["check_in_list"] = static_cast<const T&>(m).check_in_list; },
              [](JSONModel& m, const nlohmann::json& e) {
                auto& days = static_cast<T&>(m).check_in_list;
                days.clear();
                if (!e.is_array()) return;
                for (const auto& day : e) {
                  // Restore accepts only integer numbers, which is what the writer above stores;
                  // strings or floats in an archive are skipped.
                  if (day.is_number_integer()) days.push_back(base::JSON::asInteger(day));
                }
              })
          .build();
  return schema;
}

void registerMissionModels() {
  // Runs once per process by key; repeated calls add nothing.
  base::runRegistrationOnce("kestrel.personal.missions.models", [] {
    base::ClassRegistry::add<JSONModel, TVQMyMissionItem>("TVQMyMissionItem");
    base::ClassRegistry::add<JSONModel, TVQMyMissionInfoItem>("TVQMyMissionInfoItem");
    base::ClassRegistry::add<JSONModel, TVQSignInDataModel>("TVQSignInDataModel");
  });
}
