#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"
#include "kestrel/community/publishing/tvq_upload_notification_manager.h"
#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/views/bar_button_items.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/pictures/bh_asset_scroll_view.h"
#include "kestrel/uikit/pictures/bh_image_pancel_cell_model.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "kestrel/uikit/text/wb_status_compose_text_parser.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/text/attributed_string.h"

namespace {

constexpr long kPicturesButton = 0;
constexpr long kVoiceButton = 2;

std::vector<std::uint8_t> byteVector(const std::string& text) { return {text.begin(), text.end()}; }

std::shared_ptr<TDUploadServiceItem> newClipItem(std::vector<std::uint8_t> data) {
  auto item = std::make_shared<TDUploadServiceItem>();
  item->data = std::move(data);
  item->name = "audio_" + std::to_string(static_cast<long long>(base::Clock::now())) + ".wav";
  item->type = 0;
  return item;
}

// The JPEG of a picture under its size limit: 0.2 MB, or height × 0.2 / 1136 MB when larger.
std::string compressForUpload(const ui::ImagePtr& image) {
  if (!image) return {};
  double limit = std::max(0.2, image->size().height * 0.2 / 1136);
  return UIImageAdditions::compressImageWithMaxFileSizeInMegas(image, limit);
}

bool hasVisibleText(const std::string& text) { return text.find_first_not_of(" \t\r\n") != std::string::npos; }

}  // namespace

// What "发布" builds from, taken on the main thread at once.
struct TVQGamePostTweetViewController::Snapshot {
  std::string text;
  std::optional<std::vector<std::uint8_t>> clip;
  BHImageSelectPanel::DataSource pictures;
  // Filled as the pictures are read (main thread only), in the entries' order.
  std::vector<ui::ImagePtr> images;
  std::vector<std::optional<BHImageRequestInfo>> infos;
  std::vector<long> finishedAs;
  std::vector<std::string> identifiers;
  long finished = 0;
  bool failed = false;
};

bool TVQGamePostTweetViewController::isTimeIntervalAvaliable() {
  auto last = base::UserDefaults::standard()->objectForKey(kPostTimeKey);
  if (last.is_number() && base::Clock::now() - last.get<double>() < kCommentInterval) {
    UIViewControllerAdditions::showHUDInWindow("评论过快");
    return false;
  }
  return true;
}

std::string TVQGamePostTweetViewController::newTweetID() {
  static std::mutex mutex;
  static unsigned long long last = 0;
  std::lock_guard lock(mutex);
  auto now = static_cast<unsigned long long>(std::floor(base::Clock::now()));
  last = std::max(now, last + 1);
  return std::to_string(last);
}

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

TVQGamePostTweetViewController::~TVQGamePostTweetViewController() {
  base::NotificationCenter::defaultCenter().removeObserver(this);
}

const std::shared_ptr<PlaceHolderTextView>& TVQGamePostTweetViewController::textView() {
  if (!textView_) {
    textView_ = std::make_shared<PlaceHolderTextView>(ui::Rect(0, 0, 320, 200));
    textView_->setFont(ui::Font::system(14));
    textView_->setPlaceHolder(placeHolder_.value_or("说点什么吧..."));
  }
  return textView_;
}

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

void TVQGamePostTweetViewController::setKeyboardPanel(std::shared_ptr<BHKeyBoard> panel) { panel_ = std::move(panel); }

void TVQGamePostTweetViewController::setPlaceHolderString(const std::string& text) {
  placeHolder_ = text;
  textView()->setPlaceHolder(text);
}

