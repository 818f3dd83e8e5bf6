#pragma once
// What the screenshot tour and the UI kit's tests both set up to show the kit's panels: a
// composer hosting the input panel, photos put in the photo library and a post with pictures.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/uikit/keyboard/bh_key_board.h"
#include "kestrel/uikit/keyboard/bh_key_board_toolbar.h"
#include "platform/ui/controllers/view_controller.h"

class TVQGameFeedItem;
namespace ui {
class RichTextView;
}

namespace kit_samples {

// A composer: an editor with the emoticon parser, the toolbar (pictures, emoticons, voice) at
// the bottom of its view and the input panel just below it, driven as a post composer drives
// them. Call build() once the controller is shown.
class Composer : public ui::ViewController, public BHKeyBoardDelegate, public BHKeyBoardToolbarDelegate {
 public:
  std::shared_ptr<ui::RichTextView> editor;
  std::shared_ptr<BHKeyBoardToolbar> toolbar;
  std::shared_ptr<BHKeyBoard> panel;
  std::vector<std::pair<long, bool>> toolbarTaps;  // index, selected after the tap

  void build();

  void toolbarItem(BHToolbarButton& button, long index) override;
  void toolbarDidTouch() override;
  void didSendEmojiString(const std::string& text) override;
  void didDeleteEmojiString() override;
};

// Writes a picture file (its encoded bytes) into the photo library's folder at `relative`
// with a sidecar giving its creation date (or the sidecar given). False when a file could not
// be written.
bool addLibraryPicture(const std::string& relative, const std::string& bytes, double created,
                       const std::string& sidecar = {});

// A post by `author` with a text, 150 likes (liked), 99 comments and three pictures of the
// media service at `mediaAddress` ("<address>media/<name>").
std::shared_ptr<TVQGameFeedItem> postWithPictures(const std::string& mediaAddress, long long author);

// A WAV voice clip of `seconds` (8 kHz mono, a quiet constant level), as the voice panel records.
std::string voiceClip(double seconds);

}  // namespace kit_samples
