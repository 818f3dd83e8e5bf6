/*
 * Keeps a comment bar at the bottom of the screen in one of two layouts: collapsed (like button
 * and field) or writing (more, emoji and send buttons around the field). The bar follows the
 * system keyboard through keyboard-frame notifications. When that keyboard goes away while
 * writing, a panel placed in the key window slides up instead and offers emoticons, pictures and a
 * voice clip. Bars must come from loadTweetCommentInputBarView, because subviews, delegates and
 * weak captures need the bar already held in a shared pointer. Sending runs a login check, then a
 * rate check, then hands text and panel contents to a composer; `tempText` and `prompt_` carry a
 * draft between closing and reopening.
 */
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"

#include <algorithm>

#include "kestrel/community/views/tvq_game_comment_composer.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/core/views/text_notice.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "platform/base/notification_center.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/components/particle_burst_button.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

// The one border grey shared by the field, the like button and the send button.
const ui::Color kBorderGrey = ui::Color::rgb255(221, 221, 221);

ui::Rect screenBounds() { return ui::Screen::main().bounds(); }

// A rectangle of the screen in the coordinates of the view the bar sits in (the screen's own
// while the bar is in no window).
ui::Rect screenRectIn(const ui::ViewPtr& host, const ui::Rect& rect) {
  // A null source view stands for the window's coordinates; with no host or no window the
  // rectangle is returned unchanged.
  if (!host || !host->window()) return rect;
  return host->convertRectFrom(rect, nullptr);
}

// Places a 13-point red circle (radius 6.5, half its side) over the button's top-right corner. For
// the image button at (20, 20, 80, 80) it lands at (91, 16). It starts hidden; showToolHome
// decides when it shows.
std::shared_ptr<ui::Label> toolBadge(const ui::Rect& button) {
  auto badge = std::make_shared<ui::Label>(ui::Rect(button.maxX() - 9, button.minY() - 4, 13, 13));
  badge->setBackgroundColor(ui::Color::rgb255(230, 60, 60));
  badge->layer()->setCornerRadius(6.5);
  badge->setClipsToBounds(true);
  badge->setFont(ui::Font::system(8));
  badge->setTextColor(ui::Color::white());
  badge->setTextAlignment(ui::TextAlignment::Center);
  badge->setHidden(true);
  return badge;
}

}  // namespace

// A missing title or an empty image name is skipped. The action is copied into the target and runs
// on touch-up inside.
std::shared_ptr<ui::Button> TVQGameTweetCommentInputBarView::createButtonWithTitle(
    const std::optional<std::string>& title, const std::string& image, const std::string& selImage,
    std::function<void()> action) {
  auto button = ui::Button::make(ui::ButtonType::Custom);
  if (title) button->setTitle(*title, ui::ControlState::Normal);
  if (!image.empty()) button->setImage(ui::Image::named(image), ui::ControlState::Normal);
  if (!selImage.empty()) button->setImage(ui::Image::named(selImage), ui::ControlState::Selected);
  button->addTarget([action](ui::Control&, const ui::Event*) { action(); }, ui::ControlEvent::TouchUpInside);
  return button;
}

// ---- The panel ----------------------------------------------------------------------------

std::shared_ptr<VRAutoHeightTextViewInputView> VRAutoHeightTextViewInputView::inputViewWithCurrentController(
    const std::shared_ptr<ui::ViewController>& controller) {
  // setCurrentController calls sharedAs on the panel, so the panel must already be owned by a
  // shared pointer; that is why it is built here.
  auto view = std::make_shared<VRAutoHeightTextViewInputView>();
  view->setCurrentController(controller);
  return view;
}

VRAutoHeightTextViewInputView::VRAutoHeightTextViewInputView() = default;

