// The image downloader against kestrel-services' files and replies.
#include "platform/net/image_downloader.h"

#include <gtest/gtest.h>

#include "platform/base/codec.h"
#include "platform/net/errors.h"
#include "tests/platform/net/services_fixture.h"

namespace {

using Bytes = std::shared_ptr<const std::string>;

// An image view stand-in: what its setter was given, in order.
struct View {
  // Each entry is either the placeholder text or the image bytes the setter was handed.
  std::vector<std::string> shown;  // "placeholder" or the bytes shown
  // The setter captures this, so the View must outlive every load that targets it. Any value that
  // is neither a string nor Bytes makes any_cast throw.
  net::ImageDownloader::Setter setter() {
    return [this](const std::any& image) {
      if (auto text = std::any_cast<std::string>(&image)) {
        shown.push_back(*text);
      } else {
        shown.push_back(*std::any_cast<Bytes>(image));
      }
    };
  }
};

// Keeps only the last completion's arguments, while calls counts them all.
struct Done {
  int calls = 0;
  net::ImagePtr image;
  std::optional<base::Error> error;
  net::ImageCacheType type = net::ImageCacheType::None;
  std::string url;
  net::ImageDownloader::Completion completion() {
    return [this](const net::ImagePtr& i, const std::optional<base::Error>& e, net::ImageCacheType t,
                  const std::string& u) {
      ++calls;
      image = i;
      error = e;
      type = t;
      url = u;
    };
  }
};

class ImageDownloaderTest : public test::NetServicesTest {
 protected:
  void SetUp() override {
    NetServicesTest::SetUp();
    // Each test uses the process-wide downloader; relaunch() in the first test replaces it, which
    // is why a fresh shared() is fetched there.
    downloader = net::ImageDownloader::shared();
  }

  std::shared_ptr<net::ImageDownloader> downloader;
  const std::any placeholder = std::string("placeholder");

