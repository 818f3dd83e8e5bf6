/*
 * Lays out one chat row: a cell with left (received) and right (sent) avatars, name labels and
 * bubbles, plus a bubble view that rebuilds its content for each message type. setupCellWithMsg
 * picks a bubble from the message's direction and has it build text, image, location or voice
 * content over a stretchable background image. It then calls setIsSender to place the visible side
 * using the bubble's computed width, and the delegate may add a time label above.
 * heightForCellWithMessage sizes the row separately, using the same 15-point font and the same
 * maximum text width as the text bubble, so the two agree. The bubble's content subviews are
 * stored as associated values, which is how removeContentViews finds and detaches the previous
 * message's views when the cell is reused.
 */
#include "kestrel/chat/screens/bh_message_cell.h"

#include "kestrel/chat/data/bh_chat_objects.h"
#include "kestrel/chat/data/bh_message_model.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/views/uiview_additions.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/screen.h"

namespace {

double chatCellScreenWidth() { return ui::Screen::main().bounds().width(); }
ui::Color chatCellBackground() { return ui::Color::rgb255(233, 233, 233); }

// Gives an empty string when there is no body, no text body, or no text.
std::string chatBubbleText(const BHMessage& message) {
  if (!message.body || !message.body->textBody) return {};
  return message.body->textBody->text.value_or("");
}

}  // namespace

// ---- BHMessageBubbleView ----------------------------------------------------------------------

BHMessageBubbleView::BHMessageBubbleView(const ui::Rect& frame) : ui::View(frame) {
  // BHMessageCell::makeBubble later sets this background to clear.
  setBackgroundColor(ui::Color::yellow());
  backGroundImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 100, 100));
  backGroundImageView_->setClipsToBounds(true);
  addSubview(backGroundImageView_);
}

template <class T>
std::shared_ptr<T> BHMessageBubbleView::attached(const char* key) const {
  // Gives null when nothing is stored under the key, so callers can test the result before using
  // it.
  if (auto* value = associated<std::shared_ptr<T>>(key)) return *value;
  return nullptr;
}

std::shared_ptr<ui::Label> BHMessageBubbleView::textLabel() const { return attached<ui::Label>(kTextLabelKey); }
std::shared_ptr<ui::ImageView> BHMessageBubbleView::imageView() const { return attached<ui::ImageView>(kImageViewKey); }
std::shared_ptr<ui::ImageView> BHMessageBubbleView::locationImageView() const {
  return attached<ui::ImageView>(kLocationImageViewKey);
}
std::shared_ptr<ui::ImageView> BHMessageBubbleView::voiceImageView() const {
  return attached<ui::ImageView>(kVoiceImageViewKey);
}
std::shared_ptr<ui::Label> BHMessageBubbleView::voiceDurationLabel() const {
  return attached<ui::Label>(kVoiceDurationLabelKey);
}
ui::ViewPtr BHMessageBubbleView::isReadView() const { return attached<ui::View>(kIsReadViewKey); }

// Only detaches the views; the associated values keep pointing at them until a later bubble of the
// same kind stores new ones.
void BHMessageBubbleView::removeContentViews() {
  ui::ViewPtr views[] = {textLabel(), imageView(), locationImageView(), voiceImageView(), voiceDurationLabel(),
                         isReadView()};
  for (auto& view : views) {
    if (view) view->removeFromSuperview();
  }
}

void BHMessageBubbleView::createBubbleViewWithMessageModel(const std::shared_ptr<BHMessage>& message) {
  msg_ = message;
  removeContentViews();
  if (!message) return;
  // A nonzero direction means the message was received. The first stretch value is 35 for the
  // receiver image and 5 for the sender image; the second is 35 for both.
  const bool received = message->direction != 0;
  auto picture = ui::Image::named(received ? "chat_receiver_bg" : "chat_sender_bg");
  backGroundImageView_->setImage(picture ? picture->stretchable(received ? 35 : 5, 35) : nullptr);
  // A missing body reads as type 0.
  const int type = message->body ? message->body->type : 0;
  switch (type) {
    case BHMessageBody::Text:
      // The text may be at most the screen width minus 160 (215 points on a 375-point screen), the
      // same limit calculateMessageDefaultMaxWith gives for text.
      createTextBubbleViewWithText(chatBubbleText(*message), chatCellScreenWidth() - 160, message->direction == 0);
      break;
    case BHMessageBody::Image:
      createImageBubbleWithMessage(message);
      // Sets the width to 100 again, after createImageBubbleWithMessage already set it from the
      // 100-point background.
      bubbleWith_ = 100;
      break;
    case BHMessageBody::Location:
      createLocationBubbleWithMessage(message);
      break;
    case BHMessageBody::Voice:
      createVoiceBubbleWithMessage(message);
      break;
    default:
      break;
  }
  // The bubble's bounds follow the background image, so the cell lays out against the content's
  // size.
  setBounds(backGroundImageView_->bounds());
}

