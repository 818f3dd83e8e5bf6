// The video player over a sample video of kestrel-services: it plays, shows the listed danmaku
// against the play position, sends one that shows at once with the own-item border and whose
// echo is skipped once, reopens the live channel the server closed, and reports the position
// when it closes; two quick taps on send send one danmaku; its shake logo opens the lottery
// overlay and shaking follows the overlay.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/common/orientations.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/media/data/barrage_item_model.h"
#include "kestrel/media/data/tvq_danmaku_manager.h"
#include "kestrel/media/player/movie_container_viewer.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/config.h"
#include "platform/media/video/video_player.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/system_keyboard_view.h"
#include "services/core/faults.h"
#include "services/kestrel_services.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/services.h"

namespace {

class Opener : public ui::ViewController, public MovieContainerViewerDelegate {
 public:
  void didDismissMovieContainerViewerReadDuration(MovieContainerViewer&, double seconds) override { read = seconds; }
  std::optional<double> read;
};

class MoviePlayerTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    registerCoreModels();
    installShellAccountSession();
    services = test::startServices(root());
    ASSERT_TRUE(services);
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = "player1";
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken("seed-token-player1", "player1");
    opener = std::make_shared<Opener>();
    window->setRootViewController(opener);
    player = MovieContainerViewer::movieViewControllerWithContentPath(
        base::Config::serviceAddress("media") + "media/video-1.mp4", {});
    player->sourceId = "20038";
    player->setDelegate(opener);
    opener->presentViewController(player, false);
    runUntilIdle();
  }
  std::unique_ptr<services::KestrelServices> services;
  std::shared_ptr<Opener> opener;
  std::shared_ptr<MovieContainerViewer> player;
};

TEST_F(MoviePlayerTest, PlaysShowsSendsAndReopens) {
  EXPECT_TRUE(allowAllOrientations());
  ASSERT_TRUE(runUntil([&] { return player->player()->isPlaying() && !player->danmakuDataArray().empty(); }));
  auto socket = TVQDanmakuManager::sharedManager()->danmakuSocket();
  ASSERT_TRUE(runUntil([&] { return socket->readyState() == net::WebSocket::Open; }));
  EXPECT_DOUBLE_EQ(player->player()->duration(), 12);
  auto overlay = player->moviePlayerBarrageView();
  // The danmaku fly between the bars, clear of the close and heart buttons and the status bar.
  EXPECT_GE(overlay->frame().minY(), player->moviePlaerTopBarView()->frame().maxY());
  EXPECT_LE(overlay->frame().maxY(), player->moviePlayerBottomBarView()->frame().minY());
  for (int i = 0; i < 4; ++i) advance(0.5);
  EXPECT_FALSE(overlay->subviews().empty());  // the items of the first two seconds
  EXPECT_GT(player->lastTimePoint(), 1.5);

  // Send: shown at once with the border; the echo comes back marked to be skipped once.
  size_t listed = player->danmakuDataArray().size();
  advance(0.25);  // between two samples, past the last one
  player->didSendBarrage("我来了");
  // The send's reply puts the own item up, and the echo comes on the live channel: the two
  // come in either order. Other items may join the overlay too: the sent one is found by its text.
  std::shared_ptr<VRBarrageView> own;
  auto shownOwn = [&] {
    for (const auto& view : overlay->subviews()) {
      auto item = std::dynamic_pointer_cast<VRBarrageView>(view);
      if (item && item->textLabel()->text() == "我来了") own = item;
    }
    return own != nullptr;
  };
  ASSERT_TRUE(runUntil([&] { return shownOwn() && player->danmakuDataArray().size() == listed + 1; }));
  EXPECT_DOUBLE_EQ(own->layer()->borderWidth(), 1);
  auto echo = player->danmakuDataArray().front();
  EXPECT_EQ(echo->content, "我来了");
  EXPECT_TRUE(echo->hasShowed);
  for (int i = 0; i < 3; ++i) advance(0.5);
  EXPECT_FALSE(echo->hasShowed);  // passed once without being placed

  // The server closes the live channel: it is opened again 3 seconds later.
  services->injectFault("danmaku", {services::Fault::Kind::CloseWebSocket, 1, "1011"});
  TVQDanmakuManager::sendDanmakuWithParameters(
      {{"_token", "seed-token-player1"}, {"content", "x"}, {"res_id", "20038"}, {"t", 1}}, nullptr, nullptr);
  ASSERT_TRUE(runUntil([&] { return socket->readyState() == net::WebSocket::Closed; }));
  advance(3);
  auto reopened = TVQDanmakuManager::sharedManager()->danmakuSocket();
  ASSERT_NE(reopened, socket);
  ASSERT_TRUE(runUntil([&] { return reopened->readyState() == net::WebSocket::Open; }));

  // Closing reports where the video was.
  double position = player->player()->currentPlaybackTime();
  player->doneDidTouch();
  advance(1);
  runUntilIdle();
  ASSERT_TRUE(opener->read.has_value());
  EXPECT_NEAR(*opener->read, position, 0.01);
  EXPECT_GT(*opener->read, 1);
  EXPECT_EQ(player->supportedInterfaceOrientations(), ui::OrientationMask::Portrait);
}

