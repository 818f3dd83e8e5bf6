/*
 * Reads the pictures behind a post's entries and turns them into upload items. Each entry answers
 * once into a shared PictureRead. A plain picture answers at once. An asset-library picture is
 * read at full resolution on a global queue and answers on the main run loop. A library photo
 * answers through fetchCloudImageWithAsset, and its download progress is averaged over all entries
 * into the fetch notice. The last answer starts one compression pass on a global queue, and then
 * the completion gets the items on the main run loop.
 */
#include "kestrel/community/publishing/tweet_utils.h"

#include <algorithm>

#include "kestrel/community/publishing/tvq_upload_notification_manager.h"
#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/models/td_upload_service_item.h"
#include "kestrel/uikit/keyboard/bh_key_board.h"
#include "kestrel/uikit/pictures/bh_image_select_panel.h"
#include "platform/base/clock.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"

namespace {

// What one read gathers, on the main queue, in the entries' order.
struct PictureRead {
  BHImageSelectPanel::DataSource entries;
  std::vector<ui::ImagePtr> images;
  std::vector<std::optional<BHImageRequestInfo>> infos;
  // Each entry's place in the answering order, counted from 1; it numbers photo file names.
  std::vector<long> answeredAs;
  std::vector<std::string> identifiers;
  // Each entry's latest download fraction; plain and asset-library entries stay at 0 but still
  // count in the average.
  std::vector<double> progress;
  // Answers so far; the read ends when this reaches the entry count.
  long answered = 0;
  // Set by any answer without a picture or with an error; it makes the completion report
  // incomplete.
  bool failed = false;
};

TweetUtils::Pictures compressed(const PictureRead& read, long long seconds) {
  TweetUtils::Pictures out;
  out.identifiers = read.identifiers;
  size_t identifier = 0;
  // Asset-library pictures are numbered by their entry from 0; photos by their answer from 1.
  const bool byEntry = std::any_of(read.entries.begin(), read.entries.end(),
                                   [](const auto& entry) { return std::holds_alternative<media::ALAssetPtr>(entry); });
  for (size_t i = 0; i < read.images.size(); ++i) {
    const bool fromLibrary = read.infos[i].has_value();
    // Identifiers are handed out in their stored order to the pictures that carry request info; a
    // picture that then fails to compress has still used one up.
    std::string id = fromLibrary && identifier < read.identifiers.size() ? read.identifiers[identifier++] : std::string();
    std::string jpeg = TweetUtils::compressImage(read.images[i]);
    // The picture gets no item, so later items shift down; a null picture from a failed read
    // always ends here.
    if (jpeg.empty()) continue;
    auto item = TDUploadServiceItem::uploadServiceItemWithData(
        std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()),
        "image_" + std::to_string(seconds) + "_" + std::to_string(byEntry ? static_cast<long>(i) : read.answeredAs[i]) + ".jpeg");
    if (!id.empty()) item->identifier = id;
    if (fromLibrary) {
      item->info = ModelValue::fromJSON(nlohmann::json{{"width", read.infos[i]->width}, {"height", read.infos[i]->height}});
    }
    out.items.push_back(item);
  }
  return out;
}

}  // namespace

std::string TweetUtils::compressImage(const ui::ImagePtr& image) {
  if (!image) return {};
  // Taller pictures may keep more bytes: a height of 2272 gives 0.4 MB, while a height of 1000
  // gives 0.176, which is raised to the 0.2 floor.
  double limit = std::max(0.2, image->size().height * 0.2 / 1136);
  return UIImageAdditions::compressImageWithMaxFileSizeInMegas(image, limit);
}

void TweetUtils::fetchCloudImageWithAsset(const std::shared_ptr<BHImagePancelCellModel>& photo,
                                          BHImagePancelCellModel::Progress progress,
                                          BHImagePancelCellModel::Completion completion) {
  auto notices = TVQUploadNotificationManager::manager();
  // With no model there is nothing to ask, so the caller gets a null picture and an error straight
  // away.
  if (!photo) {
    notices->showRequestImageFailureNotification();
    if (completion) completion(nullptr, base::Error("TweetUtils", 0, "图片获取失败"), std::nullopt);
    return;
  }
  photo->requetAssetImageSizeMode(
      BHImagePancelCellModel::kUploadMode,
      [notices, completion](ui::ImagePtr image, std::optional<base::Error> error, std::optional<BHImageRequestInfo> info) {
        // The failure notice covers both failure forms before the caller hears of them; the answer
        // itself is passed on unchanged.
        if (error || !image) notices->showRequestImageFailureNotification();
        if (completion) completion(std::move(image), std::move(error), std::move(info));
      },
      std::move(progress));
}

