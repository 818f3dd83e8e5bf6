#pragma once
// The input panel: a view of keyboard height that sits where the system keyboard would be
// and holds three interchangeable panels, in this order: the picture panel (index 0), the
// emoticon keyboard (1, shared by every input panel of the process) and the voice panel
// (2). An emoji panel is built on request for a host that places it itself. The host (the
// post composer, the comment bar) hears emoticon and emoji text and the delete key through
// `BHKeyBoardDelegate`; the picture and voice panels report to the host directly.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/uikit/emoji/bh_emoji_panel.h"
#include "kestrel/uikit/emoticon/wb_emoticon_input_view.h"
#include "kestrel/uikit/pictures/bh_image_select_panel.h"
#include "kestrel/uikit/voice/bh_recorder_panel.h"

namespace ui {
class ViewController;
}

class BHKeyBoardDelegate {
 public:
  virtual ~BHKeyBoardDelegate() = default;
  // Text to insert at the cursor.
  virtual void didSendEmojiString(const std::string& /*text*/) {}
  // Delete one step backwards.
  virtual void didDeleteEmojiString() {}
};

class BHKeyBoard : public ui::View,
                   public BHEmojiCollectionViewDelegate,
                   public BHEmojiTabbarDeleteBtnDelegate,
                   public WBStatusComposeEmoticonViewDelegate {
 public:
  static constexpr double kHeight = 214;
  static constexpr double kAnimationDuration = 0.25;
  enum PanelIndex : long { kPicturePanel = 0, kEmoticonPanel = 1, kVoicePanel = 2 };

  // A panel one screen wide and 214 points high at the origin, for a host controller.
  static std::shared_ptr<BHKeyBoard> panelContainerWith(const std::shared_ptr<ui::ViewController>& controller);
  BHKeyBoard(const ui::Rect& frame, std::weak_ptr<ui::ViewController> controller);
  ~BHKeyBoard() override;

  std::shared_ptr<ui::ViewController> controller() const { return controller_.lock(); }
  std::shared_ptr<BHKeyBoardDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHKeyBoardDelegate> delegate) { delegate_ = std::move(delegate); }
  // Moves with the panel when it is shown or hidden (the host's toolbar); held weakly.
  ui::ViewPtr inputAccessoryView() const override { return inputAccessoryView_.lock(); }
  void setInputAccessoryView(std::weak_ptr<ui::View> view) { inputAccessoryView_ = std::move(view); }

  // The panels, made on first use.
  const std::shared_ptr<BHImageSelectPanel>& imageSelectView();
  const std::shared_ptr<WBEmoticonInputView>& emojiInputView();
  const std::shared_ptr<BHRecorderPanel>& recorderView();
  const std::shared_ptr<BHEmojiPanel>& emojiPanel();
  // The panel shown now.
  ui::ViewPtr shownPanel() const { return shown_; }

  // Shows panel 0, 1 or 2 (any other index changes nothing).
  void selectPanelViewAtIndex(long index);
  // Slide the panel (and the accessory view above it) into sight at the bottom of the key
  // window, or out of it below the bottom edge.
  void show();
  void hide();

  void stopPlayingAudio();
  void clearResource();
  const BHImageSelectPanel::DataSource& selectedImages();
  void setSelectedImages(BHImageSelectPanel::DataSource images);
  void setSelectedAssets(std::vector<std::string> assets);
  const std::optional<std::string>& recordedAudioData() const { return recordedAudioData_; }
  void setRecordedAudioData(std::optional<std::string> data);
  std::string recorderPath();

  // ---- What the emoticon keyboard and the emoji panel report ------------------------------
  void emoticonInputDidTapText(const std::string& text) override;
  void emoticonInputDidTapBackspace() override;
  void didSelecteEmojiItem(const BHEmojiItemPtr& item, long index) override;
  void didClickedDeleteButton() override;

 private:
  void setup();
  void sendText(const std::string& text);
  void sendDelete();

  std::weak_ptr<ui::ViewController> controller_;
  std::weak_ptr<BHKeyBoardDelegate> delegate_;
  std::weak_ptr<ui::View> inputAccessoryView_;
  std::shared_ptr<BHImageSelectPanel> imageSelectView_;
  std::shared_ptr<WBEmoticonInputView> emojiInputView_;
  std::shared_ptr<BHRecorderPanel> recorderView_;
  std::shared_ptr<BHEmojiPanel> emojiPanel_;
  ui::ViewPtr shown_;
  std::optional<std::string> recordedAudioData_;
};
