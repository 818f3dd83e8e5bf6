// How the QR login reads the server's reply to a scanned code: the confirmation id and the
// serial shown to the player, or the failure and its message.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "kestrel/security/network/tvq_dimension_manager.h"

namespace {

// The serial is converted to a 64-bit integer. 42.9 is cut to 42; values outside the range,
// including the unsigned maximum, clamp to the nearest limit. A string or a missing field gives no
// serial, yet the login still succeeds.
TEST(DimensionManagerReply, TheSerialIsReadAsAnIntegerWhateverNumberTheServerSends) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* data;
    std::optional<std::int64_t> serial;
  } cases[] = {
      {R"({"confirm_id":"x","serial":42})", 42},
      {R"({"confirm_id":"x","serial":42.9})", 42},
      {R"({"confirm_id":"x","serial":1e300})", kMax},
      {R"({"confirm_id":"x","serial":-1e300})", kMin},
      {R"({"confirm_id":"x","serial":18446744073709551615})", kMax},
      {R"({"confirm_id":"x","serial":"42"})", std::nullopt},
      {R"({"confirm_id":"x"})", std::nullopt},
  };
  for (const auto& c : cases) {
    // "data" arrives as a JSON string holding an object, and a "status" of 1 becomes login status
    // 0.
    auto login = TVQDimensionManager::loginOfReply({{"status", 1}, {"data", c.data}});
    EXPECT_EQ(login.status, 0) << c.data;
    EXPECT_EQ(login.confirmId, "x") << c.data;
    EXPECT_EQ(login.serial, c.serial) << c.data;
  }
}

TEST(DimensionManagerReply, ARefusalOrDataThatIsNoObjectIsAFailureWithItsMessage) {
  auto refused = TVQDimensionManager::loginOfReply({{"status", 0}, {"tips", "二维码已过期，请刷新"}});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.message, "二维码已过期，请刷新");
  EXPECT_FALSE(refused.serial);
  // A string holding an array, a string that does not parse, and a bare number are all failures
  // with the same fixed message.
  for (const auto& data : {nlohmann::json("[1]"), nlohmann::json("{"), nlohmann::json(7)}) {
    auto bad = TVQDimensionManager::loginOfReply({{"status", 1}, {"data", data}});
    EXPECT_EQ(bad.status, 2) << data;
    EXPECT_EQ(bad.message, "数据出错") << data;
  }
}

}  // namespace
