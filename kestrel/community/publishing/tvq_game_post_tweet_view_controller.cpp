/*
 * The composer screen for a post or a comment: a text view, a toolbar with picture, emoticon and
 * recording panels, and a keyboard panel that holds the picked pictures and the recorded clip, all
 * turned into a TVQGameTweetItem. Publishing first takes a snapshot on the main thread. It then
 * builds a new item, or updates the draft the screen was opened with, reads the pictures
 * asynchronously, and hands the result to the upload manager: comments go up directly, posts join
 * the queue. Leaving with content offers to keep it in the draft box. A ControlRequest pass lets
 * only one of publishing and keeping a draft run. A picture that cannot be read turns the whole
 * post into a draft.
 */
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"
#include "kestrel/community/publishing/tweet_utils.h"
#include "kestrel/community/publishing/tvq_upload_notification_manager.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/views/bar_button_items.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/pictures/bh_image_pancel_cell_model.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "kestrel/uikit/text/wb_status_compose_text_parser.h"
#include "platform/base/class_registry.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/components/keyboard_tracker.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/text/attributed_string.h"

namespace {

// Badge indexes follow the order of the toolbar's menu items built in viewDidLoad: pictures first
// (0), emoticons second, recording third (2).
constexpr long kPicturesButton = 0;
constexpr long kVoiceButton = 2;

// Copies each char of the string as one byte; used for clip bytes from the recorder file, the
// panel or a draft.
std::vector<std::uint8_t> byteVector(const std::string& text) { return {text.begin(), text.end()}; }

std::shared_ptr<TDUploadServiceItem> newClipItem(std::vector<std::uint8_t> data) {
  auto item = std::make_shared<TDUploadServiceItem>();
  item->data = std::move(data);
  item->name = "audio_" + std::to_string(static_cast<long long>(base::Clock::now())) + ".wav";
  item->type = 0;
  return item;
}

// The text view's height over a keyboard of that height (0: none): from below the bars to
// 20 points above the toolbar on the keyboard, or 40 above the toolbar at the bottom.
double textHeightAboveKeyboard(double keyboardHeight) {
  const double free = ui::Screen::main().bounds().height() - TVQGamePostTweetViewController::kTopBarHeight -
                      BHKeyBoardToolbar::kHeight;
  return keyboardHeight > 0 ? free - keyboardHeight - 20 : free - 40;
}

// True when any char other than space, tab, CR or LF appears, so "" and " \n " both count as no
// text.
bool hasVisibleText(const std::string& text) { return text.find_first_not_of(" \t\r\n") != std::string::npos; }

}  // namespace

// What "发布" builds from, taken on the main thread at once.
struct TVQGamePostTweetViewController::Snapshot {
  std::string text;
  std::optional<std::vector<std::uint8_t>> clip;
  BHImageSelectPanel::DataSource pictures;
};

// IDs come from the clock's whole value but always rise within a run. For example, two calls at
// clock 100 give "100" and "101", and a third call at 101 gives "102". The mutex keeps callers on
// different threads from sharing a value.
std::string TVQGamePostTweetViewController::newTweetID() {
  static std::mutex mutex;
  static unsigned long long last = 0;
  std::lock_guard lock(mutex);
  auto now = static_cast<unsigned long long>(std::floor(base::Clock::now()));
  last = std::max(now, last + 1);
  return std::to_string(last);
}

// A null item gives a blank composer. Otherwise the draft's flags and IDs are copied, with nil
// values as empty strings, and setTweetItem fills in the text, pictures and clip.
std::shared_ptr<TVQGamePostTweetViewController> TVQGamePostTweetViewController::PostTweetViewControllerWithTweetItem(
    const std::shared_ptr<TVQGameTweetItem>& item) {
  auto composer = std::make_shared<TVQGamePostTweetViewController>();
  if (!item) return composer;
  composer->isInDraftBox = item->isInDraftBox;
  composer->tweetType = item->tweetType;
  composer->targetID = item->targetID.isNil() ? std::string() : item->targetID.description();
  composer->tweetID = item->tweetID.isNil() ? std::string() : item->tweetID.description();
  composer->setTweetItem(item);
  return composer;
}