// Sizes the panel to the keyboard container's bounds and covers it with a white tool home that
// holds the image and voice buttons and their badges. The buttons capture a weak pointer, so the
// panel's own subviews do not keep it alive.
void VRAutoHeightTextViewInputView::setCurrentController(const std::shared_ptr<ui::ViewController>& controller) {
  keyboard_ = BHKeyBoard::panelContainerWith(controller);
  keyboard_->setDelegate(std::static_pointer_cast<BHKeyBoardDelegate>(sharedAs<VRAutoHeightTextViewInputView>()));
  setFrame(keyboard_->bounds());
  keyboard_->setFrame(keyboard_->bounds());
  addSubview(keyboard_);
  toolHome_ = std::make_shared<ui::View>(bounds());
  toolHome_->setBackgroundColor(ui::Color::white());
  std::weak_ptr<VRAutoHeightTextViewInputView> weak = sharedAs<VRAutoHeightTextViewInputView>();
  using Bar = TVQGameTweetCommentInputBarView;
  imageButton_ = Bar::createButtonWithTitle(std::nullopt, "tweetCommentInputView_image", "", [weak] {
    if (auto s = weak.lock()) s->imageButtonClicked();
  });
  imageButton_->setFrame(ui::Rect(20, 20, 80, 80));
  voiceButton_ = Bar::createButtonWithTitle(std::nullopt, "tweetCommentInputView_voice", "", [weak] {
    if (auto s = weak.lock()) s->voiceButtonClicked();
  });
  voiceButton_->setFrame(ui::Rect(120, 20, 80, 80));
  imageBadge_ = toolBadge(imageButton_->frame());
  voiceBadge_ = toolBadge(voiceButton_->frame());
  for (const auto& v : std::vector<ui::ViewPtr>{imageButton_, voiceButton_, imageBadge_, voiceBadge_}) toolHome_->addSubview(v);
  addSubview(toolHome_);
}

void VRAutoHeightTextViewInputView::setImageSelectorAndvoiceRecorderDelegate(
    const std::shared_ptr<BHImageSelectViewDelegate>& pictures, const std::shared_ptr<BHRecorderPanelDelegate>& voice) {
  // Forwards the picture and recorder delegates to the two sub-panels, which report changes
  // straight to them.
  keyboard_->imageSelectView()->setDelegate(pictures);
  keyboard_->recorderView()->setDelegate(voice);
}

bool VRAutoHeightTextViewInputView::hasClip() {
  // A clip counts as present when either a recorder path or recorded audio data exists.
  return !keyboard_->recorderPath().empty() || keyboard_->recordedAudioData().has_value();
}

// True when any picture is selected or a clip exists; the send check and the more button's alert
// dot both rely on this.
bool VRAutoHeightTextViewInputView::isEditing() { return !keyboard_->selectedImages().empty() || hasClip(); }

// Shows the tool home above the keyboard panels and refreshes the badges. For example, 3 selected
// pictures show "3", no pictures hide the badge, and the voice badge shows only while a clip
// exists.
void VRAutoHeightTextViewInputView::showToolHome() {
  toolHome_->setHidden(false);
  bringSubviewToFront(toolHome_);
  long count = static_cast<long>(keyboard_->selectedImages().size());
  imageBadge_->setText(std::to_string(count));
  imageBadge_->setHidden(count == 0);
  voiceBadge_->setHidden(!hasClip());
}

void VRAutoHeightTextViewInputView::showEmojiPanel() {
  toolHome_->setHidden(true);
  // Panel 1 holds the emoticons, panel 0 the pictures and panel 2 the recorder; each choice hides
  // the tool home.
  keyboard_->selectPanelViewAtIndex(1);
}

void VRAutoHeightTextViewInputView::showImagePickerPanel() { imageButtonClicked(); }

void VRAutoHeightTextViewInputView::imageButtonClicked() {
  keyboard_->selectPanelViewAtIndex(0);
  toolHome_->setHidden(true);
}

void VRAutoHeightTextViewInputView::voiceButtonClicked() {
  keyboard_->selectPanelViewAtIndex(2);
  toolHome_->setHidden(true);
}

void VRAutoHeightTextViewInputView::didSendEmojiString(const std::string& text) {
  // The callbacks are set by the bar's inputView(); when they are unset the events are dropped.
  if (didSendEmojiStringBlock) didSendEmojiStringBlock(text);
}

void VRAutoHeightTextViewInputView::didDeleteEmojiString() {
  if (didDeleteEmojiStringBlock) didDeleteEmojiStringBlock();
}

// ---- The bar ------------------------------------------------------------------------------

