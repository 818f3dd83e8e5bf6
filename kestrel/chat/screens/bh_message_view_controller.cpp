/*
 * Runs a chat screen for one conversation: a table bound to the conversation's stored message
 * list, with a chat toolbar underneath for text, emoji and voice input. Loading binds the table to
 * that list and subscribes to the conversation's store, and each store change reloads the table on
 * the main run loop and scrolls it down. Sending text only writes a message to the database, and
 * the table picks it up through that change path, not from the send path itself. Each record-view
 * event goes to the delegate when it answers, otherwise to the kit's record view, and drives the
 * shared audio recorder. A subclass adds the back bar item once the base view has loaded.
 */
#include "kestrel/chat/screens/bh_message_view_controller.h"

#include <random>

#include <nlohmann/json.hpp>

#include "kestrel/chat/data/bh_chat_objects.h"
#include "kestrel/chat/data/bh_db_manager.h"
#include "kestrel/chat/data/bh_message_model.h"
#include "kestrel/uikit/emoji/bh_emoji_models.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/media/audio/audio_session.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/screen.h"

namespace {

// Id of the system messages' conversation; loadDataSource stores a conversation with this id when
// none exists yet.
constexpr const char* kChatSystemConversationId = "0";
// HUD text shown for one second when stopping the recorder reports an error.
constexpr const char* kChatRecordTooShort = "The recording time is too short";

// Every emoji of the kit's list, in the list's order, as one emotion group of 3 × 7.
BHEmotionManager chatEmojiGroup() {
  BHEmotionManager group;
  group.rows = 3;
  group.columns = 7;
  const auto& sets = BHEmoji::emojisResource();
  // A resource that is not an object gives an empty group; non-array values and non-string entries
  // are skipped, so every emotion comes from a string.
  if (sets.is_object()) {
    for (const auto& [title, list] : sets.items()) {
      if (!list.is_array()) continue;
      for (const auto& emoji : list) {
        if (!emoji.is_string()) continue;
        auto text = emoji.get<std::string>();
        // The emoji text fills three of the emotion's fields, and the other two stay empty.
        group.emotions.push_back(BHEmotion{text, "", text, text, ""});
      }
    }
  }
  // The group's tag image is the first emotion's id, which is its text; an empty group keeps its
  // default tag image.
  if (!group.emotions.empty()) group.tagImage = group.emotions.front().emotionId;
  return group;
}

}  // namespace

BHMessageViewController::BHMessageViewController(std::shared_ptr<BHConversation> conversation)
    : conversation_(std::move(conversation)) {
  // A null conversation leaves the title empty.
  setTitle(conversation_ ? conversation_->conversationName : std::nullopt);
}

std::shared_ptr<BHMessageViewController> BHMessageViewController::initWithConversaion(
    std::shared_ptr<BHConversation> conversation) {
  return std::make_shared<BHMessageViewController>(std::move(conversation));
}

// Stops the store subscription on destruction; the subscription's callback holds only a weak
// pointer to the controller.
BHMessageViewController::~BHMessageViewController() { notificationToken_.stop(); }

void BHMessageViewController::viewDidLoad() {
  BHBaseRefreshTableViewController::viewDidLoad();
  // The toolbar sits flush with the bottom at its default height, and the flexible top margin
  // keeps it there when the view is resized.
  const double height = view()->bounds().height(), width = view()->bounds().width();
  auto toolbar = BHChatToolbar::make(
      ui::Rect(0, height - BHChatToolbar::defaultHeight(), width, BHChatToolbar::defaultHeight()), 0);
  toolbar->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleWidth);
  // Must run before the face-view check below, because setChatToolbar is what fills faceView_ from
  // the toolbar.
  setChatToolbar(toolbar);
  toolbar->setHidden(hideChatToolBar_);

  // The kit's emoji group is installed only when no data source supplies emotions; a face view of
  // any other type is left alone.
  if (!(dataSource_ && dataSource_->answersEmotionForMessageViewController())) {
    if (auto face = std::dynamic_pointer_cast<BHFaceView>(faceView_)) face->setEmotionManagers({chatEmojiGroup()});
  }

  std::weak_ptr<BHMessageViewController> weak = sharedAs<BHMessageViewController>();
  auto hideKeyboard = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& recognizer) {
    if (auto self = weak.lock()) self->keyBoardHidden(recognizer.state() == ui::GestureState::Ended);
  });
  // The controller is the recognizer's delegate so shouldReceiveTouch can drop taps that land
  // inside the toolbar.
  hideKeyboard->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(sharedAs<BHMessageViewController>()));
  view()->addGestureRecognizer(hideKeyboard);
  tableView()->setBackgroundColor(ui::Color::rgb255(233, 233, 233));
  tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // Registered before loadDataSource, because its reloadData dequeues cells under this identifier.
  tableView()->registerClass<BHMessageCell>(BHMessageCell::kIdentifier);
  loadDataSource();
}

