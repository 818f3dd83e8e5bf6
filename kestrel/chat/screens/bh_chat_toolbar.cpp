/*
 * Builds and drives the chat input bar. make() creates the view, subscribes it to keyboard frame
 * changes and only then builds the sub-views, because the text view, buttons and panels need the
 * toolbar's shared pointer as delegate or target. Text growth goes through
 * _willShowInputTextViewToHeight, which clamps the height and moves the top edge. Keyboard and
 * panel changes go through _willShowBottomHeight, which keeps the bottom edge fixed, and both
 * report the new height to the delegate. Editing, button and emoticon callbacks end in didChange
 * or one of these height steps, so the send button colour and the bar height follow the text.
 */
#include "kestrel/chat/screens/bh_chat_toolbar.h"

#include <algorithm>
#include <cmath>

#include "platform/base/text.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/screen.h"

namespace {

// Title of the send button in the plain-text layout.
constexpr const char* kChatToolbarSendTitle = "发送";
constexpr const char* kChatToolbarPlaceHolder = "input a new message";

// Background shared by the emoticon panel and the extra-functions panel.
ui::Color chatBarPanelColour() { return ui::Color::rgb255(240, 242, 247); }

}  // namespace

// Type 1 is passed on to the extra-functions panel as its bar type.
std::shared_ptr<BHChatToolbar> BHChatToolbar::make(const ui::Rect& frame) { return make(frame, 1); }

// Uses the class defaults: paddings 8 and 5, and text heights from 36 to 150.
std::shared_ptr<BHChatToolbar> BHChatToolbar::make(const ui::Rect& frame, int type) {
  return make(frame, kHorizontalPadding, kVerticalPadding, kMinTextHeight, kMaxTextHeight, type);
}

std::shared_ptr<BHChatToolbar> BHChatToolbar::make(const ui::Rect& frame, double horizontalPadding,
                                                   double verticalPadding, double inputViewMinHeight,
                                                   double inputViewMaxHeight, int type) {
  auto toolbar = std::make_shared<BHChatToolbar>(frame, horizontalPadding, verticalPadding, inputViewMinHeight,
                                                 inputViewMaxHeight, type);
  // The block holds the toolbar weakly so the subscription does not keep it alive; the destructor
  // removes the observer by its raw pointer.
  std::weak_ptr<BHChatToolbar> weak = toolbar;
  base::NotificationCenter::defaultCenter().addObserver(
      toolbar.get(), ui::kKeyboardWillChangeFrameNotification, nullptr, [weak](const base::Notification& n) {
        if (auto self = weak.lock()) self->chatKeyboardWillChangeFrame(n);
      });
  // Must be set before _setupSubviews, which reads the flag to choose between the send-button
  // layout and the full layout.
  toolbar->setPlainTextInputEnable(true);
  toolbar->_setupSubviews();
  return toolbar;
}

// The height is raised to at least two vertical paddings plus the minimum text height. With the
// defaults, a frame of height 0 becomes 5*2+36 = 46, which equals kDefaultHeight.
BHChatToolbar::BHChatToolbar(const ui::Rect& frame, double horizontalPadding, double verticalPadding,
                             double inputViewMinHeight, double inputViewMaxHeight, int type)
    : ui::View(ui::Rect(frame.origin.x, frame.origin.y, frame.width(),
                        std::max(frame.height(), verticalPadding * 2 + inputViewMinHeight))),
      chatBarType_(type),
      inputViewMaxHeight_(inputViewMaxHeight),
      inputViewMinHeight_(inputViewMinHeight),
      horizontalPadding_(horizontalPadding),
      verticalPadding_(verticalPadding),
      version_(ui::Device::current().systemVersionNumber()) {}

// Clears the text view's delegate so the text view no longer refers to this toolbar once it is
// gone.
BHChatToolbar::~BHChatToolbar() {
  base::NotificationCenter::defaultCenter().removeObserver(this);
  delegate_.reset();
  if (inputTextView_) inputTextView_->setDelegate({});
}

// Also passes the new delegate, cast to void, to an extra-functions panel that is already built. A
// panel built later gets it in moreView().
void BHChatToolbar::setDelegate(std::weak_ptr<BHChatToolbarDelegate> delegate) {
  delegate_ = std::move(delegate);
  if (auto more = std::dynamic_pointer_cast<BHChatBarMoreView>(moreView_)) {
    more->setDelegate(std::static_pointer_cast<void>(delegate_.lock()));
  }
}

