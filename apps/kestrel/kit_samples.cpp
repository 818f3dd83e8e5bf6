/*
 * Fixtures that the screenshot tour and the tests use to set up screens: a composer controller
 * wiring an editor, a keyboard toolbar and an input panel, files placed in the photo library, a
 * sample post, a drawn cover picture, search history, a share sheet, a stored chat conversation
 * and the token bind. Composer::build places the views and registers the controller as both
 * delegates; from then on the toolbar and panel call its overrides, which record taps and move
 * focus between the editor and the panel. bindToken chains the token manager's asynchronous calls,
 * each step waited for through the caller's wait function.
 */
#include "apps/kestrel/kit_samples.h"

#include <cmath>
#include <cstdint>

#include "kestrel/chat/data/bh_chat_objects.h"
#include "kestrel/chat/data/bh_db_manager.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/search/tvq_game_search_history.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "platform/base/clock.h"
#include "platform/ui/image/bitmap.h"
#include "platform/ui/image/image.h"
#include "kestrel/uikit/text/wb_status_compose_text_parser.h"
#include "platform/base/files.h"
#include "platform/media/audio/wav.h"
#include "platform/media/photos/photo_library.h"
#include "platform/ui/text/rich_text_view.h"

namespace kit_samples {

void Composer::build() {
  auto root = view();
  editor = ui::RichTextView::make(ui::Rect(0, 0, root->bounds().width(), 200));
  editor->setTextParser(std::make_shared<WBStatusComposeTextParser>());
  root->addSubview(editor);
  // sharedAs needs the controller to be owned by a shared_ptr already; that pointer is the
  // toolbar's and the panel's owner and, cast, their delegate.
  auto self = sharedAs<Composer>();
  toolbar = BHKeyBoardToolbar::keyBoardToolBarWithMenuItems(
      {{"icon_pic_normal", "icon_pic_select"}, {"icon_emoj_normal", "icon_emoj_select"},
       {"icon_record_normal", "icon_record_select"}},
      self);
  toolbar->setDelegate(std::static_pointer_cast<BHKeyBoardToolbarDelegate>(self));
  ui::Rect bar = toolbar->frame();
  // The toolbar keeps its own height and rests on the root's bottom edge, for example a 44-high
  // bar in a 600-high view at y 556.
  bar.origin.y = root->bounds().height() - bar.height();
  toolbar->setFrame(bar);
  root->addSubview(toolbar);
  panel = BHKeyBoard::panelContainerWith(self);
  // The panel starts just below the visible bounds, off screen until show(), with the toolbar as
  // its input accessory view.
  panel->setFrame(ui::Rect(0, root->bounds().height(), root->bounds().width(), BHKeyBoard::kHeight));
  panel->setDelegate(std::static_pointer_cast<BHKeyBoardDelegate>(self));
  panel->setInputAccessoryView(toolbar);
  root->addSubview(panel);
}

void Composer::toolbarItem(BHToolbarButton& button, long index) {
  toolbarTaps.emplace_back(index, button.isSelected());
  // A selected button switches the panel to that page and takes the keyboard from the editor
  // before showing the panel; a deselected one gives focus back to the editor.
  if (button.isSelected()) {
    panel->selectPanelViewAtIndex(index);
    editor->resignFirstResponder();
    panel->show();
  } else {
    editor->becomeFirstResponder();
  }
}

void Composer::toolbarDidTouch() { editor->becomeFirstResponder(); }

void Composer::didSendEmojiString(const std::string& text) {
  // An empty string is ignored; otherwise it replaces the selected range.
  if (!text.empty()) editor->replaceRange(editor->selectedRange(), text);
}

void Composer::didDeleteEmojiString() { editor->deleteBackward(); }

bool addLibraryPicture(const std::string& relative, const std::string& bytes, double created,
                       const std::string& sidecar) {
  std::string path = base::files::join(media::PhotoLibrary::rootFolder(), relative);
  // The default sidecar holds only creationDate, printed by std::to_string with six decimals: 12.5
  // gives {"creationDate": 12.500000}.
  std::string json = sidecar.empty() ? "{\"creationDate\": " + std::to_string(created) + "}" : sidecar;
  // The sidecar is <path>.json, for example Camera/a.jpg.json; if the picture cannot be written,
  // the sidecar is not attempted.
  return base::files::writeAtomic(path, bytes) && base::files::writeAtomic(path + ".json", json);
}

std::shared_ptr<TVQGameFeedItem> postWithPictures(const std::string& mediaAddress, long long author) {
  auto item = std::make_shared<TVQGameFeedItem>();
  item->feedContent = "周末的副本终于打通了，截图留念！一起组队的朋友们辛苦了，下周继续冲榜。";
  item->diggCount = "150";
  item->commentCount = "99";
  item->isDigg = true;
  item->userItem = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
  item->userItem->uid = ModelValue::integer(author);
  item->attachResourceItem = std::make_shared<TVQGameAttachResourceItem>();
  // The image list is an optional that must be engaged before anything is pushed.
  item->attachResourceItem->imageItems.emplace();
  for (const char* name : {"picture-1.jpg", "cover-3.png", "picture-2.png"}) {
    auto image = std::make_shared<TVQGameImageItem>();
    // No separator is added, so mediaAddress needs a trailing slash.
    image->url = mediaAddress + "media/" + name;
    item->attachResourceItem->imageItems->push_back(image);
  }
  return item;
}

std::string voiceClip(double seconds) {
  media::PCMBuffer buffer;
  buffer.format.sampleRate = 8000;
  buffer.format.channels = 1;
  // The sample count is seconds times 8000, truncated: 4 s gives 32000 samples, all at 0.05.
  buffer.samples.assign(static_cast<size_t>(seconds * 8000), 0.05f);
  return media::encodeWAV(buffer);
}

void fillComposer(TVQGamePostTweetViewController& composer) {
  composer.textView()->setText("周末副本终于通关了[哈哈][赞] 下周继续冲榜，有一起的吗？");
  // The panel gets the three asset paths, and later the audio, before the controller is told about
  // each, and the count passed matches the three paths.
  composer.keyboardPanel()->setSelectedAssets(
      {"Camera/kit-picture-1.jpg", "Camera/kit-cover-1.png", "Camera/kit-picture-2.png"});
  composer.didSelectedImageCountChanged(3);
  composer.keyboardPanel()->setRecordedAudioData(voiceClip(4));
  composer.didRecordAudioData(true);
}

std::shared_ptr<const ui::Image> eveningCover() {
  ui::Bitmap bitmap(240, 240);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 240; ++x) {
      // The hill's top follows a sine between rows 120 and 180, repeating about every 251 pixels
      // (2π·40).
      const bool hill = y > 150 + 30 * std::sin(x / 40.0);
      // Green falls by integer halving of the row: 255 at row 0 and 136 at row 239, so the sky
      // turns from yellow towards orange.
      const auto shade = static_cast<std::uint8_t>(255 - y / 2);
      bitmap.setRGBA(x, y, hill ? ui::RGBA{40, 70, 60, 255} : ui::RGBA{250, shade, 90, 255});
    }
  }
  return ui::Image::withBitmap(bitmap);
}

