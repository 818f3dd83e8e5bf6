// A share picture named by an address is downloaded before the panel shows.
#include "kestrel/core/statistics/tvq_share_manager.h"
#include "platform/sdk/share.h"
#include "platform/ui/image/image.h"
#include "tests/platform/net/services_fixture.h"

namespace {

class SharePictureTest : public test::NetServicesTest {};

TEST_F(SharePictureTest, PanelShowsWithTheDownloadedPictureOrWithoutOne) {
  auto manager = TVQShareManager::sharedManager();
  struct Case {
    std::string file;
    bool picture;
  };
  for (const Case& c : {Case{"pixel.png", true}, Case{"missing.png", false}}) {
    SCOPED_TRACE(c.file);
    sdk::ShareSDK::userClose();
    manager->showShareTitle("title", "text", base("test-plain") + "files/" + c.file, "http://x/1", false, nullptr);
    EXPECT_FALSE(sdk::ShareSDK::presentedPanel());
    ASSERT_TRUE(runUntil([] { return sdk::ShareSDK::presentedPanel().has_value(); }));
    auto panel = sdk::ShareSDK::presentedPanel();
    EXPECT_EQ(panel->shareImage != nullptr, c.picture);
    if (c.picture) {
      EXPECT_GT(panel->shareImage->size().width, 0);
    }
  }
}

}  // namespace
