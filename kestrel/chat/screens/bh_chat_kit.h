#pragma once
// The chat's small input kit, as the chat toolbar and the chat screen use it: the text view
// with a grey placeholder, the toolbar item (a button and the panel it opens below the bar),
// the emoticon keyboard with its emotion groups, the extra-functions panel, the recording
// indicator with its touch hooks, and the voice recorder that writes the clips.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_view.h"

namespace media {
class AudioRecorder;
}

// A text view that shows a grey placeholder while it holds no text.
class BHChatTextView : public ui::TextView {
 public:
  explicit BHChatTextView(const ui::Rect& frame = ui::Rect());
  const std::string& placeHolder() const { return placeHolder_; }
  void setPlaceHolder(std::string text);
  const std::shared_ptr<ui::Label>& placeHolderLabel() const { return placeHolderLabel_; }
  void setText(std::string text);
  void layoutSubviews() override;
  void refreshPlaceHolder();

 private:
  std::string placeHolder_;
  std::shared_ptr<ui::Label> placeHolderLabel_;
};

// A button of the toolbar and the panel it opens below the bar (or none).
class BHChatToolbarItem {
 public:
  BHChatToolbarItem(std::shared_ptr<ui::Button> button, ui::ViewPtr view)
      : button(std::move(button)), button2View(std::move(view)) {}
  std::shared_ptr<ui::Button> button;
  ui::ViewPtr button2View;
};
using BHChatToolbarItemPtr = std::shared_ptr<BHChatToolbarItem>;

// One emoticon: identifier, name, thumbnail and picture (an emoji character names all three).
struct BHEmotion {
  std::string emotionId;
  std::string emotionTitle;
  std::string emotionThumbnail;
  std::string emotionOriginal;
  std::string emotionOriginalURL;
};

// A group of the emoticon keyboard, laid out `rows` × `columns` per page.
struct BHEmotionManager {
  std::vector<BHEmotion> emotions;
  long rows = 3;
  long columns = 7;
  std::string tagImage;
};

class BHFaceDelegate {
 public:
  virtual ~BHFaceDelegate() = default;
  // An emoticon chosen (isDelete NO) or the delete key (isDelete YES, or an empty string).
  virtual void selectedFacialView(const std::string& text, bool isDelete) = 0;
  virtual void sendFace() {}
  virtual void sendFaceWithEmotion(const BHEmotion&) {}
};

// The emoticon keyboard: a page of the first group's emoticons, a delete key and a send key.
class BHFaceView : public ui::View {
 public:
  explicit BHFaceView(const ui::Rect& frame = ui::Rect());
  std::shared_ptr<BHFaceDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHFaceDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::vector<BHEmotionManager>& emotionManagers() const { return managers_; }
  void setEmotionManagers(std::vector<BHEmotionManager> managers);
  // Whether the two characters end with an emoticon of this keyboard.
  bool stringIsFace(const std::string& text) const;
  const std::vector<std::shared_ptr<ui::Button>>& faceButtons() const { return buttons_; }

 private:
  void rebuild();
  std::weak_ptr<BHFaceDelegate> delegate_;
  std::vector<BHEmotionManager> managers_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
};

class BHChatBarMoreViewDelegate {
 public:
  virtual ~BHChatBarMoreViewDelegate() = default;
};

// The extra-functions panel (empty in this app: the chat sends text only).
class BHChatBarMoreView : public ui::View {
 public:
  BHChatBarMoreView(const ui::Rect& frame, int type);
  int type() const { return type_; }
  std::shared_ptr<void> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<void> delegate) { delegate_ = std::move(delegate); }

 private:
  int type_;
  std::weak_ptr<void> delegate_;
};

// The recording indicator: a dark square with a microphone line and a hint that follows the
// finger on the record button.
class BHRecordView : public ui::View {
 public:
  explicit BHRecordView(const ui::Rect& frame = ui::Rect());
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  void recordButtonTouchDown();
  void recordButtonTouchUpInside();
  void recordButtonTouchUpOutside();
  void recordButtonDragInside();
  void recordButtonDragOutside();

 private:
  std::shared_ptr<ui::Label> textLabel_;
};

// Records voice clips as 8 kHz, 16-bit mono WAV files into "Library/appdata/chatbuffer".
// A clip shorter than one second is refused with an error.
class BHChatAudioRecorder {
 public:
  static constexpr double kMinimumSeconds = 1.0;
  static std::shared_ptr<BHChatAudioRecorder> sharedInstance();
  static std::string recordFolder();

  void startRecordingWithFileName(const std::string& fileName, const std::function<void(const base::Error*)>& completion);
  // The clip's path, its duration in whole seconds, and an error when there is no clip.
  void stopRecordingWithCompletion(
      const std::function<void(const std::string& path, long duration, const base::Error* error)>& completion);
  void cancelCurrentRecording();
  bool isRecording() const;

 private:
  std::shared_ptr<media::AudioRecorder> recorder_;
  double startTime_ = 0;
};