void addSearchHistory() {
  auto history = TVQGameSearchHistoryManager::manager();
  for (const auto& [title, id] : {std::pair{"霜庭旧梦", "3"}, std::pair{"星野", ""}, std::pair{"组队大厅", "7"}}) {
    auto record = std::make_shared<TVQGameChannelItem>();
    record->title = ModelValue(title);
    // An empty id leaves channelID unset, so the record has a title only.
    if (*id) record->channelID = ModelValue(id);
    history->saveHistoryRecord(record);
  }
}

std::shared_ptr<TVQGameCommunityShareViewController> channelShareSheet() {
  auto sheet = std::make_shared<TVQGameCommunityShareViewController>();
  sheet->objectType = "channel";
  sheet->urlString = "https://m.kestrel.example/channel/7";
  sheet->contentToShare = "我发现“组队大厅”这个频道特别有趣哦，你也一起来high吧";
  sheet->imageToShare = eveningCover();
  sheet->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
  return sheet;
}

std::shared_ptr<BHConversation> storedChatConversation(const std::string& id) {
  auto conversation = std::make_shared<BHConversation>();
  conversation->conversationId = id;
  conversation->conversationName = "寒江雪";
  BHDBManager::addConversasion(conversation);
  const double now = base::Clock::now();
  struct Line {
    double minutesAgo;
    int direction;
    const char* text;  // null: a picture
  };
  // Each line gives minutes before now, a direction and a text, or null for a picture message with
  // an empty image body; gaps of an hour or more separate the exchanges.
  const Line lines[] = {
      {190, 1, "今晚九渊一区开新服，一起去抢首杀吗？"},
      {189.5, 0, "好啊，几点集合？"},
      {189, 1, "八点，老地方见。我先把装备截图发你看看"},
      {120, 1, nullptr},
      {119.5, 0, "这套不错，比我的强多了"},
      {3, 0, nullptr},
      {2.5, 1, "哈哈，风景图都发上来了"},
      {0.2, 0, "马上上线！"},
  };
  for (const auto& line : lines) {
    std::shared_ptr<BHMessageBody> body;
    if (line.text) {
      body = BHMessageBody::initWithText(line.text);
    } else {
      body = std::make_shared<BHMessageBody>();
      body->type = BHMessageBody::Image;
      body->imageBody = std::make_shared<BHImageMessageBody>();
    }
    // Direction 1 makes the sender "1" and the receiver "0"; direction 0 reverses them.
    auto message = BHMessage::initWithConversationID(conversation->conversationId, std::string(line.direction ? "1" : "0"),
                                                     std::string(line.direction ? "0" : "1"), body);
    message->direction = line.direction;
    // Timestamps are in milliseconds, with now taken in seconds: 0.2 minutes ago is now minus 12
    // s, times 1000.
    message->timestamp = static_cast<std::int64_t>((now - line.minutesAgo * 60) * 1000);
    BHDBManager::addMessage(message);
  }
  return conversation;
}