void BHMessageViewController::setChatToolbar(const std::shared_ptr<BHChatToolbar>& toolbar) {
  // Passing null removes the old toolbar and leaves the table frame unchanged.
  if (chatToolbar_) chatToolbar_->removeFromSuperview();
  chatToolbar_ = toolbar;
  if (!toolbar) return;
  view()->addSubview(toolbar);
  auto table = tableView()->frame();
  // The table is shortened so its bottom meets the toolbar's top; for example, a view 800 high
  // with a 50-high toolbar gives a table 750 high.
  tableView()->setFrame(
      ui::Rect(table.origin.x, table.origin.y, table.width(), view()->frame().height() - toolbar->frame().height()));
  toolbar->setDelegate(sharedAs<BHMessageViewController>());
  // The cached more, face and record views are always replaced with the new toolbar's views.
  chatBarMoreView_ = toolbar->moreView();
  faceView_ = toolbar->faceView();
  recordView_ = toolbar->recordView();
}

void BHMessageViewController::setHideChatToolBar(bool hide) {
  // Kept so that a toolbar created later in viewDidLoad starts with this hidden state.
  hideChatToolBar_ = hide;
  if (chatToolbar_) chatToolbar_->setHidden(hide);
}

// ---- Loading -----------------------------------------------------------------------------------

void BHMessageViewController::loadDataSource() {
  // A negative tag means no time label has been placed yet, so formatMessages gives the next
  // message a time string.
  messageTimeIntervalTag_ = -1;
  auto store = BHDBManager::defaultDB();
  if (conversation_ && conversation_->isStored()) {
    msgDataSource_ = &conversation_->messages;
    if (!conversation_->messages.empty()) {
      // The tag starts at the first message's timestamp, a count of milliseconds given the /1000
      // used where gaps are computed.
      messageTimeIntervalTag_ = static_cast<double>(conversation_->messages.first()->timestamp);
    }
    tableView()->reloadData();
    std::weak_ptr<BHMessageViewController> weak = sharedAs<BHMessageViewController>();
    // The scroll is deferred 0.1 s on the main loop; if the controller is gone by then, the weak
    // capture turns it into a no-op.
    base::RunLoop::main().after(0.1, [weak] {
      if (auto self = weak.lock()) self->scrollViewToBottom(false);
    });
  } else if (store && store->objects<BHConversation>().whereEqual("conversationId", kChatSystemConversationId).count() == 0) {
    // The system messages' conversation, made once: later openings find it stored.
    auto placeholder = std::make_shared<BHConversation>();
    placeholder->conversationId = kChatSystemConversationId;
    BHDBManager::addConversasion(placeholder);
  }

  // Any previous subscription is stopped first, so calling loadDataSource again never leaves two
  // subscriptions running.
  notificationToken_.stop();
  if (!conversation_ || !conversation_->isStored()) return;
  auto owner = conversation_->store();
  if (!owner) return;
  std::weak_ptr<BHMessageViewController> weak = sharedAs<BHMessageViewController>();
  // The store callback only queues the reload on the main run loop; the table is touched only
  // there.
  notificationToken_ = owner->addNotificationBlock([weak](const store::StoreChange&) {
    base::RunLoop::main().async([weak] {
      if (auto self = weak.lock()) self->reloadFromStore();
    });
  });
}