TVQGamePostTweetViewController::TVQGamePostTweetViewController() = default;

// Posts a comment through the given panel and text without the screen's own setup. The properties
// are applied after tweetType = 1, so a "tweetType" property overrides it. postTweet still checks
// for content and takes the pass.
void TVQGamePostTweetViewController::sendComment(const std::shared_ptr<BHKeyBoard>& panel, const Comment& comment) {
  setKeyboardPanel(panel);
  textView()->setText(comment.text);
  tweetType = 1;
  targetID = comment.targetID;
  to_comment_ID = comment.toCommentID;
  feedItem = comment.feedItem;
  for (const auto& [key, value] : comment.properties) setValueForKey(key, value);
  postTweet();
}

// from_chars must consume the whole value: "2" sets tweetType 2, while "2x", "-1" or "" return
// false and leave it unchanged. isInDraftBox becomes true only for "1" or "true"; any other value
// sets it false.
bool TVQGamePostTweetViewController::setValueForKey(const std::string& key, const std::string& value) {
  if (key == "tweetType") {
    std::uint64_t type = 0;
    const char* end = value.data() + value.size();
    auto [stop, failure] = std::from_chars(value.data(), end, type);
    if (failure != std::errc() || stop != end) return false;
    tweetType = type;
  } else if (key == "targetID") {
    targetID = value;
  } else if (key == "to_comment_ID") {
    to_comment_ID = value;
  } else if (key == "isInDraftBox") {
    isInDraftBox = value == "1" || value == "true";
  } else if (key == "tweetID") {
    tweetID = value;
  } else if (key == "placeHolderString") {
    setPlaceHolderString(value);
  } else {
    base::log::warning("community", "the composer has no property " + key);
    return false;
  }
  return true;
}

// runRegistrationOnce is keyed by the string, so repeated calls add TVQGameCommentComposer under
// its class name once.
void registerCommentComposer() {
  base::runRegistrationOnce("kestrel.community.comment_composer", [] {
    base::ClassRegistry::add<TVQGameCommentComposer, TVQGamePostTweetViewController>(TVQGameCommentComposer::kClassName);
  });
}

// Stops notifications to this object and drops the keyboard tracker and the panel this screen
// holds.
TVQGamePostTweetViewController::~TVQGamePostTweetViewController() {
  base::NotificationCenter::defaultCenter().removeObserver(this);
  keyboardTracker_.reset();
  panel_.reset();
  // The keyboard's window may have been key: the app's plain window takes the key back.
  ui::Application::shared()->keyWindow();
}

// Built on first use. The placeholder is the one from setPlaceHolderString if set, otherwise the
// default text. The 320x200 frame holds until viewDidLoad sizes it.
const std::shared_ptr<PlaceHolderTextView>& TVQGamePostTweetViewController::textView() {
  if (!textView_) {
    textView_ = std::make_shared<PlaceHolderTextView>(ui::Rect(0, 0, 320, 200));
    textView_->setFont(ui::Font::system(14));
    textView_->setPlaceHolder(placeHolder_.value_or("说点什么吧..."));
  }
  return textView_;
}

// Built on first use from the controller's own shared pointer. The controller becomes the delegate
// of the panel, its image picker and its recorder, so all their callbacks land in the methods
// below.
const std::shared_ptr<BHKeyBoard>& TVQGamePostTweetViewController::keyboardPanel() {
  if (!panel_) {
    auto self = sharedAs<TVQGamePostTweetViewController>();
    panel_ = BHKeyBoard::panelContainerWith(self);
    panel_->setDelegate(std::static_pointer_cast<BHKeyBoardDelegate>(self));
    panel_->imageSelectView()->setDelegate(std::static_pointer_cast<BHImageSelectViewDelegate>(self));
    panel_->recorderView()->setDelegate(std::static_pointer_cast<BHRecorderPanelDelegate>(self));
  }
  return panel_;
}