// ---- Sub-views ---------------------------------------------------------------------------------

void BHChatToolbar::_setupSubviews() {
  // Each view starts at the bar's full bounds, and the autoresizing masks keep it following the
  // bar as the frame changes.
  const ui::Rect box = bounds();
  backgroundImageView_ = std::make_shared<ui::ImageView>(box);
  backgroundImageView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  backgroundImageView_->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
  addSubview(backgroundImageView_);

  // The strip that holds the text and the buttons. Only text growth changes its height; the outer
  // view also grows to hold a panel or the keyboard gap below the strip.
  toolbarView_ = ui::View::make(box);
  toolbarView_->setBackgroundColor(ui::Color::clear());
  toolbarView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  addSubview(toolbarView_);
  toolbarBackgroundImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, box.width(), box.height()));
  toolbarBackgroundImageView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  toolbarBackgroundImageView_->setBackgroundColor(ui::Color::clear());
  toolbarView_->addSubview(toolbarBackgroundImageView_);
  // A half-point hairline along the top edge of the strip.
  auto line = ui::View::make(ui::Rect(0, 0, box.width(), 0.5));
  line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  line->setBackgroundColor(ui::Color::rgb255(204, 204, 204));
  toolbarView_->addSubview(line);

  // At first this covers the strip inside the paddings; the item setters below then cut its origin
  // and width to fit the buttons.
  inputTextView_ = std::make_shared<BHChatTextView>(ui::Rect(horizontalPadding_, verticalPadding_,
                                                             box.width() - verticalPadding_ * 2,
                                                             box.height() - verticalPadding_ * 2));
  inputTextView_->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
  inputTextView_->setScrollEnabled(true);
  inputTextView_->setReturnKeyType(ui::ReturnKeyType::Send);
  inputTextView_->setEnablesReturnKeyAutomatically(true);
  inputTextView_->setPlaceHolder(kChatToolbarPlaceHolder);
  // This needs the shared pointer, which is why the step runs from make() and not from the
  // constructor.
  inputTextView_->setDelegate(sharedAs<BHChatToolbar>());
  inputTextView_->setBackgroundColor(ui::Color::white());
  inputTextView_->layer()->setBorderWidth(0.65);
  inputTextView_->layer()->setBorderColor(ui::Color::rgb255(204, 204, 204));
  inputTextView_->layer()->setCornerRadius(6);
  toolbarView_->addSubview(inputTextView_);
  // Kept within the limits from the start, so that the first keystroke does not move the bar.
  previousTextViewContentHeight_ =
      std::min(std::max(_getTextViewContentH(*inputTextView_), inputViewMinHeight_), inputViewMaxHeight_);

  // Plain-text layout: a single right item, the send button, with the extra-functions view as its
  // panel; the full layout is skipped.
  if (plainTextInputEnable_) {
    moreButton_ = ui::Button::make(ui::ButtonType::Custom);
    moreButton_->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    moreButton_->setTitle(std::string(kChatToolbarSendTitle), ui::ControlState::Normal);
    moreButton_->titleLabel()->setFont(ui::Font::system(14));
    moreButton_->layer()->setCornerRadius(4);
    moreButton_->setClipsToBounds(true);
    // Starts in the inactive colours because the text is still empty.
    setSendButtonActive(false);
    moreButton_->addTarget(sharedAs<BHChatToolbar>(), &BHChatToolbar::moreButtonAction, ui::ControlEvent::TouchUpInside);
    toolbarView_->addSubview(moreButton_);
    setInputViewRightItems({std::make_shared<BHChatToolbarItem>(moreButton_, moreView())});
    return;
  }
  setupFullLayout();
}

