/*
 * The input panel's own logic: it builds its panels lazily, switches which one is visible, slides
 * itself and the host's accessory view in and out with animations, and passes emoticon and emoji
 * input on to its delegate. Every panel accessor makes its panel on first call, so the getters,
 * setup and the data setters can run in any order. The picture and voice panels' state is reached
 * only through those accessors.
 */
#include "kestrel/uikit/keyboard/bh_key_board.h"

#include "kestrel/core/audio/bh_audio_recorder.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/uikit/keyboard/bh_key_board_toolbar.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

// The statistics event of each panel, by index.
constexpr const char* kPanelEvents[] = {"EDT_PIC", "EDT_EXP", "EDT_VOC"};

// With no key window, the main screen's bounds stand in, so show and hide still get a bottom edge.
ui::Rect keyWindowBounds() {
  if (auto window = ui::Application::shared()->keyWindow()) return window->bounds();
  return ui::Screen::main().bounds();
}

}  // namespace

std::shared_ptr<BHKeyBoard> BHKeyBoard::panelContainerWith(const std::shared_ptr<ui::ViewController>& controller) {
  auto panel = std::make_shared<BHKeyBoard>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight), controller);
  // setup runs only after make_shared, because emojiInputView passes the panel on through sharedAs
  // to become the shared keyboard's delegate.
  panel->setup();
  return panel;
}

BHKeyBoard::BHKeyBoard(const ui::Rect& frame, std::weak_ptr<ui::ViewController> controller)
    : ui::View(frame), controller_(std::move(controller)) {
  setBackgroundColor(ui::Color::white());
}

void BHKeyBoard::setup() {
  addSubview(imageSelectView());
  addSubview(emojiInputView());
  addSubview(recorderView());
  // The emoticon keyboard counts as the shown panel at first; the recorder panel hides itself when
  // it is made.
  shown_ = emojiInputView_;
}

BHKeyBoard::~BHKeyBoard() {
  BHAudioRecorder::setUpNormalSetting();
  // The system keyboard's window can be key at this moment: the app's key-window answer gives
  // the key back to the app's plain windows.
  ui::Application::shared()->keyWindow();
}

const std::shared_ptr<BHImageSelectPanel>& BHKeyBoard::imageSelectView() {
  if (!imageSelectView_) {
    auto controller = controller_.lock();
    imageSelectView_ = BHImageSelectPanel::imageSelectPancelWithContainer(controller);
    imageSelectView_->setTag(kPicturePanel);
    // A controller that is not a BHImageSelectViewDelegate leaves the picture panel with a null
    // delegate (dynamic_pointer_cast yields null).
    imageSelectView_->setDelegate(std::dynamic_pointer_cast<BHImageSelectViewDelegate>(controller));
  }
  return imageSelectView_;
}

const std::shared_ptr<WBEmoticonInputView>& BHKeyBoard::emojiInputView() {
  if (!emojiInputView_) {
    // The view is shared by the whole process, so another input panel can take it as a subview and
    // make itself the delegate; selectPanelViewAtIndex takes it back.
    emojiInputView_ = WBEmoticonInputView::sharedView();
    emojiInputView_->setDelegate(std::static_pointer_cast<WBStatusComposeEmoticonViewDelegate>(sharedAs<BHKeyBoard>()));
  }
  return emojiInputView_;
}

const std::shared_ptr<BHRecorderPanel>& BHKeyBoard::recorderView() {
  if (!recorderView_) {
    recorderView_ = BHRecorderPanel::recorderView();
    recorderView_->setTag(1);
    recorderView_->setHidden(true);
    recorderView_->setDelegate(std::dynamic_pointer_cast<BHRecorderPanelDelegate>(controller_.lock()));
  }
  return recorderView_;
}

const std::shared_ptr<BHEmojiPanel>& BHKeyBoard::emojiPanel() {
  if (!emojiPanel_) {
    std::vector<BHEmojiItemPtr> items;
    auto people = BHEmoji::peopleEmoji();
    // One BHEmojiItem per emoji of the people set, all in a single tab.
    for (const auto& emoji : people->emojis) items.push_back(std::make_shared<BHEmojiItem>(emoji));
    auto tab = BHEmojiTabItem::initEmojiTabWithImage("icon_emoj_normal", std::move(items));
    emojiPanel_ = BHEmojiPanel::emojiPanelWithKayboard(sharedAs<BHKeyBoard>(), {tab});
    emojiPanel_->setHidden(true);
    emojiPanel_->setTag(2);
  }
  return emojiPanel_;
}