// Lets sendComment reuse a caller's panel; keyboardPanel then returns it instead of building one.
void TVQGamePostTweetViewController::setKeyboardPanel(std::shared_ptr<BHKeyBoard> panel) { panel_ = std::move(panel); }

void TVQGamePostTweetViewController::setPlaceHolderString(const std::string& text) {
  placeHolder_ = text;
  textView()->setPlaceHolder(text);
}

// Dropped until the toolbar exists or when text is nullopt. Calls made before viewDidLoad are
// therefore lost, and viewDidLoad sets a draft's badges again.
void TVQGamePostTweetViewController::setBadge(long index, const std::optional<std::string>& text) {
  if (toolbar_ && text) toolbar_->setBadgeText(*text, index);
}

// Library assets win over stored image bytes. Bytes that do not decode are skipped, so the badge
// counts only decoded pictures. Clip bytes are kept in audioData_ as the last fallback for
// clipBytes.
void TVQGamePostTweetViewController::setTweetItem(const std::shared_ptr<TVQGameTweetItem>& item) {
  tweetItem_ = item;
  if (!item) return;
  textView()->setText(item->text.isNil() ? std::string() : item->text.description());
  auto panel = keyboardPanel();
  if (item->assets && !item->assets->empty()) {
    panel->setSelectedAssets(*item->assets);
  } else if (item->images && !item->images->empty()) {
    BHImageSelectPanel::DataSource pictures;
    for (const auto& image : *item->images) {
      if (!image) continue;
      if (auto picture = ui::Image::withData(std::string_view(reinterpret_cast<const char*>(image->data.data()), image->data.size()))) {
        pictures.emplace_back(picture);
      }
    }
    setBadge(kPicturesButton, std::to_string(pictures.size()));
    panel->setSelectedImages(std::move(pictures));
  }
  if (item->audioItem && !item->audioItem->data.empty()) {
    audioData_ = std::string(item->audioItem->data.begin(), item->audioItem->data.end());
    panel->setRecordedAudioData(audioData_);
    setBadge(kVoiceButton, "");
  }
}

void TVQGamePostTweetViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  // Both flags start false, so loading a draft's pictures and clip is not taken for an edit; only
  // later user actions set them.
  imageEdited_ = audioEdited_ = false;
  auto root = view();
  root->setBackgroundColor(ui::Color::white());
  // tweetType 0 is a post; any other value is titled as a comment.
  setTitle(tweetType == 0 ? "发布帖子" : "评论");
  std::weak_ptr<TVQGamePostTweetViewController> weak = sharedAs<TVQGamePostTweetViewController>();
  // The bar buttons hold a weak pointer, so the navigation bar does not keep the composer alive.
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle("发布", ui::BarButtonItemStyle::Plain,
                                                                       [weak](ui::BarButtonItem&) {
                                                                         if (auto s = weak.lock()) s->postTweet();
                                                                       }));
  navigationItem()->setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-8),
                                          UIBarButtonItemTVQUtilities::imageButtonItem("icon_back", [weak] {
                                            if (auto s = weak.lock()) s->backAction();
                                          })});

  const double width = root->bounds().width(), height = root->bounds().height();
  auto self = sharedAs<TVQGamePostTweetViewController>();
  scrollView_ = std::make_shared<ui::ScrollView>(root->bounds());
  scrollView_->setAlwaysBounceVertical(true);
  scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
  root->addSubview(scrollView_);
  auto editor = textView();
  // Sized for no keyboard; followKeyboard resizes it as the keyboard comes and goes.
  editor->setFrame(ui::Rect(8, 8, width - 16, textHeightAboveKeyboard(0)));
  editor->setTextParser(std::make_shared<WBStatusComposeTextParser>());
  editor->setDelegate(std::static_pointer_cast<ui::RichTextViewDelegate>(self));
  scrollView_->addSubview(editor);

  toolbar_ = BHKeyBoardToolbar::keyBoardToolBarWithMenuItems(
      {{"icon_pic_normal", "icon_pic_select"}, {"icon_emoj_normal", "icon_emoj_select"},
       {"icon_record_normal", "icon_record_select"}},
      self);
  toolbar_->setDelegate(std::static_pointer_cast<BHKeyBoardToolbarDelegate>(self));
  // The toolbar sits at the bottom of the screen. The panel starts just below the screen (y =
  // height), out of sight until shown, and uses the toolbar as its accessory view.
  toolbar_->setFrame(ui::Rect(0, height - BHKeyBoardToolbar::kHeight, width, BHKeyBoardToolbar::kHeight));
  root->addSubview(toolbar_);
  auto panel = keyboardPanel();
  panel->setFrame(ui::Rect(0, height, width, BHKeyBoard::kHeight));
  panel->setInputAccessoryView(toolbar_);
  root->addSubview(panel);
  if (tweetItem_) {
    // The badges of a draft, now that the toolbar exists.
    if (!panel->selectedImages().empty()) setBadge(kPicturesButton, std::to_string(panel->selectedImages().size()));
    if (audioData_) setBadge(kVoiceButton, "");
  }

  // Also called from viewWillAppear; the early return in followKeyboard keeps a single tracker.
  followKeyboard();
}