std::shared_ptr<TVQGameTweetCommentInputBarView> TVQGameTweetCommentInputBarView::loadTweetCommentInputBarView() {
  // Starts at the screen's bottom edge and records that top as the resting position for
  // keyboardNotification and hideMyInputView.
  auto screen = screenBounds();
  auto bar = std::make_shared<TVQGameTweetCommentInputBarView>(
      ui::Rect(0, screen.height() - kHeight, screen.width(), kHeight));
  bar->initialTopValue_ = screen.height() - kHeight;
  // The subviews join once the bar is owned, so that they know their superview.
  bar->addSubview(bar->topLine_);
  bar->addSubview(bar->likeButton());
  bar->addSubview(bar->textView());
  auto self = std::static_pointer_cast<TVQGameTweetCommentInputBarView>(bar);
  bar->textView()->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
  bar->textView()->setAutoHeightDelegate(std::static_pointer_cast<VRAutoHeightTextViewDelegate>(self));
  // Every callback holds the bar weakly because the bar owns the field, the recognizer and the
  // buttons.
  std::weak_ptr<TVQGameTweetCommentInputBarView> weak = self;
  // A tap on the field opens the writer (the login gate first); the field's own tap would only
  // bring up the keyboard.
  bar->textViewTap_ = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->textViewDidTaped();
  });
  bar->textViewTap_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
  bar->textView()->addGestureRecognizer(bar->textViewTap_);
  bar->moreButton_ = createButtonWithTitle(std::nullopt, "tweetCommentInputView_more", "tweetCommentInputView_more_sel", [weak] {
    if (auto s = weak.lock()) s->moreButtonClicked();
  });
  bar->emojiButton_ = createButtonWithTitle(std::nullopt, "tweetCommentInputView_emoji", "tweetCommentInputView_emoji_sel", [weak] {
    if (auto s = weak.lock()) s->emojiButtonClicked();
  });
  bar->sendButton_ = createButtonWithTitle("发送", "", "", [weak] {
    if (auto s = weak.lock()) s->sendButtonClicked();
  });
  bar->sendButton_->titleLabel()->setFont(ui::Font::system(14));
  bar->sendButton_->setTitleColor(ui::Color::darkGray(), ui::ControlState::Normal);
  bar->sendButton_->setBackgroundColor(ui::Color::white());
  bar->sendButton_->layer()->setBorderWidth(1);
  bar->sendButton_->layer()->setBorderColor(kBorderGrey);
  bar->sendButton_->layer()->setCornerRadius(5);
  // These three buttons stay hidden until setIsEditing(true) shows them.
  for (const auto& button : {bar->moreButton_, bar->emojiButton_, bar->sendButton_}) {
    button->setHidden(true);
    bar->addSubview(button);
  }
  // Sets the title "0", which makes the like button 60 points wide.
  bar->setDiggCount(0);
  return bar;
}

TVQGameTweetCommentInputBarView::TVQGameTweetCommentInputBarView(const ui::Rect& frame) : ui::View(frame) {
  setClipsToBounds(false);
  setBackgroundColor(ui::Color::rgb255(245, 245, 245));
  topLine_ = std::make_shared<ui::View>(ui::Rect(0, 0, frame.width(), 1));
  topLine_->setBackgroundColor(ui::Color::rgb255(204, 204, 204));
  // The observer is registered with the raw `this`, so the destructor must remove it before the
  // bar goes away.
  base::NotificationCenter::defaultCenter().addObserver(
      this, ui::kKeyboardWillChangeFrameNotification, nullptr,
      [this](const base::Notification& notification) { keyboardNotification(notification); });
}

TVQGameTweetCommentInputBarView::~TVQGameTweetCommentInputBarView() {
  base::NotificationCenter::defaultCenter().removeObserver(this);
  // The panel lives in the key window, not in the bar, so it has to be taken out by hand.
  if (inputView_) inputView_->removeFromSuperview();
}