void BHKeyBoard::selectPanelViewAtIndex(long index) {
  if (index < kPicturePanel || index > kVoicePanel) return;
  auto& emoticons = emojiInputView();
  if (emoticons->superview().get() != this) {
    // Another input panel took the shared keyboard since: take it back, above the picture
    // panel, and hear its keys again.
    insertSubviewAbove(emoticons, imageSelectView());
    emoticons->setDelegate(std::static_pointer_cast<WBStatusComposeEmoticonViewDelegate>(sharedAs<BHKeyBoard>()));
  }
  // The event is logged on every valid call, including one that selects the panel already shown.
  TVQGameStaticsManager::sharedManager()->event(kPanelEvents[index]);
  // Hiding the previous panel first means that, when the same index is picked twice, the panel is
  // hidden and then shown again, so it stays visible.
  if (shown_) shown_->setHidden(true);
  ui::ViewPtr panel = index == kPicturePanel   ? ui::ViewPtr(imageSelectView())
                      : index == kEmoticonPanel ? ui::ViewPtr(emoticons)
                                                : ui::ViewPtr(recorderView());
  panel->setHidden(false);
  shown_ = panel;
}

void BHKeyBoard::show() {
  ui::Rect window = keyWindowBounds();
  double top = BHKeyBoardToolbar::topOffset();
  double height = bounds().height();
  if (auto accessory = inputAccessoryView_.lock()) {
    std::weak_ptr<ui::View> weak = accessory;
    // Worked example: window maxY 667, panel 214 high, top offset 64, accessory 44 high: the
    // accessory's center y is 667 - 214 - 22 - 64 = 367, so it spans 345 to 389, exactly the top
    // edge of the panel below.
    ui::Point center(accessory->bounds().width() / 2, window.maxY() - height - accessory->bounds().height() / 2 - top);
    ui::View::animate(kAnimationDuration, 0, 0, [weak, center] {
      if (auto view = weak.lock()) view->setCenter(center);
    });
  }
  std::weak_ptr<BHKeyBoard> weak = sharedAs<BHKeyBoard>();
  // Same numbers: center y 667 - 107 - 64 = 496, so the panel spans 389 to 603. Both animations
  // hold weak pointers, so a view freed mid-animation is skipped.
  ui::Point center(bounds().width() / 2, window.maxY() - height / 2 - top);
  ui::View::animate(kAnimationDuration, 0, 0, [weak, center] {
    if (auto view = weak.lock()) view->setCenter(center);
  });
}

void BHKeyBoard::hide() {
  ui::Rect window = keyWindowBounds();
  double top = BHKeyBoardToolbar::topOffset();
  double height = bounds().height();
  if (auto accessory = inputAccessoryView_.lock()) {
    std::weak_ptr<ui::View> weak = accessory;
    double x = accessory->center().x;
    // The accessory keeps its x. With window height 667, accessory height 44 and top offset 64,
    // its center y is 581, so it rests at 559 to 603.
    double y = window.height() - accessory->bounds().height() / 2 - top;
    ui::View::animate(kAnimationDuration, 0, 0, [weak, x, y] {
      if (auto view = weak.lock()) view->setCenter(ui::Point(x, y));
    });
  }
  std::weak_ptr<BHKeyBoard> weak = sharedAs<BHKeyBoard>();
  double x = center().x;
  // 667 + 107 + 64 puts the panel's top edge at 731, fully below the window.
  double y = window.maxY() + height / 2 + top;
  ui::View::animate(kAnimationDuration, 0, 0, [weak, x, y] {
    if (auto view = weak.lock()) view->setCenter(ui::Point(x, y));
  });
}

void BHKeyBoard::stopPlayingAudio() { recorderView()->stopPlayingAudio(); }

void BHKeyBoard::clearResource() {
  imageSelectView()->clearAllImageAssets();
  recorderView()->clearAllVoiceSource();
}

const BHImageSelectPanel::DataSource& BHKeyBoard::selectedImages() { return imageSelectView()->dataSource(); }

void BHKeyBoard::setSelectedImages(BHImageSelectPanel::DataSource images) {
  imageSelectView()->setDataSource(std::move(images));
  // The panel is reloaded so that the new data source shows at once.
  imageSelectView()->reloadData();
}

void BHKeyBoard::setSelectedAssets(std::vector<std::string> assets) {
  imageSelectView()->setSelectedAssets(std::move(assets));
}

void BHKeyBoard::setRecordedAudioData(std::optional<std::string> data) {
  recordedAudioData_ = std::move(data);
  // The copy kept here is what recordedAudioData returns; the recorder panel gets the same value.
  recorderView()->setRecordData(recordedAudioData_);
}

std::string BHKeyBoard::recorderPath() { return recorderView()->recordPath(); }

void BHKeyBoard::sendText(const std::string& text) {
  // With no delegate, or one already freed, the text is dropped.
  if (auto delegate = delegate_.lock()) delegate->didSendEmojiString(text);
}

void BHKeyBoard::sendDelete() {
  if (auto delegate = delegate_.lock()) delegate->didDeleteEmojiString();
}

void BHKeyBoard::emoticonInputDidTapText(const std::string& text) { sendText(text); }

void BHKeyBoard::emoticonInputDidTapBackspace() { sendDelete(); }

void BHKeyBoard::didSelecteEmojiItem(const BHEmojiItemPtr& item, long) {
  // A null item sends nothing.
  if (item) sendText(item->emojiStr);
}

void BHKeyBoard::didClickedDeleteButton() { sendDelete(); }