void TVQGamePostTweetViewController::viewDidAppear(bool animated) {
  TVQBaseViewController::viewDidAppear(animated);
  // The text view takes the keyboard once the screen is on (it needs a window).
  if (!openedKeyboard_) {
    openedKeyboard_ = true;
    textView()->becomeFirstResponder();
  }
}

// The callback holds a weak pointer and does nothing once the screen or its text view is gone. The
// text view's height is animated along with the keyboard change.
void TVQGamePostTweetViewController::followKeyboard() {
  if (keyboardTracker_) return;
  std::weak_ptr<TVQGamePostTweetViewController> weak = sharedAs<TVQGamePostTweetViewController>();
  keyboardTracker_ = std::make_unique<ui::KeyboardTracker>(view(), [weak](const ui::KeyboardChange& change) {
    auto self = weak.lock();
    if (!self || !self->textView_) return;
    // The text ends above the toolbar, which rides on the keyboard.
    const double height = textHeightAboveKeyboard(change.showing ? change.endFrame.height() : 0);
    change.animate([self, height] {
      ui::Rect frame = self->textView_->frame();
      frame.size.height = height;
      self->textView_->setFrame(frame);
    });
  });
}

void TVQGamePostTweetViewController::viewWillAppear(bool animated) {
  TVQBaseViewController::viewWillAppear(animated);
  followKeyboard();
}

// The tracker is dropped while the screen is away, so a hidden screen is not resized;
// viewWillAppear builds a new one.
void TVQGamePostTweetViewController::viewWillDisappear(bool animated) {
  TVQBaseViewController::viewWillDisappear(animated);
  keyboardTracker_.reset();
  if (textView_) textView_->resignFirstResponder();
}

// The toolbar follows keyboard notifications only while the text is edited; dragging the scroll
// view turns this off, hides the panel and drops the keyboard.
bool TVQGamePostTweetViewController::textViewShouldBeginEditing(ui::RichTextView&) {
  if (toolbar_) toolbar_->registerKeyboardNotification(true);
  return true;
}

void TVQGamePostTweetViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
  if (toolbar_) toolbar_->registerKeyboardNotification(false);
  keyboardPanel()->hide();
  textView()->resignFirstResponder();
}

