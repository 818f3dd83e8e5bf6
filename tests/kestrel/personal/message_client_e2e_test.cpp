// The push-message client's login token never crosses the wire in the clear: the service speaks
// TLS, and a client pointed at a plain-HTTP address sends no call that would carry the token
// (a call without one still goes).
#include <optional>

#include <nlohmann/json.hpp>

#include "kestrel/personal/data/tvq_game_message_date_manager.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/net/errors.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using nlohmann::json;

class MessageClientTransportTest : public test::CommunityScreensTest {
 protected:
  // The outcome of one unread check: the error, or nothing when a reply came.
  std::optional<std::optional<base::Error>> check() {
    std::optional<std::optional<base::Error>> outcome;
    TVQGameMessageDateManager::checkNewMessagesWithParameters(
        {{"account", "player1"}},
        [&](const std::optional<json>&, const std::optional<base::Error>& error) { outcome = error; });
    pump([&] { return outcome.has_value(); });
    return outcome;
  }
  // The calls of the push-message methods that reached a service.
  size_t callsArrived() {
    auto log = base::files::read(services->context().requestLog().path()).value_or("");
    size_t calls = 0;
    for (size_t at = log.find("/vaRariZavudu/"); at != std::string::npos; at = log.find("/vaRariZavudu/", at + 1)) ++calls;
    return calls;
  }
};

TEST_F(MessageClientTransportTest, TheLoginTokenNeverGoesOverPlainHTTP) {
  ASSERT_EQ(base::Config::serviceAddress("message").rfind("https://", 0), 0u);
  base::Config::set("service.message", services->baseAddress("test-plain"));

  // Logged out, the call carries no token and goes (the plain test service does not know it).
  auto loggedOut = check();
  ASSERT_TRUE(loggedOut);
  ASSERT_TRUE(*loggedOut);
  ASSERT_EQ(callsArrived(), 1u);

  logIn("player1");
  auto refused = check();
  ASSERT_TRUE(refused);
  ASSERT_TRUE(*refused);
  EXPECT_EQ((*refused)->code, net::kErrorSecureConnectionFailed);
  EXPECT_EQ(callsArrived(), 1u);
}

}  // namespace