// Puts the bar's bottom on the keyboard's top or the screen's bottom, whichever is higher, in the
// host's coordinates. On a 667-point screen with a keyboard top at 409 and a 50-point bar, the top
// is 359; with the keyboard gone it is 617.
void TVQGameTweetCommentInputBarView::keyboardNotification(const base::Notification& notification) {
  const ui::Rect keyboard = notification.value<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey);
  const double screenHeight = screenBounds().height();
  const auto host = superview();
  const double height = frame().height();
  const double keyboardTop = screenRectIn(host, keyboard).minY();
  const double screenBottom = screenRectIn(host, ui::Rect(0, screenHeight, 0, 0)).minY();
  double top = std::min(keyboardTop - height, screenBottom - height);
  // A keyboard ending at or below the screen's bottom (within 1 point) means it has left.
  if (editing_ && keyboard.minY() >= screenHeight - 1) {
    // The system keyboard left while writing: a panel takes its place.
    showMyInputView();
    return;
  }
  // When not writing and the field is not focused, the bar goes back to its resting top whatever
  // the keyboard does.
  if (!editing_ && !textView()->isFirstResponder()) top = initialTopValue_;
  auto self = sharedAs<TVQGameTweetCommentInputBarView>();
  // The animation needs an owning pointer; without one the bar stays where it is.
  if (!self) return;
  const ui::Rect target(0, top, keyboard.width(), height);
  ui::ViewAnimation::animate(0.25, 0, {}, [self, target] { self->setFrame(target); });
}

// Built on first use at 36 points high. The Send return key only types a newline, which
// shouldChangeText turns into a send.
const std::shared_ptr<VRAutoHeightTextView>& TVQGameTweetCommentInputBarView::textView() {
  if (!textView_) {
    textView_ = std::make_shared<VRAutoHeightTextView>(ui::Rect(0, 7, 100, 36));
    textView_->layer()->setBorderWidth(1);
    textView_->layer()->setBorderColor(kBorderGrey);
    textView_->layer()->setCornerRadius(5);
    textView_->setPlaceholder(std::string(kPrompt));
    textView_->setFont(ui::Font::system(15));
    textView_->setReturnKeyType(ui::ReturnKeyType::Send);
  }
  return textView_;
}

// Built on first use. The normal-state image is set by setDiggCount; only the selected image and
// the sparkle burst are set here.
const std::shared_ptr<ui::ParticleBurstButton>& TVQGameTweetCommentInputBarView::likeButton() {
  if (!likeButton_) {
    likeButton_ = ui::ParticleBurstButton::make(ui::Rect(8, 10, 50, 30));
    likeButton_->layer()->setCornerRadius(15);
    likeButton_->layer()->setBorderWidth(1);
    likeButton_->layer()->setBorderColor(kBorderGrey);
    likeButton_->setBackgroundColor(ui::Color::white());
    likeButton_->setImage(UIViewAdditions::skinImageWithImageName("icon_like_tool_bar_selected"), ui::ControlState::Selected);
    likeButton_->setImageEdgeInsets(ui::EdgeInsets(0, -5, 0, 0));
    likeButton_->setTitleEdgeInsets(ui::EdgeInsets(0, 20, 0, 10));
    likeButton_->titleLabel()->setFont(ui::Font::system(15));
    likeButton_->setTitleColor(ui::Color::lightGray(), ui::ControlState::Normal);
    likeButton_->setParticleImage(ui::Image::named("icon_good_sparkle"));
    likeButton_->setParticleScale(0.05);
    likeButton_->setParticleScaleRange(0.02);
  }
  return likeButton_;
}

const std::shared_ptr<ui::Button>& TVQGameTweetCommentInputBarView::moreButton() { return moreButton_; }
const std::shared_ptr<ui::Button>& TVQGameTweetCommentInputBarView::emojiButton() { return emojiButton_; }
const std::shared_ptr<ui::Button>& TVQGameTweetCommentInputBarView::sendButton() { return sendButton_; }

// Counts of 100 or more show as "99+". For example, 7 gives "7" and 100 gives "99+".
std::string TVQGameTweetCommentInputBarView::diggTitle(long count) { return count >= 100 ? "99+" : std::to_string(count); }

void TVQGameTweetCommentInputBarView::setDiggCount(long count) {
  diggCount_ = count;
  likeButton()->setImage(UIViewAdditions::skinImageWithImageName("icon_like_tool_bar_normal"), ui::ControlState::Normal);
  std::string title = diggTitle(count);
  likeButton()->setTitle(title, ui::ControlState::Normal);
  ui::Rect frame = likeButton()->frame();
  // Grows by 10 points per title character: "7" gives 60 and "99+" gives 80. The following layout
  // then moves the field to start after the button.
  frame.size.width = 50 + 10 * static_cast<double>(title.size());
  likeButton()->setFrame(frame);
  setNeedsLayout();
}

