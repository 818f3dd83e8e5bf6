#pragma once
// Models of the message centre, mission rewards, experience history and the personal rows.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/core/models/json_model.h"
#include "kestrel/core/models/tvq_tool_item.h"

class TVQHistoryRecordItem;
namespace ui {
class Image;
}

// A message of the message centre or of a remote push.
class TVQGameMessageItem : public JSONModel {
  KESTREL_MODEL(TVQGameMessageItem)
 public:
  ModelValue content, time, iconURLString, subTabId, tabId, title, url, messageType, status, sendType;
  ModelValue objectId;
  ModelValue codeForm;  // a JSON array of rows
  ModelValue messageID;

  const ModelValue& messageDescription() const { return messageDescription_; }
  // Stores the description, and the same text as content when content is nil.
  void setMessageDescription(ModelValue description);

 private:
  ModelValue messageDescription_;
};

// One mission reward that a reply carries.
class TVQTaskItem : public JSONModel {
  KESTREL_MODEL(TVQTaskItem)
 public:
  long long exp = 0;
  ModelValue msg;
  ModelValue reward;
  ModelValue tid;
  long long notice_type = 0;  // 1 a text notice, 2 an alert
};

// A list of task rewards.
class TVQTaskListItem : public JSONModel {
  KESTREL_MODEL(TVQTaskListItem)
 public:
  ModelList<TVQTaskItem> taskList;
};

// The player's level and experience history.
class TVQHistoryInfoItem : public JSONModel {
  KESTREL_MODEL(TVQHistoryInfoItem)
 public:
  using Records = std::vector<std::shared_ptr<TVQHistoryRecordItem>>;

  long long current_level = 0;
  long long exp_all = 0;
  long long exp_month = 0;
  long long next_level = 0;
  long long up_need_exp = 0;
  ModelList<TVQHistoryRecordItem> recordList;
  long long list_total = 0;

  // Groups adjacent records of the same format_day; a record without a day starts a group
  // of its own.
  static std::vector<Records> sortRecordList(const Records& records);
  // The number of records in recordList (what the day groups of it hold together).
  long long recordCount() const;
};

// A row of the personal information page.
class TVQGamePersonalInfoItem : public JSONModel {
  KESTREL_MODEL(TVQGamePersonalInfoItem)
 public:
  ModelValue title;
  ModelValue subTitle;
  bool shouldHideDetailArrow = false;

  static std::shared_ptr<TVQGamePersonalInfoItem> initialzerItemWithTitle(const std::string& title,
                                                                          const std::string& subTitle);
};

// A menu row of the personal tab: a tool row that opens the page of the class named by
// `className`. (The member hides JSONModel::className(); the model's own class name is
// reached through the base, as the model layer does.)
class TVQGamePersonalItem : public TVQToolItem {
  KESTREL_MODEL(TVQGamePersonalItem)
 public:
  ModelValue className;

  static std::shared_ptr<TVQGamePersonalItem> initWithTitle(const std::string& title, const std::string& iconName,
                                                            const std::string& className);
};

// The content of the top notification banner.
class NotificationItem {
 public:
  std::string title;
  std::shared_ptr<const ui::Image> iconImage;

  // An item with the title and the app's picture of that name; no name, or a name the app
  // has no picture for, leaves the item without icon.
  static std::shared_ptr<NotificationItem> initialzerWithTitle(const std::string& title,
                                                               const std::string& iconName = {});
};
