// Danmaku items as the list, the live channel and the player read them: the colour and author
// rules, malformed items left out, the forms of a live message, and the live channel's
// address.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/media/data/barrage_item_model.h"
#include "kestrel/media/data/tvq_danmaku_manager.h"
#include "kestrel/media/data/vr_xml_parse.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;

class OneAccount : public AccountSession {
 public:
  explicit OneAccount(std::optional<std::string> account) : account_(std::move(account)) {}
  bool isLogin() const override { return account_.has_value(); }
  std::optional<std::string> currentAccount() const override { return account_; }
  std::optional<std::string> loginToken() const override { return account_ ? std::optional<std::string>("t") : std::nullopt; }
  void showLogin(const std::shared_ptr<ui::ViewController>&, std::function<void(bool)>) override {}

 private:
  std::optional<std::string> account_;
};

class DanmakuItemsTest : public test::KestrelTest {
 protected:
  void TearDown() override {
    AccountSession::install(nullptr);
    KestrelTest::TearDown();
  }
};

TEST_F(DanmakuItemsTest, ColourTextsReadAsSixHexDigits) {
  struct Case {
    json fc;
    int r, g, b;
  } cases[] = {
      {"ff0000", 255, 0, 0},   {"ff", 0, 0, 255},       {"00ff00aa", 0, 255, 0},
      {"zz10ff", 0, 16, 255},  {"", 0, 0, 0},           {16711680, 255, 255, 255},
      {nullptr, 255, 255, 255}, {json::array(), 255, 255, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fc.dump());
    BarrageItemModel item;
    ASSERT_TRUE(item.fill({{"t", 1}, {"fc", c.fc}}));
    EXPECT_EQ(item.color, ui::Color::rgb255(c.r, c.g, c.b));
  }
}

TEST_F(DanmakuItemsTest, OwnItemsMalformedItemsAndFieldForms) {
  const json items = json::array({
      {{"t", "2.5"}, {"mode", "5"}, {"content", "上"}, {"uid", "player1"}, {"id", 7}},
      {{"t", 3}, {"content", 42}, {"uid", "someone"}},
      {{"t", "soon"}, {"content", "no time"}},
      "not an item",
      {{"content", "no time at all"}},
  });
  AccountSession::install(std::make_shared<OneAccount>("player1"));
  auto read = BarrageItemModel::itemsFromJSON(items);
  ASSERT_EQ(read.size(), 3u);  // "soon" and the string are left out; an absent time is 0
  EXPECT_DOUBLE_EQ(read[0]->time, 2.5);
  EXPECT_EQ(read[0]->style, BarrageItemModel::kTop);
  EXPECT_EQ(read[0]->barrageId, "7");
  EXPECT_TRUE(read[0]->isMyOwnDanmaku);
  EXPECT_EQ(read[1]->content, "42");
  EXPECT_FALSE(read[1]->isMyOwnDanmaku);
  EXPECT_DOUBLE_EQ(read[2]->time, 0);

  // Nobody logged in: no item is the player's own; a numeric author changes nothing.
  AccountSession::install(std::make_shared<OneAccount>(std::nullopt));
  EXPECT_FALSE(BarrageItemModel::itemsFromJSON(items)[0]->isMyOwnDanmaku);
  BarrageItemModel own;
  own.isMyOwnDanmaku = true;
  own.setAutherId(1001);
  EXPECT_TRUE(own.isMyOwnDanmaku);
  EXPECT_EQ(own.autherId, "1001");

  // A passport id in text is the author too; a number is kept only as the passport id.
  AccountSession::install(std::make_shared<OneAccount>("player1"));
  BarrageItemModel passport;
  passport.setPassport_id(2002);
  EXPECT_EQ(passport.autherId, "");
  passport.setPassport_id("player1");
  EXPECT_EQ(passport.autherId, "player1");
  EXPECT_TRUE(passport.isMyOwnDanmaku);
}

TEST_F(DanmakuItemsTest, LiveMessagesReachTheHandlerOnlyWithCodeOne) {
  auto manager = TVQDanmakuManager::sharedManager();
  std::vector<size_t> heard;
  manager->setupDanmakuSessionWithSourceId("20038", [&](const std::vector<BarrageItemPtr>& items) {
    heard.push_back(items.size());
  });
  manager->receiveMessage(R"({"code": 1, "data": []})", false);
  manager->receiveMessage(R"({"code": "1", "data": [{"t": 1, "content": "a"}, {"t": 2, "content": "b"}]})", false);
  manager->receiveMessage(R"({"code": 0, "data": [{"t": 1}]})", false);
  manager->receiveMessage(R"({"code": 1, "data": [{"t": 1}]})", true);
  manager->receiveMessage("not json", false);
  manager->receiveMessage(std::string(100000, '[') + std::string(100000, ']'), false);
  // A code beyond the integers is no 1 (and no fault); a whole number written as a fraction is.
  manager->receiveMessage(R"({"code": 1e300, "data": []})", false);
  manager->receiveMessage(R"({"code": -1e300, "data": []})", false);
  manager->receiveMessage(R"({"code": 1.0, "data": [{"t": 1}]})", false);
  EXPECT_EQ(heard, (std::vector<size_t>{0, 2, 1}));

  // Opening another channel drops both handlers of the first.
  manager->setSocketFailedBlock([](const base::Error&) {});
  manager->setupDanmakuSessionWithSourceId("20039", nullptr);
  EXPECT_FALSE(manager->socketFailedBlock());
  manager->receiveMessage(R"({"code": 1, "data": []})", false);
  EXPECT_EQ(heard.size(), 3u);
  manager->closeSocket();
}

