// What an attacker may make the services keep: every text an act stores is refused, with the
// act's own code and nothing changed, when it is no UTF-8 or passes its bound counted as the app
// counts (UTF-16 units, so continuation bytes are never free); addresses are http(s) only; a
// user's row stays small in every reply that carries it; acts anyone may repeat are limited per
// address and per account.
#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "services/core/community_sign.h"
#include "tests/services/services_fixture.h"

namespace stored_texts_test {

using nlohmann::json;
using Form = std::map<std::string, std::string>;

enum class Signed { Plain, Encoded, AccountMessage };

// 900,000 continuation bytes after two letters: a count of lead bytes took them for a nickname.
const std::string kContinuationFlood = "ab" + std::string(900000, '\x80');
const std::string kNotUtf8 = "名\xff\xfe字";

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class HostileTextsTest : public test::KestrelServicesTest {
 protected:
  rawclient::Response act(const std::string& module, const std::string& name, Form form, Signed how,
                          const std::string& token = "") {
    if (!token.empty()) form["_token"] = token;
    form["_sign"] = how == Signed::AccountMessage ? services::messageServiceSignature(form, name, "kEstr3lAcc0unt5k")
                                                  : services::communitySignature(form, name, how == Signed::Encoded);
    return postRawForm("community", "?app=api&mod=" + module + "&act=" + name, form);
  }
  static int code(const rawclient::Response& reply) {
    auto body = json::parse(reply.body, nullptr, false);
    return body.is_object() ? body.value("code", -999) : -999;
  }
  json rows(const std::string& sql) { return services->context().store().query(sql, json::array()); }
  long long count(const std::string& table) { return rows("SELECT COUNT(*) AS n FROM " + table)[0]["n"]; }
  // What the text acts may change: their tables, and player 1's profile.
  json snapshot() {
    json out = json::array();
    for (const char* table : {"community_reports", "community_channels", "community_feeds", "community_comments",
                              "community_task_done", "danmaku_items"}) {
      out.push_back(count(table));
    }
    out.push_back(rows("SELECT * FROM community_users WHERE uid = 1001"));
    out.push_back(rows("SELECT * FROM community_profiles WHERE uid = 1001"));
    return out;
  }

  static constexpr const char* kPlayer1 = "seed-token-player1";  // uid 1001, account player1
  static constexpr const char* kPlayer2 = "seed-token-player2";
};

TEST_F(HostileTextsTest, EveryTextACommunityActKeepsIsUtf8AndWithinItsBound) {
  const std::vector<std::string> notAddresses = {"javascript:alert(1)", "ftp://img.example/a.png", "https:///a.png",
                                                 "https://img.example/a b.png", "https://img.example/" + std::string(1100, 'a')};
  struct Field {
    const char* module;
    const char* act;
    Signed how;
    Form form;  // accepted as it is
    const char* field;
    int refused;  // the act's code for a bad value
    std::vector<std::string> over;  // past the field's own bound
  } fields[] = {
      {"TvqApp", "update_user_info", Signed::Encoded, {{"uname", "新名字"}}, "uname", 0,
       {"一二三四五六七八九十一", repeated("😀", 6), "a"}},
      {"TvqApp", "update_user_info", Signed::Encoded, {{"avatar_url", "https://img.example/a.png"}}, "avatar_url", 0,
       notAddresses},
      {"TvqApp", "update_user_info", Signed::Encoded, {{"background_url", "http://img.example/b.png"}}, "background_url",
       0, notAddresses},
      {"TvqApp", "update_user_info", Signed::Encoded, {{"birth", "631152000.000000"}}, "birth", 0,
       {"soon", std::string(40, '9')}},
      {"TvqApp", "create_channel", Signed::AccountMessage,
       {{"title", "新频道"}, {"description", "描述"}, {"thumb_url", "https://img.example/c.png"}, {"category_id", "2"}},
       "title", -11, {repeated("频", 16), repeated("😀", 8)}},
      {"TvqApp", "create_channel", Signed::AccountMessage,
       {{"title", "又一个频道"}, {"description", "描述"}, {"thumb_url", "https://img.example/c.png"}, {"category_id", "2"}},
       "description", 0, {repeated("述", 501)}},
      {"TvqApp", "create_channel", Signed::AccountMessage,
       {{"title", "第三个频道"}, {"description", "描述"}, {"thumb_url", "https://img.example/c.png"}, {"category_id", "2"}},
       "thumb_url", 0, notAddresses},
      {"TvqApp", "create_report", Signed::Encoded, {{"type", "feed"}, {"object_id", "3"}, {"content", "广告"}}, "content",
       -301, {repeated("😀", 251), std::string(501, 'a')}},
      {"TvqApp", "create_feed", Signed::Encoded, {{"channel_id", "3"}, {"content", "新帖"}}, "content", 0,
       {repeated("帖", 20001)}},
      {"TvqApp", "create_comment", Signed::Encoded, {{"feed_id", "3"}, {"content", "评论"}}, "content", 0,
       {repeated("评", 20001)}},
      {"TvqAppTask", "do_custom_task", Signed::Plain, {{"action", "custom_share"}}, "action", 0, {std::string(65, 'a'), ""}},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(std::string(f.act) + " " + f.field);
    std::vector<std::string> bad = f.over;
    bad.push_back(kContinuationFlood);
    bad.push_back(kNotUtf8);
    for (const auto& value : bad) {
      SCOPED_TRACE(value.substr(0, 24));
      Form form = f.form;
      form[f.field] = value;
      const json before = snapshot();
      auto reply = act(f.module, f.act, form, f.how, kPlayer1);
      EXPECT_EQ(reply.status, 200);
      EXPECT_EQ(code(reply), f.refused) << reply.body;
      EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(code(act(f.module, f.act, f.form, f.how, kPlayer1)), 1);
  }
  // Lengths are counted as the app counts them: an emoji is two units, a Chinese character one.
  EXPECT_EQ(code(act("TvqApp", "update_user_info", {{"uname", repeated("😀", 5)}}, Signed::Encoded, kPlayer1)), 1);
  EXPECT_EQ(code(act("TvqApp", "create_report", {{"type", "feed"}, {"object_id", "3"}, {"content", repeated("😀", 250)}},
                     Signed::Encoded)),
            1);
  EXPECT_EQ(code(act("TvqApp", "create_channel",
                     {{"title", repeated("😀", 7) + "a"}, {"description", repeated("述", 500)},
                      {"thumb_url", "https://img.example/c.png"}, {"category_id", "2"}},
                     Signed::AccountMessage, kPlayer1)),
            1);

  // The user's row, at its largest, keeps the replies that carry it small.
  ASSERT_EQ(code(act("TvqApp", "update_user_info",
                     {{"avatar_url", "https://img.example/" + std::string(1000, 'a')},
                      {"background_url", "https://img.example/" + std::string(1000, 'b')}},
                     Signed::Encoded, kPlayer1)),
            1);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(code(act("TvqApp", "create_feed", {{"channel_id", "3"}, {"content", "短帖"}}, Signed::Encoded, kPlayer1)), 1);
  }
  auto profile = postForm("community", "?app=api&mod=TvqApp&act=user_info",
                          {{"uid", "1001"}, {"_sign", services::communitySignature({{"uid", "1001"}}, "user_info", false)}});
  EXPECT_EQ(profile.status, 200);
  EXPECT_LT(profile.body.size(), 64u * 1024);
  auto channel = postForm("community", "?app=api&mod=TvqApp&act=show_channel", {{"channel_id", "3"}, {"page", "1"}});
  EXPECT_EQ(channel.status, 200);
  EXPECT_LT(channel.body.size(), 256u * 1024);
}

// A danmaku that is no UTF-8 was once kept, then failed its own reply (500) and reached nobody.
TEST_F(HostileTextsTest, ADanmakuIsCheckedBeforeItIsKeptOrSent) {
  rawclient::WebSocketClient watcher(services->caCertificatePath());
  ASSERT_TRUE(watcher.connect(webSocketUrl("danmaku", "danmaku/ws/20038"))) << watcher.error();
  auto create = [&](const std::string& content, const char* token) {
    Form form = {{"_token", token}, {"content", content}, {"res_id", "20038"}, {"t", "1"}};
    form["_sign"] = services::communitySignature(form, "create", false);
    return postRawForm("danmaku", "danmaku/create", form);
  };
  const long long before = count("danmaku_items");
  for (const std::string& content : {kNotUtf8, kContinuationFlood.substr(0, 9000), repeated("弹", 301)}) {
    auto reply = create(content, kPlayer1);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(code(reply), 0) << reply.body;
  }
  EXPECT_EQ(count("danmaku_items"), before);
  ASSERT_EQ(code(create(repeated("弹", 300), kPlayer2)), 1);
  std::string frame;
  bool binary = false;
  ASSERT_TRUE(watcher.read(frame, binary));
  EXPECT_EQ(json::parse(frame)["data"][0]["content"], repeated("弹", 300));

  // One account sends at most two a second.
  int accepted = 0;
  for (int i = 0; i < 6; ++i) accepted += code(create("第" + std::to_string(i) + "条", kPlayer1)) == 1;
  EXPECT_EQ(accepted, 2);
  services->setClockSkew(1.5);
  EXPECT_EQ(code(create("又一条", kPlayer1)), 1);
}

// 100 reports once took 93.5 MB without a login, 100 task reports 178 MB.
TEST_F(HostileTextsTest, ActsAnyoneMayRepeatAreLimitedPerAddressAndPerAccount) {
  auto report = [&](const std::string& token) {
    return code(act("TvqApp", "create_report", {{"type", "feed"}, {"object_id", "3"}, {"content", "刷屏"}},
                    Signed::Encoded, token));
  };
  const long long reports = count("community_reports");
  int byAccount = 0, anonymous = 0, busy = 0;
  for (int i = 0; i < 10; ++i) (report(kPlayer1) == 1 ? byAccount : busy)++;
  for (int i = 0; i < 100; ++i) (report("") == 1 ? anonymous : busy)++;
  EXPECT_EQ(byAccount, 5);
  EXPECT_EQ(byAccount + anonymous, 20);  // the address's share
  EXPECT_EQ(busy, 90);
  EXPECT_EQ(count("community_reports"), reports + 20);
  auto kept = rows("SELECT uid FROM community_reports WHERE uid IS NOT NULL");
  EXPECT_EQ(kept.size(), 5u);
  EXPECT_EQ(kept[0]["uid"], 1001);  // the reporter's uid, when a token came

  auto task = [&](const std::string& action, const std::string& token) {
    return code(act("TvqAppTask", "do_custom_task", {{"action", action}}, Signed::Plain, token));
  };
  const long long tasks = count("community_task_done");
  int taken = 0;
  for (int i = 0; i < 40; ++i) taken += task("account_" + std::to_string(i), kPlayer2) == 1;
  EXPECT_EQ(taken, 30);
  for (int i = 0; i < 100; ++i) taken += task("anonymous_" + std::to_string(i), "") == 1;
  EXPECT_EQ(taken, 60);
  EXPECT_EQ(count("community_task_done"), tasks + 60);

  // A new window takes them again.
  services->setClockSkew(601);
  EXPECT_EQ(report(""), 1);
  EXPECT_EQ(task("later", ""), 1);
}

// The other services' short fields: the push SDK's application key and tags, the account API's
// device id (kept beside every login token).
TEST_F(HostileTextsTest, TheOtherServicesBoundTheirStoredFieldsToo) {
  const std::string device = "abababababababababababab", install = "install-0000000000000001";
  auto longKey = post("push", "v1/register",
                      json{{"appKey", std::string(65, 'k')}, {"deviceToken", device}, {"installId", install}}.dump(),
                      {{"Content-Type", "application/json"}});
  EXPECT_EQ(longKey.status, 400) << longKey.body;
  auto registered = postRawForm("push", "v1/register", {{"appKey", kNotUtf8}, {"deviceToken", device}, {"installId", install}});
  EXPECT_EQ(registered.status, 400);
  EXPECT_TRUE(rows("SELECT * FROM push_devices").empty());

  Form bind = {{"account", "kestrel01"}, {"appId", "newtvqapp"}, {"uuid", std::string(100000, 'u')},
               {"password", NSDataAdditions::base64String(NSDataAdditions::MD5Digest("kestrel-pass-01"))}};
  bind["sign"] = services::pairSignature(bind, "bind", true, "kEstr3lAcc0unt5k");
  auto bound = postForm("account", "api/bind", bind);
  EXPECT_EQ(code(bound), 0) << bound.body;
  EXPECT_TRUE(rows("SELECT * FROM account_tokens WHERE length(uuid) > 64").empty());
}

}  // namespace stored_texts_test