void TVQGamePostTweetViewController::setBadge(long index, const std::optional<std::string>& text) {
  if (toolbar_ && text) toolbar_->setBadgeText(*text, index);
}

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
  imageEdited_ = audioEdited_ = false;
  auto root = view();
  root->setBackgroundColor(ui::Color::white());
  setTitle(tweetType == 0 ? "发布帖子" : "评论");
  std::weak_ptr<TVQGamePostTweetViewController> weak = sharedAs<TVQGamePostTweetViewController>();
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle("发布", ui::BarButtonItemStyle::Plain,
                                                                       [weak](ui::BarButtonItem&) {
                                                                         if (auto s = weak.lock()) s->postTweet();
                                                                       }));
  navigationItem()->setLeftBarButtonItem(UIBarButtonItemTVQUtilities::imageButtonItem("icon_back", [weak] {
    if (auto s = weak.lock()) s->backAction();
  }));

  const double width = root->bounds().width(), height = root->bounds().height();
  auto editor = textView();
  editor->setFrame(ui::Rect(8, 8, width - 16, height - BHKeyBoardToolbar::kHeight - 16));
  editor->setTextParser(std::make_shared<WBStatusComposeTextParser>());
  root->addSubview(editor);

  auto self = sharedAs<TVQGamePostTweetViewController>();
  toolbar_ = BHKeyBoardToolbar::keyBoardToolBarWithMenuItems(
      {{"icon_pic_normal", "icon_pic_select"}, {"icon_emoj_normal", "icon_emoj_select"},
       {"icon_record_normal", "icon_record_select"}},
      self);
  toolbar_->setDelegate(std::static_pointer_cast<BHKeyBoardToolbarDelegate>(self));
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

  editor->becomeFirstResponder();
}

void TVQGamePostTweetViewController::viewWillDisappear(bool animated) {
  TVQBaseViewController::viewWillDisappear(animated);
  if (textView_) textView_->resignFirstResponder();
}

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
  if (!text.empty()) textView()->replaceRange(textView()->selectedRange(), text);
}

void TVQGamePostTweetViewController::didDeleteEmojiString() { textView()->deleteBackward(); }

void TVQGamePostTweetViewController::didSelectedImageCountChanged(long count) {
  setBadge(kPicturesButton, std::to_string(count));
  imageEdited_ = true;
}

void TVQGamePostTweetViewController::didLoadImages(long count) { setBadge(kPicturesButton, std::to_string(count)); }

void TVQGamePostTweetViewController::didRecordAudioData(bool recorded) {
  if (recorded) {
    setBadge(kVoiceButton, "");
  } else {
    setBadge(kVoiceButton, "0");
    audioData_.reset();
  }
  audioEdited_ = true;
}

void TVQGamePostTweetViewController::didRecorderBeginPlay() { audioEdited_ = true; }

void TVQGamePostTweetViewController::didClickedDeleteRecordDataButton() { audioData_.reset(); }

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

void TVQGamePostTweetViewController::readPictures(const std::shared_ptr<Snapshot>& snap,
                                                  std::function<void(bool complete)> done) {
  size_t count = snap->pictures.size();
  snap->images.assign(count, nullptr);
  snap->infos.assign(count, std::nullopt);
  snap->finishedAs.assign(count, 0);
  if (count == 0) {
    done(true);
    return;
  }
  auto notices = TVQUploadNotificationManager::manager();
  // Every answer arrives on the main queue: the count and the progress live there.
  auto progress = std::make_shared<std::vector<double>>(count, 0.0);
  auto answered = [snap, done, count, notices](size_t index, ui::ImagePtr image, bool failed,
                                               std::optional<BHImageRequestInfo> info) {
    snap->finishedAs[index] = ++snap->finished;
    snap->images[index] = image;
    snap->infos[index] = info;
    if (failed || !image) snap->failed = true;
    if (snap->finished == static_cast<long>(count)) {
      if (!snap->failed) notices->showPostTweetWithFetchCloudImage(1);
      done(!snap->failed);
    }
  };
  for (size_t i = 0; i < count; ++i) {
    const auto& entry = snap->pictures[i];
    if (auto plain = std::get_if<ui::ImagePtr>(&entry)) {
      answered(i, *plain, !*plain, std::nullopt);
      continue;
    }
    if (auto alAsset = std::get_if<media::ALAssetPtr>(&entry)) {
      // An asset-library picture at full size; the draft keeps its address.
      media::ALAssetPtr asset = *alAsset;
      if (!asset) {
        answered(i, nullptr, true, std::nullopt);
        continue;
      }
      snap->identifiers.push_back(asset->url());
      base::Queue::global()->async([answered, i, asset, notices] {
        auto image = BHImagePanelCell::fullResolutionImageFromALAsset(*asset);
        base::RunLoop::main().async([answered, i, image, notices] {
          if (!image) notices->showRequestImageFailureNotification();
          BHImageRequestInfo info;
          if (image) {
            info.width = image->size().width * image->scale();
            info.height = image->size().height * image->scale();
          }
          answered(i, image, !image, info);
        });
      });
      continue;
    }
    auto model = std::get<std::shared_ptr<BHImagePancelCellModel>>(entry);
    if (!model) {
      answered(i, nullptr, true, std::nullopt);
      continue;
    }
    if (model->asset()) snap->identifiers.push_back(model->asset()->localIdentifier);
    model->requetAssetImageSizeMode(
        BHImagePancelCellModel::kUploadMode,
        [answered, i, notices](ui::ImagePtr image, std::optional<base::Error> error, std::optional<BHImageRequestInfo> info) {
          if (error || !image) notices->showRequestImageFailureNotification();
          answered(i, image, error.has_value() || !image, info);
        },
        [progress, i, notices, count](double fraction) {
          (*progress)[i] = fraction;
          double sum = 0;
          for (double p : *progress) sum += p;
          notices->showPostTweetWithFetchCloudImage(static_cast<float>(sum / static_cast<double>(count)));
        });
  }
}