void BHMessageBubbleView::createTextBubbleViewWithText(const std::string& text, double defaultMaxWidth,
                                                       bool isSender) {
  // The label starts 9 points down, and 8 points in when sent or 16 when received.
  auto label = ui::Label::make(ui::Rect(isSender ? 8 : 16, 9, 0, 0));
  label->setBackgroundColor(ui::Color::clear());
  label->setNumberOfLines(0);
  label->setFont(ui::Font::system(15));
  label->setTextColor(isSender ? ui::Color::white() : ui::Color::rgb255(51, 51, 51));
  addSubview(label);
  setAssociatedValue(kTextLabelKey, label);
  label->setText(text);
  // Resizes the label to fit its text within the maximum width. The background then adds 25 in
  // width and 18 in height: a 100x18 label gives a 125x36 background and a bubbleWith_ of 126.
  UILabelAdditions::resizablesWithDefaultMaxWidth(*label, defaultMaxWidth);
  auto size = label->frame().size;
  backGroundImageView_->setFrame(ui::Rect(0, 0, size.width + 25, size.height + 18));
  setBounds(backGroundImageView_->bounds());
  bubbleWith_ = size.width + 26;
}

void BHMessageBubbleView::createImageBubbleWithMessage(const std::shared_ptr<BHMessage>&) {
  auto picture = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 100, 100));
  // The message is not read here; every image bubble shows the same named image at 100x100.
  picture->setImage(ui::Image::named("scenery"));
  picture->setUserInteractionEnabled(true);
  backGroundImageView_->addSubview(picture);
  setAssociatedValue(kImageViewKey, picture);
  backGroundImageView_->setFrame(ui::Rect(0, 0, picture->frame().width(), 100));
  bubbleWith_ = backGroundImageView_->frame().width();
}

void BHMessageBubbleView::createLocationBubbleWithMessage(const std::shared_ptr<BHMessage>& message) {
  const bool received = message && message->direction != 0;
  auto picture = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 100, 100));
  picture->setImage(ui::Image::named("chat_location_preview.png"));
  addSubview(picture);
  setAssociatedValue(kLocationImageViewKey, picture);
  // The background is 120x100. For a received message the insets below place the picture at x 12,
  // y 7, size 101x86 (120 - 12 - 7 by 100 - 14).
  backGroundImageView_->setFrame(ui::Rect(0, 0, picture->frame().width() + 20, 100));
  bubbleWith_ = backGroundImageView_->frame().width();
  // Inside the background: 7 points at the top and bottom, 12 on the tail's side, 7 on the other.
  auto box = backGroundImageView_->frame();
  double left = received ? 12 : 7, right = received ? 7 : 12;
  picture->setFrame(ui::Rect(box.minX() + left, box.minY() + 7, box.width() - left - right, box.height() - 14));
}