// A selected button shows its panel in place of the keyboard; tapping it again, now deselected,
// brings the keyboard back.
void TVQGamePostTweetViewController::toolbarItem(BHToolbarButton& button, long index) {
  auto panel = keyboardPanel();
  if (button.isSelected()) {
    panel->selectPanelViewAtIndex(index);
    textView()->resignFirstResponder();
    panel->show();
  } else {
    textView()->becomeFirstResponder();
  }
}

void TVQGamePostTweetViewController::toolbarDidTouch() { textView()->becomeFirstResponder(); }

void TVQGamePostTweetViewController::didSendEmojiString(const std::string& text) {
  // The emoticon replaces the selected text, or goes in at the cursor; an empty string is ignored.
  if (!text.empty()) textView()->replaceRange(textView()->selectedRange(), text);
}

void TVQGamePostTweetViewController::didDeleteEmojiString() { textView()->deleteBackward(); }

// Only user changes to the picked pictures mark them edited; didLoadImages below updates the badge
// alone.
void TVQGamePostTweetViewController::didSelectedImageCountChanged(long count) {
  setBadge(kPicturesButton, std::to_string(count));
  imageEdited_ = true;
}

void TVQGamePostTweetViewController::didLoadImages(long count) { setBadge(kPicturesButton, std::to_string(count)); }

// Recording or removing a clip marks it edited. On removal the badge shows "0" and audioData_ is
// dropped, so clipBytes cannot fall back to a draft's old clip.
void TVQGamePostTweetViewController::didRecordAudioData(bool recorded) {
  if (recorded) {
    setBadge(kVoiceButton, "");
  } else {
    setBadge(kVoiceButton, "0");
    audioData_.reset();
  }
  audioEdited_ = true;
}

// Playing the clip also counts as an edit, so a draft whose clip was only played is offered saving
// and gets its clip rebuilt.
void TVQGamePostTweetViewController::didRecorderBeginPlay() { audioEdited_ = true; }

void TVQGamePostTweetViewController::didClickedDeleteRecordDataButton() { audioData_.reset(); }

// The first non-empty source wins: the recorder file on disk, then the panel's recorded data, then
// the draft's audioData_. A missing or empty file falls through to the next source.
std::optional<std::vector<std::uint8_t>> TVQGamePostTweetViewController::clipBytes() {
  auto panel = keyboardPanel();
  std::string path = panel->recorderPath();
  if (!path.empty()) {
    if (auto data = base::files::read(path); data && !data->empty()) return byteVector(*data);
  }
  if (const auto& recorded = panel->recordedAudioData(); recorded && !recorded->empty()) return byteVector(*recorded);
  if (audioData_) return byteVector(*audioData_);
  return std::nullopt;
}

// Content is visible text, any picked picture or any clip; whitespace alone with nothing else is
// refused by postTweet.
bool TVQGamePostTweetViewController::isTweetAvaliable() {
  return hasVisibleText(textView()->attributedText().plainText()) || !keyboardPanel()->selectedImages().empty() || clipBytes().has_value();
}

TVQGamePostTweetViewController::Snapshot TVQGamePostTweetViewController::snapshot() {
  Snapshot snap;
  snap.text = textView()->attributedText().plainText();  // emoticons as their codes
  snap.clip = clipBytes();  // the clip file belongs to the panel: its bytes are taken now
  snap.pictures = keyboardPanel()->selectedImages();
  return snap;
}

