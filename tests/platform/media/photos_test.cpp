/*
 * Exercises the photo library over a folder tree built in SetUp, where each picture has a JSON
 * sidecar whose creationDate sets the order of the assets, so fetches, albums, image requests and
 * change details can be checked against known identifiers and sizes. The request helper runs the
 * fixture's loop until an answer that is not degraded arrives. The Observer records each
 * PhotoChange, so a test can ask it for change details against a fetch result taken before the
 * change. Virtual time from advance drives the progress of cloud downloads.
 */
#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/media/photos/image_manager.h"
#include "platform/media/photos/photo_library.h"
#include "platform/media/video/video_decoder.h"
#include "tests/support/fixture.h"

namespace {

using namespace media;

// One callback delivery from an image request: the picture, null when none is delivered, and its
// result flags.
struct Answer {
  ui::ImagePtr image;
  ImageResultInfo info;
};

// Keeps every change notification in arrival order; tests clear changes before the step they
// check.
struct Observer : PhotoLibraryChangeObserver {
  std::vector<PhotoChange> changes;
  void photoLibraryDidChange(const PhotoChange& change) override { changes.push_back(change); }
};

class PhotosTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    folder = base::files::join(root(), "photos");
    PhotoLibrary::setRootFolder(folder);
    // The creation dates give the order loose 500, wide 1000, shot 2000, tall 3000, and the clip's
    // sidecar makes it newest at 4000; the text file is expected not to become an asset.
    picture("Camera/wide.png", 400, 200, 1000);
    picture("Camera/tall.jpg", 90, 300, 3000);
    picture("Screens/shot.png", 60, 60, 2000);
    picture("loose.png", 10, 10, 500);
    ASSERT_TRUE(base::files::writeAtomic(base::files::join(folder, "Camera/readme.txt"), "not a picture"));
    // writeTestPatternClip returns an error only on failure, so false means the clip was written;
    // it is 32 pixels wide and about 0.4 seconds long, as the first test checks.
    ASSERT_FALSE(writeTestPatternClip(base::files::join(folder, "Videos/clip.mp4"), 0.4, 32, 16, 10));
    ASSERT_TRUE(base::files::writeAtomic(base::files::join(folder, "Videos/clip.mp4.json"), R"({"creationDate": 4000})"));
  }

  // Writes a single-colour picture and its sidecar; extra is pasted inside the JSON braces after
  // the date, so it must begin with a comma, as the cloud test's extras do.
  void picture(const std::string& relative, int w, int h, double created, const std::string& extra = {}) {
    ui::Bitmap bitmap(w, h);
    bitmap.fill({200, 40, 40, 255});
    std::string path = base::files::join(folder, relative);
    // Only a jpg extension is encoded as JPEG at quality 0.8; every other extension gets PNG.
    std::string data = base::files::extension(path) == "jpg" ? *ui::encodeJPEG(bitmap, 0.8).value : *ui::encodePNG(bitmap).value;
    ASSERT_TRUE(base::files::writeAtomic(path, data));
    // std::to_string of a double writes six decimals, such as 1000.000000, which is still a JSON
    // number.
    ASSERT_TRUE(base::files::writeAtomic(path + ".json", "{\"creationDate\": " + std::to_string(created) + extra + "}"));
  }

  // Identifiers in the fetch result's own order, so whole orderings compare in one check.
  static std::vector<std::string> ids(const FetchResult& result) {
    std::vector<std::string> out;
    for (const auto& asset : result.assets()) out.push_back(asset->localIdentifier);
    return out;
  }

  // Sends one image request and, unless id is given, runs the loop until the latest answer is not
  // degraded, then returns every answer in order; with id set it stores the request ID and returns
  // an empty list without waiting.
  std::vector<Answer> request(const AssetPtr& asset, ui::Size size, ImageContentMode mode, ImageRequestOptions options = {},
                              ImageRequestID* id = nullptr, std::shared_ptr<ImageManager> manager = nullptr) {
    // Shared with the callback, so it stays valid for appends made after this function has
    // returned in the id case.
    auto answers = std::make_shared<std::vector<Answer>>();
    if (!manager) manager = ImageManager::defaultManager();
    auto requested = manager->requestImageForAsset(asset, size, mode, options, [answers](ui::ImagePtr image, const ImageResultInfo& info) {
      answers->push_back({image, info});
    });
    if (id) {
      *id = requested;
      return {};
    }
    // A degraded answer alone does not end the wait, so a request that answers degraded and then
    // final returns both.
    runUntil([&] { return !answers->empty() && !answers->back().info.degraded; });
    return *answers;
  }

  std::string folder;
  std::shared_ptr<PhotoLibrary> library() { return PhotoLibrary::sharedPhotoLibrary(); }
};

