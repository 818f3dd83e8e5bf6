// The QR-code login against kestrel-services: another client opens a session, the scanner
// reads its code from the camera stand-in (a QR picture made with libqrencode, or the picture
// file of the services' QR-login page), the player picks the account, then refuses or confirms;
// a code that is not a login code is refused on the spot, and one read is handled at a time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/security/controllers/tvq_zbar_controllers.h"
#include "kestrel/security/network/tvq_dimension_manager.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/net/transport.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/testing/input.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "tests/kestrel/security/views/security_test_support.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/qr_picture.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;
using User = TVQGameChannelUserProfileChannelUserInfoModel;

ui::ImagePtr qrImage(const std::string& text) { return ui::Image::withBitmap(testing_support::qrPicture(text)); }

// What the camera sees: whatever the test holds up.
class HeldUp : public media::FrameSource {
 public:
  ui::ImagePtr frame(long) override { return picture; }
  ui::ImagePtr picture;
};

class QrLoginTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    installShellAccountSession();
    services = test::startServices(root());
    ASSERT_TRUE(services);
    base::Config::set("activity.public_key", base::files::join(root(), "services/activity-public.pem"));
    camera = std::make_shared<HeldUp>();
    media::Camera::setAuthorizationStatus(media::CaptureAuthorizationStatus::Authorized);
    media::Camera::install(camera);
    for (const char* account : {"kestrel01", "kestrel02"}) logIn(account);
  }
  void TearDown() override {
    services.reset();
    UIKitTest::TearDown();
  }

  // A login token the account API issued, kept by the app.
  void logIn(const std::string& account) {
    std::string token = "qr-token-" + account;
    services->context().store().run("INSERT INTO account_tokens (token, account, uuid, expires) VALUES (?, ?, ?, ?)",
                                    {token, account, "device", 4102444800.0});
    auto user = std::make_shared<User>();
    user->account = account;
    auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
    accounts->addUsetItem(user);
    if (!accounts->currentUser()) accounts->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken(token, account);
  }
  std::vector<std::shared_ptr<User>> bound() { return TVQGameUserAccountManager::sharedUserAccountManager()->usersArray(); }

  // The other client: a new session, its code held up to the camera.
  json openSession() {
    json reply;
    TVQGameDornellAPI::manager()->POST(
        "qrlogin/session", json{{"game", "rk7gc"}}, [&](auto, const json& r) { reply = r; },
        [&](auto, const base::Error&) { reply = json{{"status", -1}}; });
    EXPECT_TRUE(runUntil([&] { return !reply.is_null(); }));
    EXPECT_EQ(reply.value("status", 0), 1);
    return reply;
  }
  std::string sessionState(const std::string& cid) {
    auto rows = services->context().store().query("SELECT state, account FROM qr_sessions WHERE cid = ?", {cid});
    return rows.empty() ? "" : rows[0]["state"].get<std::string>() + ":" + rows[0].value("account", std::string());
  }

  // Lets frames be taken and answers arrive until `done` holds.
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 300; ++i) {
      advance(0.05);
      if (runUntil(done, 0.02)) return true;
    }
    return false;
  }

  std::shared_ptr<TVQZbarIos7ViewController> openScanner() {
    auto scanner = std::make_shared<TVQZbarIos7ViewController>(bound());
    navigation = showInNavigation(scanner);
    settle();
    return scanner;
  }
  std::shared_ptr<TVQZbarLoginViewController> confirmation() {
    return std::dynamic_pointer_cast<TVQZbarLoginViewController>(navigation->topViewController());
  }
  static std::string noticeText(const ui::ViewPtr& view) {
    auto hud = ui::ProgressHUD::HUDForView(view);
    return hud && hud->labelText() ? *hud->labelText() : "";
  }

  std::unique_ptr<services::KestrelServices> services;
  std::shared_ptr<HeldUp> camera;
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(QrLoginTest, ScanChooseTheAccountRefuseThenConfirm) {
  auto first = openSession();
  camera->picture = qrImage(first["code"]);
  auto scanner = openScanner();
  EXPECT_EQ(scanner->zbarView()->selectAccountButton()->title(ui::ControlState::Normal), "kestrel01");

  // The code stays in front of the camera while the login request runs: one read, one page.
  ASSERT_TRUE(waitFor([&] { return confirmation() != nullptr; }));
  waitFor([] { return false; });  // more frames
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_EQ(confirmation()->snLabel()->text(), "序列号：" + std::to_string(first["serial"].get<long>()));
  EXPECT_EQ(sessionState(first["cid"]), "scanned:kestrel01");
  EXPECT_TRUE(test::shootWindow(*window, "qr_confirmation"));

  // Refusing goes back to the scanner, which reads again: "取消" tapped twice while the refusal
  // is held back refuses once.
  camera->picture = nullptr;
  const long refusals = test::requestsTaken(*services, "qrlogin_confirm");
  services->injectFault("activity", services::Fault{services::Fault::Kind::Delay, 2, "1"});
  ASSERT_TRUE(ui::input::tap(confirmation()->navigationItem()->rightBarButtonItem()->view(), 2));
  ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == scanner; }));
  waitFor([] { return false; });  // a second refusal would have its reply by now
  EXPECT_EQ(test::requestsTaken(*services, "qrlogin_confirm") - refusals, 1);
  EXPECT_EQ(sessionState(first["cid"]), "refused:kestrel01");

  // The second login goes with the account the player picks.
  camera->picture = qrImage(first["code"]);
  waitFor([] { return false; });
  EXPECT_TRUE(test::shootWindow(*window, "qr_scanner"));
  camera->picture = nullptr;
  scanner->zbarView()->selectAccountButtonClicked();
  runUntilIdle();
  auto sheets = ui::AlertPanel::visiblePanels();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]->title(), "选择登录帐号\nkestrel01");
  long pick = -1;
  for (long i = 0; i < sheets[0]->numberOfButtons(); ++i) {
    if (sheets[0]->buttonTitleAtIndex(i) == "kestrel02") pick = i;
  }
  sheets[0]->tapButtonAtIndex(pick);
  settle();
  EXPECT_EQ(scanner->zbarView()->selectAccountButton()->title(ui::ControlState::Normal), "kestrel02");

  auto second = openSession();
  camera->picture = qrImage(second["code"]);
  ASSERT_TRUE(waitFor([&] { return confirmation() != nullptr; }));
  advance(ui::NavigationController::kTransitionDuration);  // slid in: it takes taps
  runUntilIdle();
  ASSERT_TRUE(ui::input::tap(confirmation()->confirmButton()));
  ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 1; }));
  EXPECT_EQ(sessionState(second["cid"]), "confirmed:kestrel02");
}

