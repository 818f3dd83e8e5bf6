#pragma once
// The composer of posts and comments: text with emoticons, up to nine pictures and one voice
// clip through the input panel. "发布" builds a tweet item — the clip's bytes are taken at
// once, before the panel (and the clip file it owns) can go; the pictures are read through
// the panel and compressed on a background queue — and hands it to the upload queue on the
// main queue. A picture that cannot be read keeps the whole post as a draft instead. It also
// edits a draft from the draft box, and its class method is the comment rate limit.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/community/views/tvq_game_comment_composer.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "kestrel/uikit/keyboard/bh_key_board.h"
#include "kestrel/uikit/keyboard/bh_key_board_toolbar.h"
#include "kestrel/uikit/pictures/bh_image_select_panel.h"
#include "kestrel/uikit/voice/bh_recorder_panel.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/text/rich_text_view.h"

class PlaceHolderTextView;
class TVQGameTweetItem;
class TVQGameFeedItem;
namespace ui {
class KeyboardTracker;
}

class TVQGamePostTweetViewController : public TVQBaseViewController,
                                       public BHKeyBoardDelegate,
                                       public BHKeyBoardToolbarDelegate,
                                       public BHImageSelectViewDelegate,
                                       public BHRecorderPanelDelegate,
                                       public ui::RichTextViewDelegate,
                                       public ui::ScrollViewDelegate,
                                       public TVQGameCommentComposer {
 public:
  using ItemCompletion = std::function<void(std::shared_ptr<TVQGameTweetItem>)>;

  // The status bar and the navigation bar above the composer.
  static constexpr double kTopBarHeight = 64;

  // (The comments' rate limit, isTimeIntervalAvaliable, kPostTimeKey and kCommentInterval, are
  // TVQGameCommentComposer's.)
  static std::shared_ptr<TVQGamePostTweetViewController> PostTweetViewControllerWithTweetItem(
      const std::shared_ptr<TVQGameTweetItem>& item);
  // A new id for a tweet item: the creation time in whole seconds, one more than the last
  // one given when two are made in the same second (the draft box tells drafts apart by it).
  static std::string newTweetID();

  TVQGamePostTweetViewController();
  ~TVQGamePostTweetViewController() override;

  std::uint64_t tweetType = 0;  // 0 post, 1 comment
  std::string targetID;
  std::string to_comment_ID;
  std::shared_ptr<TVQGameFeedItem> feedItem;
  bool isInDraftBox = false;
  std::string tweetID;

  void setPlaceHolderString(const std::string& text);
  // Sets the property of that name from its text (as the comment bar's extra properties are
  // set); false, logged, for a name the composer has not or a value that does not fit it.
  bool setValueForKey(const std::string& key, const std::string& value);
  const std::shared_ptr<TVQGameTweetItem>& tweetItem() const { return tweetItem_; }
  void setTweetItem(const std::shared_ptr<TVQGameTweetItem>& item);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotate() const override { return false; }

  // "发布".
  void postTweet();
  // The back button.
  void backAction();
  // Whether the composer holds text (beyond spaces and line breaks), a picture or a clip.
  bool isTweetAvaliable();

  const std::shared_ptr<PlaceHolderTextView>& textView();
  // The vertically bouncing scroll view the text view lies in.
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<BHKeyBoard>& keyboardPanel();
  // The comment bar hands its own panel over before it publishes.
  void setKeyboardPanel(std::shared_ptr<BHKeyBoard> panel);
  // The comment bar's hand-over: the comment filled in and published.
  void sendComment(const std::shared_ptr<BHKeyBoard>& panel, const Comment& comment) override;
  const std::shared_ptr<BHKeyBoardToolbar>& keyBoardToolBar() const { return toolbar_; }
  bool isTweetImageEdited() const { return imageEdited_; }
  bool isTweetAudioEdited() const { return audioEdited_; }

  // BHKeyBoardToolbarDelegate
  void toolbarItem(BHToolbarButton& button, long index) override;
  void toolbarDidTouch() override;
  // BHKeyBoardDelegate
  void didSendEmojiString(const std::string& text) override;
  void didDeleteEmojiString() override;
  // BHImageSelectViewDelegate
  void didSelectedImageCountChanged(long count) override;
  void didLoadImages(long count) override;
  // BHRecorderPanelDelegate
  void didRecordAudioData(bool recorded) override;
  void didRecorderBeginPlay() override;
  void didClickedDeleteRecordDataButton() override;
  // ui::RichTextViewDelegate: the toolbar rides on the keyboard again once the text is edited.
  bool textViewShouldBeginEditing(ui::RichTextView& view) override;
  // ui::ScrollViewDelegate: dragging puts the keyboard and the panel away.
  void scrollViewWillBeginDragging(ui::ScrollView& view) override;

  // Builds a new item (or updates the draft's) from what the composer holds; nothing (and
  // the notice) when a picture could not be read and nothing was kept.
  void generateTweetItem(ItemCompletion completion);
  void updateTweetItem(ItemCompletion completion);

 private:
  struct Snapshot;
  Snapshot snapshot();
  std::optional<std::vector<std::uint8_t>> clipBytes();
  void handOver(const std::shared_ptr<TVQGameTweetItem>& item);
  // A post whose picture could not be read: kept in the draft box (a draft takes the edits)
  // with the HUD "图片获取失败,已存入草稿箱".
  void keepAsDraft(const std::shared_ptr<TVQGameTweetItem>& item);
  void close();
  void setBadge(long index, const std::optional<std::string>& text);
  void followKeyboard();

  std::shared_ptr<PlaceHolderTextView> textView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::unique_ptr<ui::KeyboardTracker> keyboardTracker_;
  std::shared_ptr<BHKeyBoardToolbar> toolbar_;
  std::shared_ptr<BHKeyBoard> panel_;
  std::shared_ptr<TVQGameTweetItem> tweetItem_;
  std::optional<std::string> placeHolder_;
  std::optional<std::string> audioData_;  // a draft's clip
  bool openedKeyboard_ = false;
  bool imageEdited_ = false;
  bool audioEdited_ = false;
};

// Registers the composer as the comment bar's TVQGameCommentComposer (once per process).
void registerCommentComposer();
