#pragma once
// A row of the chat screen: an optional centred time label on top, an avatar on the message's
// side, a name label (hidden unless shouldShowNameLabel), and a bubble with the message's
// content, on the right for the player's own messages and on the left for received ones. The
// bubble builds its content from the stored message by body type (text, picture, location,
// voice). The cell class also answers each row's height by body type.
#include <memory>
#include <string>

#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view_cell.h"

class BHMessage;
class BHMessageModel;
class BHMessageCell;

// All optional.
class BHMessageCellDelegate {
 public:
  virtual ~BHMessageCellDelegate() = default;
  virtual bool answersMessageCellSelected() const { return false; }
  virtual void messageCellSelected(const std::shared_ptr<BHMessageModel>&) {}
  virtual bool answersStatusButtonSelcted() const { return false; }
  virtual void statusButtonSelcted(const std::shared_ptr<BHMessageModel>&, BHMessageCell&) {}
  virtual bool answersAvatarViewSelcted() const { return false; }
  virtual void avatarViewSelcted(const std::shared_ptr<BHMessageModel>&) {}
  virtual bool answersShouldShowTimeStamp() const { return false; }
  virtual bool shouldShowTimeStampWith(const std::shared_ptr<BHMessageModel>&) { return false; }
};

// The bubble: a stretched background picture with the content on it. The categories' views
// (text label, picture, location picture, voice picture, duration and unread dot) are kept as
// values attached to the bubble under their names.
class BHMessageBubbleView : public ui::View {
 public:
  static constexpr const char* kTextLabelKey = "textLabel";
  static constexpr const char* kImageViewKey = "imageView";
  static constexpr const char* kContentLayerKey = "contentLayer";
  static constexpr const char* kMaskLayerKey = "maskLayer";
  static constexpr const char* kLocationImageViewKey = "locationImageView";
  static constexpr const char* kVoiceImageViewKey = "voiceImageView";
  static constexpr const char* kVoiceDurationLabelKey = "voiceDurationLabel";
  static constexpr const char* kIsReadViewKey = "isReadView";

  explicit BHMessageBubbleView(const ui::Rect& frame = ui::Rect());
  const std::shared_ptr<ui::ImageView>& backGroundImageView() const { return backGroundImageView_; }
  double bubbleWith() const { return bubbleWith_; }
  double getBubbleWidth() const { return bubbleWith_; }
  const std::shared_ptr<BHMessage>& msg() const { return msg_; }

  void createBubbleViewWithMessageModel(const std::shared_ptr<BHMessage>& message);
  void bubbleViewTapAction() {}
  void adjustImageViewPosition() {}

  // BHMessageBubbleView(Text)
  void createTextBubbleViewWithText(const std::string& text, double defaultMaxWidth, bool isSender);
  std::shared_ptr<ui::Label> textLabel() const;
  // BHMessageBubbleView(Image)
  void createImageBubbleWithMessage(const std::shared_ptr<BHMessage>& message);
  std::shared_ptr<ui::ImageView> imageView() const;
  // BHMessageBubbleView(Location)
  void createLocationBubbleWithMessage(const std::shared_ptr<BHMessage>& message);
  std::shared_ptr<ui::ImageView> locationImageView() const;
  // BHMessageBubbleView(Voice)
  void createVoiceBubbleWithMessage(const std::shared_ptr<BHMessage>& message);
  std::shared_ptr<ui::ImageView> voiceImageView() const;
  std::shared_ptr<ui::Label> voiceDurationLabel() const;
  ui::ViewPtr isReadView() const;

 private:
  template <class T>
  std::shared_ptr<T> attached(const char* key) const;
  void removeContentViews();

  std::shared_ptr<ui::ImageView> backGroundImageView_;
  double bubbleWith_ = 0;
  std::shared_ptr<BHMessage> msg_;
};

class BHMessageCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "BHMessageCell";
  static constexpr double kAvatarSize = 40, kTimeLabelHeight = 15;

  BHMessageCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  std::shared_ptr<BHMessageCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHMessageCellDelegate> delegate) { delegate_ = std::move(delegate); }
  bool shouldShowNameLabel() const { return shouldShowNameLabel_; }
  void setShouldShowNameLabel(bool show) { shouldShowNameLabel_ = show; }
  const std::shared_ptr<BHMessageModel>& messageModel() const { return messageModel_; }
  const std::shared_ptr<BHMessage>& message() const { return message_; }

  const std::shared_ptr<ui::ImageView>& leftAvatarView();
  const std::shared_ptr<ui::ImageView>& rightAvatarView();
  const std::shared_ptr<ui::Label>& leftNameLabel();
  const std::shared_ptr<ui::Label>& rightNameLabel();
  const std::shared_ptr<BHMessageBubbleView>& leftBubbleView();
  const std::shared_ptr<BHMessageBubbleView>& rightBubbleView();
  const std::shared_ptr<ui::Label>& timeLabel();

  void setupCellWithMsg(const std::shared_ptr<BHMessageModel>& model);
  void setIsSender(bool isSender);

  // W − 160 for a text body (type 1), else 0.
  static double calculateMessageDefaultMaxWith(int bodyType);
  static double heightForCellWithMessage(const std::shared_ptr<BHMessage>& message);

  void bubbleViewTapAction(bool ended);
  void avatarViewTapAction();

 private:
  std::shared_ptr<ui::ImageView> makeAvatar();
  std::shared_ptr<ui::Label> makeNameLabel(double x);
  std::shared_ptr<BHMessageBubbleView> makeBubble(double x, double width);

  std::weak_ptr<BHMessageCellDelegate> delegate_;
  bool shouldShowNameLabel_ = false;
  std::shared_ptr<BHMessageModel> messageModel_;
  std::shared_ptr<BHMessage> message_;
  std::shared_ptr<ui::ImageView> leftAvatarView_, rightAvatarView_;
  std::shared_ptr<ui::Label> leftNameLabel_, rightNameLabel_;
  std::shared_ptr<BHMessageBubbleView> leftBubbleView_, rightBubbleView_;
  std::shared_ptr<ui::Label> timeLabel_;
};
