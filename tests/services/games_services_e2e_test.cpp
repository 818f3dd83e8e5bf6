// The games routes of kestrel-services given malformed and hostile requests: the game
// configuration host, the content server's games and the activity server's game service each
// answer in their envelope, never with a server error, and keep answering.
#include <nlohmann/json.hpp>

#include "tests/services/services_fixture.h"

namespace {

using test::KestrelServicesTest;

nlohmann::json gamesBody(const rawclient::Response& response) {
  return nlohmann::json::parse(response.body, nullptr, false);
}

TEST_F(KestrelServicesTest, TheGamesRoutesAnswerHostileRequestsInTheirEnvelopes) {
  const std::string longText(5000, 'a');
  const struct {
    const char* service;
    std::string path;
    const char* key;  // the envelope field every answer carries
  } gets[] = {
      {"gamecfg", "gamecfg/gametools.php?gameId=" + longText, "gameId"},
      {"gamecfg", "gamecfg/gametools.php?gameId=%00%FF%27%20OR%201%3D1", "gameId"},
      {"gamecfg", "gamecfg/gametools.php", "gameId"},
      {"gamecfg", "gamecfg/gametools.php?gameId[]=rk7&gameId=rk7", "gameId"},
      {"gamecfg", "gamecfg/gamelist.php?x=%ZZ", "code"},
      {"cms", "api.php?op=tvq_app_api&callback=getTvqAppGameList&start=-5&count=99999999999999", "code"},
      {"cms", "api.php?op=tvq_app_api&callback=getTvqAppGameList&start=abc&count=%00", "code"},
      {"cms", "api.php?op=tvq_app_api&callback=getTvqAppGameDetail&gameSrc=" + longText, "code"},
      {"cms", "api.php?op=tvq_app_api&callback=getTvqAppGameDetail&gameSrc=rk7%27--", "code"},
      {"cms", "api.php?op=tvq_app_api&callback=getTvqAppActivityDetail&id=" + longText, "code"},
  };
  for (const auto& c : gets) {
    SCOPED_TRACE(std::string(c.service) + " " + c.path.substr(0, 80));
    auto response = get(c.service, c.path);
    EXPECT_EQ(response.status, 200);
    auto body = gamesBody(response);
    ASSERT_TRUE(body.is_object());
    EXPECT_TRUE(body.contains(c.key));
  }
  const std::string posts[] = {
      "",
      "data=",
      "data=not-base64-%FF%00",
      "data=" + longText,
      "data=AAAA&data=BBBB",
  };
  for (const char* call : {"app/device/gameservice/info", "app/device/gameservice/handle"}) {
    for (const auto& body : posts) {
      SCOPED_TRACE(std::string(call) + " " + body.substr(0, 40));
      auto response = post("activity", call, body, {{"Content-Type", "application/x-www-form-urlencoded"}});
      EXPECT_EQ(response.status, 200);
      EXPECT_TRUE(gamesBody(response).is_object());
    }
  }
  // Still answering, with the seed's games.
  auto list = gamesBody(get("gamecfg", "gamecfg/gamelist.php"));
  ASSERT_TRUE(list.is_object());
  EXPECT_EQ(list["data"].size(), 4u);
  auto menu = gamesBody(get("gamecfg", "gamecfg/gametools.php?gameId=rk7"));
  EXPECT_EQ(menu["toolList"].size(), 7u);
}

}  // namespace
