#pragma once
// The comment bar at the bottom of a post page: collapsed, the post's like button and a field
// "我要回复..."; tapped, a writer with more and emoticon buttons, a growing field, a send button
// and a panel below (a tool home with the picture and voice buttons, the emoticon keyboard,
// the picture picker and the voice recorder of the input panel). A tap on the field opens the
// writer; the send button or the return key sends. On send it hands the comment to a composer
// that is never shown (TVQGameCommentComposer), which publishes it. The bar is cleared only
// once the comment was handed over: a login screen or a refusal for rate ("评论过快") keeps what
// was typed, picked and recorded. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kestrel/uikit/keyboard/bh_key_board.h"
#include "kestrel/uikit/text/vr_auto_height_text_view.h"
#include "platform/ui/gestures/gesture_recognizer.h"
#include "platform/ui/views/view.h"

class TVQGameFeedItem;
class TVQGameCommentComposer;
namespace base {
struct Notification;
}
namespace ui {
class Button;
class ParticleBurstButton;
class TapGestureRecognizer;
class ViewController;
}  // namespace ui

// The panel under the writer: the input panel's container with a tool home over it.
class VRAutoHeightTextViewInputView : public ui::View, public BHKeyBoardDelegate {
 public:
  static std::shared_ptr<VRAutoHeightTextViewInputView> inputViewWithCurrentController(
      const std::shared_ptr<ui::ViewController>& controller);
  VRAutoHeightTextViewInputView();

  const std::shared_ptr<BHKeyBoard>& keyboard() const { return keyboard_; }
  const std::shared_ptr<ui::View>& toolHome() const { return toolHome_; }
  std::function<void(const std::string&)> didSendEmojiStringBlock;
  std::function<void()> didDeleteEmojiStringBlock;

  void setCurrentController(const std::shared_ptr<ui::ViewController>& controller);
  void setImageSelectorAndvoiceRecorderDelegate(const std::shared_ptr<BHImageSelectViewDelegate>& pictures,
                                                const std::shared_ptr<BHRecorderPanelDelegate>& voice);
  void showToolHome();
  void showEmojiPanel();
  // The picture picker, as the tool home's picture button shows it.
  void showImagePickerPanel();
  void imageButtonClicked();
  void voiceButtonClicked();
  // A picture, a recorder file or recorded audio data is held.
  bool isEditing();
  bool hasClip();

  void didSendEmojiString(const std::string& text) override;
  void didDeleteEmojiString() override;

 private:
  std::shared_ptr<BHKeyBoard> keyboard_;
  std::shared_ptr<ui::View> toolHome_;
  std::shared_ptr<ui::Button> imageButton_, voiceButton_;
  std::shared_ptr<ui::Label> imageBadge_, voiceBadge_;
};

