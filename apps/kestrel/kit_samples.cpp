#include "apps/kestrel/kit_samples.h"

#include "kestrel/core/models/community_models.h"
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
  auto self = sharedAs<Composer>();
  toolbar = BHKeyBoardToolbar::keyBoardToolBarWithMenuItems(
      {{"icon_pic_normal", "icon_pic_select"}, {"icon_emoj_normal", "icon_emoj_select"},
       {"icon_record_normal", "icon_record_select"}},
      self);
  toolbar->setDelegate(std::static_pointer_cast<BHKeyBoardToolbarDelegate>(self));
  ui::Rect bar = toolbar->frame();
  bar.origin.y = root->bounds().height() - bar.height();
  toolbar->setFrame(bar);
  root->addSubview(toolbar);
  panel = BHKeyBoard::panelContainerWith(self);
  panel->setFrame(ui::Rect(0, root->bounds().height(), root->bounds().width(), BHKeyBoard::kHeight));
  panel->setDelegate(std::static_pointer_cast<BHKeyBoardDelegate>(self));
  panel->setInputAccessoryView(toolbar);
  root->addSubview(panel);
}

void Composer::toolbarItem(BHToolbarButton& button, long index) {
  toolbarTaps.emplace_back(index, button.isSelected());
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
  if (!text.empty()) editor->replaceRange(editor->selectedRange(), text);
}

void Composer::didDeleteEmojiString() { editor->deleteBackward(); }

bool addLibraryPicture(const std::string& relative, const std::string& bytes, double created,
                       const std::string& sidecar) {
  std::string path = base::files::join(media::PhotoLibrary::rootFolder(), relative);
  std::string json = sidecar.empty() ? "{\"creationDate\": " + std::to_string(created) + "}" : sidecar;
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
  item->attachResourceItem->imageItems.emplace();
  for (const char* name : {"picture-1.jpg", "cover-3.png", "picture-2.png"}) {
    auto image = std::make_shared<TVQGameImageItem>();
    image->url = mediaAddress + "media/" + name;
    item->attachResourceItem->imageItems->push_back(image);
  }
  return item;
}

std::string voiceClip(double seconds) {
  media::PCMBuffer buffer;
  buffer.format.sampleRate = 8000;
  buffer.format.channels = 1;
  buffer.samples.assign(static_cast<size_t>(seconds * 8000), 0.05f);
  return media::encodeWAV(buffer);
}

}  // namespace kit_samples
