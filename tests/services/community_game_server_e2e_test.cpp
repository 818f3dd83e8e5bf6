// The community API's GameServer acts over HTTPS: each checks its signature and, where it keeps
// something of a user, the token's user; a choice and a notice are the caller's own; hostile
// values are refused with the envelope and change nothing.
#include <nlohmann/json.hpp>

#include "services/core/community_sign.h"
#include "services/core/store.h"
#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;
using Form = std::map<std::string, std::string>;

class GameServerActsTest : public test::KestrelServicesTest {
 protected:
  json act(const std::string& name, Form form, const std::string& token = "", std::optional<bool> encoded = std::nullopt) {
    if (!token.empty()) form["_token"] = token;
    // emplace leaves a "game" the caller already put in the form untouched, so the hostile "nope"
    // and 100000-character games reach the server as given; only forms without one get "rk7".
    form.emplace("game", "rk7");
    // Unless a case says otherwise, set_user_server is signed in the encoded mode and every other
    // act in the plain mode.
    bool signEncoded = encoded.value_or(name == "set_user_server");
    // The signature is computed last, from the form as it will be posted, after _token and game
    // have been added.
    form["_sign"] = services::communitySignature(form, name, signEncoded);
    auto reply = postForm("community", "index.php?app=api&mod=GameServer&act=" + name, form);
    EXPECT_EQ(reply.status, 200) << name << ": " << reply.body;
    // Parsing with exceptions off turns a non-JSON body into a discarded value rather than
    // throwing, so code() then reports -1 instead of the test aborting.
    return json::parse(reply.body, nullptr, false);
  }
  static int code(const json& reply) { return reply.is_object() ? reply.value("code", -1) : -1; }
  // Counts every stored server choice; -1 means the count query returned no row at all.
  long long choices() {
    auto rows = services->context().store().query("SELECT COUNT(*) AS n FROM game_server_choices", json::array());
    return rows.empty() ? -1 : rows[0]["n"].get<long long>();
  }

  static constexpr const char* kPlayer1 = "seed-token-player1";
  static constexpr const char* kPlayer2 = "seed-token-player2";
};

TEST_F(GameServerActsTest, EachActChecksItsSignatureAndWhatItKeepsIsTheCallersOwn) {
  const struct {
    const char* act;
    Form form;
    bool needsLogin;
  } cases[] = {
      {"get_zone_list", {}, false},
      {"get_server_list", {{"zone_id", "101"}}, false},
      {"set_user_server", {{"server", "霜庭"}}, true},
      {"get_user_server", {}, true},
      {"set_notice_status", {{"status", "1"}}, true},
      {"get_notice_status", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.act);
    // The extra note holds a space, a slash and a non-ASCII character, and the form is signed in
    // the mode the act does not use (!encoded), so the server must refuse the signature.
    Form spaced = c.form;
    spaced["note"] = "a b/c 中";
    bool encoded = std::string(c.act) == "set_user_server";
    EXPECT_EQ(act(c.act, spaced, kPlayer1, !encoded).value("msg", ""), "签名错误");
    // An unknown token is refused with -90001 even by the acts that answer without one.
    EXPECT_EQ(code(act(c.act, c.form, "no-such-token")), -90001);
    // With no token only the three acts that keep something of a user refuse; the zone and server
    // lists answer with 1.
    EXPECT_EQ(code(act(c.act, c.form)), c.needsLogin ? -90001 : 1);
    // The loop order matters: set_user_server and set_notice_status run here with player 1's token
    // before their getters, and the checks after the loop read what they stored.
    EXPECT_EQ(code(act(c.act, c.form, kPlayer1)), 1);
  }
  // Player 1's choice and notice are theirs alone.
  auto mine = act("get_user_server", {}, kPlayer1);
  ASSERT_EQ(mine["data"].size(), 1u);
  EXPECT_EQ(mine["data"][0]["server"], "霜庭");
  // set_user_server was sent only a server name, so the zone "101" in the stored choice comes from
  // the server itself.
  EXPECT_EQ(mine["data"][0]["zone_id"], "101");
  EXPECT_TRUE(act("get_user_server", {}, kPlayer2)["data"].empty());
  EXPECT_EQ(act("get_notice_status", {}, kPlayer1)["data"]["status"], 1);
  // Player 2 never set a notice status, so the getter reports 0 for them.
  EXPECT_EQ(act("get_notice_status", {}, kPlayer2)["data"]["status"], 0);
}

TEST_F(GameServerActsTest, HostileValuesAreRefusedAndChangeNothing) {
  const struct {
    const char* act;
    Form form;
    const char* msg;
  } cases[] = {
      {"get_zone_list", {{"game", "nope"}}, "暂不支持该游戏"},
      {"get_zone_list", {{"game", std::string(100000, 'g')}}, "暂不支持该游戏"},
      {"get_server_list", {}, "参数错误"},
      {"get_server_list", {{"zone_id", std::string(5000, '1')}}, "参数错误"},
      {"get_server_list", {{"zone_id", "101' OR '1'='1"}}, "区服不存在"},
      {"set_user_server", {{"server", "\xff\xfe"}}, "服务器不存在"},
      {"set_user_server", {{"server", std::string(5000, 's')}}, "参数错误"},
      {"set_user_server", {{"server", ""}}, "参数错误"},
      {"set_notice_status", {{"status", "2"}}, "参数错误"},
      {"set_notice_status", {{"status", "1; DROP TABLE game_server_notices"}}, "参数错误"},
  };
  for (const auto& c : cases) {
    // The trace names the act and the first 20 characters of its first form value, or just the act
    // for an empty form.
    SCOPED_TRACE(std::string(c.act) + " " + (c.form.empty() ? "" : c.form.begin()->second.substr(0, 20)));
    // Each hostile call carries player 1's valid token and a correct signature, so the refusal is
    // due to the value alone.
    auto reply = act(c.act, c.form, kPlayer1);
    EXPECT_EQ(code(reply), 0);
    EXPECT_EQ(reply.value("msg", ""), c.msg);
  }
  // None of the refused set_user_server calls left a choice row behind.
  EXPECT_EQ(choices(), 0);
  // After all the hostile calls the zone list still answers normally.
  EXPECT_EQ(code(act("get_zone_list", {}, kPlayer1)), 1);
}

}  // namespace
