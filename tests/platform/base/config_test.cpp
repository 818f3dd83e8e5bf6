/*
 * Checks base::Config's layered lookup and its service addresses, using files written into the
 * fixture's temporary root. A value set in code overrides one loaded from a file, and an
 * environment variable overrides both. A services file maps names to addresses and ignores entries
 * that are not strings. currentAddress rewrites an address that pointed at a service's earlier
 * location to wherever the latest services file puts it.
 */
#include "platform/base/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/base/files.h"
#include "tests/support/fixture.h"

namespace {

class ConfigTest : public test::KestrelTest {};

TEST_F(ConfigTest, EnvironmentBeatsOverridesWhichBeatFiles) {
  auto file = root() + "/config.json";
  ASSERT_TRUE(base::files::writeAtomic(file, R"({"service": {"community": "https://file/"}, "keys": {"sign": "k1"}})"));
  auto addresses = root() + "/addresses.json";
  ASSERT_TRUE(base::files::writeAtomic(addresses, R"({"account": "https://127.0.0.1:4000/", "bad": 3})"));
  // loadFile reads nested keys that get() reaches with dotted paths like "keys.sign";
  // loadServicesFile reads a flat map of names to addresses.
  ASSERT_TRUE(base::Config::loadFile(file));
  ASSERT_TRUE(base::Config::loadServicesFile(addresses));
  EXPECT_EQ(base::Config::serviceAddress("community"), "https://file/");
  EXPECT_EQ(base::Config::serviceAddress("account"), "https://127.0.0.1:4000/");
  // An address that is not a string gives an empty string and does not fail the whole load.
  EXPECT_EQ(base::Config::serviceAddress("bad"), "");
  EXPECT_EQ(base::Config::get("keys.sign", "default"), "k1");

  base::Config::set("keys.sign", "k2");
  EXPECT_EQ(base::Config::get("keys.sign", "default"), "k2");
  ::setenv("KESTREL_KEYS_SIGN", "k3", 1);
  // The variable is unset right after so it does not leak into other tests in the process.
  EXPECT_EQ(base::Config::get("keys.sign", "default"), "k3");
  ::unsetenv("KESTREL_KEYS_SIGN");

  // A missing or unparsable file returns false and keeps the earlier configuration, as the
  // community address read afterwards shows.
  EXPECT_FALSE(base::Config::loadFile(root() + "/missing.json"));
  ASSERT_TRUE(base::files::writeAtomic(file, "{not json"));
  EXPECT_FALSE(base::Config::loadFile(file));
  EXPECT_EQ(base::Config::serviceAddress("community"), "https://file/");
}

// The services started again on other ports: what was addressed to a service where it was goes
// where it is now, whatever the scheme (its websocket too); a second move carries the first one on.
TEST_F(ConfigTest, AMovedServiceIsReachedWhereItIsNow) {
  auto addresses = root() + "/addresses.json";
  // Each call rewrites the services file with a new community address and a fixed account address,
  // then reloads it.
  auto write = [&](const std::string& community) {
    ASSERT_TRUE(base::files::writeAtomic(
        addresses, R"({"community": ")" + community + R"(", "account": "https://127.0.0.1:4001/"})"));
    ASSERT_TRUE(base::Config::loadServicesFile(addresses));
  };
  write("https://127.0.0.1:4000/");
  // Before any move, an address at the current location comes back unchanged, path and query
  // included.
  EXPECT_EQ(base::Config::currentAddress("https://127.0.0.1:4000/x?a=1"), "https://127.0.0.1:4000/x?a=1");

  write("https://127.0.0.1:5000/");
  struct Case {
    const char* given;
    const char* now;
  };
  // wss is moved like https, the account's unmoved port stays put, and port 40000 is not taken for
  // 4000 even though it starts with the same digits; text that is not an address comes back as it
  // is.
  for (const auto& c : std::initializer_list<Case>{
           {"https://127.0.0.1:4000/community/api?act=show_feed", "https://127.0.0.1:5000/community/api?act=show_feed"},
           {"wss://127.0.0.1:4000/ws", "wss://127.0.0.1:5000/ws"},
           {"https://127.0.0.1:4000", "https://127.0.0.1:5000"},
           {"https://127.0.0.1:4001/login", "https://127.0.0.1:4001/login"},
           {"https://127.0.0.1:40000/", "https://127.0.0.1:40000/"},
           {"not an address", "not an address"},
       }) {
    EXPECT_EQ(base::Config::currentAddress(c.given), c.now) << c.given;
  }
  write("https://127.0.0.1:6000/");
  // After a second move, both earlier locations map to the newest one.
  EXPECT_EQ(base::Config::currentAddress("https://127.0.0.1:4000/a"), "https://127.0.0.1:6000/a");
  EXPECT_EQ(base::Config::currentAddress("https://127.0.0.1:5000/a"), "https://127.0.0.1:6000/a");
  // Back where it first was: that address is its own again.
  write("https://127.0.0.1:4000/");
  EXPECT_EQ(base::Config::currentAddress("https://127.0.0.1:4000/a"), "https://127.0.0.1:4000/a");
  EXPECT_EQ(base::Config::currentAddress("https://127.0.0.1:6000/a"), "https://127.0.0.1:4000/a");
}

}  // namespace