namespace {

// The picture items of the pictures read, compressed, in the entries' order (a picture that
// does not compress is left out).
TDUploadItems compressedPictureItems(const std::vector<ui::ImagePtr>& images, const std::vector<std::optional<BHImageRequestInfo>>& infos,
                         const std::vector<long>& finishedAs, const std::vector<std::string>& identifiers,
                         long long seconds) {
  TDUploadItems items;
  size_t identifier = 0;
  for (size_t i = 0; i < images.size(); ++i) {
    bool fromLibrary = infos[i].has_value();
    std::string id = fromLibrary && identifier < identifiers.size() ? identifiers[identifier++] : std::string();
    std::string jpeg = compressForUpload(images[i]);
    if (jpeg.empty()) continue;
    auto item = TDUploadServiceItem::uploadServiceItemWithData(
        byteVector(jpeg), "image_" + std::to_string(seconds) + "_" + std::to_string(finishedAs[i]) + ".jpeg");
    if (!id.empty()) item->identifier = id;
    if (fromLibrary) item->info = ModelValue::fromJSON(nlohmann::json{{"width", infos[i]->width}, {"height", infos[i]->height}});
    items.push_back(item);
  }
  return items;
}

}  // namespace

void TVQGamePostTweetViewController::generateTweetItem(ItemCompletion completion) {
  auto snap = std::make_shared<Snapshot>(snapshot());
  auto item = std::make_shared<TVQGameTweetItem>();
  item->targetID = targetID;
  item->tweetType = tweetType;
  item->toCommentID = to_comment_ID;
  item->tweetID = newTweetID();
  item->text = snap->text;
  if (snap->clip) item->audioItem = newClipItem(*snap->clip);
  auto self = sharedAs<TVQGamePostTweetViewController>();
  readPictures(snap, [self, snap, item, completion](bool complete) {
    long long seconds = static_cast<long long>(base::Clock::now());
    base::Queue::global()->async([self, snap, item, completion, complete, seconds] {
      auto images = compressedPictureItems(snap->images, snap->infos, snap->finishedAs, snap->identifiers, seconds);
      if (!images.empty()) item->images = images;
      if (!snap->identifiers.empty()) item->assets = TextList{snap->identifiers};
      base::RunLoop::main().async([item, completion, complete] {
        if (complete) {
          completion(item);
          return;
        }
        // A picture could not be read: the whole post (text, clip, the other pictures) is
        // kept as a draft rather than lost.
        item->isInDraftBox = true;
        TVQGameDraftBoxManager::manager()->saveFailTweetItem(item, nullptr);
        UIViewControllerAdditions::showHUDInWindow("图片获取失败,已存入草稿箱");
        completion(nullptr);
      });
    });
  });
}

