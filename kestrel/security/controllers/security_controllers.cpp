#include "kestrel/security/controllers/security_controllers.h"

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/security/controllers/tvq_game_protect_view_controller.h"
#include "kestrel/security/controllers/tvq_secret_view_controller.h"
#include "kestrel/security/controllers/tvq_zbar_controllers.h"
#include "platform/base/class_registry.h"
#include "platform/ui/controllers/nib.h"

void registerSecurityControllers() {
  base::runRegistrationOnce("kestrel.security.controllers", [] {
    // Opened by name, the scanner lets the player choose among the bound accounts.
    base::ClassRegistry::add<ui::ViewController>("TVQZbarIos7ViewController", [] {
      return std::make_shared<TVQZbarIos7ViewController>(
          TVQGameUserAccountManager::sharedUserAccountManager()->usersArray());
    });
    ui::registerClassName(typeid(TVQZbarIos7ViewController), "TVQZbarIos7ViewController");
    ui::ViewController::registerClass<TVQSecretViewController>("TVQSecretViewController");
    ui::ViewController::registerClass<TVQGameProtectViewController>("TVQGameProtectViewController");
  });
}
