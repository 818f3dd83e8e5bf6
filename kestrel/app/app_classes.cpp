/*
 * Registers every subsystem's classes with the class registry by calling each subsystem's
 * registration function in a fixed order, core models first. It then registers the draft-box page
 * under its page name itself, and finally installs the shell account session. Only the draft-box
 * page step sits in a named once-only block, so that step happens once however often the function
 * runs; nothing here guards the other calls.
 */
#include "kestrel/app/app_classes.h"

#include "kestrel/chat/screens/chat_registration.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_community_appreciations_to_others_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_cell.h"
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_controller.h"
#include "kestrel/core/database/tvq_game_cms_data_source.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/games/games_registration.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "kestrel/personal/centre/personal_centre_registration.h"
#include "kestrel/personal/missions/mission_pages.h"
#include "kestrel/personal/older/tvq_game_personal_view_controller.h"
#include "kestrel/personal/tab/tvq_game_person_info_table_vc.h"
#include "kestrel/media/media_registration.h"
#include "kestrel/security/controllers/security_controllers.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/shell/shell_registration.h"
#include "kestrel/shell/skin/tvq_game_skin_controller.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/base/class_registry.h"

void registerKestrelClasses() {
  registerCoreModels();
  registerMediaModels();
  registerPhotoBrowser();
  registerTweetDetailPage();
  registerUserProfilePage();
  registerLikesGivenPage();
  registerUIKitNibs();
  registerSkinController();
  registerSecurityControllers();
  TVQGameDraftBoxTableViewCell::registerNib();
  registerCommunity();
  registerGames();
  registerPersonalCentre();
  registerPersonalMissions();
  registerPersonalTab();
  registerOlderPersonalPages();
  registerMedia();
  registerChatScreens();
  registerShellPages();
  base::runRegistrationOnce("kestrel.app.pages", [] {
    ui::ViewController::registerClass<TVQGameDraftBoxTableViewController>(page_names::kDraftBox);
  });
  // The account session is installed last, after all pages and models are registered.
  installShellAccountSession();
}