void TVQGameTweetCommentInputBarView::likeAnimation() {
  likeButton()->popOutsideWithDuration(0.5);
  likeButton()->animate();
}

void TVQGameTweetCommentInputBarView::disLikeAnimation() { likeButton()->popInsideWithDuration(0.4); }

// Moves the bar now and also sets where keyboard changes and hideMyInputView return it.
void TVQGameTweetCommentInputBarView::setInitialTopValue(double top) {
  initialTopValue_ = top;
  ui::Rect f = frame();
  f.origin.y = top;
  setFrame(f);
}

// The arguments go with the next sent comment. A "to_comment_ID" key makes that comment a reply;
// without the key the earlier reply target stays.
void TVQGameTweetCommentInputBarView::setArgumentsdict(const std::map<std::string, std::string>& arguments) {
  arguments_ = arguments;
  if (auto it = arguments.find("to_comment_ID"); it != arguments.end()) commentId = it->second;
}

bool TVQGameTweetCommentInputBarView::shouldAdjustTableView() {
  // True only while writing a reply with neither the emoji button nor the more button selected.
  return commentId.has_value() && editing_ && !(emojiButton_ && emojiButton_->isSelected()) &&
         !(moreButton_ && moreButton_->isSelected());
}

void TVQGameTweetCommentInputBarView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double width = bounds().width(), height = bounds().height();
  topLine_->setFrame(ui::Rect(0, 0, width, 1));
  ui::Rect like = likeButton()->frame();
  // The like button is centred vertically at x 8 in both layouts. Each layout keeps the field's
  // own height, which the auto-height text view manages.
  like.origin = ui::Point(8, (height - like.height()) / 2);
  likeButton()->setFrame(like);
  ui::Rect field = textView()->frame();
  if (!editing_) {
    // Collapsed: the field starts 7 points after the like button and ends 7 before the edge. With
    // width 375 and like maxX 66, the field spans x 73 and is 295 points wide.
    textView()->setFrame(ui::Rect(like.maxX() + 7, 7, width - like.maxX() - 14, field.height()));
    return;
  }
  moreButton_->setFrame(ui::Rect(7, 5, 33, 40));
  emojiButton_->setFrame(ui::Rect(47, 5, 33, 40));
  sendButton_->setFrame(ui::Rect(width - 57, 7, 50, 35));
  // Writing: the field sits between the emoji button and the send button, 224 points wide at width
  // 375.
  textView()->setFrame(ui::Rect(87, 7, width - 87 - 64, field.height()));
}

void TVQGameTweetCommentInputBarView::removePlaceholderIfNeeded() {
  // Despite the name, this also sets the placeholder to the current prompt; it is shown only while
  // the field is empty.
  textView()->setPlaceholder(prompt_);
  textView()->placeholderLabel()->setHidden(!textView()->text().empty());
}

void TVQGameTweetCommentInputBarView::didChange(ui::TextView&) { removePlaceholderIfNeeded(); }

bool TVQGameTweetCommentInputBarView::shouldChangeText(ui::TextView&, base::Range, const std::string& replacement) {
  // Only a replacement that is exactly a newline (the Return key) sends; pasted text with newlines
  // inside goes in as typed.
  if (replacement != "\n") return true;
  sendButtonClicked();
  return false;
}

void TVQGameTweetCommentInputBarView::setIsEditing(bool editing) {
  editing_ = editing;
  likeButton()->setHidden(editing);
  for (const auto& button : {moreButton_, emojiButton_, sendButton_}) {
    if (button) button->setHidden(!editing);
  }
  if (editing) {
    // Entering the writing layout drops a draft prompt in favour of the ordinary one.
    prompt_ = kPrompt;
    removePlaceholderIfNeeded();
  }
  setNeedsLayout();
  // The writing layout comes in over 0.2 s; the collapsed one at once.
  if (editing) {
    ui::ViewAnimation::animate(0.2, 0, {}, [this] { layoutIfNeeded(); });
  } else {
    layoutIfNeeded();
  }
}