// Puts the typing/talking switch on the left and the emoticon and extra buttons on the right.
// Every button gets the keyboard image as its selected state, so a selected button shows the way
// back to typing.
void BHChatToolbar::setupFullLayout() {
  auto self = sharedAs<BHChatToolbar>();
  auto makeButton = [](const char* normal, const char* highlighted) {
    auto button = ui::Button::make(ui::ButtonType::Custom);
    button->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    button->setImage(ui::Image::named(normal), ui::ControlState::Normal);
    if (highlighted) button->setImage(ui::Image::named(highlighted), ui::ControlState::Highlighted);
    button->setImage(ui::Image::named("chatBar_keyboard"), ui::ControlState::Selected);
    return button;
  };
  styleChangeButton_ = makeButton("chatBar_record", nullptr);
  styleChangeButton_->addTarget(self, &BHChatToolbar::styleButtonAction, ui::ControlEvent::TouchUpInside);
  setInputViewLeftItems({std::make_shared<BHChatToolbarItem>(styleChangeButton_, nullptr)});

  faceButton_ = makeButton("chatBar_face", "chatBar_faceSelected");
  faceButton_->addTarget(self, &BHChatToolbar::faceButtonAction, ui::ControlEvent::TouchUpInside);
  moreButton_ = makeButton("chatBar_more", "chatBar_moreSelected");
  moreButton_->addTarget(self, &BHChatToolbar::moreButtonAction, ui::ControlEvent::TouchUpInside);

  // Takes the text view's frame and stays hidden until the switch selects talking. The item
  // setters keep its x and width equal to the text view's.
  recordButton_ = ui::Button::make(ui::ButtonType::Custom, inputTextView_->frame());
  recordButton_->setHidden(true);
  recordButton_->titleLabel()->setFont(ui::Font::system(15));
  recordButton_->setTitleColor(ui::Color::darkGray(), ui::ControlState::Normal);
  recordButton_->setTitle(std::string("hold down to talk"), ui::ControlState::Normal);
  recordButton_->setTitle(std::string("loosen to send"), ui::ControlState::Highlighted);
  if (auto image = ui::Image::named("chatBar_recordBg")) {
    recordButton_->setBackgroundImage(image->stretchable(10, 10), ui::ControlState::Normal);
  }
  if (auto image = ui::Image::named("chatBar_recordSelectedBg")) {
    recordButton_->setBackgroundImage(image->stretchable(10, 10), ui::ControlState::Highlighted);
  }
  std::weak_ptr<BHChatToolbar> weak = self;
  // Wraps a member function in a target block that holds the toolbar weakly, so the record button
  // does not keep the toolbar alive.
  auto hook = [weak](void (BHChatToolbar::*method)()) {
    return [weak, method](ui::Control&, const ui::Event*) {
      if (auto me = weak.lock()) ((*me).*method)();
    };
  };
  recordButton_->addTarget(hook(&BHChatToolbar::recordButtonTouchDown), ui::ControlEvent::TouchDown);
  recordButton_->addTarget(hook(&BHChatToolbar::recordButtonTouchUpOutside), ui::ControlEvent::TouchUpOutside);
  recordButton_->addTarget(hook(&BHChatToolbar::recordButtonTouchUpInside), ui::ControlEvent::TouchUpInside);
  recordButton_->addTarget(hook(&BHChatToolbar::recordDragOutside), ui::ControlEvent::TouchDragExit);
  recordButton_->addTarget(hook(&BHChatToolbar::recordDragInside), ui::ControlEvent::TouchDragEnter);
  toolbarView_->addSubview(recordButton_);

  setInputViewRightItems({std::make_shared<BHChatToolbarItem>(faceButton_, faceView()),
                          std::make_shared<BHChatToolbarItem>(moreButton_, moreView())});
}

const ui::ViewPtr& BHChatToolbar::faceView() {
  if (!faceView_) {
    // Placed just under the strip's bottom edge, or at y 0 if the strip is not built yet. The
    // toolbar becomes the emoticon view's delegate.
    auto face = std::make_shared<BHFaceView>(
        ui::Rect(0, toolbarView_ ? toolbarView_->frame().maxY() : 0, frame().width(), kFaceViewHeight));
    face->setDelegate(sharedAs<BHChatToolbar>());
    face->setBackgroundColor(chatBarPanelColour());
    face->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    faceView_ = face;
  }
  return faceView_;
}

const ui::ViewPtr& BHChatToolbar::moreView() {
  if (!moreView_) {
    // Placed like the emoticon panel. It gets the current delegate, which is null until
    // setDelegate is called.
    auto more = std::make_shared<BHChatBarMoreView>(
        ui::Rect(0, toolbarView_ ? toolbarView_->frame().maxY() : 0, frame().width(), kMoreViewHeight), chatBarType_);
    more->setBackgroundColor(chatBarPanelColour());
    more->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    more->setDelegate(std::static_pointer_cast<void>(delegate_.lock()));
    moreView_ = more;
  }
  return moreView_;
}

