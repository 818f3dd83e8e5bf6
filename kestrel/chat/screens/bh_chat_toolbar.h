#pragma once
// The chat screen's input bar: a text view that grows with its text between 36 and 150 points
// and a send button "发送"; it rides on the keyboard (its bottom edge stays where it is while
// its height changes) and reports every send and every change of its height to its delegate.
//
// The class also holds a full layout (a typing/talking switch with a hold-to-talk button, an
// emoticon button and an extra-functions button, each opening a panel below the bar). It is
// built only when plainTextInputEnable is NO at construction, and construction sets it to YES
// just before building, so the app always shows the plain-text layout.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/chat/screens/bh_chat_kit.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controls/image_view.h"

class BHChatToolbar;

// chatToolbarDidChangeFrameToHeight is required; the rest are optional (answers* say whether
// the delegate answers them).
class BHChatToolbarDelegate {
 public:
  virtual ~BHChatToolbarDelegate() = default;
  virtual void chatToolbarDidChangeFrameToHeight(double toHeight) = 0;
  virtual bool answersInputTextViewDidBeginEditing() const { return false; }
  virtual void inputTextViewDidBeginEditing(ui::TextView&) {}
  virtual bool answersInputTextViewWillBeginEditing() const { return false; }
  virtual void inputTextViewWillBeginEditing(ui::TextView&) {}
  virtual bool answersDidSendText() const { return false; }
  virtual void didSendText(const std::string&) {}
  virtual bool answersDidSendTextWithExt() const { return false; }
  virtual void didSendTextWithExt(const std::string& /*text*/, const BHEmotion& /*ext*/) {}
  virtual bool answersDidSendFace() const { return false; }
  virtual void didSendFace(const std::string&) {}
  virtual bool answersRecordingActions() const { return false; }
  virtual void didStartRecordingVoiceAction(const ui::ViewPtr& /*recordView*/) {}
  virtual void didCancelRecordingVoiceAction(const ui::ViewPtr& /*recordView*/) {}
  virtual void didFinishRecoingVoiceAction(const ui::ViewPtr& /*recordView*/) {}
  virtual void didDragOutsideAction(const ui::ViewPtr& /*recordView*/) {}
  virtual void didDragInsideAction(const ui::ViewPtr& /*recordView*/) {}
};

class BHChatToolbar : public ui::View, public ui::TextViewDelegate, public BHFaceDelegate {
 public:
  static constexpr double kDefaultHeight = 46;
  static constexpr double kMinTextHeight = 36, kMaxTextHeight = 150;
  static constexpr double kHorizontalPadding = 8, kVerticalPadding = 5;
  static constexpr double kFaceViewHeight = 180, kMoreViewHeight = 80;

  // Type 1.
  static std::shared_ptr<BHChatToolbar> make(const ui::Rect& frame);
  static std::shared_ptr<BHChatToolbar> make(const ui::Rect& frame, int type);
  static std::shared_ptr<BHChatToolbar> make(const ui::Rect& frame, double horizontalPadding, double verticalPadding,
                                             double inputViewMinHeight, double inputViewMaxHeight, int type);
  // Use make(): the sub-views need the toolbar's shared pointer.
  BHChatToolbar(const ui::Rect& frame, double horizontalPadding, double verticalPadding, double inputViewMinHeight,
                double inputViewMaxHeight, int type);
  ~BHChatToolbar() override;

  static double defaultHeight() { return kDefaultHeight; }

