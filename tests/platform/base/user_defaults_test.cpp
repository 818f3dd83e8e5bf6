#include "platform/base/user_defaults.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "tests/support/fixture.h"

namespace {

using base::UserDefaults;

class UserDefaultsTest : public test::KestrelTest {};

TEST_F(UserDefaultsTest, TypedValuesDefaultsAndDataSurviveARelaunch) {
  auto defaults = UserDefaults::standard();
  defaults->registerDefaults({{"volume", 5}, {"name", "默认"}});
  defaults->setString("name", "小明");
  defaults->setInteger("count", 12);
  defaults->setBool("flag", true);
  defaults->setData("blob", {0x00, 0xff, 0x10});
  defaults->setObject("list", nlohmann::json::array({1, "2"}));
  EXPECT_EQ(defaults->integerForKey("volume"), 5);
  EXPECT_TRUE(defaults->contains("volume"));

  relaunch();
  defaults = UserDefaults::standard();
  EXPECT_FALSE(defaults->contains("volume"));  // registered defaults are not stored
  EXPECT_EQ(defaults->stringForKey("name"), "小明");
  EXPECT_EQ(defaults->stringForKey("count"), "12");
  EXPECT_TRUE(defaults->boolForKey("flag"));
  EXPECT_EQ(defaults->dataForKey("blob"), (std::vector<std::uint8_t>{0x00, 0xff, 0x10}));
  EXPECT_EQ(defaults->objectForKey("list"), nlohmann::json::array({1, "2"}));
  defaults->remove("name");
  EXPECT_EQ(defaults->stringForKey("name"), std::nullopt);
}

TEST_F(UserDefaultsTest, AStoredNumberReadAsAnIntegerIsCutAndKeptInRange) {
  auto defaults = UserDefaults::standard();
  ASSERT_TRUE(base::files::writeAtomic(
      defaults->path(), R"({"big": 5e60, "small": -5e60, "fraction": -3.9, "unsigned": 18446744073709551615})"));
  ASSERT_TRUE(defaults->synchronize());
  EXPECT_EQ(defaults->integerForKey("big"), std::numeric_limits<long long>::max());
  EXPECT_EQ(defaults->integerForKey("small"), std::numeric_limits<long long>::min());
  EXPECT_EQ(defaults->integerForKey("fraction"), -3);
  EXPECT_EQ(defaults->integerForKey("unsigned"), std::numeric_limits<long long>::max());
}

// The app and the widget are two processes sharing the group's suite; a second
// UserDefaults on the same file plays the other process.
TEST_F(UserDefaultsTest, AppGroupSuiteIsSharedWithASecondProcess) {
  auto app = UserDefaults::suite("group.vesko");
  EXPECT_NE(app->path().find("group.vesko"), std::string::npos);
  app->setString("token", "A");

  UserDefaults widget(app->path());  // opened later: reads what the app wrote
  EXPECT_EQ(widget.stringForKey("token"), "A");

  widget.setInteger("widgetShown", 1);
  EXPECT_FALSE(app->contains("widgetShown"));  // not re-read yet
  app->setString("token", "B");                // a write first takes in the widget's keys
  EXPECT_EQ(app->integerForKey("widgetShown"), 1);
  widget.setBool("seen", true);  // the widget, still holding "A", must not put it back
  EXPECT_EQ(widget.stringForKey("token"), "B");

  EXPECT_TRUE(app->synchronize());
  EXPECT_TRUE(app->boolForKey("seen"));
  app->remove("widgetShown");
  EXPECT_TRUE(widget.synchronize());
  EXPECT_FALSE(widget.contains("widgetShown"));

  // Opening the suite again re-reads it.
  widget.setString("late", "x");
  EXPECT_EQ(UserDefaults::suite("group.vesko")->stringForKey("late"), "x");

  // A damaged file is refused and the values read before are kept.
  ASSERT_TRUE(base::files::writeAtomic(app->path(), "{broken"));
  EXPECT_FALSE(app->synchronize());
  EXPECT_EQ(app->stringForKey("token"), "B");
}

TEST_F(UserDefaultsTest, ConcurrentWritersOnTheSameSuiteLoseNoKey) {
  auto path = UserDefaults::suite("group.vesko")->path();
  constexpr int kWriters = 4;
  constexpr int kKeys = 25;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&path, w] {
      UserDefaults process(path);
      for (int k = 0; k < kKeys; ++k) process.setInteger("w" + std::to_string(w) + "k" + std::to_string(k), k);
    });
  }
  for (auto& t : writers) t.join();
  UserDefaults reader(path);
  int found = 0;
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeys; ++k) found += reader.contains("w" + std::to_string(w) + "k" + std::to_string(k));
  }
  EXPECT_EQ(found, kWriters * kKeys);
}

}  // namespace