const ui::ViewPtr& BHChatToolbar::recordView() {
  // Built once with a fixed frame, then handed to the delegate with every recording event.
  if (!recordView_) recordView_ = std::make_shared<BHRecordView>(ui::Rect(90, 130, 140, 140));
  return recordView_;
}

// Also points the emoticon button's item at the new view so the next tap shows it. When
// faceButton_ is null, as in the plain-text layout, only the stored view changes.
void BHChatToolbar::setFaceView(ui::ViewPtr view) {
  if (view == faceView_) return;
  faceView_ = std::move(view);
  for (auto& item : rightItems_) {
    if (faceButton_ && item->button == faceButton_) item->button2View = faceView_;
  }
}

// In the plain-text layout moreButton_ is the send button, so the new view becomes the panel of
// the send item.
void BHChatToolbar::setMoreView(ui::ViewPtr view) {
  if (view == moreView_) return;
  moreView_ = std::move(view);
  for (auto& item : rightItems_) {
    if (moreButton_ && item->button == moreButton_) item->button2View = moreView_;
  }
}

void BHChatToolbar::setRecordView(ui::ViewPtr view) {
  if (view != recordView_) recordView_ = std::move(view);
}

// ---- Item layout -------------------------------------------------------------------------------

void BHChatToolbar::setInputViewRightItems(const std::vector<BHChatToolbarItemPtr>& items) {
  // The old items' buttons and panels are removed from the screen before the new ones are placed.
  for (auto& item : rightItems_) {
    if (item->button) item->button->removeFromSuperview();
    if (item->button2View) item->button2View->removeFromSuperview();
  }
  rightItems_.clear();
  const double barHeight = toolbarView_->frame().height();
  double x = toolbarView_->frame().width() - horizontalPadding_;
  // Walks the items from last to first so the last item sits at the right edge. Inserting at the
  // front keeps rightItems_ in the order given.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const auto& item = *it;
    if (!item || !item->button) continue;
    auto button = item->button;
    // A button with zero size takes the strip height minus both vertical paddings. Its width is 49
    // in the plain-text layout, or equal to its height otherwise. With the defaults the strip is
    // 46 high, so the send button is 49 by 36 at y (46-36)/2 = 5.
    double h = button->frame().height() == 0 ? barHeight - verticalPadding_ * 2 : button->frame().height();
    double w = button->frame().width() == 0 ? (plainTextInputEnable_ ? 49 : h) : button->frame().width();
    button->setFrame(ui::Rect(x - w, (barHeight - h) / 2, w, h));
    toolbarView_->addSubview(button);
    rightItems_.insert(rightItems_.begin(), item);
    x -= w + horizontalPadding_;
  }
  auto text = inputTextView_->frame();
  // The text view ends one padding before the leftmost right item. For a bar 320 wide, the send
  // button spans 263 to 312, x becomes 255, and the text runs from 8 with width 247.
  text.size.width = x - text.origin.x;
  inputTextView_->setFrame(text);
  if (recordButton_) {
    auto record = recordButton_->frame();
    recordButton_->setFrame(ui::Rect(text.origin.x, record.origin.y, text.width(), record.height()));
  }
}

void BHChatToolbar::setInputViewLeftItems(const std::vector<BHChatToolbarItemPtr>& items) {
  for (auto& item : leftItems_) {
    if (item->button) item->button->removeFromSuperview();
    if (item->button2View) item->button2View->removeFromSuperview();
  }
  leftItems_.clear();
  const double barHeight = toolbarView_->frame().height();
  // Left items run rightward from one padding. The text view then starts after them and keeps its
  // right edge: a 36-wide switch moves its origin to 8+36+8 = 52.
  double x = horizontalPadding_;
  for (const auto& item : items) {
    if (!item || !item->button) continue;
    auto button = item->button;
    double h = button->frame().height() == 0 ? barHeight - verticalPadding_ * 2 : button->frame().height();
    double w = button->frame().width() == 0 ? h : button->frame().width();
    button->setFrame(ui::Rect(x, (barHeight - h) / 2, w, h));
    toolbarView_->addSubview(button);
    leftItems_.push_back(item);
    x += w + horizontalPadding_;
  }
  auto text = inputTextView_->frame();
  double right = text.maxX();
  inputTextView_->setFrame(ui::Rect(x, text.origin.y, right - x, text.height()));
  if (recordButton_) {
    auto record = recordButton_->frame();
    recordButton_->setFrame(ui::Rect(x, record.origin.y, right - x, record.height()));
  }
}

