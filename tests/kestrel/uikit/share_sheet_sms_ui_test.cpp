// The share sheet's SMS button: the share SDK's SMS editor comes over the sheet with the text,
// the link and the picture; sending it shares, cancelling it fails the share and keeps the sheet,
// and its "退出" takes the editor and the sheet away without a share. A platform button
// double-tapped shares once; after a failed share another tap shares again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "platform/base/files.h"
#include "platform/sdk/composers.h"
#include "platform/sdk/share.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/image/image.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

class ShareSheetSmsTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    root = std::make_shared<ui::ViewController>();
    showInNavigation(root);
  }
  std::shared_ptr<TVQGameCommunityShareViewController> present(bool withPicture = true) {
    auto sheet = std::make_shared<TVQGameCommunityShareViewController>();
    sheet->objectType = "channel";
    sheet->urlString = "https://m.example/channel/7";
    sheet->contentToShare = "我发现“组队大厅”这个频道特别有趣哦";
    if (withPicture) sheet->imageToShare = ui::Image::withColor(ui::Color::white(), ui::Size(8, 8), 1);
    sheet->onDismissOperationBlock = [this] { ++dismissals; };
    root->presentViewController(sheet, false);
    settle(1);
    return sheet;
  }
  // Taps "短信" and answers the SDK's editor presented over the sheet.
  std::shared_ptr<sdk::MessageComposer> tapSms(const std::shared_ptr<TVQGameCommunityShareViewController>& sheet) {
    sheet->buttonClicked(*sheet->buttonNamed("sms"));
    settle(0.5);
    auto editor = std::dynamic_pointer_cast<sdk::MessageComposer>(sheet->presentedViewController());
    EXPECT_TRUE(editor);
    EXPECT_EQ(sheet->smsShareViewController(), editor);
    return editor;
  }
  static std::shared_ptr<ui::BarButtonItem> editorItem(const std::shared_ptr<sdk::MessageComposer>& editor, bool left) {
    auto item = editor->viewControllers().front()->navigationItem();
    return left ? item->leftBarButtonItem() : item->rightBarButtonItem();
  }
  std::shared_ptr<ui::ViewController> root;
  int dismissals = 0;
};

TEST_F(ShareSheetSmsTest, TheEditorCarriesTheTextAndLinkAndSendingItShares) {
  auto sheet = present();
  std::vector<std::string> succeeded;
  sheet->shareSuccBlock = [&](const std::string& platform) { succeeded.push_back(platform); };
  auto editor = tapSms(sheet);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editorItem(editor, true)->title(), "退出");
  EXPECT_EQ(editor->body(), "我发现“组队大厅”这个频道特别有趣哦 https://m.example/channel/7");
  ASSERT_EQ(editor->attachments().size(), 1u);  // the channel's picture
  EXPECT_EQ(editor->attachments()[0].mimeType, "image/png");
  EXPECT_TRUE(sdk::ShareSDK::shares().empty());   // nothing is shared before the player sends
  // Every platform that carries a link got the sheet's link and title.
  for (const char* platform : {sdk::kShareToWechatSession, sdk::kShareToWechatTimeline, sdk::kShareToWechatFavorite,
                               sdk::kShareToQQ, sdk::kShareToQzone}) {
    EXPECT_EQ(sdk::ShareSDK::content(platform).url, "https://m.example/channel/7") << platform;
    EXPECT_EQ(sdk::ShareSDK::content(platform).title, "云栖坊游戏") << platform;
  }

  editorItem(editor, false)->perform();  // "发送"
  settle(1.5);
  auto outbox = sdk::outboxMessages("sms");
  ASSERT_EQ(outbox.size(), 1u);
  auto message = nlohmann::json::parse(base::files::read(base::files::join(outbox[0], "message.json")).value_or("{}"));
  EXPECT_EQ(message["body"], editor->body());
  ASSERT_EQ(sdk::ShareSDK::shares().size(), 1u);
  EXPECT_EQ(sdk::ShareSDK::shares()[0].service, sdk::kShareToSms);
  EXPECT_EQ(succeeded, std::vector<std::string>{"sms"});
  EXPECT_FALSE(root->presentedViewController());  // the editor and the sheet went
  EXPECT_EQ(dismissals, 1);
}

TEST_F(ShareSheetSmsTest, AShareWithoutAPictureCarriesTheAppLogo) {
  auto sheet = present(false);
  auto editor = tapSms(sheet);
  ASSERT_TRUE(editor);
  ASSERT_EQ(editor->attachments().size(), 1u);
  EXPECT_EQ(editor->attachments()[0].mimeType, "image/png");
  ASSERT_TRUE(sheet->imageToShare);
  EXPECT_EQ(sheet->imageToShare->size(), ui::Size(80, 80));
}

TEST_F(ShareSheetSmsTest, ACancelledEditorKeepsTheSheetAndQuitTakesBothAway) {
  auto sheet = present();
  auto editor = tapSms(sheet);
  ASSERT_TRUE(editor);
  editorItem(editor, true)->perform();  // "退出"
  settle(1.5);
  EXPECT_FALSE(sheet->smsShareViewController());
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_EQ(dismissals, 1);
  EXPECT_TRUE(sdk::ShareSDK::shares().empty());

  sheet = present();
  editor = tapSms(sheet);
  ASSERT_TRUE(editor);
  editor->userCancel();
  settle(0.5);
  EXPECT_FALSE(sheet->presentedViewController());
  EXPECT_EQ(root->presentedViewController(), sheet);  // another service may be tried
  ASSERT_EQ(sdk::ShareSDK::shares().size(), 1u);
  EXPECT_EQ(sdk::ShareSDK::shares()[0].responseCode, sdk::kShareResponseCancel);
  EXPECT_TRUE(sdk::outboxMessages("sms").empty());
}

// The second tap of a quick double tap on "微博" lands while the first share is out (its answer
// comes as the finger is down again): one share. A failed share frees the panel for another try.
TEST_F(ShareSheetSmsTest, ADoubleTappedPlatformSharesOnceAndAFailedShareMayBeTriedAgain) {
  auto sheet = present();
  int succeeded = 0;
  sheet->shareSuccBlock = [&](const std::string&) { ++succeeded; };
  const auto at = ui::input::screenPoint(*sheet->buttonNamed("sina"));
  ui::input::tapAt(at);
  ui::input::secondTapAt(at);
  settle(1.5);
  EXPECT_EQ(sdk::ShareSDK::shares().size(), 1u);
  EXPECT_EQ(succeeded, 1);
  EXPECT_EQ(dismissals, 1);

  sdk::ShareSDK::setResponseCode(sdk::kShareToSina, sdk::kShareResponseFailed);
  sheet = present();
  ASSERT_TRUE(ui::input::tap(sheet->buttonNamed("sina")));
  settle(0.5);
  EXPECT_EQ(root->presentedViewController(), sheet);  // the failed share keeps the sheet
  ASSERT_TRUE(ui::input::tap(sheet->buttonNamed("sina")));
  settle(0.5);
  EXPECT_EQ(sdk::ShareSDK::shares().size(), 3u);
}

}  // namespace