// Back from a refusal with the code still in front of the camera, the scanner does not send it
// again (the server would only say it was used, every few seconds); the same code taken away and
// held up again is read, and so is a new one.
TEST_F(QrLoginTest, ACodeAnsweredIsNotSentAgainWhileItStaysInView) {
  auto logins = [&] { return test::requestsTaken(*services, "api/qrlogin") - test::requestsTaken(*services, "api/qrlogin_confirm"); };
  auto first = openSession();
  camera->picture = qrImage(first["code"]);
  auto scanner = openScanner();
  ASSERT_TRUE(waitFor([&] { return confirmation() != nullptr; }));
  advance(ui::NavigationController::kTransitionDuration);  // slid in: it takes taps
  runUntilIdle();
  const long sent = logins();
  ASSERT_TRUE(ui::input::tap(confirmation()->navigationItem()->rightBarButtonItem()->view()));
  ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == scanner; }));
  waitFor([] { return false; });  // frames for a while, the code in view all along
  EXPECT_EQ(logins(), sent);
  EXPECT_EQ(noticeText(scanner->view()), "");

  camera->picture = nullptr;
  waitFor([] { return false; });
  camera->picture = qrImage(first["code"]);
  ASSERT_TRUE(waitFor([&] { return logins() == sent + 1; }));
  EXPECT_TRUE(waitFor([&] { return noticeText(scanner->view()) == "二维码已被使用"; }));

  auto second = openSession();
  camera->picture = qrImage(second["code"]);
  ASSERT_TRUE(waitFor([&] { return confirmation() != nullptr; }));
  EXPECT_EQ(logins(), sent + 2);
}

// The scanner shown again after another page made kestrel02 current names kestrel02 on its
// account button, the account a read code logs in.
TEST_F(QrLoginTest, ShownAgainForAnotherAccountTheAccountButtonNamesThatAccount) {
  auto scanner = openScanner();
  ASSERT_EQ(scanner->zbarView()->selectAccountButton()->title(ui::ControlState::Normal), "kestrel01");
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  settle();
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  accounts->setCurrentUser(bound().at(1));
  TVQGameUserManager::shareUserManager()->setupToken("qr-token-kestrel02", "kestrel02");
  navigation->popViewController(false);
  settle();
  EXPECT_EQ(scanner->zbarView()->selectAccountButton()->title(ui::ControlState::Normal), "kestrel02");
}