class TVQGameTweetCommentInputBarView : public ui::View,
                                        public VRAutoHeightTextViewDelegate,
                                        public ui::TextViewDelegate,
                                        public BHImageSelectViewDelegate,
                                        public BHRecorderPanelDelegate,
                                        public ui::GestureRecognizerDelegate {
 public:
  static constexpr double kHeight = 50;
  static constexpr const char* kPrompt = "我要回复...";
  static constexpr const char* kDraftPrompt = "[草稿待发送]";

  static std::shared_ptr<TVQGameTweetCommentInputBarView> loadTweetCommentInputBarView();
  explicit TVQGameTweetCommentInputBarView(const ui::Rect& frame);
  ~TVQGameTweetCommentInputBarView() override;

  std::weak_ptr<ui::ViewController> currentController;
  std::shared_ptr<TVQGameFeedItem> feedItem;
  std::optional<std::string> commentId;
  std::string tempText;
  bool shouldShowWhenCurrentControllerAppear = false;

  const std::shared_ptr<VRAutoHeightTextView>& textView();
  // The field's tap, which opens the writer (textViewDidTaped).
  const std::shared_ptr<ui::TapGestureRecognizer>& textViewTap() const { return textViewTap_; }
  const std::shared_ptr<ui::ParticleBurstButton>& likeButton();
  const std::shared_ptr<ui::Button>& moreButton();
  const std::shared_ptr<ui::Button>& emojiButton();
  const std::shared_ptr<ui::Button>& sendButton();
  // The sliding panel; the responder's own input view (none) stays as it is.
  const std::shared_ptr<VRAutoHeightTextViewInputView>& inputView();
  using ui::View::inputView;
  bool hasInputView() const { return static_cast<bool>(inputView_); }

  long diggCount() const { return diggCount_; }
  void setDiggCount(long count);
  static std::string diggTitle(long count);
  void likeAnimation();
  void disLikeAnimation();

  double initialTopValue() const { return initialTopValue_; }
  void setInitialTopValue(double top);
  // Properties set by name on the composer of the next send, over what the bar sets: any the
  // composer has ("tweetType", "targetID", "to_comment_ID", "isInDraftBox", "tweetID",
  // "placeHolderString"). Its "to_comment_ID" is also the comment answered.
  void setArgumentsdict(const std::map<std::string, std::string>& arguments);
  const std::map<std::string, std::string>& argumentsdict() const { return arguments_; }

  bool isEditing() const { return editing_; }
  void setIsEditing(bool editing);
  bool shouldAdjustTableView();

  void textViewDidTaped();
  void showWithCommentId(const std::string& commentID, const std::string& placeHolder);
  void moreButtonClicked();
  void emojiButtonClicked();
  void sendButtonClicked();
  bool endEditing(bool force);
  void showKeyBoardIfNeeded();
  void hideKeyBoardIfNeeded();
  void showMyInputView();
  void hideMyInputView();
  void invalidateInputView();
  void showOrHideMoreButtonAlertDotIfNeeded();
  // The field's prompt shows only while its text is empty.
  void removePlaceholderIfNeeded();
  // A plain button: the title (when given) and the image for the normal state, the second image
  // for the selected state, the action on touch-up-inside (the bar's and its panel's buttons).
  static std::shared_ptr<ui::Button> createButtonWithTitle(const std::optional<std::string>& title,
                                                           const std::string& image, const std::string& selImage,
                                                           std::function<void()> action);
  // The keyboard will change its frame: the bar rides on it (or on the panel when a panel took
  // the system keyboard's place), and rests at initialTopValue while nobody writes.
  void keyboardNotification(const base::Notification& notification);

  void layoutSubviews() override;
  // VRAutoHeightTextViewDelegate, ui::TextViewDelegate
  void autoHeightTextViewDidChangeHeight(double height) override;
  void didChange(ui::TextView&) override;
  void didEndEditing(ui::TextView&) override;
  // A typed line break sends instead of joining the text.
  bool shouldChangeText(ui::TextView&, base::Range range, const std::string& replacement) override;
  // The field's tap recognises together with the field's own gestures.
  bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override { return true; }
  // BHImageSelectViewDelegate, BHRecorderPanelDelegate
  void didSelectedImageCountChanged(long count) override;
  void didRecordAudioData(bool recorded) override;
  void didClickedDeleteRecordDataButton() override;

  // The composer the last send filled (kept for the tests and the tour).
  const std::shared_ptr<TVQGameCommentComposer>& lastComposer() const { return lastComposer_; }

 private:
  void restoreDraft();
  void handOverComment();
  void clearAfterSend();
  void closeWriter();

  std::shared_ptr<VRAutoHeightTextView> textView_;
  std::shared_ptr<ui::TapGestureRecognizer> textViewTap_;
  std::shared_ptr<ui::ParticleBurstButton> likeButton_;
  std::shared_ptr<ui::Button> moreButton_, emojiButton_, sendButton_;
  std::shared_ptr<ui::View> topLine_;
  std::shared_ptr<VRAutoHeightTextViewInputView> inputView_;
  std::shared_ptr<TVQGameCommentComposer> lastComposer_;
  std::map<std::string, std::string> arguments_;
  std::string prompt_ = kPrompt;
  long diggCount_ = 0;
  double initialTopValue_ = 0;
  bool editing_ = false;
};