TEST_F(DanmakuItemsTest, LiveChannelAddressChangesOnlyTheScheme) {
  struct Case {
    const char* base;
    const char* id;
    const char* address;
  } cases[] = {
      {"http://127.0.0.1:9101/", "20038", "ws://127.0.0.1:9101/danmaku/ws/20038"},
      {"https://127.0.0.1:4443", "20038", "wss://127.0.0.1:4443/danmaku/ws/20038"},
      {"https://httpbin.example/", "http42", "wss://httpbin.example/danmaku/ws/http42"},
      {"https://host/", "a/../b?c", "wss://host/danmaku/ws/a%2F..%2Fb%3Fc"},
  };
  for (const auto& c : cases) EXPECT_EQ(TVQDanmakuManager::liveChannelAddress(c.base, c.id), c.address) << c.id;
}

}  // namespace

namespace {

// The XML danmaku file: items in document order from each "d" element's "p" fields and text.
TEST_F(DanmakuItemsTest, AnXMLDanmakuFileGivesItsItemsInDocumentOrder) {
  AccountSession::install(std::make_shared<OneAccount>("player1"));
  const std::string document = R"(<?xml version="1.0" encoding="UTF-8"?>
<i>
  <chatserver>danmaku.example</chatserver>
  <d p="0.4,1,25,16711680,1699950037,0,viewer1,101">前方高能！</d>
  <d p="2.5,5,25,255,1699950074,1,player1,102">顶部 &amp; 居中</d>
  <d p="3,4,25,16777215,1699950111,0,viewer3,103">
</d>
  <d p="4,1,25">fields missing</d>
  <d p="5,1,25,0,1699950200,0,viewer4,105"></d>
</i>)";
  auto parse = std::make_shared<VRXMLParse>();
  parse->startWithDocument(document);
  const auto& items = parse->barragesArray();
  ASSERT_EQ(items.size(), 4u);  // the one with three fields is left out
  EXPECT_DOUBLE_EQ(items[0]->time, 0.4);
  EXPECT_EQ(items[0]->style, 1);
  EXPECT_EQ(items[0]->content, "前方高能！");
  EXPECT_EQ(items[0]->color, ui::Color::rgb255(255, 0, 0));
  EXPECT_EQ(items[0]->creatTime, "1699950037");
  EXPECT_EQ(items[0]->barrageId, "101");
  EXPECT_FALSE(items[0]->isMyOwnDanmaku);
  EXPECT_EQ(items[1]->style, BarrageItemModel::kTop);
  EXPECT_EQ(items[1]->content, "顶部 & 居中");
  EXPECT_EQ(items[1]->color, ui::Color::rgb255(0, 0, 255)) << "255 is \"ff\", read as 0000ff";
  EXPECT_EQ(items[1]->poolMode, 1);
  EXPECT_TRUE(items[1]->isMyOwnDanmaku);
  EXPECT_EQ(items[2]->content, VRXMLParse::kLineBreakContent);
  EXPECT_EQ(items[3]->content, "");
  EXPECT_EQ(items[3]->color, ui::Color::rgb255(0, 0, 0));

  // A malformed document keeps what came before the fault.
  parse->startWithDocument(R"(<i><d p="1,1,25,255,0,0,a,1">一</d><d p="2,1,25,255,0,0,b,2">二</i>)");
  ASSERT_EQ(parse->barragesArray().size(), 1u);
  EXPECT_EQ(parse->barragesArray()[0]->content, "一");

  // From the bundle, by a resource name without an extension.
  auto config = base::Sandbox::config();
  config.resourcesDir = base::files::join(root(), "bundle");
  base::files::createDirectories(config.resourcesDir);
  base::Sandbox::configure(config);
  ASSERT_TRUE(base::files::writeAtomic(base::files::join(config.resourcesDir, "danmaku_sample"), document));
  EXPECT_EQ(BarrageItemModel::barrageItemsArrayWithXMLName("danmaku_sample").size(), 4u);
  EXPECT_TRUE(BarrageItemModel::barrageItemsArrayWithXMLName("no_such_file").empty());
}

}  // namespace