TEST_F(PhotosTest, AlbumsAndAssetsComeFromTheFolderTree) {
  auto all = library()->fetchAssets();
  // Default order is by creation date, oldest first, with images and the video mixed; readme.txt
  // is absent.
  EXPECT_EQ(ids(all), (std::vector<std::string>{"loose.png", "Camera/wide.png", "Screens/shot.png", "Camera/tall.jpg",
                                                "Videos/clip.mp4"}));
  // Index 1 is wide.png, whose sidecar gave it 1000.
  auto wide = all.objectAtIndex(1);
  EXPECT_EQ(wide->mediaType, AssetMediaType::Image);
  EXPECT_EQ(wide->pixelWidth, 400);
  EXPECT_EQ(wide->pixelHeight, 200);
  EXPECT_EQ(wide->creationDate, 1000);
  auto clip = all.lastObject();
  EXPECT_EQ(clip->mediaType, AssetMediaType::Video);
  EXPECT_EQ(clip->pixelWidth, 32);
  // A tolerance, since the encoded clip's duration need not be exactly 0.4.
  EXPECT_NEAR(clip->duration, 0.4, 0.05);

  auto albums = library()->fetchAssetCollections();
  // With the folders Camera, Screens and Videos, four albums means the all album plus one per
  // folder.
  ASSERT_EQ(albums.size(), 4u);
  EXPECT_EQ(albums[0].localIdentifier, "all");
  EXPECT_EQ(albums[1].localizedTitle, "Camera");
  // With these options Camera lists tall (3000) before wide (1000), the reverse of date order, and
  // leaves readme.txt out.
  EXPECT_EQ(ids(library()->fetchAssetsInCollection(albums[1], {AssetMediaType::Image, false})),
            (std::vector<std::string>{"Camera/tall.jpg", "Camera/wide.png"}));
  EXPECT_EQ(ids(library()->fetchAssets({AssetMediaType::Video})), (std::vector<std::string>{"Videos/clip.mp4"}));
  // Unknown identifiers are dropped and the rest keep the order they were asked in, not date
  // order: shot (2000) comes before loose (500).
  EXPECT_EQ(ids(library()->fetchAssetsWithLocalIdentifiers({"Screens/shot.png", "nope.png", "loose.png"})),
            (std::vector<std::string>{"Screens/shot.png", "loose.png"}));

  // Once access is denied, fetches answer empty rather than failing.
  PhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Denied);
  EXPECT_EQ(library()->fetchAssets().count(), 0u);
  EXPECT_TRUE(library()->fetchAssetCollections().empty());
}