// Keeps the bar's bottom edge fixed and leaves 16 points around the field. A 60-point field makes
// a 76-point bar whose top rises by the difference.
void TVQGameTweetCommentInputBarView::autoHeightTextViewDidChangeHeight(double height) {
  ui::Rect f = frame();
  double bottom = f.maxY();
  f.size.height = height + 16;
  f.origin.y = bottom - f.size.height;
  ui::ViewAnimation::animate(0.2, 0, {}, [this, f] { setFrame(f); });
}

void TVQGameTweetCommentInputBarView::didEndEditing(ui::TextView&) {
  ui::Rect field = textView()->frame();
  // Shrinking the field back to 36 points brings the bar back to 52.
  field.size.height = 36;
  textView()->setFrame(field);
  autoHeightTextViewDidChangeHeight(36);
  // The typing ended from outside the bar (a tap on the page above it), not for the bar's own
  // panel: the writer closes as the page's other ways of putting it away close it, keeping what
  // was written as a draft.
  if (editing_ && !(moreButton_ && moreButton_->isSelected())) endEditing(true);
}

// Built on first use, parked below the screen and hidden. It is added to the key window when there
// is one, so it can cover the whole screen. Emoticons it sends are typed into the field and its
// delete removes one character. The bar receives the picture and recorder changes that drive the
// alert dot.
const std::shared_ptr<VRAutoHeightTextViewInputView>& TVQGameTweetCommentInputBarView::inputView() {
  if (!inputView_) {
    inputView_ = VRAutoHeightTextViewInputView::inputViewWithCurrentController(currentController.lock());
    auto screen = screenBounds();
    ui::Rect f = inputView_->frame();
    f.origin = ui::Point(0, screen.height());
    inputView_->setFrame(f);
    std::weak_ptr<TVQGameTweetCommentInputBarView> weak = sharedAs<TVQGameTweetCommentInputBarView>();
    inputView_->didSendEmojiStringBlock = [weak](const std::string& text) {
      if (auto s = weak.lock(); s && !text.empty()) s->textView()->insertText(text);
    };
    inputView_->didDeleteEmojiStringBlock = [weak] {
      if (auto s = weak.lock()) s->textView()->deleteBackward();
    };
    auto self = sharedAs<TVQGameTweetCommentInputBarView>();
    inputView_->setImageSelectorAndvoiceRecorderDelegate(std::static_pointer_cast<BHImageSelectViewDelegate>(self),
                                                        std::static_pointer_cast<BHRecorderPanelDelegate>(self));
    if (auto window = ui::Application::shared()->keyWindow()) window->addSubview(inputView_);
    inputView_->setHidden(true);
  }
  return inputView_;
}

void TVQGameTweetCommentInputBarView::showMyInputView() {
  auto panel = inputView();
  panel->setHidden(false);
  auto self = sharedAs<TVQGameTweetCommentInputBarView>();
  ui::Rect p = panel->frame();
  // The panel's bottom meets the screen's bottom. On a 667-point screen a 258-point panel lands at
  // 409, and the bar sits just above it in its host's coordinates.
  p.origin.y = screenBounds().height() - p.height();
  // The panel lies on the screen (in the key window); the bar in its host's view.
  const double panelTop = screenRectIn(superview(), p).minY();
  ui::ViewAnimation::animate(0.25, 0, {}, [self, panel, p, panelTop] {
    panel->setFrame(p);
    if (!self) return;
    ui::Rect f = self->frame();
    f.origin.y = panelTop - f.height();
    self->setFrame(f);
  });
}

// The panel goes back below the screen and the bar to its resting top.
void TVQGameTweetCommentInputBarView::hideMyInputView() {
  auto screen = screenBounds();
  auto panel = inputView_;
  auto self = sharedAs<TVQGameTweetCommentInputBarView>();
  ui::ViewAnimation::animate(0.25, 0, {}, [self, panel, screen] {
    if (panel) {
      ui::Rect p = panel->frame();
      p.origin.y = screen.height();
      panel->setFrame(p);
    }
    if (!self) return;
    ui::Rect f = self->frame();
    f.origin.y = self->initialTopValue_;
    self->setFrame(f);
  });
}

