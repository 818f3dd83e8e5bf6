/*
 * Exercises ALAssetsLibraryAlbum::addAssetURL against a PhotoLibrary rooted in a photos folder
 * under the fixture's root, which is seeded with two PNG files. The add helper sends one request
 * and pumps the run loop until the completion fires and then until idle. It then checks that the
 * completion ran exactly once, on the main thread, and echoed the URL it was given. assetsIn
 * counts what an album holds afterwards, so each test can compare counts before and after a
 * request.
 */
#include <gtest/gtest.h>

#include "kestrel/core/helpers/album_helper.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/media/photos/photo_library.h"
#include "platform/ui/image/image.h"
#include "tests/support/fixture.h"

namespace {

using media::PhotoLibrary;

// Filled by the completion. calls is a counter rather than a flag, so a second invocation shows up
// as 2 at the check in add.
struct Answer {
  int calls = 0;
  bool onMain = false;
  std::string assetURL;
  std::optional<base::Error> error;
};

class AlbumHelperTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    // Must come before picture(), which writes under rootFolder(). The shared library is taken
    // only after both files exist.
    PhotoLibrary::setRootFolder(base::files::join(root(), "photos"));
    picture("IMG_0100.png");
    picture("Trip/beach.png");
    library = PhotoLibrary::sharedPhotoLibrary();
  }

  void picture(const std::string& relative) {
    // A 6 by 3 image at scale 1, so the copied asset is expected to report 6 by 3 pixels.
    auto image = ui::Image::withColor({0, 0.5, 1, 1}, ui::Size(6, 3), 1);
    ASSERT_TRUE(base::files::writeAtomic(base::files::join(PhotoLibrary::rootFolder(), relative), image->pngData()));
  }

  std::shared_ptr<Answer> add(const std::string& url, const std::string& album) {
    auto answer = std::make_shared<Answer>();
    ALAssetsLibraryAlbum::addAssetURL(library, url, album,
                                      [answer](const std::string& assetURL, const std::optional<base::Error>& error) {
                                        ++answer->calls;
                                        answer->onMain = base::RunLoop::isMainThread();
                                        answer->assetURL = assetURL;
                                        answer->error = error;
                                      });
    // runUntil stops at the first call. runUntilIdle then drains the queue, so a late duplicate
    // call is counted before calls is checked.
    EXPECT_TRUE(runUntil([&] { return answer->calls > 0; }));
    runUntilIdle();
    EXPECT_EQ(answer->calls, 1);
    EXPECT_TRUE(answer->onMain);
    EXPECT_EQ(answer->assetURL, url);
    return answer;
  }

  size_t assetsIn(const std::string& album) {
    // An album is looked up by the pair "album/<name>" and the bare name.
    return library->fetchAssetsInCollection({"album/" + album, album}).count();
  }

  std::shared_ptr<PhotoLibrary> library;
};

TEST_F(AlbumHelperTest, AddsAPictureToANewAlbumAndLeavesOneAlreadyThere) {
  auto added = add("IMG_0100.png", "Kestrel");
  EXPECT_FALSE(added->error) << added->error->debugDescription();
  ASSERT_EQ(assetsIn("Kestrel"), 1u);
  auto copy = library->fetchAssetsInCollection({"album/Kestrel", "Kestrel"}).firstObject();
  EXPECT_EQ(copy->pixelWidth, 6);
  EXPECT_EQ(copy->pixelHeight, 3);
  EXPECT_TRUE(library->assetWithIdentifier("IMG_0100.png"));  // the original stays where it was

  // Into an album that exists; and an asset already in the album is left alone.
  EXPECT_FALSE(add("IMG_0100.png", "Trip")->error);
  // Trip already held beach.png, so adding one copy makes two.
  EXPECT_EQ(assetsIn("Trip"), 2u);
  EXPECT_FALSE(add("Trip/beach.png", "Trip")->error);
  EXPECT_EQ(assetsIn("Trip"), 2u);
}

TEST_F(AlbumHelperTest, FailuresAnswerOnceWithTheURLAndChangeNothing) {
  struct Case {
    const char* url;
    const char* album;
    long code;
  };
  // A missing source fails with not-found. An empty name, a name that climbs out with "..", and a
  // nested name are each refused as cannot-write.
  const Case cases[] = {
      {"missing.png", "Kestrel", media::kPhotosErrorNotFound},
      {"IMG_0100.png", "", media::kPhotosErrorCannotWrite},
      {"IMG_0100.png", "../outside", media::kPhotosErrorCannotWrite},
      {"IMG_0100.png", "Trip/deeper", media::kPhotosErrorCannotWrite},
  };
  for (const Case& c : cases) {
    auto answer = add(c.url, c.album);
    ASSERT_TRUE(answer->error) << c.url << " " << c.album;
    EXPECT_EQ(answer->error->code, c.code) << c.url << " " << c.album;
  }
  // The authorization status is static, so it is set back to Authorized before the final library
  // reads.
  PhotoLibrary::setAuthorizationStatus(media::PhotoAuthorizationStatus::Denied);
  auto denied = add("IMG_0100.png", "Kestrel");
  ASSERT_TRUE(denied->error);
  EXPECT_EQ(denied->error->code, media::kPhotosErrorNotAuthorized);

  PhotoLibrary::setAuthorizationStatus(media::PhotoAuthorizationStatus::Authorized);
  EXPECT_EQ(library->fetchAssets().count(), 2u);
  // From the photos folder, "../outside" would resolve to root()/outside, so its absence shows
  // nothing was written there.
  EXPECT_FALSE(base::files::exists(base::files::join(root(), "outside")));
}

}  // namespace
