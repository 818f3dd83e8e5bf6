// The emoticon models as the bundle's descriptions fill them, and the post texts of the
// emoticon helper: relative dates against the clock and short numbers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/uikit/emoticon/wb_status_helper.h"
#include "platform/base/clock.h"
#include "tests/support/fixture.h"

namespace {

class EmoticonTextsTest : public test::KestrelTest {};

TEST(EmoticonModelsTest, APackageOwnsItsEmoticonsAndTheyPointBack) {
  auto json = nlohmann::json::parse(R"({
    "id": "com.test.g", "group_name_cn": "默认", "version": "3", "display_only": 1,
    "emoticons": [
      {"chs": "[笑]", "cht": "[笑]", "png": "x.png", "type": "0", "group": {"id": "elsewhere"}},
      {"code": "0x1F600", "type": 1},
      "not an emoticon"
    ]})");
  // Kept outside the block so that, once the group's last owner goes at the block's end, the test
  // can see whether the emoticons kept it alive.
  std::weak_ptr<WBEmoticonGroup> weakGroup;
  WBEmoticonPtr picture, emoji;
  {
    // The only strong owner of the group is this local, so the block's end decides whether the
    // group outlives it.
    auto group = WBEmoticonGroup::modelWithJSON(json);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->groupID, "com.test.g");
    EXPECT_EQ(group->version, 3);
    EXPECT_EQ(group->displayOnly, 1);
    // The bare string in the array is not an object, so only the two object entries become
    // emoticons.
    ASSERT_EQ(group->emoticons.size(), 2u);
    picture = group->emoticons[0];
    emoji = group->emoticons[1];
    EXPECT_EQ(picture->group.lock(), group);  // never the "group" of the JSON
    EXPECT_EQ(emoji->group.lock(), group);
    EXPECT_FALSE(picture->isEmoji());
    EXPECT_TRUE(emoji->isEmoji());
    weakGroup = group;
  }
  EXPECT_TRUE(weakGroup.expired());  // the emoticons do not keep their package
  EXPECT_FALSE(picture->group.lock());
  // An array where an object is expected yields no group at all.
  EXPECT_FALSE(WBEmoticonGroup::modelWithJSON(nlohmann::json::array()));
}

TEST_F(EmoticonTextsTest, TimelineDatesAreRelativeToNow) {
  // The zone is fixed so that the calendar-day cases, such as the previous day's "昨天 23:13" and
  // the short dates, do not depend on the machine.
  base::Clock::setTimeZone("UTC");
  const double now = base::Clock::now();  // 2023-11-14 22:13:20
  struct Case {
    std::optional<double> date;
    std::string text;
  };
  // The cases sit on each side of a boundary: 599 seconds ago is still 刚刚 but 600 is 10分钟前, 3599
  // is 59分钟前 but 3600 is 1小时前, and a date 660 seconds ahead shows as a full date while 300 ahead
  // does not.
  for (const Case& c : {Case{std::nullopt, ""}, Case{now + 300, "刚刚"}, Case{now + 660, "23-11-14"},
                        Case{now - 599, "刚刚"}, Case{now - 600, "10分钟前"}, Case{now - 3599, "59分钟前"},
                        Case{now - 3600, "1小时前"}, Case{now - 22 * 3600, "22小时前"},
                        Case{now - 23 * 3600, "昨天 23:13"}, Case{now - 2 * 86400, "11-12"},
                        Case{1678000000, "3-5"}, Case{1625800000, "21-7-09"}}) {
    // The offset from now is printed so that a failure names its case.
    EXPECT_EQ(WBStatusHelper::stringWithTimelineDate(c.date), c.text) << (c.date ? *c.date - now : 0);
  }
}

TEST_F(EmoticonTextsTest, ShortNumbersCountTenThousandsThenTenMillions) {
  struct Case {
    unsigned long long number;
    std::string text;
  };
  // Counts are cut, not rounded: 9999999 gives 999万, and 123456789 gives 12千万.
  for (const Case& c : {Case{0, "0"}, Case{9999, "9999"}, Case{10000, "1万"}, Case{9999999, "999万"},
                        Case{10000000, "1千万"}, Case{123456789, "12千万"}}) {
    EXPECT_EQ(WBStatusHelper::shortedNumberDesc(c.number), c.text) << c.number;
  }
}

}  // namespace