// A closed player freed only after the next one opened (a reply held it) leaves the next one's
// live channel open; the next one, freed, closes its own.
TEST_F(MoviePlayerTest, AClosedPlayerFreedLateLeavesTheNextPlayersChannelOpen) {
  auto manager = TVQDanmakuManager::sharedManager();
  ASSERT_TRUE(runUntil([&] { return manager->danmakuSocket() && manager->danmakuSocket()->readyState() == net::WebSocket::Open; }));
  ASSERT_TRUE(ui::input::tap(player->moviePlaerTopBarView()->closeButton()));
  advance(1);
  runUntilIdle();
  ASSERT_FALSE(opener->presentedViewController());

  auto next = MovieContainerViewer::movieViewControllerWithContentPath(
      base::Config::serviceAddress("media") + "media/video-2.mp4", {});
  next->sourceId = "20039";
  opener->presentViewController(next, false);
  auto channel = manager->danmakuSocket();
  ASSERT_TRUE(runUntil([&] { return channel && channel->readyState() == net::WebSocket::Open; }));
  std::weak_ptr<MovieContainerViewer> first = player;
  player.reset();
  runUntilIdle();
  ASSERT_TRUE(first.expired());
  EXPECT_EQ(manager->danmakuSocket(), channel);
  EXPECT_EQ(channel->readyState(), net::WebSocket::Open);

  opener->dismissViewController(false);
  next.reset();
  runUntilIdle();
  EXPECT_FALSE(manager->danmakuSocket());
}

// Two quick taps on the keyboard's send key while the server is slow send one danmaku; the
// send's end, refused or not, frees the key.
TEST_F(MoviePlayerTest, TwoQuickTapsOnSendSendOneDanmaku) {
  // The danmaku list is in: the faults below are for the sends.
  ASSERT_TRUE(runUntil([&] { return player->player()->isPlaying() && !player->danmakuDataArray().empty(); }));
  ASSERT_TRUE(ui::input::tap(player->moviePlayerBottomBarView()->favoritesButton()));
  auto field = player->moviePlayerBarrageInputView()->inputTextField();
  ASSERT_TRUE(runUntil([&] { return field->isFirstResponder(); }));
  ASSERT_TRUE(ui::input::typeText("稳住"));
  auto keyboard = std::dynamic_pointer_cast<ui::SystemKeyboardView>(ui::Keyboard::shared().systemKeyboardView());
  ASSERT_TRUE(keyboard && keyboard->key("send"));
  const auto send = ui::input::screenPoint(*keyboard, keyboard->key("send")->frame.center());
  auto sent = [&] { return test::requestsTaken(*services, "danmaku/create"); };
  auto notice = [&] {
    auto hud = ui::ProgressHUD::HUDForView(window);
    return hud && hud->isShowing() ? hud->labelText().value_or("") : std::string();
  };

  // Refused late: one request; the text and the keyboard stay for another try.
  services->injectFault("danmaku", {services::Fault::Kind::Delay, 1, "0.5"});
  services->injectFault("danmaku", {services::Fault::Kind::Refuse, 1, "稍后再试"});
  ui::input::tapAt(send, 2);
  ASSERT_TRUE(runUntil([&] { return notice() == MovieContainerViewer::kSendFailedText; }));
  EXPECT_EQ(sent(), 1);
  EXPECT_EQ(field->text(), "稳住");
  ASSERT_TRUE(field->isFirstResponder());

  services->injectFault("danmaku", {services::Fault::Kind::Delay, 1, "0.5"});
  ui::input::tapAt(send, 2);
  ASSERT_TRUE(runUntil([&] { return field->text().empty(); }));
  EXPECT_EQ(sent(), 2);
}