// Every call makes a fresh tweetID, so the item is new even if the text matches an older one. The
// account is set only when a session has an account name. The completion gets the item when every
// picture was read, or nullptr once the post is kept as a draft.
void TVQGamePostTweetViewController::generateTweetItem(ItemCompletion completion) {
  auto snap = snapshot();
  auto item = std::make_shared<TVQGameTweetItem>();
  item->targetID = targetID;
  item->tweetType = tweetType;
  item->toCommentID = to_comment_ID;
  item->tweetID = newTweetID();
  item->text = snap.text;
  if (auto account = AccountSession::currentAccountName()) item->account = ModelValue(*account);
  if (snap.clip) item->audioItem = newClipItem(*snap.clip);
  auto self = sharedAs<TVQGamePostTweetViewController>();  // kept alive until the pictures are read
  TweetUtils::getImagesFromEntries(std::move(snap.pictures), [self, item, completion](TweetUtils::Pictures pictures,
                                                                                       bool complete) {
    // The pictures read so far are set before `complete` is checked, so a kept draft holds them
    // too.
    if (!pictures.items.empty()) item->images = pictures.items;
    if (!pictures.identifiers.empty()) item->assets = TextList{pictures.identifiers};
    if (complete) {
      completion(item);
      return;
    }
    // A picture could not be read: the whole post (text, clip, the other pictures) is kept as
    // a draft rather than lost.
    self->keepAsDraft(item);
    completion(nullptr);
  });
}

// Within this call, kept is true only if updateTweetItem's success callback has already run. In
// every other case, including a new post, the item is stored with saveFailTweetItem. The HUD is
// shown in either case.
void TVQGamePostTweetViewController::keepAsDraft(const std::shared_ptr<TVQGameTweetItem>& item) {
  auto drafts = TVQGameDraftBoxManager::manager();
  bool kept = false;
  if (item->isInDraftBox) {
    // A draft takes its edits; the draft box page shows them.
    drafts->updateTweetItem(item->tweetID.description(), item, [&kept] { kept = true; }, nullptr);
    if (kept) base::NotificationCenter::defaultCenter().post("notification_update_tweet", item);
  }
  if (!kept) drafts->saveFailTweetItem(item, nullptr);
  UIViewControllerAdditions::showHUDInWindow("图片获取失败,已存入草稿箱");
}

// Only what was edited changes. The clip is rebuilt, or cleared when none is left, only after a
// clip edit, and the text only if it changed. Without picture edits the completion runs at once
// and the pictures stay as they were. The draft's tweetID is kept throughout.
void TVQGamePostTweetViewController::updateTweetItem(ItemCompletion completion) {
  auto item = tweetItem_;
  if (!item) {
    completion(nullptr);
    return;
  }
  auto snap = snapshot();
  if (audioEdited_) item->audioItem = snap.clip ? newClipItem(*snap.clip) : nullptr;
  if (textView()->textHasChanged()) item->text = snap.text;
  if (!imageEdited_) {
    completion(item);
    return;
  }
  auto self = sharedAs<TVQGamePostTweetViewController>();
  TweetUtils::getImagesFromEntries(std::move(snap.pictures), [self, item, completion](TweetUtils::Pictures pictures,
                                                                                       bool complete) {
    // Pictures all deleted in the draft leave it without pictures.
    item->images.reset();
    if (!pictures.items.empty()) item->images = pictures.items;
    // The identifiers are always reset, so an empty list clears the library photos as well.
    item->assets = TextList{pictures.identifiers};
    if (complete) {
      completion(item);
      return;
    }
    // A picture could not be read: the draft keeps the edits (and the pictures read; the
    // library photos by their identifiers, to be read again) instead of losing them.
    self->keepAsDraft(item);
    completion(nullptr);
  });
}

// A null item, from a picture read failure, ends here. A non-zero type (a comment) is uploaded
// directly; type 0 (a post) goes into the upload queue.
void TVQGamePostTweetViewController::handOver(const std::shared_ptr<TVQGameTweetItem>& item) {
  if (!item) return;
  // A comment opened from the draft box keeps the post it was kept with, so that its success
  // raises that post's count.
  if (feedItem) item->feedItem = feedItem;
  if (item->tweetType != 0) {
    TVQGameTweetUploadManager::manager()->uploadTweetItemDirectly(item);
  } else {
    TVQGameTweetUploadManager::manager()->addTweetItemToQueue(item);
  }
}