bool bindToken(const std::string& phone, const std::function<std::optional<std::string>(const std::string&)>& smsCode,
               const std::function<bool(const std::function<bool()>&)>& wait) {
  auto tokens = TVQAuthTokenManager::sharedManager();
  if (!wait([&tokens] { return tokens->token() != nullptr; })) return false;
  // Results live in shared optionals, so a callback that answers after wait gives up still writes
  // to live storage; an empty optional means no answer yet.
  auto bound = std::make_shared<std::optional<bool>>();
  tokens->queryBindAccount([bound](bool flag, std::int32_t status, const auto&) { *bound = status == 0 && flag; });
  // An already bound token ends here; no answer, a failed query or an unbound token falls through
  // to the bind.
  if (wait([bound] { return bound->has_value(); }) && **bound) return true;
  // The passport login, the SMS code and the phone check run only when the manager asks for a
  // session; any failed step returns false before the bind.
  if (tokens->shouldDownloadSessionIDed()) {
    auto status = std::make_shared<std::optional<std::int32_t>>();
    tokens->loginAuthCompletion([status](std::int32_t s, const auto&) { *status = s; });
    if (!wait([status] { return status->has_value(); }) || **status != 0) return false;
    auto code = smsCode(phone);
    if (!code) return false;
    auto verified = std::make_shared<std::optional<bool>>();
    tokens->verifyPhoneMessge(*code, [verified](const std::optional<std::string>& id, std::int32_t, const auto&) {
      *verified = id.has_value();
    });
    if (!wait([verified] { return verified->has_value(); }) || !**verified) return false;
  }
  // Cleared because it may still hold the query's false, which would end the next wait at once
  // with a stale answer.
  bound->reset();
  tokens->bindAccount([bound](bool flag, bool, std::int32_t status, const auto&) { *bound = status == 0 && flag; });
  return wait([bound] { return bound->has_value(); }) && **bound;
}

}  // namespace kit_samples