void TweetUtils::getImageFromKeyboard(const std::shared_ptr<BHKeyBoard>& keyboard, Completion completion) {
  getImagesFromEntries(keyboard ? keyboard->selectedImages() : BHImageSelectPanel::DataSource{}, std::move(completion));
}

void TweetUtils::getImagesFromEntries(BHImageSelectPanel::DataSource entries, Completion completion) {
  auto read = std::make_shared<PictureRead>();
  const size_t count = entries.size();
  read->entries = std::move(entries);
  read->images.assign(count, nullptr);
  read->infos.assign(count, std::nullopt);
  read->answeredAs.assign(count, 0);
  read->progress.assign(count, 0.0);
  // Nothing to read: the completion runs at once, on the caller's thread, and reports complete.
  if (count == 0) {
    completion(Pictures{}, true);
    return;
  }
  auto notices = TVQUploadNotificationManager::manager();
  auto finish = [read, completion] {
    // The time is taken when the last answer arrives, so all items of one read share the same
    // seconds in their names.
    const long long seconds = static_cast<long long>(base::Clock::now());
    const bool complete = !read->failed;
    base::Queue::global()->async([read, completion, seconds, complete] {
      auto pictures = compressed(*read, seconds);
      base::RunLoop::main().async([pictures, completion, complete] { completion(pictures, complete); });
    });
  };
  auto answered = [read, finish, count, notices](size_t index, ui::ImagePtr image, bool failed,
                                                 std::optional<BHImageRequestInfo> info) {
    // Answers arrive on the main queue, so this counter and the vectors are changed from one
    // thread only.
    read->answeredAs[index] = ++read->answered;
    read->images[index] = image;
    read->infos[index] = info;
    if (failed || !image) read->failed = true;
    if (read->answered != static_cast<long>(count)) return;
    // Shows 100 % only when every entry gave a picture.
    if (!read->failed) notices->showPostTweetWithFetchCloudImage(1);
    finish();
  };
  for (size_t i = 0; i < count; ++i) {
    const auto& entry = read->entries[i];
    if (auto plain = std::get_if<ui::ImagePtr>(&entry)) {
      // A plain picture answers synchronously, inside this loop; if all entries are plain, finish
      // runs before the loop ends.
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
      // The identifier is stored now, in entry order, and not when the read returns.
      read->identifiers.push_back(asset->url());
      base::Queue::global()->async([answered, i, asset, notices] {
        auto image = BHImageSelectPanel::fullResolutionImageFromALAsset(*asset);
        base::RunLoop::main().async([answered, i, image, notices] {
          if (!image) notices->showRequestImageFailureNotification();
          BHImageRequestInfo info;
          if (image) {
            // The size is in pixels: for example, 375 × 667 points at scale 2 gives 750 × 1334.
            info.width = image->size().width * image->scale();
            info.height = image->size().height * image->scale();
          }
          answered(i, image, !image, info);
        });
      });
      continue;
    }
    auto photo = std::get<std::shared_ptr<BHImagePancelCellModel>>(entry);
    if (photo && photo->asset()) read->identifiers.push_back(photo->asset()->localIdentifier);
    fetchCloudImageWithAsset(
        photo,
        [read, i, notices, count](double fraction) {
          read->progress[i] = fraction;
          double sum = 0;
          // For example, with three entries of which two are photos at 0.5 and 1.0, the sum 1.5
          // over 3 shows 50 %.
          for (double p : read->progress) sum += p;
          notices->showPostTweetWithFetchCloudImage(static_cast<float>(sum / static_cast<double>(count)));
        },
        [answered, i](ui::ImagePtr image, std::optional<base::Error> error, std::optional<BHImageRequestInfo> info) {
          // A missing picture counts as a failure even when no error came with it.
          answered(i, image, error.has_value() || !image, std::move(info));
        });
  }
}