// The listed danmaku are in before the positions are played: what the window shows is the live
// item and the listed ones due in it, whenever the list came.
TEST_F(MoviePlayerTest, ASeekShowsNothingAndTheWindowStartsAgain) {
  ASSERT_TRUE(runUntil([&] { return !player->danmakuDataArray().empty(); }));
  auto item = std::make_shared<BarrageItemModel>();
  item->time = 5;
  item->content = "跳过";
  player->receiveLiveItems({item});
  auto overlay = player->moviePlayerBarrageView();
  auto shownTexts = [&] {
    std::multiset<std::string> texts;
    for (const auto& view : overlay->subviews()) {
      if (auto shown = std::dynamic_pointer_cast<VRBarrageView>(view)) texts.insert(shown->textLabel()->text());
    }
    return texts;
  };
  player->movieDidPlayToTimePoint(0.5);
  const auto before = shownTexts();
  player->movieDidPlayToTimePoint(6);  // a jump: nothing shown
  EXPECT_DOUBLE_EQ(player->lastTimePoint(), 6);
  EXPECT_EQ(shownTexts(), before);
  player->movieDidPlayToTimePoint(4.5);  // back again: nothing
  EXPECT_EQ(shownTexts(), before);
  player->movieDidPlayToTimePoint(5);  // the window (4.5, 5] holds the item and the listed ones due then
  auto expected = before;
  for (const auto& listed : player->danmakuDataArray()) {
    // Special items are not flown.
    if (listed->time > 4.5 && listed->time <= 5 && listed->style != BarrageItemModel::kSpecial) {
      expected.insert(listed->content);
    }
  }
  EXPECT_EQ(expected.count("跳过"), before.count("跳过") + 1);
  EXPECT_EQ(shownTexts(), expected);
}

TEST_F(MoviePlayerTest, TheShakeLogoOpensTheLotteryOverlayAndShakingFollowsIt) {
  runUntilIdle();  // the first lottery poll has its reply
  auto logo = player->shakeLogoImageView();
  auto overlay = player->playerLotteryView();
  auto bounds = player->view()->bounds();
  EXPECT_EQ(logo->superview(), player->view());
  EXPECT_EQ(player->view()->subviews().back(), overlay);  // above the bars and the logo
  EXPECT_DOUBLE_EQ(logo->frame().maxX(), bounds.size.width - 12);
  EXPECT_DOUBLE_EQ(logo->frame().midY(), bounds.midY());
  EXPECT_FALSE(logo->isHidden());
  EXPECT_TRUE(overlay->isHidden());
  EXPECT_FALSE(player->isShakeEnabled());

  auto result = [](long status, bool win) {
    auto item = std::make_shared<TVQGameShakeLotteryInfoItem>();
    item->lottery_status = ModelValue::integer(status);
    item->is_win = win;
    return item;
  };
  auto report = [&](long status, bool win) {
    player->didLotteryStatusChanged(result(status, win), 1);
    runUntilIdle();
  };
  // Until the logo is tapped nothing pops up and shaking stays off.
  report(2, false);
  EXPECT_TRUE(overlay->isHidden());
  report(1, false);
  EXPECT_EQ(overlay->status(), 1u);
  EXPECT_FALSE(player->isShakeEnabled());

  // A tap on the logo shows the running lottery and takes shakes; the bars stay as they were.
  ASSERT_TRUE(ui::input::tap(logo));
  runUntilIdle();
  EXPECT_TRUE(player->hasShakeModeEnable);
  EXPECT_FALSE(overlay->isHidden());
  EXPECT_TRUE(player->isShakeEnabled());
  EXPECT_FALSE(player->isHUDHidden());

  // A tap on the picture hides the bars and flips the logo; the shown overlay keeps shaking on.
  ui::input::tapAt(ui::Point(bounds.size.width / 4, bounds.size.height / 2));
  advance(0.5);
  EXPECT_TRUE(player->isHUDHidden());
  EXPECT_TRUE(logo->isHidden());
  EXPECT_TRUE(player->isShakeEnabled());

  // A win shows its picture and stops shaking; the overlay's close button hides it.
  report(1, true);
  EXPECT_FALSE(overlay->isHidden());
  EXPECT_TRUE(overlay->isWin());
  EXPECT_FALSE(player->isShakeEnabled());
  overlay->hideLotteryView();
  player->setPlayerLotteryViewVisible();
  EXPECT_FALSE(logo->isHidden());
  EXPECT_FALSE(player->isShakeEnabled());
}

}  // namespace
