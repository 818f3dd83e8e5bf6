#pragma once
// What the screenshot tour and the tests both set up to show the app's screens: a composer
// hosting the input panel, photos put in the photo library, a post with pictures, a channel
// cover, a stored chat conversation, and the token bound to the logged-in passport.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/uikit/keyboard/bh_key_board.h"
#include "kestrel/uikit/keyboard/bh_key_board_toolbar.h"
#include "platform/ui/controllers/view_controller.h"

class BHConversation;
class TVQGameFeedItem;
class TVQGameCommunityShareViewController;
class TVQGamePostTweetViewController;
namespace ui {
class Image;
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

// The post composer filled as its writer leaves it: a text with emoticons, three photos of the
// library ("Camera/kit-picture-1.jpg", "Camera/kit-cover-1.png", "Camera/kit-picture-2.png") and
// a four-second clip.
void fillComposer(TVQGamePostTweetViewController& composer);

// A channel cover: a warm evening sky over a dark hill, 240 pixels square.
std::shared_ptr<const ui::Image> eveningCover();
// Three channels searched for before: "霜庭旧梦" (channel 3), "星野" (no channel), "组队大厅" (7).
void addSearchHistory();
// The share sheet of channel 7 ("组队大厅") with that cover, to be presented over a page.
std::shared_ptr<TVQGameCommunityShareViewController> channelShareSheet();

// A conversation stored under `id` with "寒江雪" and a few hours of talk: texts both ways, two
// pictures, gaps long enough for time labels.
std::shared_ptr<BHConversation> storedChatConversation(const std::string& id);

// Binds the app's token to the logged-in passport as the token pages do: the passport login
// sends an SMS code to the passport's phone (`smsCode` reads it for `phone`), the code opens the
// session and the bind uses it. `wait` runs the loop until its condition holds (or gives up).
// True when the token is bound.
bool bindToken(const std::string& phone, const std::function<std::optional<std::string>(const std::string&)>& smsCode,
               const std::function<bool(const std::function<bool()>&)>& wait);

}  // namespace kit_samples
