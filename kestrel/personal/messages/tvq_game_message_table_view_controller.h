#pragma once
// The message centre ("消息"): the push-message service's messages, 20 a page, newest first
// as the service orders them, an unread one with a red dot on its icon (only for a logged-in
// account). A tap hides the dot, reports the message read and opens its page as the message
// routing does, with the list as container; a tab and pager page goes to the delegate. A
// failed page keeps the rows and leaves paging open. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "kestrel/core/models/model_value.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "platform/base/date_format.h"
#include "platform/ui/controls/image_view.h"

class TVQGameMessageItem;
class TVQGameMessageTableViewController;
namespace ui {
class Button;
class Label;
}  // namespace ui

class TVQGameMessageTableViewControllerDelegate {
 public:
  virtual ~TVQGameMessageTableViewControllerDelegate() = default;
  // A message asks for tab `levelOne` and page `levelTwo` of its pager.
  virtual void didDirectionToLevelOneSerialNumber(long long levelOne, long long levelTwo,
                                                  TVQGameMessageTableViewController& list) = 0;
};

// The round message icon with its unread dot (10 points, at the top right).
class TVQGameMessageCellImageView : public ui::ImageView {
 public:
  using DotBlock = std::function<void(ui::Button&)>;
  explicit TVQGameMessageCellImageView(const ui::Rect& frame = ui::Rect());

  void setImageWithURLString(const ModelValue& url, const ui::ImagePtr& placeholder);
  // The picture goes to the round content view, not to this view.
  void setMessageImage(ui::ImagePtr image);
  // The dot's title; an empty text hides the dot.
  const std::string& messagesCountString() const { return messagesCountString_; }
  void setMessagesCountString(const std::string& text);
  bool hidesMessagesCountButton() const;
  void setHidesMessagesCountButton(bool hides);
  DotBlock messagesCountButtonClickedOperationBlock;
  void messagesCountButtonClicked(ui::Button& button);

  const std::shared_ptr<ui::ImageView>& contentImageView() const { return contentImageView_; }
  const std::shared_ptr<ui::Button>& messagesCountButton() const { return messagesCountButton_; }
  void layoutSubviews() override;

 private:
  void initialization();
  std::shared_ptr<ui::ImageView> contentImageView_;
  std::shared_ptr<ui::Button> messagesCountButton_;
  std::string messagesCountString_;
};

class TVQGameMessageTableViewCell : public BaseTableViewCell {
 public:
  static constexpr const char* kIdentifier = "TVQGameMessageTableViewCellIdentifier";
  static constexpr double kIconSize = 45;
  explicit TVQGameMessageTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                       std::string reuseIdentifier = kIdentifier);

  // Fills the row from a std::shared_ptr<TVQGameMessageItem>.
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  // The record's description, else its content, else nothing.
  static ModelValue messageContent(const TVQGameMessageItem& item);
  std::shared_ptr<TVQGameMessageItem> message() const;

  bool hidesMessagesCountButton() const { return hidesMessagesCountButton_; }
  void setHidesMessagesCountButton(bool hides);
  TVQGameMessageCellImageView::DotBlock messagesCountButtonClickedOperationBlock;

  const std::shared_ptr<TVQGameMessageCellImageView>& icon() const { return icon_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  double defaultMaxWidth() const { return defaultMaxWidth_; }
  void layoutSubviews() override;

 private:
  void initialization();
  void setup();
  std::shared_ptr<TVQGameMessageCellImageView> icon_;
  std::shared_ptr<ui::Label> titleLabel_, timeLabel_, contentLabel_;
  base::DateFormatter dateFormatter_{"yyyy-MM-dd HH:mm:ss", "zh_CN"};
  base::DateFormatter olderDatesFormatter_{"MM-dd", "zh_CN"};
  bool hidesMessagesCountButton_ = true;
  double defaultMaxWidth_ = 0;
};

class TVQGameMessageTableViewController : public TVQBasePullDownRefreshTableViewController {
 public:
  static constexpr const char* kPageSize = "20";
  static constexpr double kRowHeight = 100;
  TVQGameMessageTableViewController();

  std::weak_ptr<TVQGameMessageTableViewControllerDelegate> delegate;
  std::shared_ptr<TVQGameMessageItem> messageAt(long row) const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void loadDataSource() override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  // The record's web page (a type 1 message), over the list.
  void navigationToWebWithMessageItem(const std::shared_ptr<TVQGameMessageItem>& record);
  // Whether a page request is on its way.
  bool isLoading() const { return loading_; }

 private:
  bool loading_ = false;
};

// A 30 × 30 bar view with the message-centre icon; a tap calls didClickedBlock. Nothing shows it.
class TVQGameMsgBarItemView : public ui::View {
 public:
  static std::shared_ptr<TVQGameMsgBarItemView> defaultSearchBarView();
  using ui::View::View;
  std::function<void()> didClickedBlock;
};
