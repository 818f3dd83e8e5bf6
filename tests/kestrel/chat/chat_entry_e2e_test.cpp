// The way into the chat against kestrel-services' chat server: the hub's channel row logs the
// game in and opens the role chooser, whose row names the role and opens the game-role pager.
// While the server is slow, two quick taps on either row push one page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/chat/net/tvq_game_chat_api.h"
#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/chat/screens/bh_choose_play_role_table_view_controller.h"
#include "kestrel/chat/screens/bh_conversation_list_view_controller.h"
#include "kestrel/chat/screens/bh_game_conversation_pager.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "tests/kestrel/chat/chat_services_test.h"

namespace {

class ChatEntryTest : public test::ChatServicesTest {
 protected:
  // Two quick taps on the row while the session's next answer comes late; then every answer
  // the taps asked for is in (the session answers in order: one more request's answer comes
  // after them).
  void tapTwiceWhileTheServerIsSlow(const ui::ViewPtr& row) {
    services->injectFault("chat", {services::Fault::Kind::DelayWebSocket, 1, "0.5"});
    ASSERT_TRUE(ui::input::tap(row, 2));
    bool answered = false;
    TVQGameChatManager::manager()->enableAppsyncWithAccount(
        TVQGameChatAPI::chatAccount(), TVQGameChatManager::kGameName,
        [&answered](const std::string&, const nlohmann::json&, const std::optional<base::Error>&) { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    settle();
  }
};

TEST_F(ChatEntryTest, TwoQuickTapsOnAChannelRowOrARoleRowPushOnePage) {
  auto hub = std::make_shared<BHConversationListViewController>();
  auto navigation = showInNavigation(hub);
  ASSERT_TRUE(runUntil([] { return TVQGameChatManager::manager()->isConnected(); }));
  settle();
  ASSERT_FALSE(TVQGameChatManager::manager()->hasCurrentRole());

  const auto channelRow = ui::IndexPath(0, BHConversationListViewController::kFixedRows);
  tapTwiceWhileTheServerIsSlow(hub->tableView()->cellForRowAtIndexPath(channelRow));
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  auto chooser = std::dynamic_pointer_cast<BHChoosePlayRoleTableViewController>(navigation->topViewController());
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(runUntil([&] { return !chooser->dataSource().empty(); }));
  settle();

  tapTwiceWhileTheServerIsSlow(chooser->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
  ASSERT_EQ(navigation->viewControllers().size(), 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<BHGameConversationPaperStripViewController>(navigation->topViewController()));
}

}  // namespace