  std::shared_ptr<BHChatToolbarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHChatToolbarDelegate> delegate);
  const ui::ImagePtr& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(ui::ImagePtr image) { backgroundImage_ = std::move(image); }
  int chatBarType() const { return chatBarType_; }
  double inputViewMaxHeight() const { return inputViewMaxHeight_; }
  double inputViewMinHeight() const { return inputViewMinHeight_; }
  double horizontalPadding() const { return horizontalPadding_; }
  double verticalPadding() const { return verticalPadding_; }
  bool plainTextInputEnable() const { return plainTextInputEnable_; }
  void setPlainTextInputEnable(bool enable) { plainTextInputEnable_ = enable; }
  double version() const { return version_; }

  const std::vector<BHChatToolbarItemPtr>& inputViewLeftItems() const { return leftItems_; }
  void setInputViewLeftItems(const std::vector<BHChatToolbarItemPtr>& items);
  const std::vector<BHChatToolbarItemPtr>& inputViewRightItems() const { return rightItems_; }
  void setInputViewRightItems(const std::vector<BHChatToolbarItemPtr>& items);

  const std::shared_ptr<BHChatTextView>& inputTextView() const { return inputTextView_; }
  // Built on first read.
  const ui::ViewPtr& moreView();
  const ui::ViewPtr& faceView();
  const ui::ViewPtr& recordView();
  void setFaceView(ui::ViewPtr view);
  void setMoreView(ui::ViewPtr view);
  void setRecordView(ui::ViewPtr view);

  const ui::ViewPtr& toolbarView() const { return toolbarView_; }
  const std::shared_ptr<ui::ImageView>& toolbarBackgroundImageView() const { return toolbarBackgroundImageView_; }
  const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
  bool isShowButtomView() const { return isShowButtomView_; }
  const ui::ViewPtr& activityButtomView() const { return activityButtomView_; }
  const std::shared_ptr<ui::Button>& recordButton() const { return recordButton_; }
  const std::shared_ptr<ui::Button>& moreButton() const { return moreButton_; }
  const std::shared_ptr<ui::Button>& faceButton() const { return faceButton_; }
  const std::shared_ptr<ui::Button>& styleChangeButton() const { return styleChangeButton_; }
  double previousTextViewContentHeight() const { return previousTextViewContentHeight_; }

  // Ends editing, deselects the right items' buttons and takes the panel away.
  bool endEditing(bool force);
  void willShowBottomView(const ui::ViewPtr& bottomView) { _willShowBottomView(bottomView); }
  void cancelTouchRecord();

  // Text view delegate.
  bool shouldBeginEditing(ui::TextView& textView) override;
  void didBeginEditing(ui::TextView& textView) override;
  void didEndEditing(ui::TextView& textView) override;
  bool shouldChangeText(ui::TextView& textView, base::Range range, const std::string& replacement) override;
  void didChange(ui::TextView& textView) override;

  // Emoticon keyboard.
  void selectedFacialView(const std::string& text, bool isDelete) override;
  void sendFace() override;
  void sendFaceWithEmotion(const BHEmotion& emotion) override;
  // Deletes `length` characters before the selection start, unless it starts at 0.
  std::string backspaceText(std::string text, size_t length);

  // Button actions.
  void styleButtonAction(ui::Button& button);
  void faceButtonAction(ui::Button& button);
  void moreButtonAction(ui::Button& button);
  void recordButtonTouchDown();
  void recordButtonTouchUpOutside();
  void recordButtonTouchUpInside();
  void recordDragOutside();
  void recordDragInside();

  void chatKeyboardWillChangeFrame(const base::Notification& notification);

  // Layout steps.
  void _setupSubviews();
  double _getTextViewContentH(const ui::TextView& textView) const;
  void _willShowInputTextViewToHeight(double toHeight);
  void _willShowBottomHeight(double bottomHeight);
  void _willShowBottomView(const ui::ViewPtr& bottomView);
  void _willShowKeyboardFromFrame(const ui::Rect& beginFrame, const ui::Rect& toFrame);

 private:
  void setupFullLayout();
  void deselectItemButtons(bool left, bool right, const ui::Button* except = nullptr);
  void setSendButtonActive(bool active);

  std::weak_ptr<BHChatToolbarDelegate> delegate_;
  ui::ImagePtr backgroundImage_;
  int chatBarType_;
  double inputViewMaxHeight_, inputViewMinHeight_, horizontalPadding_, verticalPadding_;
  bool plainTextInputEnable_ = false;
  double version_ = 0;
  std::vector<BHChatToolbarItemPtr> leftItems_, rightItems_;
  std::shared_ptr<BHChatTextView> inputTextView_;
  ui::ViewPtr moreView_, faceView_, recordView_;
  std::shared_ptr<ui::ImageView> toolbarBackgroundImageView_, backgroundImageView_;
  bool isShowButtomView_ = false;
  ui::ViewPtr activityButtomView_;
  ui::ViewPtr toolbarView_;
  std::shared_ptr<ui::Button> recordButton_, moreButton_, faceButton_, styleChangeButton_;
  double previousTextViewContentHeight_ = 0;
};