// What a browser gets from the activity server (after its redirects): the reply.
net::RawReply browse(const std::string& path) {
  net::Request request;
  request.url = base::Config::serviceAddress("activity") + path;
  auto reply = std::make_shared<std::optional<net::RawReply>>();
  net::sendRawRequest(request, [reply](const net::RawReply& r) { base::RunLoop::main().async([reply, r] { *reply = r; }); });
  base::RunLoop::main().runUntil([reply] { return reply->has_value(); }, 20);
  return reply->value_or(net::RawReply{});
}

// The computer's side as a person meets it: the services' QR-login page, its picture saved as a
// file and held up to the camera (as `kestrel --camera FILE` does); the page then says who
// logged in.
TEST_F(QrLoginTest, ThePictureOfTheServicesLoginPageHeldUpToTheCameraLogsIn) {
  auto page = browse("app/qrlogin/");
  ASSERT_EQ(page.response.statusCode, 200) << page.body;
  std::smatch picture;
  ASSERT_TRUE(std::regex_search(page.body, picture, std::regex(R"re(src="(code\.png\?cid=[0-9a-f]+)")re"))) << page.body;
  EXPECT_NE(page.body.find("请用手机上的“扫码登录”扫描二维码"), std::string::npos);
  auto png = browse("app/qrlogin/" + picture[1].str());
  ASSERT_EQ(png.response.mimeType(), "image/png");
  const std::string file = base::files::join(root(), "login-code.png");
  ASSERT_TRUE(base::files::writeAtomic(file, png.body));

  std::string problem;
  auto held = media::FrameSource::file(file, &problem);
  ASSERT_TRUE(held) << problem;
  media::Camera::install(held);
  openScanner();
  ASSERT_TRUE(waitFor([&] { return confirmation() != nullptr; }));
  advance(ui::NavigationController::kTransitionDuration);  // slid in: it takes taps
  runUntilIdle();
  ASSERT_TRUE(ui::input::tap(confirmation()->confirmButton()));
  ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 1; }));
  const std::string pageAddress = page.response.url.substr(base::Config::serviceAddress("activity").size());
  auto after = browse(pageAddress);
  EXPECT_NE(after.body.find("已登录：kestrel01"), std::string::npos) << after.body;
  EXPECT_EQ(after.body.find("http-equiv=\"refresh\""), std::string::npos);  // the state is final
}

TEST_F(QrLoginTest, ACodeThatIsNoLoginCodeIsRefusedOnTheSpot) {
  camera->picture = qrImage("https://example.com/not-a-login");
  auto scanner = openScanner();
  ASSERT_TRUE(waitFor([&] { return noticeText(scanner->view()) == TVQDimensionManager::kUnsupportedCode; }));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  // Scanning goes on once the notice is gone: a login code now held up is read.
  auto session = openSession();
  camera->picture = qrImage(session["code"]);
  ASSERT_TRUE(waitFor([&] { return confirmation() != nullptr; }));
}

TEST_F(QrLoginTest, OnlyThePublishersLoginCodesAreAccepted) {
  auto manager = TVQDimensionManager::sharedManager();
  const std::pair<const char*, bool> cases[] = {
      {R"({"cid":"c1","game":"rk7gc","type":1})", true},
      {R"({"cid":7,"game":"rk7gc","type":1})", false},
      {R"({"cid":"c1","type":1})", false},
      {R"({"cid":"c1","game":"rk7gc"})", false},
      {R"({"cid":"c1","game":"rk7gc","type":"1"})", false},
      {R"(["c1","rk7gc",1])", false},
      {"plain text", false},
      {"", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(manager->isValid(text), valid) << text;
    if (valid) continue;
    // Answered at once, before anything could travel.
    std::optional<std::int32_t> status;
    std::optional<std::string> message;
    manager->requestQrlogin(text, [&](auto, auto, std::int32_t s, const auto& m) { status = s, message = m; });
    EXPECT_EQ(status, 2) << text;
    EXPECT_EQ(message, TVQDimensionManager::kUnsupportedCode) << text;
  }
  // A confirmation for a login that never started is the server's failure, with its tips.
  std::optional<std::int32_t> status;
  std::optional<std::string> message;
  manager->confirmQrlogin(true, std::string("nope"), [&](std::int32_t s, const auto& m) { status = s, message = m; });
  ASSERT_TRUE(runUntil([&] { return status.has_value(); }));
  EXPECT_EQ(status, 2);
  EXPECT_EQ(message, "登录请求不存在");
}

}  // namespace