void BHMessageViewController::reloadFromStore() {
  // The list is re-read on every change; if the conversation is no longer stored, the table shows
  // zero rows.
  msgDataSource_ = conversation_ && conversation_->isStored() ? &conversation_->messages : nullptr;
  tableView()->reloadData();
  scrollViewToBottom(true);
}

void BHMessageViewController::scrollViewToBottom(bool animated) {
  auto table = tableView();
  // Nothing happens when all content fits in the frame; only section 0 is counted.
  if (table->contentSize().height <= table->frame().height()) return;
  long rows = table->numberOfRowsInSection(0);
  if (rows <= 0) return;
  table->scrollToRowAtIndexPath(ui::IndexPath(0, rows - 1), ui::TableViewScrollPosition::Top, animated);
}

void BHMessageViewController::addMessageToDataBase(const std::shared_ptr<BHMessage>& message) {
  if (!message) return;
  BHDBManager::addMessage(message);
  // Moving the tag makes the next formatMessages gap start from this message's time.
  messageTimeIntervalTag_ = static_cast<double>(message->timestamp);
}

std::vector<std::any> BHMessageViewController::formatMessages(const std::vector<std::shared_ptr<BHMessage>>& messages) {
  std::vector<std::any> formatted;
  for (const auto& message : messages) {
    if (!message) continue;
    // The gap is in seconds and either sign counts. With the tag at -1, the first message always
    // gets a time string and the tag moves to its timestamp.
    double gap = (messageTimeIntervalTag_ - static_cast<double>(message->timestamp)) / 1000.0;
    if (gap < -kTimeStampGapSeconds || gap > kTimeStampGapSeconds || messageTimeIntervalTag_ < 0) {
      std::string text;
      // When the data source answers for dates, an empty string still takes the time slot.
      if (!(dataSource_ && dataSource_->answersStringForDate())) {
        text = BHMessageModel::timeTextForTimestamp(message->timestamp);
      }
      formatted.emplace_back(text);
      messageTimeIntervalTag_ = static_cast<double>(message->timestamp);
    }
    // When the data source answers for models, no model is appended, so the output holds time
    // strings only.
    if (!(dataSource_ && dataSource_->answersModelForMessage())) {
      auto model = BHMessageModel::initWithMessage(message);
      model->avatarImage = ui::Image::named("icon_sys_message");
      model->failImageName = "imageDownloadFail";
      formatted.emplace_back(model);
    }
  }
  return formatted;
}

// ---- Table -------------------------------------------------------------------------------------

long BHMessageViewController::numberOfRowsInSection(ui::TableView&, long) {
  // The row count is the stored list's size; formatMessages' output plays no part in it.
  return msgDataSource_ ? static_cast<long>(msgDataSource_->size()) : 0;
}

ui::TableViewCellPtr BHMessageViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BHMessageCell>(table.dequeueReusableCell(BHMessageCell::kIdentifier));
  // A cell that is not a BHMessageCell falls back to a plain cell without a delegate.
  if (!cell) return table.dequeueReusableCell("UITableViewCell");
  cell->setDelegate(sharedAs<BHMessageViewController>());
  // Out-of-range rows get the dequeued cell without setting it up.
  if (!msgDataSource_ || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= msgDataSource_->size()) {
    return cell;
  }
  auto message = msgDataSource_->at(static_cast<size_t>(indexPath.row));
  // A fresh model is built on every call; an unstored message leaves the reused cell as it was
  // dequeued.
  if (message && message->isStored()) cell->setupCellWithMsg(BHMessageModel::initWithMessage(message));
  return cell;
}

std::optional<double> BHMessageViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  // Out-of-range rows get a height of 0.
  if (!msgDataSource_ || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= msgDataSource_->size()) return 0;
  return BHMessageCell::heightForCellWithMessage(msgDataSource_->at(static_cast<size_t>(indexPath.row)));
}

void BHMessageViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
}

void BHMessageViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
  // Dragging ends editing only when the toolbar's input view is the first responder.
  if (chatToolbar_ && chatToolbar_->inputTextView()->isFirstResponder()) chatToolbar_->endEditing(true);
}