void BHMessageBubbleView::createVoiceBubbleWithMessage(const std::shared_ptr<BHMessage>& message) {
  const bool received = message && message->direction != 0;
  auto voice = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 20, 20));
  voice->setBackgroundColor(ui::Color::clear());
  voice->setImage(ui::Image::named(received ? "chat_receiver_audio_playing_full" : "chat_sender_audio_playing_full"));
  std::vector<ui::ImagePtr> frames;
  const char* receivedFrames[] = {"chat_receiver_audio_playing000", "chat_receiver_audio_playing001",
                                  "chat_receiver_audio_playing002", "chat_receiver_audio_playing003",
                                  "chat_receiver_audio_playing_full"};
  const char* sentFrames[] = {"chat_sender_audio_playing_000", "chat_sender_audio_playing_001",
                              "chat_sender_audio_playing_002", "chat_sender_audio_playing_003",
                              "chat_sender_audio_playing_full"};
  // Only frames whose images load are kept, so a missing name just shortens the animation. The
  // whole cycle runs in 1 second.
  for (const char* name : received ? receivedFrames : sentFrames) {
    if (auto image = ui::Image::named(name)) frames.push_back(image);
  }
  voice->setAnimationImages(frames);
  voice->setAnimationDuration(1);
  auto duration = ui::Label::make();
  duration->setBackgroundColor(ui::Color::clear());
  duration->setFont(ui::Font::system(13));
  duration->setText("3");
  // A 10-point round dot (radius 5) sits at x 50 when received, just past the 50-point background,
  // or at x -10 when sent, just before it.
  auto dot = ui::View::make(ui::Rect(received ? 50 : -10, 10, 10, 10));
  dot->setBackgroundColor(ui::Color::red());
  dot->layer()->setCornerRadius(5);
  addSubview(voice);
  addSubview(duration);
  addSubview(dot);
  setAssociatedValue(kVoiceImageViewKey, voice);
  setAssociatedValue(kVoiceDurationLabelKey, duration);
  setAssociatedValue(kIsReadViewKey, dot);
  backGroundImageView_->setFrame(ui::Rect(0, 0, 50, 30));
  backGroundImageView_->setClipsToBounds(false);
  bubbleWith_ = backGroundImageView_->frame().width();
  // The picture 5 points down and 10 in from the tail's side; the duration 7 points down and
  // 25 points along from the picture.
  auto box = backGroundImageView_->frame();
  // For a received message the picture is at x 10 and the duration at x 35. For a sent one the
  // picture is at x 20 (50 - 10 - 20), ending at 40, and the duration's right edge is at 15.
  double voiceX = received ? box.minX() + 10 : box.maxX() - 10 - 20;
  voice->setFrame(ui::Rect(voiceX, box.minY() + 5, 20, 20));
  // A 1000x1000 limit lets the label report the natural size of its text.
  auto fitted = duration->sizeThatFits(ui::Size(1000, 1000));
  double durationX = received ? voiceX + 25 : voice->frame().maxX() - 25 - fitted.width;
  duration->setFrame(ui::Rect(durationX, box.minY() + 7, fitted.width, fitted.height));
}

// ---- BHMessageCell -----------------------------------------------------------------------------

BHMessageCell::BHMessageCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // Only the avatars and name labels are added here; the bubbles are added for each message in
  // setupCellWithMsg.
  contentView()->addSubview(leftAvatarView());
  contentView()->addSubview(rightAvatarView());
  contentView()->addSubview(leftNameLabel());
  contentView()->addSubview(rightNameLabel());
  contentView()->setBackgroundColor(chatCellBackground());
  setBackgroundColor(chatCellBackground());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

std::shared_ptr<ui::ImageView> BHMessageCell::makeAvatar() {
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect(10, 5, kAvatarSize, kAvatarSize));
  avatar->setImage(ui::Image::named("icon_sys_message.png"));
  avatar->layer()->setCornerRadius(4);
  avatar->setClipsToBounds(true);
  avatar->setUserInteractionEnabled(true);
  // Both avatars use the same tap action, which reports to the delegate.
  avatar->addGestureRecognizer(ui::TapGestureRecognizer::make([this](ui::GestureRecognizer&) { avatarViewTapAction(); }));
  return avatar;
}

std::shared_ptr<ui::Label> BHMessageCell::makeNameLabel(double x) {
  auto label = ui::Label::make(ui::Rect(x, 5, 200, 20));
  label->setFont(ui::Font::system(12));
  label->setText("123");
  label->setTextColor(ui::Color::rgb255(136, 136, 136));
  return label;
}