// Dropping the panel also drops its selected pictures and clip; the next inputView() call builds a
// fresh, empty panel.
void TVQGameTweetCommentInputBarView::invalidateInputView() {
  if (inputView_) inputView_->removeFromSuperview();
  inputView_.reset();
}

void TVQGameTweetCommentInputBarView::showOrHideMoreButtonAlertDotIfNeeded() {
  if (!moreButton_) return;
  // The dot tells that pictures or a clip are waiting while the panel is out of sight.
  if (inputView_ && inputView_->isEditing()) {
    UIViewAdditions::showAlertDotWithEdgeInsets(*moreButton_, ui::EdgeInsets(-4, 0, 0, 10));
  } else {
    UIViewAdditions::hideAlertDot(*moreButton_);
  }
}

void TVQGameTweetCommentInputBarView::didSelectedImageCountChanged(long) { showOrHideMoreButtonAlertDotIfNeeded(); }
void TVQGameTweetCommentInputBarView::didRecordAudioData(bool) { showOrHideMoreButtonAlertDotIfNeeded(); }
void TVQGameTweetCommentInputBarView::didClickedDeleteRecordDataButton() { showOrHideMoreButtonAlertDotIfNeeded(); }

void TVQGameTweetCommentInputBarView::restoreDraft() {
  // A saved draft goes back into the field only once; tempText is cleared so it is not restored
  // twice.
  if (!tempText.empty()) {
    textView()->setText(tempText);
    tempText.clear();
  }
  prompt_ = kPrompt;
  removePlaceholderIfNeeded();
}

// The writing layout comes in at once, but focus waits for the login check; a failed check leaves
// the layout without a cursor.
void TVQGameTweetCommentInputBarView::textViewDidTaped() {
  restoreDraft();
  setIsEditing(true);
  moreButton_->setSelected(false);
  emojiButton_->setSelected(false);
  std::weak_ptr<TVQGameTweetCommentInputBarView> weak = sharedAs<TVQGameTweetCommentInputBarView>();
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool ok) {
        auto s = weak.lock();
        if (!ok || !s) return;
        if (s->textView()->inputView()) {
          // The system keyboard comes back in place of the emoticon keyboard's stand-in.
          s->textView()->setInputView(nullptr);
          if (s->textView()->isFirstResponder()) ui::Keyboard::shared().reloadInputViews();
        }
        s->textView()->becomeFirstResponder();
      },
      currentController.lock());
}

void TVQGameTweetCommentInputBarView::showWithCommentId(const std::string& commentID, const std::string& placeHolder) {
  // Asking again for the same reply target resumes it like a tap on the field.
  if (commentId == commentID) {
    textViewDidTaped();
    textView()->becomeFirstResponder();
    return;
  }
  // A new reply target throws away the field's text, the draft and the panel with its pictures and
  // clip, and takes the given placeholder.
  setIsEditing(true);
  commentId = commentID;
  textView()->setText("");
  tempText.clear();
  invalidateInputView();
  textView()->setInputView(nullptr);
  prompt_ = placeHolder;
  removePlaceholderIfNeeded();
  showOrHideMoreButtonAlertDotIfNeeded();
  textView()->becomeFirstResponder();
}

void TVQGameTweetCommentInputBarView::emojiButtonClicked() {
  emojiButton_->setSelected(true);
  moreButton_->setSelected(false);
  inputView()->showEmojiPanel();
  // An empty input view sends the system keyboard away and keeps the cursor in the field.
  textView()->setInputView(std::make_shared<ui::View>(ui::Rect(0, 0, 375, 1)));
  if (textView()->isFirstResponder()) ui::Keyboard::shared().reloadInputViews();
  showMyInputView();
}

// Taking focus from the field hides the keyboard; because the more button is selected,
// didEndEditing does not close the writer.
void TVQGameTweetCommentInputBarView::moreButtonClicked() {
  moreButton_->setSelected(true);
  emojiButton_->setSelected(false);
  inputView()->showToolHome();
  textView()->resignFirstResponder();
  showMyInputView();
}

void TVQGameTweetCommentInputBarView::closeWriter() {
  setIsEditing(false);
  textView()->resignFirstResponder();
  hideMyInputView();
}

