/*
 * Gives the chat input kit its behaviour: the text view places and hides its placeholder label,
 * the emoticon keyboard builds one page of buttons from the first emotion group and passes taps to
 * its delegate, the recording indicator swaps its hint as the finger moves, and one shared
 * recorder writes voice clips. Each button holds only a weak pointer to the keyboard, so a tap
 * after the keyboard is gone does nothing. The recorder keeps at most one recording: starting
 * cancels the earlier one, and stopping either hands over the file or deletes it.
 */
#include "kestrel/chat/screens/bh_chat_kit.h"

#include <algorithm>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"
#include "platform/media/audio/audio_recorder.h"
#include "platform/ui/text/font.h"

// ---- BHChatTextView ---------------------------------------------------------------------------

BHChatTextView::BHChatTextView(const ui::Rect& frame) : ui::TextView(frame) {
  setFont(ui::Font::system(15));
  placeHolderLabel_ = ui::Label::make();
  placeHolderLabel_->setFont(ui::Font::system(15));
  placeHolderLabel_->setTextColor(ui::Color::lightGray());
  placeHolderLabel_->setBackgroundColor(ui::Color::clear());
  placeHolderLabel_->setUserInteractionEnabled(false);
}

void BHChatTextView::setPlaceHolder(std::string text) {
  placeHolder_ = std::move(text);
  placeHolderLabel_->setText(placeHolder_);
  setNeedsLayout();
}

void BHChatTextView::setText(std::string text) {
  ui::TextView::setText(std::move(text));
  refreshPlaceHolder();
}

// The placeholder shows only when both the text is empty and there is a placeholder. This runs
// after setText and on each layout pass.
void BHChatTextView::refreshPlaceHolder() { placeHolderLabel_->setHidden(!text().empty() || placeHolder_.empty()); }

void BHChatTextView::layoutSubviews() {
  ui::TextView::layoutSubviews();
  // The label is added on the first layout pass. The superview check stops later passes from
  // adding it again.
  if (placeHolderLabel_->superview().get() != this) addSubview(placeHolderLabel_);
  auto inset = textContainerInset();
  auto size = bounds().size;
  double lineHeight = std::ceil(font().lineHeight());
  // The label sits 5 points inside the left inset and moves down by contentOffset.y, so it stays
  // on the first line. It is one line tall, and its width loses both insets plus 10, never below
  // 0. For example, a width of 300 with insets of 4 gives 300-8-10 = 282.
  placeHolderLabel_->setFrame(ui::Rect(inset.left + 5, inset.top + contentOffset().y,
                                       std::max(0.0, size.width - inset.left - inset.right - 10), lineHeight));
  refreshPlaceHolder();
}

// ---- BHFaceView ---------------------------------------------------------------------------------

BHFaceView::BHFaceView(const ui::Rect& frame) : ui::View(frame) {}

void BHFaceView::setEmotionManagers(std::vector<BHEmotionManager> managers) {
  managers_ = std::move(managers);
  rebuild();
}

// Checks whether the text ends with any emotion id from any group. Empty ids are skipped, and so
// is any id longer than the text. For example, "ab" against the id "b" compares the last byte and
// gives true.
bool BHFaceView::stringIsFace(const std::string& text) const {
  for (const auto& manager : managers_) {
    for (const auto& emotion : manager.emotions) {
      if (!emotion.emotionId.empty() && text.size() >= emotion.emotionId.size() &&
          text.compare(text.size() - emotion.emotionId.size(), std::string::npos, emotion.emotionId) == 0) {
        return true;
      }
    }
  }
  return false;
}