// ---- Heights -----------------------------------------------------------------------------------

double BHChatToolbar::_getTextViewContentH(const ui::TextView& textView) const {
  // From 7.0 on, the height is what the text needs at its current width, rounded up to a whole
  // point; older systems use the scroll content height.
  if (version_ >= 7.0) return std::ceil(textView.sizeThatFits(textView.frame().size).height);
  return textView.contentSize().height;
}

void BHChatToolbar::_willShowInputTextViewToHeight(double toHeight) {
  // Clamped to the limits, so with the defaults a content height of 20 becomes 36 and one of 200
  // becomes 150. If the result equals the last height, nothing moves, so typing within one line
  // changes nothing.
  toHeight = std::min(std::max(toHeight, inputViewMinHeight_), inputViewMaxHeight_);
  if (toHeight == previousTextViewContentHeight_) return;
  // The bar grows upward: its top moves up by the change and both the bar and the strip gain it in
  // height, so the bottom edge stays put. Going from 36 to 54 moves y up by 18.
  const double change = toHeight - previousTextViewContentHeight_;
  auto rect = frame();
  setFrame(ui::Rect(rect.origin.x, rect.origin.y - change, rect.width(), rect.height() + change));
  auto bar = toolbarView_->frame();
  toolbarView_->setFrame(ui::Rect(bar.origin.x, bar.origin.y, bar.width(), bar.height() + change));
  if (version_ < 7.0) {
    double offset = (inputTextView_->contentSize().height - inputTextView_->frame().height()) / 2;
    inputTextView_->setContentOffset(ui::Point(0, offset), true);
  }
  // Stored only after both frames have moved; it is the base for the next change.
  previousTextViewContentHeight_ = toHeight;
  if (auto delegate = this->delegate()) delegate->chatToolbarDidChangeFrameToHeight(frame().height());
}

// Sets the bar to the strip height plus the space below it, with the bottom edge fixed. With a
// 46-high strip and a 180 panel, the bar becomes 226 high and its y rises by 180.
void BHChatToolbar::_willShowBottomHeight(double bottomHeight) {
  auto rect = frame();
  const double toHeight = toolbarView_->frame().height() + bottomHeight;
  // Returns early only when nothing is shown below and the bar already matches the strip, so
  // repeated hides report no height.
  if (bottomHeight == 0 && rect.height() == toolbarView_->frame().height()) return;
  isShowButtomView_ = bottomHeight != 0;
  setFrame(ui::Rect(rect.origin.x, rect.maxY() - toHeight, rect.width(), toHeight));
  if (auto delegate = this->delegate()) delegate->chatToolbarDidChangeFrameToHeight(toHeight);
}

void BHChatToolbar::_willShowBottomView(const ui::ViewPtr& bottomView) {
  // A panel that is already shown is ignored, and so is null when no panel is shown. The height is
  // set first, the new panel goes just under the strip, and the old panel is removed afterwards.
  if (bottomView == activityButtomView_) return;
  if (bottomView) {
    _willShowBottomHeight(bottomView->frame().height());
    auto rect = bottomView->frame();
    bottomView->setFrame(ui::Rect(rect.origin.x, toolbarView_->frame().maxY(), rect.width(), rect.height()));
    addSubview(bottomView);
  } else {
    _willShowBottomHeight(0);
  }
  if (activityButtomView_) activityButtomView_->removeFromSuperview();
  activityButtomView_ = bottomView;
}

void BHChatToolbar::_willShowKeyboardFromFrame(const ui::Rect& beginFrame, const ui::Rect& toFrame) {
  const double screenHeight = ui::Screen::main().bounds().height();
  // Three cases by screen position. A keyboard starting at the screen's bottom is appearing, so
  // the bar makes room for it and drops any panel. One ending at the bottom is leaving, so the
  // space below goes to zero. Anything else is a change of size, and the bar follows the new
  // height.
  if (beginFrame.origin.y == screenHeight) {
    _willShowBottomHeight(toFrame.height());
    if (activityButtomView_) activityButtomView_->removeFromSuperview();
    activityButtomView_.reset();
  } else if (toFrame.origin.y == screenHeight) {
    _willShowBottomHeight(0);
  } else {
    _willShowBottomHeight(toFrame.height());
  }
}