std::shared_ptr<BHMessageBubbleView> BHMessageCell::makeBubble(double x, double width) {
  auto bubble = std::make_shared<BHMessageBubbleView>(ui::Rect(x, 29, width, 40));
  bubble->setBackgroundColor(ui::Color::clear());
  bubble->addGestureRecognizer(ui::TapGestureRecognizer::make([this](ui::GestureRecognizer& recognizer) {
    // The action acts only when the recognizer reports the Ended state.
    bubbleViewTapAction(recognizer.state() == ui::GestureState::Ended);
  }));
  return bubble;
}

const std::shared_ptr<ui::ImageView>& BHMessageCell::leftAvatarView() {
  if (!leftAvatarView_) leftAvatarView_ = makeAvatar();
  return leftAvatarView_;
}

const std::shared_ptr<ui::ImageView>& BHMessageCell::rightAvatarView() {
  if (!rightAvatarView_) rightAvatarView_ = makeAvatar();
  return rightAvatarView_;
}

const std::shared_ptr<ui::Label>& BHMessageCell::leftNameLabel() {
  // The left name starts 18 points past the left avatar's right edge.
  if (!leftNameLabel_) leftNameLabel_ = makeNameLabel(leftAvatarView()->frame().maxX() + 18);
  return leftNameLabel_;
}

const std::shared_ptr<ui::Label>& BHMessageCell::rightNameLabel() {
  if (!rightNameLabel_) {
    // The 200-point-wide label starts at screen width minus 220, so it ends 20 points from the
    // right edge.
    rightNameLabel_ = makeNameLabel(chatCellScreenWidth() - 220);
  }
  return rightNameLabel_;
}

const std::shared_ptr<BHMessageBubbleView>& BHMessageCell::leftBubbleView() {
  // The left bubble starts at x 60 and 40 wide; the right at screen width minus 60 and zero wide.
  // setIsSender moves both for each message.
  if (!leftBubbleView_) leftBubbleView_ = makeBubble(60, 40);
  return leftBubbleView_;
}

const std::shared_ptr<BHMessageBubbleView>& BHMessageCell::rightBubbleView() {
  if (!rightBubbleView_) rightBubbleView_ = makeBubble(chatCellScreenWidth() - 60, 0);
  return rightBubbleView_;
}

const std::shared_ptr<ui::Label>& BHMessageCell::timeLabel() {
  if (!timeLabel_) {
    timeLabel_ = ui::Label::make(ui::Rect(0, 0, chatCellScreenWidth(), kTimeLabelHeight));
    timeLabel_->setFont(ui::Font::system(11));
    timeLabel_->setTextAlignment(ui::TextAlignment::Center);
    timeLabel_->setTextColor(ui::Color::rgb255(85, 85, 85));
  }
  return timeLabel_;
}

void BHMessageCell::setupCellWithMsg(const std::shared_ptr<BHMessageModel>& model) {
  // Detaching the time label and both bubbles lets a reused cell start clean. A null model leaves
  // only the avatars and name labels.
  message_ = model ? model->message() : nullptr;
  messageModel_ = model;
  timeLabel()->removeFromSuperview();
  leftBubbleView()->removeFromSuperview();
  rightBubbleView()->removeFromSuperview();
  if (!model) return;
  const bool received = message_ && message_->direction != 0;
  // The bubble is chosen by the message's direction, while the visible side below follows
  // model->isSender.
  auto bubble = received ? leftBubbleView() : rightBubbleView();
  bubble->createBubbleViewWithMessageModel(message_);
  contentView()->addSubview(bubble);
  setIsSender(model->isSender);

  const auto& avatar = model->isSender ? rightAvatarView() : leftAvatarView();
  const auto& shown = model->isSender ? rightBubbleView() : leftBubbleView();
  auto delegate = this->delegate();
  // A time stamp needs formatted time text and a delegate that answers; otherwise the bubble keeps
  // the y that setIsSender gave it.
  if (model->formatedTimeStr.empty() || !delegate || !delegate->answersShouldShowTimeStamp()) return;
  auto frame = shown->frame();
  if (delegate->shouldShowTimeStampWith(model)) {
    timeLabel()->setText(model->formatedTimeStr);
    contentView()->addSubview(timeLabel());
    auto avatarFrame = avatar->frame();
    // When the time shows, the avatar drops from y 5 to 5 + kTimeLabelHeight, and the bubble then
    // aligns with the avatar's top.
    avatar->setFrame(ui::Rect(avatarFrame.origin.x, 5 + kTimeLabelHeight, avatarFrame.width(), avatarFrame.height()));
    shown->setFrame(ui::Rect(frame.origin.x, avatar->frame().minY(), frame.width(), frame.height()));
  } else {
    // Without a time stamp the bubble still moves to the avatar's top, replacing the 29 or 20 that
    // setIsSender set.
    shown->setFrame(ui::Rect(frame.origin.x, avatar->frame().minY(), frame.width(), frame.height()));
  }
}