  // The 0.2 s delay keeps a download running long enough for a second load to join it or be
  // cancelled. The body is percent-encoded into the query.
  std::string slowImage(const std::string& body) {
    return base("test-plain") + "reply?delay=0.2&type=image/png&body=" + base::codec::percentEncode(body);
  }
};

TEST_F(ImageDownloaderTest, LoadsThroughTheNetworkThenMemoryThenDisk) {
  const std::string url = base("test") + "files/pixel.png";
  const std::string png = seedFile("pixel.png");
  View view;
  Done done;
  std::int64_t received = 0;
  // With a target view the placeholder is set synchronously, before load returns.
  downloader->load(&view, url, placeholder, view.setter(),
                   [&](std::int64_t got, std::int64_t) { received = got; }, done.completion());
  EXPECT_EQ(view.shown, std::vector<std::string>{"placeholder"});
  EXPECT_EQ(downloader->loadingURL(&view), url);
  EXPECT_EQ(downloader->loadsInFlight(), 1u);
  ASSERT_TRUE(runUntil([&] { return done.calls > 0; }));
  EXPECT_EQ(downloader->loadsInFlight(), 0u);
  ASSERT_TRUE(done.image) << done.error->debugDescription();
  // An image fetched over the network reports cache type None.
  EXPECT_EQ(done.type, net::ImageCacheType::None);
  EXPECT_EQ(done.url, url);
  EXPECT_EQ(view.shown, (std::vector<std::string>{"placeholder", png}));
  // The progress block's received count ends at the full file size.
  EXPECT_EQ(received, static_cast<std::int64_t>(png.size()));
  EXPECT_FALSE(downloader->loadingURL(&view));
  // The disk write finishes after the completion, so the test waits for it.
  ASSERT_TRUE(runUntil([&] { return downloader->cache()->diskImageExists(url); }));
  EXPECT_EQ(downloader->cache()->dataFromDisk(url), png);

  // Another view: straight from memory, shown before the call returns.
  View second;
  Done fromMemory;
  // A memory hit calls the setter before load returns and never shows the placeholder; the
  // completion still runs later with type Memory.
  downloader->load(&second, url, placeholder, second.setter(), nullptr, fromMemory.completion());
  EXPECT_EQ(second.shown, std::vector<std::string>{png});
  runUntilIdle();
  EXPECT_EQ(fromMemory.type, net::ImageCacheType::Memory);
  EXPECT_EQ(second.shown.size(), 1u);

  // After a relaunch memory is empty; the disk still has it, with no network needed.
  relaunch();
  auto again = net::ImageDownloader::shared();
  // With the services stopped, any image from here on can only come from the cache.
  services_->stop();
  EXPECT_EQ(*std::any_cast<Bytes>(again->cachedImage(url)->image), png);
  // Memory is cleared again so that the load below has to read the disk and report Disk.
  again->cache()->clearMemory();
  View third;
  Done fromDisk;
  again->load(&third, url, placeholder, third.setter(), nullptr, fromDisk.completion());
  ASSERT_TRUE(runUntil([&] { return fromDisk.calls > 0; }));
  EXPECT_EQ(fromDisk.type, net::ImageCacheType::Disk);
  EXPECT_EQ(third.shown, (std::vector<std::string>{"placeholder", png}));
}

TEST_F(ImageDownloaderTest, SharesOneLoadPerAddressAndDropsReusedTargets) {
  const std::string first = slowImage("first");
  const std::string second = slowImage("second");
  Done a, b;
  // Two loads of the same address with no target share one download and receive the same ImagePtr.
  downloader->load(first, nullptr, a.completion());
  downloader->load(first, nullptr, b.completion());
  ASSERT_TRUE(runUntil([&] { return a.calls && b.calls; }));
  ASSERT_TRUE(a.image && b.image);
  EXPECT_EQ(a.image, b.image) << "one download, one image for both";

  // A cell reused for another address shows only the newer picture.
  View cell;
  Done older, newer;
  // Both caches are cleared so that "first" is downloaded again rather than served from the
  // earlier load.
  downloader->cache()->clearMemory();
  downloader->cache()->clearDisk();
  downloader->load(&cell, first, placeholder, cell.setter(), nullptr, older.completion());
  // The second load on the same cell replaces the first: the placeholder is shown again, and the
  // older load's completion and setter never run.
  downloader->load(&cell, second, placeholder, cell.setter(), nullptr, newer.completion());
  EXPECT_EQ(downloader->loadingURL(&cell), second);
  ASSERT_TRUE(runUntil([&] { return newer.calls > 0; }));
  // The extra 0.1 s gives the older download time to finish, so that its missing completion is
  // meaningful.
  runUntil([] { return false; }, 0.1);
  EXPECT_EQ(older.calls, 0);
  EXPECT_EQ(cell.shown, (std::vector<std::string>{"placeholder", "placeholder", "second"}));

  // A cancelled load never completes.
  Done cancelled;
  // load returns a token for cancel; waiting 0.3 s, past the 0.2 s delay, shows the completion
  // never fires.
  auto token = downloader->load(slowImage("third"), nullptr, cancelled.completion());
  downloader->cancel(token);
  runUntil([] { return false; }, 0.3);
  EXPECT_EQ(cancelled.calls, 0);
}

TEST_F(ImageDownloaderTest, FailuresLeaveThePlaceholderAndCacheNothing) {
  struct Case {
    std::string url;
    long code;
  };
  const Case cases[] = {
      {base("test-plain") + "reply?status=404&type=image/png&body=gone", net::kErrorBadServerResponse},
      {base("test-plain") + "reply?type=image/png&body=", net::kErrorCannotParseResponse},
      {base("test") + "reply?body=not-a-picture", net::kErrorCannotParseResponse},  // refused by the decoder
  };
  downloader->setDecoder([](const std::string& bytes, net::PixelBox, net::DecodedPicture& picture) {
    // rfind with position 0 tests whether the bytes start with the PNG signature. The 404 body
    // "gone" is accepted too, so that case fails on its status rather than in the decoder.
    if (bytes.rfind("\x89PNG", 0) != 0 && bytes != "gone") return false;
    picture.image = std::string("decoded");
    picture.cost = 1;
    return true;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    View view;
    Done done;
    downloader->load(&view, c.url, placeholder, view.setter(), nullptr, done.completion());
    ASSERT_TRUE(runUntil([&] { return done.calls > 0; }));
    EXPECT_FALSE(done.image);
    ASSERT_TRUE(done.error);
    EXPECT_EQ(done.error->code, c.code);
    EXPECT_EQ(view.shown, std::vector<std::string>{"placeholder"});
    // A failed load leaves nothing on disk for its address.
    EXPECT_FALSE(downloader->cache()->diskImageExists(c.url));
  }
  // The decoder's image is what targets get.
  View view;
  Done done;
  downloader->load(&view, base("test") + "files/pixel.png", placeholder, view.setter(), nullptr, done.completion());
  ASSERT_TRUE(runUntil([&] { return done.calls > 0; }));
  EXPECT_EQ(view.shown, (std::vector<std::string>{"placeholder", "decoded"}));
  // Its cost: the decoder's figure and the downloaded bytes kept beside the picture.
  EXPECT_EQ(done.image->cost, 1u + done.image->data->size());
}

// A picture is decoded for the box it is shown in; a larger box has the kept bytes decoded
// again (no download), while the smaller picture shows meanwhile; a box the kept picture covers
// takes it from memory. Loads that join one download for different boxes each get theirs.
TEST_F(ImageDownloaderTest, APictureIsDecodedForTheBoxItIsShownIn) {
  // The decoder writes the box size into the image text, so the tests can see which box each
  // picture was decoded for.
  downloader->setDecoder([](const std::string&, net::PixelBox box, net::DecodedPicture& picture) {
    picture.image = std::to_string(box.width) + "x" + std::to_string(box.height);
    picture.cost = 1;
    picture.complete = false;
    return true;
  });
  const std::string slow = slowImage("slow");
  Done a, b;
  // Two boxes, 100x100 and 300x0, join one download; each load gets its own decode of the same
  // kept bytes.
  downloader->load(slow, nullptr, a.completion(), {100, 100});
  downloader->load(slow, nullptr, b.completion(), {300, 0});
  ASSERT_TRUE(runUntil([&] { return a.calls && b.calls; }));
  ASSERT_TRUE(a.image && b.image);
  EXPECT_EQ(std::any_cast<std::string>(a.image->image), "100x100");
  EXPECT_EQ(std::any_cast<std::string>(b.image->image), "300x0");
  EXPECT_EQ(a.image->data, b.image->data) << "one download";

  const std::string url = base("test") + "files/pixel.png";
  View cell;
  Done small;
  downloader->load(&cell, url, placeholder, cell.setter(), nullptr, small.completion(), {100, 100});
  ASSERT_TRUE(runUntil([&] { return small.calls > 0; }));
  EXPECT_EQ(cell.shown, (std::vector<std::string>{"placeholder", "100x100"}));

  // From here no download is possible, so the larger box is served by decoding the kept bytes
  // again; meanwhile the cell-sized 100x100 picture is shown instead of the placeholder.
  services_->stop();
  View browser;
  Done large;
  downloader->load(&browser, url, placeholder, browser.setter(), nullptr, large.completion(), {800, 1600});
  ASSERT_TRUE(runUntil([&] { return large.calls > 0; }));
  ASSERT_TRUE(large.image);
  EXPECT_EQ(large.type, net::ImageCacheType::Memory);
  EXPECT_EQ(browser.shown, (std::vector<std::string>{"100x100", "800x1600"}));

  View another;
  Done covered;
  // 400x400 fits within the kept 800x1600 picture, so that same image is used directly.
  downloader->load(&another, url, placeholder, another.setter(), nullptr, covered.completion(), {400, 400});
  ASSERT_TRUE(runUntil([&] { return covered.calls > 0; }));
  EXPECT_EQ(another.shown, std::vector<std::string>{"800x1600"});
  EXPECT_EQ(covered.image, large.image);
}

}  // namespace
