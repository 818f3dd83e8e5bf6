/*
 * Makes the chat screens creatable by class name and registers the nibs their rows and headers
 * load from. The registration key makes a second call to registerChatScreens run nothing, so it
 * may be called from any entry point that needs these screens.
 */
#include "kestrel/chat/screens/chat_registration.h"

#include "kestrel/chat/screens/bh_choose_play_role_table_view_controller.h"
#include "kestrel/chat/screens/bh_conversation_list_view_controller.h"
#include "kestrel/chat/screens/bh_game_conversation_pager.h"
#include "kestrel/chat/screens/bh_game_friend_list.h"
#include "kestrel/chat/screens/bh_message_view_controller.h"
#include "platform/base/class_registry.h"
#include "platform/ui/controllers/nib.h"

void registerChatScreens() {
  base::runRegistrationOnce("kestrel.chat.screens", [] {
    ui::ViewController::registerClass<BHConversationListViewController>("BHConversationListViewController");
    ui::ViewController::registerClass<BHMessageViewController>("BHMessageViewController");
    ui::ViewController::registerClass<TVQGameChatMessageViewController>("TVQGameChatMessageViewController");
    ui::ViewController::registerClass<BHChoosePlayRoleTableViewController>("BHChoosePlayRoleTableViewController");
    ui::ViewController::registerClass<BHGameConversationPaperStripViewController>(
        "BHGameConversationPaperStripViewController");
    ui::ViewController::registerClass<BHGameConversationViewController>("BHGameConversationViewController");
    ui::ViewController::registerClass<BHGameFriendListViewController>("BHGameFriendListViewController");
    // The play-role and game-friend rows register their own nibs; the friend-list header is
    // registered here through a builder.
    BHPlayRoleCell::registerNib();
    BHGameFriendCell::registerNib();
    // The builder ignores the owner it is handed and returns one fresh header as the nib's only
    // top-level view.
    ui::Nib::registerBuilder(BHGameFriendHeaderView::kNibName, [](const std::shared_ptr<ui::Responder>&) {
      return std::vector<ui::ViewPtr>{std::make_shared<BHGameFriendHeaderView>()};
    });
  });
}