void BHFaceView::rebuild() {
  for (auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  // With no groups the keyboard stays empty, with no delete key and no send key.
  if (managers_.empty()) return;
  const auto& group = managers_.front();
  // Rows and columns are at least 1, so the division below never divides by zero. The key area is
  // the view's height minus 40, the strip left for the send key.
  const long columns = std::max(1L, group.columns), rows = std::max(1L, group.rows);
  const double width = bounds().width(), keysHeight = bounds().height() - 40;
  const double cellWidth = width / static_cast<double>(columns), cellHeight = keysHeight / static_cast<double>(rows);
  std::weak_ptr<BHFaceView> weak = sharedAs<BHFaceView>();
  // One page: the last key of the page deletes.
  const long perPage = columns * rows - 1;
  // Cells 0 to perPage-1 hold emoticons, and the delete key takes the next cell. With 3×7 and 30
  // emoticons, the first 20 are shown and delete is at cell 20, the last cell. With 5 emoticons,
  // delete is at cell 5. With a 1×1 grid only the delete key is shown.
  for (long index = 0; index <= perPage && index <= static_cast<long>(group.emotions.size()); ++index) {
    bool isDelete = index == perPage || index == static_cast<long>(group.emotions.size());
    auto button = ui::Button::make(ui::ButtonType::Custom,
                                   ui::Rect(static_cast<double>(index % columns) * cellWidth,
                                            static_cast<double>(index / columns) * cellHeight, cellWidth, cellHeight));
    // The emotion is read only when the key is not delete, which means the index is below
    // emotions.size().
    std::string text = isDelete ? "⌫" : group.emotions[static_cast<size_t>(index)].emotionId;
    button->setTitle(text, ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::system(isDelete ? 20 : 26));
    button->setTitleColor(ui::Color::white(0.33), ui::ControlState::Normal);
    button->addTarget(
        [weak, text, isDelete](ui::Control&, const ui::Event*) {
          auto self = weak.lock();
          if (!self) return;
          // The delete key reports an empty string with isDelete true.
          if (auto delegate = self->delegate()) delegate->selectedFacialView(isDelete ? std::string() : text, isDelete);
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(button);
    buttons_.push_back(button);
    if (isDelete) break;
  }
  // The send key sits at the right end of the bottom strip: 70 by 40, directly under the key area.
  auto send = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 70, keysHeight, 70, 40));
  send->setTitle(std::string("发送"), ui::ControlState::Normal);
  send->titleLabel()->setFont(ui::Font::system(14));
  send->setTitleColor(ui::Color::white(1), ui::ControlState::Normal);
  send->setBackgroundColor(ui::Color::rgb255(51, 194, 190));
  send->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        auto self = weak.lock();
        if (!self) return;
        if (auto delegate = self->delegate()) delegate->sendFace();
      },
      ui::ControlEvent::TouchUpInside);
  addSubview(send);
  buttons_.push_back(send);
}

// ---- BHChatBarMoreView ---------------------------------------------------------------------------

BHChatBarMoreView::BHChatBarMoreView(const ui::Rect& frame, int type) : ui::View(frame), type_(type) {}

// ---- BHRecordView --------------------------------------------------------------------------------

namespace {
constexpr const char* kChatRecordSlideHint = "slide up to cancel";
constexpr const char* kChatRecordReleaseHint = "loosen to cancel";
}  // namespace

// A translucent black rounded square with a white bar centred near the top. The hint label runs
// along the bottom, 40 points up.
BHRecordView::BHRecordView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::black().withAlpha(0.6));
  layer()->setCornerRadius(8);
  auto microphone = ui::View::make(ui::Rect(frame.width() / 2 - 12, 24, 24, 52));
  microphone->setBackgroundColor(ui::Color::white(1));
  microphone->layer()->setCornerRadius(12);
  addSubview(microphone);
  textLabel_ = ui::Label::make(ui::Rect(5, frame.height() - 40, frame.width() - 10, 30));
  textLabel_->setTextAlignment(ui::TextAlignment::Center);
  textLabel_->setFont(ui::Font::system(13));
  textLabel_->setTextColor(ui::Color::white(1));
  textLabel_->setText(kChatRecordSlideHint);
  addSubview(textLabel_);
}