// Always returns true. Without force, a reply in progress loses its target and text while the
// writer stays open.
bool TVQGameTweetCommentInputBarView::endEditing(bool force) {
  bool content = !textView()->text().empty() || (inputView_ && inputView_->isEditing());
  if (!force) {
    if (editing_) {
      commentId.reset();
      textView()->setText("");
      prompt_ = kPrompt;
      removePlaceholderIfNeeded();
    }
    return true;
  }
  // When forced with content, the text becomes a draft under the draft prompt. The reply target
  // and the panel's contents stay, so reopening resumes the same reply.
  if (content) {
    tempText = textView()->text();
    prompt_ = kDraftPrompt;
    textView()->setText("");
    removePlaceholderIfNeeded();
  } else if (editing_) {
    commentId.reset();
    textView()->setText("");
    prompt_ = kPrompt;
    removePlaceholderIfNeeded();
  }
  closeWriter();
  return true;
}

void TVQGameTweetCommentInputBarView::sendButtonClicked() {
  // Pictures or a clip alone are enough to send a comment with empty text.
  bool panelContent = inputView_ && inputView_->isEditing();
  if (!panelContent && textView()->text().empty()) {
    showTextNoticeOnKeyWindow("编辑内容为空");  // 2 seconds
    return;
  }
  std::weak_ptr<TVQGameTweetCommentInputBarView> weak = sharedAs<TVQGameTweetCommentInputBarView>();
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool ok) {
        auto s = weak.lock();
        if (!ok || !s) return;  // nothing was handed over: the bar keeps everything
        if (!TVQGameCommentComposer::isTimeIntervalAvaliable()) return;  // refused for rate: kept too
        s->handOverComment();
        s->clearAfterSend();
      },
      currentController.lock());
}

void TVQGameTweetCommentInputBarView::handOverComment() {
  TVQGameCommentComposer::Comment comment;
  comment.text = textView()->text();
  // A comment with no feed item gets an empty target ID; a comment that is not a reply gets an
  // empty reply ID.
  comment.targetID = feedItem ? feedItem->feedID.description() : std::string();
  comment.toCommentID = commentId.value_or("");
  comment.feedItem = feedItem;
  // The arguments are moved out and cleared, so the next comment starts without them.
  comment.properties = std::move(arguments_);
  arguments_.clear();
  auto composer = TVQGameCommentComposer::make();
  // The panel's keyboard carries the pictures and clip. Calling inputView() here builds a panel if
  // none exists yet.
  if (composer) composer->sendComment(inputView()->keyboard(), comment);
  // Holding the composer keeps it alive after this call returns, until the next send replaces it.
  lastComposer_ = composer;
}

void TVQGameTweetCommentInputBarView::clearAfterSend() {
  // endEditing(true) closes the writer first. It also saves the sent text as a draft, which the
  // following lines discard together with the panel.
  endEditing(true);
  invalidateInputView();
  textView()->setText("");
  tempText.clear();
  prompt_ = kPrompt;
  removePlaceholderIfNeeded();
  commentId.reset();
  if (moreButton_) UIViewAdditions::hideAlertDot(*moreButton_);
}

// Run as the page goes away: a focused field has its text saved as a draft and is marked to be
// refocused later. Both the bar and the panel turn fully transparent.
void TVQGameTweetCommentInputBarView::hideKeyBoardIfNeeded() {
  if (textView()->isFirstResponder()) {
    endEditing(true);
    shouldShowWhenCurrentControllerAppear = true;
  } else {
    shouldShowWhenCurrentControllerAppear = false;
  }
  if (inputView_) inputView_->setAlpha(0);
  setAlpha(0);
}

void TVQGameTweetCommentInputBarView::showKeyBoardIfNeeded() {
  // The draft comes back even when the field is not refocused, so the text shows in the collapsed
  // bar.
  restoreDraft();
  if (shouldShowWhenCurrentControllerAppear) {
    std::weak_ptr<TVQGameTweetCommentInputBarView> weak = sharedAs<TVQGameTweetCommentInputBarView>();
    TVQGameCommon::checkLoginStatusCompletion(
        [weak](bool ok) {
          if (auto s = weak.lock(); s && ok) s->textViewDidTaped();
        },
        nullptr);
  }
  if (inputView_) inputView_->setAlpha(1);
  setAlpha(1);
}
