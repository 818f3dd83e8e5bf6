// Numbers in replies beyond what the integers hold (or with fractions) read as the nearest
// integer toward zero, clamped at the integers' ends: never an undefined conversion.
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "kestrel/core/database/tvq_game_cms_data_source.h"
#include "kestrel/core/missions/tvq_my_mission_data_source.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;
// The clamping ends: a reply number of 1e300 must read as kLargest and -1e300 as kSmallest, since
// both lie far outside what long long can hold.
constexpr long long kLargest = std::numeric_limits<long long>::max();
constexpr long long kSmallest = std::numeric_limits<long long>::min();

class ReplyNumbersTest : public test::KestrelTest {};

TEST_F(ReplyNumbersTest, AContentPagesFlagAndStatusBeyondTheIntegers) {
  registerMediaModels();
  struct Case {
    const char* reply;
    bool hasNextPage;
    long status;
  };
  // Each case pairs a reply with the expected flag and status. 0.5 truncates toward zero to 0, so
  // hasNextPage is false, and 2.9 truncates to 2. Numeric strings such as "1" and "2" read as
  // their integers.
  const Case cases[] = {
      {R"({"code": 1, "isPage": 1e300, "status": 1e300, "data": []})", true, kLargest},
      {R"({"code": 1, "isPage": -1e300, "status": -1e300, "data": []})", true, kSmallest},
      {R"({"code": 1, "isPage": 0.5, "status": 2.9, "data": []})", false, 2},
      {R"({"code": 1, "isPage": "1", "status": "2", "data": []})", true, 2},
  };
  for (const auto& c : cases) {
    auto page = TVQGameCMSDataSource::pageOfReply(json::parse(c.reply), std::string("1"), std::nullopt, false);
    // ASSERT_TRUE ends the whole test on a missing page, before page is dereferenced below.
    ASSERT_TRUE(page) << c.reply;
    EXPECT_EQ(page->hasNextPage, c.hasNextPage) << c.reply;
    EXPECT_EQ(page->videoColumnStatus, c.status) << c.reply;
  }
}

TEST_F(ReplyNumbersTest, AMissionRefusalsCodeBeyondTheIntegers) {
  struct Case {
    const char* reply;
    long code;
  };
  // 3.7 truncates toward zero to 3, and the string "12" reads as 12. The message text passes
  // through unchanged in every case.
  const Case cases[] = {
      {R"({"code": 1e300, "msg": "a"})", kLargest},
      {R"({"code": -1e300, "msg": "a"})", kSmallest},
      {R"({"code": 3.7, "msg": "a"})", 3},
      {R"({"code": "12", "msg": "a"})", 12},
  };
  for (const auto& c : cases) {
    auto error = TVQMyMissionDataSource::errorOfReply(json::parse(c.reply));
    EXPECT_EQ(error.code, c.code) << c.reply;
    EXPECT_EQ(error.localizedDescription, "a") << c.reply;
  }
}

}  // namespace