void BHChatToolbar::chatKeyboardWillChangeFrame(const base::Notification& notification) {
  // Reads both keyboard frames and the animation's duration and curve from the notification.
  const auto end = notification.value<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey);
  const auto begin = notification.value<ui::Rect>(ui::kKeyboardFrameBeginUserInfoKey);
  const double duration = notification.value<double>(ui::kKeyboardAnimationDurationUserInfoKey);
  const int curve = notification.value<int>(ui::kKeyboardAnimationCurveUserInfoKey);
  std::weak_ptr<BHChatToolbar> weak = sharedAs<BHChatToolbar>();
  // The bar moves in an animation with the keyboard's duration. The curve's low four bits are
  // shifted to start at option bit 16 and combined with starting from the current state; the block
  // holds the toolbar weakly.
  ui::View::animate(duration, 0,
                    ui::AnimationOption::BeginFromCurrentState | (static_cast<unsigned>(curve & 0xf) << 16), [weak, begin, end] {
                      if (auto self = weak.lock()) self->_willShowKeyboardFromFrame(begin, end);
                    });
}

// ---- Editing -----------------------------------------------------------------------------------

void BHChatToolbar::deselectItemButtons(bool left, bool right, const ui::Button* except) {
  if (left) {
    for (auto& item : leftItems_) {
      if (item->button.get() != except) item->button->setSelected(false);
    }
  }
  if (right) {
    for (auto& item : rightItems_) {
      if (item->button.get() != except) item->button->setSelected(false);
    }
  }
}

// Only the right items are deselected, so the talk switch on the left keeps its state.
bool BHChatToolbar::endEditing(bool force) {
  bool result = ui::View::endEditing(force);
  deselectItemButtons(false, true);
  _willShowBottomView(nullptr);
  return result;
}

// Tapping into the text clears every item button before the keyboard comes up; editing is always
// allowed.
bool BHChatToolbar::shouldBeginEditing(ui::TextView& textView) {
  auto delegate = this->delegate();
  if (delegate && delegate->answersInputTextViewWillBeginEditing()) delegate->inputTextViewWillBeginEditing(textView);
  deselectItemButtons(true, true);
  return true;
}

void BHChatToolbar::didBeginEditing(ui::TextView& textView) {
  if (!textView.isFirstResponder()) textView.becomeFirstResponder();
  auto delegate = this->delegate();
  if (delegate && delegate->answersInputTextViewDidBeginEditing()) delegate->inputTextViewDidBeginEditing(textView);
}

void BHChatToolbar::didEndEditing(ui::TextView& textView) {
  if (textView.isFirstResponder()) textView.resignFirstResponder();
}

bool BHChatToolbar::shouldChangeText(ui::TextView& textView, base::Range, const std::string& replacement) {
  // Only a replacement of exactly one newline, as the Send return key produces, is handled; any
  // other edit passes through. The newline is always refused, so it never enters the text. Without
  // a delegate that answers didSendText, the text stays as it is.
  if (replacement != "\n") return true;
  auto delegate = this->delegate();
  if (delegate && delegate->answersDidSendText()) {
    std::string text = textView.text();
    delegate->didSendText(text);
    inputTextView_->setText("");
    // Measures the emptied text again so the bar shrinks back toward the minimum height.
    _willShowInputTextViewToHeight(_getTextViewContentH(*inputTextView_));
  }
  return false;
}

void BHChatToolbar::setSendButtonActive(bool active) {
  // Only the plain-text layout's send button changes colour; in the full layout moreButton_ is an
  // image button and is left alone.
  if (!moreButton_ || !plainTextInputEnable_) return;
  moreButton_->setTitleColor(active ? ui::Color::white() : ui::Color::rgb255(85, 85, 85), ui::ControlState::Normal);
  moreButton_->setBackgroundColor(active ? ui::Color::rgb255(51, 194, 190) : ui::Color::rgb255(221, 221, 221));
}

void BHChatToolbar::didChange(ui::TextView& textView) {
  // Runs for every text change. The other editing paths call it after they set the text
  // themselves, to keep the placeholder, the button colour and the height in step.
  inputTextView_->refreshPlaceHolder();
  setSendButtonActive(!textView.text().empty());
  _willShowInputTextViewToHeight(_getTextViewContentH(textView));
}

// ---- Buttons -----------------------------------------------------------------------------------