void BHMessageViewController::keyBoardHidden(bool ended) {
  if (ended && chatToolbar_) chatToolbar_->endEditing(true);
}

bool BHMessageViewController::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
  auto touched = touch.view();
  // Touches inside the toolbar are refused, so tapping its controls does not end editing.
  return !(chatToolbar_ && touched && touched->isDescendantOf(chatToolbar_.get()));
}

// ---- Toolbar -----------------------------------------------------------------------------------

void BHMessageViewController::chatToolbarDidChangeFrameToHeight(double toHeight) {
  std::weak_ptr<BHMessageViewController> weak = sharedAs<BHMessageViewController>();
  // Inside a 0.3 s animation the table is pinned to y 0 and shortened by the toolbar's new height;
  // the scroll below runs right away, not when the animation finishes.
  ui::View::animate(0.3, [weak, toHeight] {
    auto self = weak.lock();
    if (!self) return;
    auto table = self->tableView()->frame();
    self->tableView()->setFrame(ui::Rect(table.origin.x, 0, table.width(), self->view()->frame().height() - toHeight));
  });
  scrollViewToBottom(false);
}

void BHMessageViewController::didSendText(const std::string& text) {
  // Empty text sends nothing.
  if (text.empty()) return;
  auto body = BHMessageBody::initWithText(text);
  auto message = BHMessage::initWithConversationID(conversation_ ? conversation_->conversationId : std::nullopt,
                                                   std::string("0"), std::string("1"), body);
  // The table is not updated here; it refreshes through the store notification.
  addMessageToDataBase(message);
}

bool BHMessageViewController::shouldShowTimeStampWith(const std::shared_ptr<BHMessageModel>& model) {
  if (!model || !msgDataSource_) return false;
  auto index = msgDataSource_->indexOf(model->message());
  if (!index) return false;
  // The first row always shows a time; a message not in the list shows none.
  if (*index == 0) return true;
  auto previous = msgDataSource_->at(*index - 1);
  // Integer division truncates toward zero: a previous timestamp of 1,000,000 and this one at
  // 1,065,500 give -65,500 / 1000 = -65.
  long long gap = (previous->timestamp - model->message()->timestamp) / 1000;
  return gap < -static_cast<long long>(kTimeStampGapSeconds) || gap > static_cast<long long>(kTimeStampGapSeconds) ||
         messageTimeIntervalTag_ < 0;
}

void BHMessageViewController::messageCellSelected(const std::shared_ptr<BHMessageModel>& model) {
  auto delegate = this->delegate();
  if (delegate && delegate->answersDidSelectMessageModel()) delegate->messageViewControllerDidSelectMessageModel(*this, model);
}

// ---- Voice -------------------------------------------------------------------------------------

bool BHMessageViewController::_canRecord() {
  // Shared so the callback can write it; the return value is whatever it holds when the request
  // returns, so true unless a denial has already come in.
  auto granted = std::make_shared<bool>(true);
  if (ui::Device::current().systemVersion >= std::string("7.0")) {
    media::AudioSession::sharedInstance()->requestRecordPermission([granted](bool allowed) { *granted = allowed; });
  }
  return *granted;
}

void BHMessageViewController::didStartRecordingVoiceAction(const ui::ViewPtr& recordView) {
  auto delegate = this->delegate();
  if (delegate && delegate->answersDidSelectRecordView()) {
    delegate->messageViewControllerDidSelectRecordView(*this, recordView, BHRecordViewEvent::TouchDown);
  } else if (auto kit = std::dynamic_pointer_cast<BHRecordView>(recordView)) {
    kit->recordButtonTouchDown();
  }
  // Without permission or a view the recorder is not started, though the touch-down event has
  // already been reported.
  if (!_canRecord() || !recordView) return;
  recordView->setCenter(view()->center());
  view()->addSubview(recordView);
  view()->bringSubviewToFront(recordView);
  static thread_local std::mt19937 random{std::random_device{}()};
  // The file name is the clock value followed by a random number from 0 to 99999; a clock value of
  // 1700 with a random 42 gives "170042".
  auto fileName = std::to_string(static_cast<long long>(base::Clock::now())) + std::to_string(random() % 100000);
  // Errors from starting the recording are ignored.
  BHChatAudioRecorder::sharedInstance()->startRecordingWithFileName(fileName, [](const base::Error*) {});
}