TEST_F(PhotosTest, RequestsAtTwoSizesGiveADegradedPictureThenTheFinalOne) {
  auto wide = library()->fetchAssetsWithLocalIdentifiers({"Camera/wide.png"}).firstObject();
  // 400 by 200 fitted into 100 by 100 scales by 0.25 to 100 by 50; the degraded answer sent first
  // is a quarter of that per side, 25 by 12.5 rounded to 13.
  auto fit = request(wide, {100, 100}, ImageContentMode::AspectFit);
  ASSERT_EQ(fit.size(), 2u);
  EXPECT_TRUE(fit[0].info.degraded);
  EXPECT_EQ(fit[0].image->size(), (ui::Size{25, 13}));
  EXPECT_FALSE(fit[1].info.degraded);
  EXPECT_EQ(fit[1].image->size(), (ui::Size{100, 50}));
  // Both deliveries of one request carry the same request ID.
  EXPECT_EQ(fit[1].info.requestID, fit[0].info.requestID);

  ImageRequestOptions quality;
  // HighQualityFormat skips the degraded answer, so exactly one arrives.
  quality.deliveryMode = ImageDeliveryMode::HighQualityFormat;
  auto fill = request(wide, {100, 100}, ImageContentMode::AspectFill, quality);
  ASSERT_EQ(fill.size(), 1u);
  // Fill scales by the larger ratio, 100/200 = 0.5 rather than 100/400 = 0.25, giving 200 by 100,
  // which covers the box and overflows its width.
  EXPECT_EQ(fill[0].image->size(), (ui::Size{200, 100}));
  // Never larger than the picture itself; the maximum size is the picture's own.
  EXPECT_EQ(request(wide, {4000, 4000}, ImageContentMode::AspectFit, quality)[0].image->size(), (ui::Size{400, 200}));
  // The maximum-size constant also yields the picture's full 400 by 200.
  EXPECT_EQ(request(wide, kImageManagerMaximumSize, ImageContentMode::AspectFit, quality)[0].image->size(), (ui::Size{400, 200}));

  ImageRequestOptions sync;
  // A synchronous request answers inside requestImageForAsset, so answers can live on the stack
  // and no loop turn is needed.
  sync.synchronous = true;
  std::vector<Answer> answers;
  ImageManager::defaultManager()->requestImageForAsset(wide, {40, 40}, ImageContentMode::AspectFit, sync,
                                                       [&](ui::ImagePtr image, const ImageResultInfo& info) { answers.push_back({image, info}); });
  ASSERT_EQ(answers.size(), 1u);  // answered before returning, once
  // 40 by 40 fitted scales by 0.1, giving 40 by 20.
  EXPECT_EQ(answers[0].image->size(), (ui::Size{40, 20}));
}

TEST_F(PhotosTest, ACancelledRequestAnswersOnceWithTheCancelledFlag) {
  auto wide = library()->fetchAssetsWithLocalIdentifiers({"Camera/wide.png"}).firstObject();
  auto answers = std::make_shared<std::vector<Answer>>();
  auto manager = ImageManager::defaultManager();
  auto id = manager->requestImageForAsset(wide, {100, 100}, ImageContentMode::AspectFit, {},
                                          [answers](ui::ImagePtr image, const ImageResultInfo& info) { answers->push_back({image, info}); });
  // Cancelling the same ID a second time must not add a second answer.
  manager->cancelImageRequest(id);
  manager->cancelImageRequest(id);
  // Waits for the first answer; the later request below acts as a barrier that lets anything still
  // queued for the cancelled one arrive before the count is checked.
  ASSERT_TRUE(runUntil([&] { return !answers->empty(); }));
  // A later request answers after everything the first one had queued.
  ImageRequestOptions quality;
  quality.deliveryMode = ImageDeliveryMode::HighQualityFormat;
  // The first asset by date is loose.png, a 10 by 10 picture.
  request(library()->fetchAssets().firstObject(), {10, 10}, ImageContentMode::AspectFit, quality);
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_TRUE(answers->at(0).info.cancelled);
  // A cancelled request delivers no picture, not even a degraded one.
  EXPECT_EQ(answers->at(0).image, nullptr);
}