void BHMessageCell::setIsSender(bool isSender) {
  const double width = chatCellScreenWidth();
  // Each side shows only for its role, and a name label also needs shouldShowNameLabel_.
  leftAvatarView()->setHidden(isSender);
  leftNameLabel()->setHidden(isSender || !shouldShowNameLabel_);
  leftBubbleView()->setHidden(isSender);
  rightAvatarView()->setHidden(!isSender);
  rightNameLabel()->setHidden(!isSender || !shouldShowNameLabel_);
  rightBubbleView()->setHidden(!isSender);
  // With names, the bubble starts at 29: the name's 5 + 20 plus 4 points of space. Without names
  // it starts at 20.
  const double bubbleY = shouldShowNameLabel_ ? 29 : 20;
  if (isSender) {
    auto avatar = rightAvatarView();
    avatar->setFrame(ui::Rect(width - avatar->frame().width() - 10, 5, avatar->frame().width(), avatar->frame().height()));
    rightNameLabel()->setTextAlignment(ui::TextAlignment::Right);
    auto bubble = rightBubbleView();
    auto frame = bubble->frame();
    // The right bubble ends 60 points from the right edge, leaving room for the avatar. On a
    // 375-point screen a bubble 126 wide starts at 189.
    bubble->setFrame(ui::Rect(width - bubble->getBubbleWidth() - 60, bubbleY, frame.width(), frame.height()));
  } else {
    auto avatar = leftAvatarView();
    avatar->setFrame(ui::Rect(10, 5, avatar->frame().width(), avatar->frame().height()));
    leftNameLabel()->setTextAlignment(ui::TextAlignment::Left);
    auto bubble = leftBubbleView();
    auto frame = bubble->frame();
    bubble->setFrame(ui::Rect(60, bubbleY, frame.width(), frame.height()));
  }
}

double BHMessageCell::calculateMessageDefaultMaxWith(int bodyType) {
  // Only text gets a maximum width: the screen width minus 160, matching the text bubble. Other
  // types get 0.
  return bodyType == BHMessageBody::Text ? chatCellScreenWidth() - 120 - 40 : 0;
}

double BHMessageCell::heightForCellWithMessage(const std::shared_ptr<BHMessage>& message) {
  // A null or unstored message gives a height of 0.
  if (!message || !message->isStored()) return 0;
  const int type = message->body ? message->body->type : 0;
  switch (type) {
    case BHMessageBody::Text: {
      auto size = NSStringAdditions::resizablesWithFontDefaultMaxWidth(
          chatBubbleText(*message), ui::Font::system(15), calculateMessageDefaultMaxWith(BHMessageBody::Text));
      // An 18-point-high text gives 18 + 8 + 50 + 15 = 91.
      return size.height + 8 + 50 + 15;
    }
    case BHMessageBody::Image:
      return 185;
    case BHMessageBody::Location:
      return 165;
    case BHMessageBody::Voice:
      return 75;
    default:
      return 65;
  }
}

void BHMessageCell::bubbleViewTapAction(bool ended) {
  if (!ended) return;
  auto delegate = this->delegate();
  // Passes the cell's model only if the delegate says it handles selection.
  if (delegate && delegate->answersMessageCellSelected()) delegate->messageCellSelected(messageModel_);
}

void BHMessageCell::avatarViewTapAction() {
  auto delegate = this->delegate();
  // Passes no model, even when the delegate handles avatar taps.
  if (delegate && delegate->answersAvatarViewSelcted()) delegate->avatarViewSelcted(nullptr);
}
