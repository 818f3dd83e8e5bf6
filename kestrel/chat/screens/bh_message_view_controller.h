#pragma once
// The conversation screen: one row per message of a stored conversation, the input toolbar
// along the bottom edge, and the message cells. It works on the device only: a text the
// player sends is appended to the stored conversation and the list follows the object store's
// change notifications; nothing is sent to the chat server.
//
// TVQGameChatMessageViewController adds a back button; the message hub opens it for its
// system-message row, with no conversation and the toolbar hidden.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/chat/screens/bh_chat_toolbar.h"
#include "kestrel/chat/screens/bh_message_cell.h"
#include "kestrel/uikit/controllers/bh_base_refresh_table_view_controller.h"
#include "platform/store/object_store.h"
#include "platform/ui/gestures/gesture_recognizer.h"

class BHConversation;
class BHMessage;
class BHMessageModel;
class BHMessageViewController;

// Recording events: 0 start, 1 finish, 2 cancel, 3 finger back inside, 4 finger outside.
enum class BHRecordViewEvent { TouchDown = 0, TouchUpInside = 1, TouchUpOutside = 2, DragInside = 3, DragOutside = 4 };

// Optional operations; answers* say whether the delegate answers them.
class BHMessageViewControllerDelegate {
 public:
  virtual ~BHMessageViewControllerDelegate() = default;
  virtual bool answersDidSelectRecordView() const { return false; }
  virtual void messageViewControllerDidSelectRecordView(BHMessageViewController&, const ui::ViewPtr& /*recordView*/,
                                                        BHRecordViewEvent) {}
  virtual bool answersDidSelectMessageModel() const { return false; }
  virtual bool messageViewControllerDidSelectMessageModel(BHMessageViewController&,
                                                          const std::shared_ptr<BHMessageModel>&) {
    return false;
  }
};

// What the screen asks its data source about. The screen only asks whether it answers them.
class BHMessageViewControllerDataSource {
 public:
  virtual ~BHMessageViewControllerDataSource() = default;
  virtual bool answersEmotionForMessageViewController() const { return false; }
  virtual bool answersStringForDate() const { return false; }
  virtual bool answersModelForMessage() const { return false; }
};

class BHMessageViewController : public BHBaseRefreshTableViewController,
                                public BHChatToolbarDelegate,
                                public BHMessageCellDelegate,
                                public ui::GestureRecognizerDelegate {
 public:
  static constexpr double kTimeStampGapSeconds = 60;
  // A conversation or null; the title becomes its conversationName.
  explicit BHMessageViewController(std::shared_ptr<BHConversation> conversation = nullptr);
  static std::shared_ptr<BHMessageViewController> initWithConversaion(std::shared_ptr<BHConversation> conversation);
  ~BHMessageViewController() override;

  void viewDidLoad() override;
  virtual void loadDataSource();

  const std::shared_ptr<BHConversation>& conversation() const { return conversation_; }
  void setConversation(std::shared_ptr<BHConversation> conversation) { conversation_ = std::move(conversation); }
  // The conversation's messages while a stored conversation is loaded, else null.
  const store::List<BHMessage>* msgDataSource() const { return msgDataSource_; }
  double messageTimeIntervalTag() const { return messageTimeIntervalTag_; }
  void setMessageTimeIntervalTag(double tag) { messageTimeIntervalTag_ = tag; }
  const std::shared_ptr<BHChatToolbar>& chatToolbar() const { return chatToolbar_; }
  void setChatToolbar(const std::shared_ptr<BHChatToolbar>& toolbar);
  bool hideChatToolBar() const { return hideChatToolBar_; }
  void setHideChatToolBar(bool hide);
  const ui::ViewPtr& chatBarMoreView() const { return chatBarMoreView_; }
  const ui::ViewPtr& faceView() const { return faceView_; }
  const ui::ViewPtr& recordView() const { return recordView_; }
  std::shared_ptr<BHMessageViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHMessageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<BHMessageViewControllerDataSource>& dataSource() const { return dataSource_; }
  void setDataSource(std::shared_ptr<BHMessageViewControllerDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
  }
  bool scrollToBottomWhenAppear() const { return scrollToBottomWhenAppear_; }
  void setScrollToBottomWhenAppear(bool scroll) { scrollToBottomWhenAppear_ = scroll; }

  void scrollViewToBottom(bool animated);
  void addMessageToDataBase(const std::shared_ptr<BHMessage>& message);
  // Time texts (std::string) and models (BHMessageModel) for the messages, in order.
  std::vector<std::any> formatMessages(const std::vector<std::shared_ptr<BHMessage>>& messages);
  bool _canRecord();
  void keyBoardHidden(bool ended);
  // The view's tap that puts the keyboard away leaves the input bar's touches to the bar (its
  // text takes the tap that starts typing, its button sends).
  bool shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override;
  virtual void sendVoiceMessageWithLocalPath(const std::string& localPath, long duration);
  // The cell's avatar tap (with its model) is left to the delegate's default.
  using BHMessageCellDelegate::avatarViewSelcted;
  void avatarViewSelcted() {}

  // Table.
  long numberOfRowsInSection(ui::TableView&, long section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  // Toolbar.
  void chatToolbarDidChangeFrameToHeight(double toHeight) override;
  bool answersDidSendText() const override { return true; }
  void didSendText(const std::string& text) override;
  bool answersRecordingActions() const override { return true; }
  void didStartRecordingVoiceAction(const ui::ViewPtr& recordView) override;
  void didCancelRecordingVoiceAction(const ui::ViewPtr& recordView) override;
  void didFinishRecoingVoiceAction(const ui::ViewPtr& recordView) override;
  void didDragInsideAction(const ui::ViewPtr& recordView) override;
  void didDragOutsideAction(const ui::ViewPtr& recordView) override;

  // Cells.
  bool answersShouldShowTimeStamp() const override { return true; }
  bool shouldShowTimeStampWith(const std::shared_ptr<BHMessageModel>& model) override;
  bool answersMessageCellSelected() const override { return true; }
  void messageCellSelected(const std::shared_ptr<BHMessageModel>& model) override;

 private:
  void reloadFromStore();

  std::shared_ptr<BHConversation> conversation_;
  const store::List<BHMessage>* msgDataSource_ = nullptr;
  store::NotificationToken notificationToken_;
  double messageTimeIntervalTag_ = -1;
  std::shared_ptr<BHChatToolbar> chatToolbar_;
  bool hideChatToolBar_ = false;
  ui::ViewPtr chatBarMoreView_, faceView_, recordView_;
  std::weak_ptr<BHMessageViewControllerDelegate> delegate_;
  std::shared_ptr<BHMessageViewControllerDataSource> dataSource_;
  bool scrollToBottomWhenAppear_ = false;
};

class TVQGameChatMessageViewController : public BHMessageViewController {
 public:
  using BHMessageViewController::BHMessageViewController;
  static std::shared_ptr<TVQGameChatMessageViewController> initWithConversaion(
      std::shared_ptr<BHConversation> conversation);
  void viewDidLoad() override;
  void configNavBar();
  void backClicked();
};