void BHMessageViewController::didCancelRecordingVoiceAction(const ui::ViewPtr& recordView) {
  // The recording is cancelled before the event is reported.
  BHChatAudioRecorder::sharedInstance()->cancelCurrentRecording();
  auto delegate = this->delegate();
  if (delegate && delegate->answersDidSelectRecordView()) {
    delegate->messageViewControllerDidSelectRecordView(*this, recordView, BHRecordViewEvent::TouchUpOutside);
  } else if (auto kit = std::dynamic_pointer_cast<BHRecordView>(recordView)) {
    kit->recordButtonTouchUpOutside();
    // Only the kit's record view is removed; when a delegate handles the event, the view stays
    // where it is.
    kit->removeFromSuperview();
  }
}

void BHMessageViewController::didFinishRecoingVoiceAction(const ui::ViewPtr& recordView) {
  auto delegate = this->delegate();
  if (delegate && delegate->answersDidSelectRecordView()) {
    delegate->messageViewControllerDidSelectRecordView(*this, recordView, BHRecordViewEvent::TouchUpInside);
  } else if (auto kit = std::dynamic_pointer_cast<BHRecordView>(recordView)) {
    kit->recordButtonTouchUpInside();
    kit->removeFromSuperview();
  }
  std::weak_ptr<BHMessageViewController> weak = sharedAs<BHMessageViewController>();
  // An error shows the HUD and hides it after one second; on success, the path and duration go to
  // sendVoiceMessageWithLocalPath.
  BHChatAudioRecorder::sharedInstance()->stopRecordingWithCompletion(
      [weak](const std::string& path, long duration, const base::Error* error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
          UIViewControllerHUD::showHudInView(*self, self->view(), kChatRecordTooShort);
          base::RunLoop::main().after(1.0, [weak] {
            if (auto me = weak.lock()) UIViewControllerHUD::hideHud(*me);
          });
          return;
        }
        self->sendVoiceMessageWithLocalPath(path, duration);
      });
}

void BHMessageViewController::didDragInsideAction(const ui::ViewPtr& recordView) {
  auto delegate = this->delegate();
  if (delegate && delegate->answersDidSelectRecordView()) {
    delegate->messageViewControllerDidSelectRecordView(*this, recordView, BHRecordViewEvent::DragInside);
  } else if (auto kit = std::dynamic_pointer_cast<BHRecordView>(recordView)) {
    kit->recordButtonDragInside();
  }
}

void BHMessageViewController::didDragOutsideAction(const ui::ViewPtr& recordView) {
  auto delegate = this->delegate();
  if (delegate && delegate->answersDidSelectRecordView()) {
    delegate->messageViewControllerDidSelectRecordView(*this, recordView, BHRecordViewEvent::DragOutside);
  } else if (auto kit = std::dynamic_pointer_cast<BHRecordView>(recordView)) {
    kit->recordButtonDragOutside();
  }
}

// Takes the recorded path and duration and does nothing with them in this class.
void BHMessageViewController::sendVoiceMessageWithLocalPath(const std::string&, long) {}

// ---- TVQGameChatMessageViewController ----------------------------------------------------------

std::shared_ptr<TVQGameChatMessageViewController> TVQGameChatMessageViewController::initWithConversaion(
    std::shared_ptr<BHConversation> conversation) {
  return std::make_shared<TVQGameChatMessageViewController>(std::move(conversation));
}

void TVQGameChatMessageViewController::viewDidLoad() {
  // The base load runs first, so the toolbar and table already exist when the navigation bar is
  // configured.
  BHMessageViewController::viewDidLoad();
  configNavBar();
}

void TVQGameChatMessageViewController::configNavBar() { UIViewControllerBackBarItem::setDefaultBackBarItem(*this); }

// Back taps are passed on to the shared back-bar-item helper.
void TVQGameChatMessageViewController::backClicked() { UIViewControllerBackBarItem::backClicked(*this); }
