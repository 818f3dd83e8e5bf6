#include "platform/base/config.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/files.h"
#include "tests/support/fixture.h"

namespace {

class ConfigTest : public test::KestrelTest {};

TEST_F(ConfigTest, EnvironmentBeatsOverridesWhichBeatFiles) {
  auto file = root() + "/config.json";
  ASSERT_TRUE(base::files::writeAtomic(file, R"({"service": {"community": "https://file/"}, "keys": {"sign": "k1"}})"));
  auto addresses = root() + "/addresses.json";
  ASSERT_TRUE(base::files::writeAtomic(addresses, R"({"account": "https://127.0.0.1:4000/", "bad": 3})"));
  ASSERT_TRUE(base::Config::loadFile(file));
  ASSERT_TRUE(base::Config::loadServicesFile(addresses));
  EXPECT_EQ(base::Config::serviceAddress("community"), "https://file/");
  EXPECT_EQ(base::Config::serviceAddress("account"), "https://127.0.0.1:4000/");
  EXPECT_EQ(base::Config::serviceAddress("bad"), "");
  EXPECT_EQ(base::Config::get("keys.sign", "default"), "k1");

  base::Config::set("keys.sign", "k2");
  EXPECT_EQ(base::Config::get("keys.sign", "default"), "k2");
  ::setenv("KESTREL_KEYS_SIGN", "k3", 1);
  EXPECT_EQ(base::Config::get("keys.sign", "default"), "k3");
  ::unsetenv("KESTREL_KEYS_SIGN");

  EXPECT_FALSE(base::Config::loadFile(root() + "/missing.json"));
  ASSERT_TRUE(base::files::writeAtomic(file, "{not json"));
  EXPECT_FALSE(base::Config::loadFile(file));
  EXPECT_EQ(base::Config::serviceAddress("community"), "https://file/");
}

}  // namespace