void TVQGamePostTweetViewController::postTweet() {
  // Stops clip playback before the clip's bytes are taken.
  keyboardPanel()->stopPlayingAudio();
  if (!isTweetAvaliable()) {
    UIViewControllerAdditions::showHUDInWindow("请添加帖子内容");
    return;
  }
  // "发布" and the leave dialog's saving are the page's one way out: whichever came first goes.
  auto pass = ControlRequest::hold(*this);
  if (!pass) return;
  // The progress notification starts at 0 before the pictures are read.
  TVQUploadNotificationManager::manager()->showPostTweetProgressNotification(0);
  auto self = sharedAs<TVQGamePostTweetViewController>();
  auto done = [self, pass](std::shared_ptr<TVQGameTweetItem> item) {
    self->handOver(item);
    pass.release();
  };
  // The draft route needs both the draft flag and a loaded item; otherwise a new item with a new
  // tweetID is built.
  if (isInDraftBox && tweetItem_) {
    updateTweetItem(done);
  } else {
    generateTweetItem(done);
  }
  // The screen closes at once without waiting for the pictures. The lambda's copy of self keeps
  // the controller alive until handOver runs and the pass is released.
  close();
}

// Dismisses the navigation controller if it was presented, otherwise this controller if it was
// presented; a screen that is neither leaves nothing to dismiss.
void TVQGamePostTweetViewController::close() {
  if (textView_) textView_->resignFirstResponder();
  if (auto navigation = navigationController(); navigation && navigation->presentingViewController()) {
    navigation->dismissViewController(true);
  } else if (presentingViewController()) {
    dismissViewController(true);
  }
}

void TVQGamePostTweetViewController::backAction() {
  if (ControlRequest::held(*this)) return;  // already leaving: posted, or a draft being kept
  textView()->resignFirstResponder();
  keyboardPanel()->stopPlayingAudio();
  auto self = sharedAs<TVQGamePostTweetViewController>();
  // Three exits follow. New content gets an alert offering to keep it; cancelling closes without
  // saving. An edited draft gets an action sheet to save the edits. Anything else just closes.
  bool draft = isInDraftBox && tweetItem_;
  if (!draft && isTweetAvaliable()) {
    UIAlertViewAdditions::showAlertViewWithTitle(
        "", "是否保存帖子到草稿箱", "取消", {"确定"},
        [self](long) {
          auto pass = ControlRequest::hold(*self);
          if (!pass) return;
          // Touches pass the spinner while the draft is built; the screen closes when it is.
          UIViewControllerAdditions::startLoadingHUD(*self, true);
          self->generateTweetItem([self, pass](std::shared_ptr<TVQGameTweetItem> item) {
            pass.release();
            UIViewControllerAdditions::stopLoadingHUD(*self);
            self->close();
            // No item: a picture could not be read, and the post was kept as a draft already.
            if (!item) return;
            // Marking the item as a draft makes a later opening from the draft box go through
            // updateTweetItem.
            item->isInDraftBox = true;
            TVQGameDraftBoxManager::manager()->saveFailTweetItem(item, nullptr);
          });
        },
        nullptr, [self] { self->close(); }, nullptr);
    return;
  }
  if (draft && (textView()->textHasChanged() || imageEdited_ || audioEdited_)) {
    UIActionSheetAdditions::actionSheetWithTitle(
        "是否保存草稿", std::vector<std::string>{"保存"}, view(),
        [self](long) {
          auto pass = ControlRequest::hold(*self);
          if (!pass) return;
          self->textView()->resignFirstResponder();
          UIViewControllerAdditions::startLoadingHUD(*self, false);
          self->updateTweetItem([self, pass](std::shared_ptr<TVQGameTweetItem> item) {
            pass.release();
            // Posted only when the update produced an item; on a picture failure keepAsDraft has
            // already posted the same notification or saved the item.
            if (item) base::NotificationCenter::defaultCenter().post("notification_update_tweet", item);
            UIViewControllerAdditions::stopLoadingHUD(*self);
            self->close();
          });
        },
        nullptr, [self] { self->close(); }, nullptr);
    return;
  }
  close();
}