void BHChatToolbar::moreButtonAction(ui::Button& button) {
  // In the plain-text layout this is the send button. It ends editing, which also hides any panel,
  // and sends the current text if the delegate answers. It then clears the text and runs didChange
  // to grey the button and shrink the bar.
  if (plainTextInputEnable_) {
    _willShowInputTextViewToHeight(_getTextViewContentH(*inputTextView_));
    endEditing(true);
    std::string text = inputTextView_->text();
    if (auto delegate = this->delegate(); delegate && delegate->answersDidSendText()) delegate->didSendText(text);
    inputTextView_->setText("");
    didChange(*inputTextView_);
    return;
  }
  // In the full layout the extra button acts like the emoticon button and toggles its own panel.
  faceButtonAction(button);
}

void BHChatToolbar::faceButtonAction(ui::Button& button) {
  // Toggles this button and clears all the others, so at most one item button stays selected.
  button.setSelected(!button.isSelected());
  deselectItemButtons(true, true, &button);
  if (button.isSelected()) {
    // Hides the keyboard, shows the panel of the item that owns this button, and animates back to
    // the text view in case talk mode was on.
    inputTextView_->resignFirstResponder();
    for (auto& item : rightItems_) {
      if (item->button.get() == &button) _willShowBottomView(item->button2View);
    }
    std::weak_ptr<BHChatToolbar> weak = sharedAs<BHChatToolbar>();
    ui::View::animate(0.2, [weak] {
      auto self = weak.lock();
      if (!self) return;
      if (self->recordButton_) self->recordButton_->setHidden(true);
      self->inputTextView_->setHidden(false);
    });
  } else {
    // Deselecting brings the keyboard back. Since the keyboard then rises from the screen's
    // bottom, _willShowKeyboardFromFrame drops the panel.
    inputTextView_->becomeFirstResponder();
  }
}

void BHChatToolbar::styleButtonAction(ui::Button& button) {
  button.setSelected(!button.isSelected());
  // Selecting talk mode clears the other buttons and hides any panel. It also empties the text
  // through didChange, so the bar shrinks to one line, and hides the keyboard. Deselecting brings
  // the keyboard back.
  if (button.isSelected()) {
    deselectItemButtons(true, true, &button);
    _willShowBottomView(nullptr);
    inputTextView_->setText("");
    didChange(*inputTextView_);
    inputTextView_->resignFirstResponder();
  } else {
    inputTextView_->becomeFirstResponder();
  }
  bool talking = button.isSelected();
  std::weak_ptr<BHChatToolbar> weak = sharedAs<BHChatToolbar>();
  // Swaps the text view and the hold-to-talk button according to the new mode.
  ui::View::animate(0.2, [weak, talking] {
    auto self = weak.lock();
    if (!self) return;
    if (self->recordButton_) self->recordButton_->setHidden(!talking);
    self->inputTextView_->setHidden(talking);
  });
}

void BHChatToolbar::recordButtonTouchDown() {
  auto delegate = this->delegate();
  // Each recording event passes the record view, built on first use, to a delegate that answers
  // recording actions.
  if (delegate && delegate->answersRecordingActions()) delegate->didStartRecordingVoiceAction(recordView());
}

void BHChatToolbar::recordButtonTouchUpOutside() {
  auto delegate = this->delegate();
  if (delegate && delegate->answersRecordingActions()) delegate->didCancelRecordingVoiceAction(recordView());
}

void BHChatToolbar::recordButtonTouchUpInside() {
  // The button is disabled while the delegate handles the finish and enabled again afterwards.
  if (recordButton_) recordButton_->setEnabled(false);
  auto delegate = this->delegate();
  if (delegate && delegate->answersRecordingActions()) delegate->didFinishRecoingVoiceAction(recordView());
  if (recordButton_) recordButton_->setEnabled(true);
}

void BHChatToolbar::recordDragOutside() {
  auto delegate = this->delegate();
  if (delegate && delegate->answersRecordingActions()) delegate->didDragOutsideAction(recordView());
}

void BHChatToolbar::recordDragInside() {
  auto delegate = this->delegate();
  if (delegate && delegate->answersRecordingActions()) delegate->didDragInsideAction(recordView());
}

void BHChatToolbar::cancelTouchRecord() {
  // Acts only when the record view is a BHRecordView, which setRecordView does not require. It
  // calls that view's own touch-up handler, then takes the view off its superview.
  if (auto record = std::dynamic_pointer_cast<BHRecordView>(recordView_)) {
    record->recordButtonTouchUpInside();
    record->removeFromSuperview();
  }
}

// ---- Emoticon keyboard -------------------------------------------------------------------------