void BHRecordView::recordButtonTouchDown() {
  textLabel_->setText(kChatRecordSlideHint);
  textLabel_->setBackgroundColor(ui::Color::clear());
}
void BHRecordView::recordButtonTouchUpInside() {}
void BHRecordView::recordButtonTouchUpOutside() {}
void BHRecordView::recordButtonDragInside() {
  textLabel_->setText(kChatRecordSlideHint);
  textLabel_->setBackgroundColor(ui::Color::clear());
}
// Dragging out of the button shows the release hint on dark red. Dragging back in or a new
// touch-down restores the slide hint on a clear background.
void BHRecordView::recordButtonDragOutside() {
  textLabel_->setText(kChatRecordReleaseHint);
  textLabel_->setBackgroundColor(ui::Color::rgb255(153, 0, 0));
}

// ---- BHChatAudioRecorder -------------------------------------------------------------------------

std::shared_ptr<BHChatAudioRecorder> BHChatAudioRecorder::sharedInstance() {
  static base::SingletonSlot<BHChatAudioRecorder> slot;
  return slot.get();
}

std::string BHChatAudioRecorder::recordFolder() { return base::files::join(base::Sandbox::home(), "Library/appdata/chatbuffer"); }

bool BHChatAudioRecorder::isRecording() const { return recorder_ && recorder_->isRecording(); }

void BHChatAudioRecorder::startRecordingWithFileName(const std::string& fileName,
                                                     const std::function<void(const base::Error*)>& completion) {
  // Any recording already under way is stopped and its file deleted first, so only one recorder is
  // ever held.
  cancelCurrentRecording();
  base::files::createDirectories(recordFolder());
  media::AudioRecorderSettings settings;
  settings.format = media::PCMFormat{8000, 1, 16, false};
  auto made = media::AudioRecorder::create(base::files::join(recordFolder(), fileName + ".wav"), settings);
  base::Error error("BHChatAudioRecorder", 1, "The recorder could not start");
  // If the recorder cannot be created or will not start, recorder_ stays empty, so isRecording()
  // stays false and the completion gets error code 1.
  if (!made || !(*made.value)->record()) {
    if (completion) completion(&error);
    return;
  }
  recorder_ = *made.value;
  startTime_ = base::Clock::now();
  if (completion) completion(nullptr);
}

void BHChatAudioRecorder::stopRecordingWithCompletion(
    const std::function<void(const std::string&, long, const base::Error*)>& completion) {
  // Stopping with nothing recording reports an empty path, a duration of 0 and error code 2.
  if (!recorder_ || !recorder_->isRecording()) {
    base::Error error("BHChatAudioRecorder", 2, "The recording has not begun");
    if (completion) completion("", 0, &error);
    return;
  }
  // recorder_ is emptied before any completion runs. A completion that starts a new recording then
  // gets a fresh recorder and leaves this one alone.
  auto recorder = std::move(recorder_);
  recorder_.reset();
  // The duration is measured before stop(). It runs from just after record() succeeded.
  double seconds = base::Clock::now() - startTime_;
  recorder->stop();
  // For example, 0.8 s is under kMinimumSeconds, so the file is deleted and error 3 is reported. A
  // clip of 2.7 s reports its path with a duration of 2, since the seconds are truncated.
  if (seconds < kMinimumSeconds) {
    recorder->deleteRecording();
    base::Error error("BHChatAudioRecorder", 3, "The recording time is too short");
    if (completion) completion("", 0, &error);
    return;
  }
  if (completion) completion(recorder->path(), static_cast<long>(seconds), nullptr);
}

// Does nothing when there is no recorder. Otherwise it stops the recorder and discards the partial
// file.
void BHChatAudioRecorder::cancelCurrentRecording() {
  if (!recorder_) return;
  recorder_->stop();
  recorder_->deleteRecording();
  recorder_.reset();
}