TEST_F(PhotosTest, CloudAssetsDownloadWithProgressOrFail) {
  // The extra sidecar keys put both pictures in the cloud and make the second one's download fail;
  // dates 10 and 20 make far the album's first asset.
  picture("Cloud/far.png", 80, 40, 10, R"(, "inCloud": true)");
  picture("Cloud/broken.png", 80, 40, 20, R"(, "inCloud": true, "downloadFails": true)");
  // A collection built from its identifier and title.
  auto cloud = library()->fetchAssetsInCollection({"album/Cloud", "Cloud"});
  ASSERT_EQ(cloud.count(), 2u);

  ImageRequestOptions local;
  local.deliveryMode = ImageDeliveryMode::HighQualityFormat;
  // Without networkAccessAllowed a cloud asset is not downloaded: one answer with inCloud set and
  // no picture.
  auto noNetwork = request(cloud.firstObject(), {40, 40}, ImageContentMode::AspectFit, local);
  ASSERT_EQ(noNetwork.size(), 1u);
  EXPECT_TRUE(noNetwork[0].info.inCloud);
  EXPECT_EQ(noNetwork[0].image, nullptr);

  std::vector<std::pair<double, bool>> progress;
  ImageRequestOptions network;
  network.networkAccessAllowed = true;
  // Records each progress value and whether it came with an error; the bool out-parameter is left
  // alone.
  network.progressHandler = [&](double p, const std::optional<base::Error>& error, bool&) { progress.push_back({p, error.has_value()}); };
  ImageRequestID id;
  auto answers = std::make_shared<std::vector<Answer>>();
  // Called directly instead of through request, so the test can step virtual time between the
  // answers.
  id = ImageManager::defaultManager()->requestImageForAsset(
      cloud.firstObject(), {40, 40}, ImageContentMode::AspectFit, network,
      [answers](ui::ImagePtr image, const ImageResultInfo& info) { answers->push_back({image, info}); });
  ASSERT_TRUE(runUntil([&] { return answers->size() == 1; }));  // the degraded picture comes before the download
  EXPECT_TRUE(answers->at(0).info.degraded);
  // After 0.25 seconds of virtual time there are two reports, 0.25 and 0.5; 0.2 seconds more
  // completes the download with 1.0 and the final 40 by 20 picture.
  advance(0.25);
  EXPECT_EQ(progress, (std::vector<std::pair<double, bool>>{{0.25, false}, {0.5, false}}));
  advance(0.2);
  ASSERT_TRUE(runUntil([&] { return answers->size() == 2; }));
  EXPECT_EQ(progress.back(), (std::pair<double, bool>{1.0, false}));
  EXPECT_EQ(answers->at(1).image->size(), (ui::Size{40, 20}));
  EXPECT_EQ(answers->at(1).info.requestID, id);

  progress.clear();
  // High quality with the network allowed: there is no degraded answer, so the failure is the only
  // answer.
  network.deliveryMode = ImageDeliveryMode::HighQualityFormat;
  std::vector<Answer> failed;
  ImageManager::defaultManager()->requestImageForAsset(cloud.lastObject(), {40, 40}, ImageContentMode::AspectFit, network,
                                                       [&](ui::ImagePtr image, const ImageResultInfo& info) { failed.push_back({image, info}); });
  advance(1);
  // The failing download reports 0.25 and 0.5, then 0.5 again with an error.
  EXPECT_EQ(progress, (std::vector<std::pair<double, bool>>{{0.25, false}, {0.5, false}, {0.5, true}}));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].image, nullptr);
  ASSERT_TRUE(failed[0].info.error);
  EXPECT_EQ(failed[0].info.error->code, kPhotosErrorDownload);
}

TEST_F(PhotosTest, CachingManagerAnswersFromItsCache) {
  // A caching manager of its own, passed to request, so the default manager plays no part.
  auto manager = std::make_shared<CachingImageManager>();
  auto assets = library()->fetchAssetsInCollection({"album/Camera", "Camera"}).assets();
  // Caches both Camera pictures at 50 by 50 fill; the count is already 2 right after the call,
  // with no loop turn.
  manager->startCachingImagesForAssets(assets, {50, 50}, ImageContentMode::AspectFill);
  EXPECT_EQ(manager->cachedImageCount(), 2u);
  // A request matching a cached size and mode is answered once from the cache, with no degraded
  // answer first.
  auto answers = request(assets[0], {50, 50}, ImageContentMode::AspectFill, {}, nullptr, manager);
  ASSERT_EQ(answers.size(), 1u);  // no degraded picture first
  EXPECT_FALSE(answers[0].info.degraded);
  // Stopping one asset at the same size and mode drops only its entry.
  manager->stopCachingImagesForAssets({assets[0]}, {50, 50}, ImageContentMode::AspectFill);
  EXPECT_EQ(manager->cachedImageCount(), 1u);
  manager->stopCachingImagesForAllAssets();
  EXPECT_EQ(manager->cachedImageCount(), 0u);
}