std::string BHChatToolbar::backspaceText(std::string text, size_t length) {
  // The selection location counts UTF-16 units, so positions are turned into byte offsets before
  // erasing. For "ab😀" with the cursor at 4 and length 2, start is 2 and bytes 2 to 6 are erased,
  // which leaves "ab".
  auto range = inputTextView_->selectedRange();
  if (range.location == 0) return text;
  // A length larger than the location stops at the start of the text.
  size_t start = range.location >= length ? range.location - length : 0;
  size_t from = base::text::utf8Offset(text, start), to = base::text::utf8Offset(text, range.location);
  text.erase(from, to - from);
  return text;
}

void BHChatToolbar::selectedFacialView(const std::string& string, bool isDelete) {
  std::string text = inputTextView_->text();
  if (version_ < 7.0) {
    // Older systems edit at the end of the text: an emoticon of the keyboard at the end goes
    // whole, else its last character; a new one is added at the end.
    if (isDelete || string.empty()) {
      // Counts in UTF-16 units. The last two units are removed if they are one of the emoticon
      // panel's strings (the panel is built if needed); otherwise one unit is removed, or none
      // when the text is empty.
      const auto units = base::text::utf16Length(text);
      const auto lastTwo = units >= 2 ? text.substr(base::text::utf8Offset(text, units - 2)) : std::string();
      auto face = std::dynamic_pointer_cast<BHFaceView>(faceView());
      const size_t remove = units >= 2 && face && face->stringIsFace(lastTwo) ? 2 : std::min<size_t>(units, 1);
      text.erase(base::text::utf8Offset(text, units - remove));
    } else {
      text += string;
    }
    inputTextView_->setText(text);
    didChange(*inputTextView_);
    return;
  }
  // Removes two units when the last two form one character (two UTF-16 units taking at least four
  // bytes) or an emoticon string; otherwise it removes one. For "ab😀", two units are removed.
  if (isDelete || string.empty()) {
    if (!text.empty()) {
      auto units = base::text::utf16Length(text);
      auto lastTwo = units >= 2 ? text.substr(base::text::utf8Offset(text, units - 2)) : std::string();
      bool twoUnitEmoji = units >= 2 && base::text::utf16Length(lastTwo) == 2 && lastTwo.size() >= 4;
      bool isFace = std::dynamic_pointer_cast<BHFaceView>(faceView_) &&
                    std::dynamic_pointer_cast<BHFaceView>(faceView_)->stringIsFace(lastTwo);
      size_t remove = (twoUnitEmoji || isFace) ? 2 : 1;
      auto range = inputTextView_->selectedRange();
      // Deletion works before the cursor, so a cursor at 0 with nothing selected is first moved to
      // the end; otherwise backspace would remove nothing.
      if (range.location == 0 && range.length == 0) inputTextView_->setSelectedRange(base::Range{units, 0});
      inputTextView_->setText(backspaceText(text, remove));
    }
  } else {
    auto range = inputTextView_->selectedRange();
    // Inserts at the cursor, clamped to the text length, and moves the cursor just past the
    // insert: a 2-unit string inserted at 3 leaves the cursor at 5.
    size_t at = std::min(range.location, base::text::utf16Length(text));
    text.insert(base::text::utf8Offset(text, at), string);
    inputTextView_->setText(text);
    inputTextView_->setSelectedRange(base::Range{at + base::text::utf16Length(string), 0});
  }
  didChange(*inputTextView_);
}

void BHChatToolbar::sendFace() {
  std::string text = inputTextView_->text();
  auto delegate = this->delegate();
  // Sends only non-empty text, and only to a delegate that answers; it then clears the text and
  // shrinks the bar.
  if (text.empty() || !delegate || !delegate->answersDidSendText()) return;
  delegate->didSendText(text);
  inputTextView_->setText("");
  _willShowInputTextViewToHeight(_getTextViewContentH(*inputTextView_));
}

void BHChatToolbar::sendFaceWithEmotion(const BHEmotion& emotion) {
  auto delegate = this->delegate();
  // Sends the emotion's title together with the emotion itself. The typed text is not touched, but
  // the bar is measured again.
  if (delegate && delegate->answersDidSendTextWithExt()) {
    delegate->didSendTextWithExt(emotion.emotionTitle, emotion);
    _willShowInputTextViewToHeight(_getTextViewContentH(*inputTextView_));
  }
}
