/*
 * Describes how the message, task reward, experience history and personal-page models map to JSON,
 * and adds small factories for rows built in code. Each modelSchema builds its schema on the first
 * call into a function-local static and returns that same object by reference afterwards.
 * TVQGameMessageItem sends its description through setMessageDescription on every path, so content
 * can fall back to the description text. sortRecordList splits a flat history into runs that share
 * format_day. NotificationItem is not a JSONModel and only carries a title and an optional image.
 */
#include "kestrel/core/models/message_models.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/tvq_history_record_item.h"
#include "platform/ui/image/image.h"

const ModelSchema& TVQGameMessageItem::modelSchema() {
  using T = TVQGameMessageItem;
  // messageID is read under the key messageId. The description is the only property with custom
  // handlers, because setting it may also fill content.
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameMessageItem")
          .value("content", &T::content)
          .value("time", &T::time)
          .value("iconURLString", &T::iconURLString)
          .value("subTabId", &T::subTabId)
          .value("tabId", &T::tabId)
          .value("title", &T::title)
          .value("url", &T::url)
          .value("messageType", &T::messageType)
          .value("status", &T::status)
          .value("sendType", &T::sendType)
          .custom(
              "messageDescription", "description",
              [](JSONModel& m, const nlohmann::json& v) {
                // Every JSON type is accepted and true is returned each time; a JSON null reaches
                // the setter as nil.
                static_cast<T&>(m).setMessageDescription(ModelValue::fromJSON(v));
                return true;
              },
              [](const JSONModel& m, nlohmann::json& a) {
                // The private field is reachable because the lambda is written inside a member
                // function of T.
                const auto& d = static_cast<const T&>(m).messageDescription_;
                // Nothing is written for a nil description, so the output then has no
                // messageDescription key at all.
                if (!d.isNil()) a["messageDescription"] = d.toJSON();
              },
              [](JSONModel& m, const nlohmann::json& e) {
                // The same setter is used as on the reply path, so content is filled here too.
                static_cast<T&>(m).setMessageDescription(ModelValue::fromJSON(e));
              })
          .value("objectId", &T::objectId)
          .value("codeForm", &T::codeForm)
          .value("messageID", &T::messageID, "messageId")
          .build();
  return schema;
}

void TVQGameMessageItem::setMessageDescription(ModelValue description) {
  messageDescription_ = std::move(description);
  // Only a nil content takes the description, and an empty text is not nil, so a content of ""
  // stays "". Example: content nil and description "Hi" give content "Hi"; content "A" keeps "A".
  if (content.isNil()) content = messageDescription_;
}

const ModelSchema& TVQTaskItem::modelSchema() {
  using T = TVQTaskItem;
  // exp and notice_type land in long long fields; msg, reward and tid stay ModelValues and keep
  // whatever JSON type arrives.
  static const ModelSchema schema = SchemaBuilder<T>("TVQTaskItem")
                                        .integer("exp", &T::exp)
                                        .value("msg", &T::msg)
                                        .value("reward", &T::reward)
                                        .value("tid", &T::tid)
                                        .integer("notice_type", &T::notice_type)
                                        .build();
  return schema;
}

const ModelSchema& TVQTaskListItem::modelSchema() {
  // taskList elements are made as TVQTaskItem, the name under which registerCoreModels registers
  // that class.
  static const ModelSchema schema =
      SchemaBuilder<TVQTaskListItem>("TVQTaskListItem")
          .modelList("taskList", &TVQTaskListItem::taskList, "taskList", "TVQTaskItem", ListTransformer::ByClass)
          .build();
  return schema;
}

const ModelSchema& TVQHistoryInfoItem::modelSchema() {
  using T = TVQHistoryInfoItem;
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQHistoryInfoItem")
          .integer("current_level", &T::current_level)
          .integer("exp_all", &T::exp_all)
          .integer("exp_month", &T::exp_month)
          .integer("next_level", &T::next_level)
          .integer("up_need_exp", &T::up_need_exp)
          .modelList("recordList", &T::recordList, "list", "TVQHistoryRecordItem", ListTransformer::ByName)
          .integer("list_total", &T::list_total)
          .build();
  return schema;
}

// Only adjacent records are merged. Days A, A, B, none, none, A give the groups [A, A], [B],
// [none], [none], [A]. An empty input gives no groups.
std::vector<TVQHistoryInfoItem::Records> TVQHistoryInfoItem::sortRecordList(const Records& records) {
  std::vector<Records> groups;
  std::optional<std::string> day;
  for (const auto& record : records) {
    std::optional<std::string> recordDay;
    // A null record pointer and a nil format_day both leave recordDay empty. description() writes
    // a numeric day as decimal text, so it still compares with a text day.
    if (record && !record->format_day.isNil()) recordDay = record->format_day.description();
    // Both days must be present and equal. A missing day on either side starts a new group, so two
    // adjacent dayless records never share one.
    if (!groups.empty() && day && recordDay && *day == *recordDay) {
      groups.back().push_back(record);
    } else {
      groups.push_back({record});
      // The group's day is taken only when the group starts, from its first record.
      day = recordDay;
    }
  }
  return groups;
}

long long TVQHistoryInfoItem::recordCount() const {
  // A null list counts as 0.
  return recordList ? static_cast<long long>(recordList->size()) : 0;
}

const ModelSchema& TVQGamePersonalInfoItem::modelSchema() {
  using T = TVQGamePersonalInfoItem;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGamePersonalInfoItem")
                                        .value("title", &T::title)
                                        .value("subTitle", &T::subTitle)
                                        .boolean("shouldHideDetailArrow", &T::shouldHideDetailArrow)
                                        .build();
  return schema;
}

std::shared_ptr<TVQGamePersonalInfoItem> TVQGamePersonalInfoItem::initialzerItemWithTitle(const std::string& title,
                                                                                        const std::string& subTitle) {
  // Only the two texts are set; shouldHideDetailArrow stays false.
  auto item = std::make_shared<TVQGamePersonalInfoItem>();
  item->title = title;
  item->subTitle = subTitle;
  return item;
}

const ModelSchema& TVQGamePersonalItem::modelSchema() {
  // TVQToolItem's schema is passed as the second argument, so this row is described on top of the
  // tool row's properties, with className added.
  static const ModelSchema schema = SchemaBuilder<TVQGamePersonalItem>("TVQGamePersonalItem", &TVQToolItem::modelSchema())
                                        .value("className", &TVQGamePersonalItem::className)
                                        .build();
  return schema;
}

std::shared_ptr<TVQGamePersonalItem> TVQGamePersonalItem::initWithTitle(const std::string& title,
                                                                        const std::string& iconName,
                                                                        const std::string& className) {
  auto item = std::make_shared<TVQGamePersonalItem>();
  item->setTitleAndIcon(title, iconName);
  item->className = className;
  return item;
}

std::shared_ptr<NotificationItem> NotificationItem::initialzerWithTitle(const std::string& title,
                                                                        const std::string& iconName) {
  auto item = std::make_shared<NotificationItem>();
  item->title = title;
  // An empty name skips the lookup and leaves iconImage null.
  if (!iconName.empty()) item->iconImage = ui::Image::named(iconName);
  return item;
}