TEST_F(PhotosTest, AssetsThatChangePlaceAreReportedAsMoves) {
  auto observer = std::make_shared<Observer>();
  library()->registerChangeObserver(observer);
  // Each case rewrites one sidecar's date and rescans, then expects a single change whose details
  // against the earlier fetch show one move (old index, new index) and no removals or inserts.
  struct Case {
    const char* asset;
    double created;
    std::vector<std::pair<size_t, size_t>> moves;  // (before, after)
  };
  // By date: loose 500, wide 1000, shot 2000, tall 3000, clip 4000.
  const Case cases[] = {
      {"Camera/tall.jpg", 100, {{3, 0}}},   // to the front: tall, loose, wide, shot, clip
      {"loose.png", 3500, {{1, 3}}},       // tall, wide, shot, loose, clip
      {"Camera/tall.jpg", 3600, {{0, 3}}},  // wide, shot, loose, tall, clip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    // Fetched before the rewrite, so the details compare the old order with the new; each case
    // starts from the dates the previous one left.
    auto all = library()->fetchAssets();
    observer->changes.clear();
    ASSERT_TRUE(base::files::writeAtomic(base::files::join(folder, std::string(c.asset) + ".json"),
                                         "{\"creationDate\": " + std::to_string(c.created) + "}"));
    // The change is checked only after the loop has run idle.
    library()->rescan();
    runUntilIdle();
    ASSERT_EQ(observer->changes.size(), 1u);
    auto details = observer->changes[0].changeDetailsForFetchResult(all);
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->hasMoves());
    EXPECT_EQ(details->moves, c.moves);
    EXPECT_TRUE(details->removedIndexes.empty());
    EXPECT_TRUE(details->insertedIndexes.empty());
    // The moved asset must sit at its new index in the result after the changes.
    EXPECT_EQ(details->fetchResultAfterChanges.objectAtIndex(c.moves[0].second)->localIdentifier, c.asset);
  }
}

TEST_F(PhotosTest, SavingAndFolderChangesReachObserversWithIndexes) {
  auto observer = std::make_shared<Observer>();
  library()->registerChangeObserver(observer);
  auto all = library()->fetchAssets();
  auto camera = library()->fetchAssetsInCollection({"album/Camera", "Camera"});

  std::string created;
  std::optional<bool> saved;
  // Virtual wall time 5000 is later than every sidecar date, so the saved picture becomes the
  // newest asset.
  base::Clock::setVirtualWallTime(5000);
  library()->performChanges(
      [&](PhotoChangeRequest& request) {
        // Returns the new asset's identifier; the first saved picture is named IMG_0001.jpg.
        created = request.creationRequestForAssetFromImage(ui::Image::withColor(ui::Color(0, 0, 1), {3, 2}, 1));
      },
      [&](bool ok, std::optional<base::Error>) { saved = ok; });
  ASSERT_TRUE(runUntil([&] { return saved.has_value(); }));
  EXPECT_TRUE(*saved);
  EXPECT_EQ(created, "IMG_0001.jpg");
  // The observer already has the change when the completion runs.
  ASSERT_EQ(observer->changes.size(), 1u);  // before the completion
  auto details = observer->changes[0].changeDetailsForFetchResult(all);
  ASSERT_TRUE(details);
  // There were five assets before, so the newest lands at index 5.
  EXPECT_EQ(details->insertedIndexes, (std::vector<size_t>{5}));  // the newest, last by date
  EXPECT_TRUE(details->removedIndexes.empty());
  EXPECT_EQ(details->fetchResultAfterChanges.lastObject()->pixelWidth, 3);
  // A fetch the change left alone gets no details at all.
  EXPECT_FALSE(observer->changes[0].changeDetailsForFetchResult(camera));  // nothing changed there

  // A test changes the folder behind the library's back.
  ASSERT_TRUE(base::files::remove(base::files::join(folder, "Camera/wide.png")));
  // Rewrites tall.jpg one pixel wider with the same date, so it is a change, not a move.
  picture("Camera/tall.jpg", 91, 300, 3000);
  library()->rescan();
  runUntilIdle();
  ASSERT_EQ(observer->changes.size(), 2u);
  // In date order Camera was wide (1000), tall (3000): wide's removal is index 0, and tall, now at
  // index 0, is reported as changed.
  details = observer->changes[1].changeDetailsForFetchResult(camera);
  ASSERT_TRUE(details);
  EXPECT_EQ(details->removedIndexes, (std::vector<size_t>{0}));
  EXPECT_EQ(details->changedIndexes, (std::vector<size_t>{0}));
  EXPECT_EQ(details->fetchResultAfterChanges.firstObject()->pixelWidth, 91);

  PhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Denied);
  std::optional<base::Error> refused;
  // A null change block with access denied still completes, with the not-authorized error.
  library()->performChanges(nullptr, [&](bool, std::optional<base::Error> error) { refused = error; });
  runUntilIdle();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, kPhotosErrorNotAuthorized);
}

}  // namespace
