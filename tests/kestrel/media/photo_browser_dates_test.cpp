// The picture browser's date of a post: the post lists' relative texts, older dates as month,
// day and time, and the shared formatter left as other screens expect it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "kestrel/core/additions/tvq_game_date_formater_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "tests/support/fixture.h"

namespace {

class PhotoBrowserDatesTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    test::KestrelTest::SetUp();
    base::Clock::setTimeZone("Asia/Shanghai");
  }
  static std::shared_ptr<TVQGameFeedItem> postedAt(double seconds) {
    auto item = std::make_shared<TVQGameFeedItem>();
    item->publishTime = std::to_string(static_cast<long long>(seconds));
    return item;
  }
};

TEST_F(PhotoBrowserDatesTest, RelativeTextsThenMonthDayAndTime) {
  auto now = base::DateFormatter("yyyy-MM-dd HH:mm:ss").parse("2023-11-15 23:00:00");
  ASSERT_TRUE(now);
  base::Clock::setVirtualWallTime(*now);
  struct Case {
    double minutesAgo;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{{59, "59分钟前"},
                                                   {60, "1小时前"},
                                                   {120, "2小时前"},
                                                   {1439, "23小时前"},
                                                   {47 * 60, "昨天"},  // the 14th at 00:00
                                                   {47 * 60 + 1, "11-13 23:59"},
                                                   {400 * 1440, "10-11 23:00"}}) {
    EXPECT_EQ(VRPhotoBrowserController::dateStringWithFeedItem(postedAt(*now - c.minutesAgo * 60)), c.text)
        << c.minutesAgo << " minutes ago";
  }
  EXPECT_EQ(VRPhotoBrowserController::dateStringWithFeedItem(nullptr), "");

  // The post lists still write their older dates with the shared format.
  auto manager = TVQGameDateFormaterManager::sharedDateFormaterManager();
  EXPECT_EQ(manager->timeAgoFormatter().pattern(), "yyyy.MM.dd");
  EXPECT_EQ(manager->timeAgoStringWithCTime(postedAt(*now - 3 * 86400)->publishTime), "2023.11.12");
}

}  // namespace