void TVQGamePostTweetViewController::updateTweetItem(ItemCompletion completion) {
  auto item = tweetItem_;
  if (!item) {
    completion(nullptr);
    return;
  }
  auto snap = std::make_shared<Snapshot>(snapshot());
  if (audioEdited_) item->audioItem = snap->clip ? newClipItem(*snap->clip) : nullptr;
  if (textView()->textHasChanged()) item->text = snap->text;
  if (!imageEdited_) {
    completion(item);
    return;
  }
  auto self = sharedAs<TVQGamePostTweetViewController>();
  readPictures(snap, [self, snap, item, completion](bool complete) {
    if (!complete) {
      // The draft stays in the box as it was.
      completion(nullptr);
      return;
    }
    long long seconds = static_cast<long long>(base::Clock::now());
    base::Queue::global()->async([snap, item, completion, seconds] {
      auto images = compressedPictureItems(snap->images, snap->infos, snap->finishedAs, snap->identifiers, seconds);
      base::RunLoop::main().async([snap, item, completion, images] {
        // Pictures all deleted in the draft leave it without pictures.
        item->images.reset();
        if (!images.empty()) item->images = images;
        item->assets = TextList{snap->identifiers};
        completion(item);
      });
    });
  });
}

void TVQGamePostTweetViewController::handOver(const std::shared_ptr<TVQGameTweetItem>& item) {
  if (!item) return;
  item->feedItem = feedItem;
  if (item->tweetType != 0) {
    TVQGameTweetUploadManager::manager()->uploadTweetItemDirectly(item);
  } else {
    TVQGameTweetUploadManager::manager()->addTweetItemToQueue(item);
  }
}

void TVQGamePostTweetViewController::postTweet() {
  keyboardPanel()->stopPlayingAudio();
  if (!isTweetAvaliable()) {
    UIViewControllerAdditions::showHUDInWindow("请添加帖子内容");
    return;
  }
  TVQUploadNotificationManager::manager()->showPostTweetProgressNotification(0);
  auto self = sharedAs<TVQGamePostTweetViewController>();
  auto done = [self](std::shared_ptr<TVQGameTweetItem> item) { self->handOver(item); };
  if (isInDraftBox && tweetItem_) {
    updateTweetItem(done);
  } else {
    generateTweetItem(done);
  }
  close();
}

void TVQGamePostTweetViewController::close() {
  if (textView_) textView_->resignFirstResponder();
  if (auto navigation = navigationController(); navigation && navigation->presentingViewController()) {
    navigation->dismissViewController(true);
  } else if (presentingViewController()) {
    dismissViewController(true);
  }
}

void TVQGamePostTweetViewController::backAction() {
  textView()->resignFirstResponder();
  keyboardPanel()->stopPlayingAudio();
  auto self = sharedAs<TVQGamePostTweetViewController>();
  bool draft = isInDraftBox && tweetItem_;
  if (!draft && isTweetAvaliable()) {
    UIAlertViewAdditions::showAlertViewWithTitle(
        "", "是否保存帖子到草稿箱", "取消", {"确定"},
        [self](long) {
          self->generateTweetItem([self](std::shared_ptr<TVQGameTweetItem> item) {
            if (!item) return;
            item->isInDraftBox = true;
            TVQGameDraftBoxManager::manager()->saveFailTweetItem(item, nullptr);
          });
          self->close();
        },
        nullptr, [self] { self->close(); }, nullptr);
    return;
  }
  if (draft && (textView()->textHasChanged() || imageEdited_ || audioEdited_)) {
    UIActionSheetAdditions::actionSheetWithTitle(
        "是否保存草稿", std::vector<std::string>{"保存"}, view(),
        [self](long) {
          self->updateTweetItem([self](std::shared_ptr<TVQGameTweetItem> item) {
            if (item) base::NotificationCenter::defaultCenter().post("notification_update_tweet", item);
            self->close();
          });
        },
        nullptr, [self] { self->close(); }, nullptr);
    return;
  }
  close();
}
