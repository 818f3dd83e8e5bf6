/*
 * Registers four shell page classes under the names from page_names.h so other parts can create
 * them by name. The body runs inside runRegistrationOnce, so repeated calls register nothing
 * again.
 */
#include "kestrel/shell/shell_registration.h"

#include "kestrel/shell/account/tvq_account_manager_table_view_controller.h"
#include "kestrel/shell/personal/tvq_game_personal_infomation_table_view_controller.h"
#include "kestrel/shell/preference/tvq_user_preference_controller.h"
#include "kestrel/shell/settings/tvq_setting_view_controller.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/base/class_registry.h"

void registerShellPages() {
  // The key differs from the skin chooser's, so both registrations run.
  base::runRegistrationOnce("kestrel.shell.pages", [] {
    ui::ViewController::registerClass<TVQSettingViewController>(page_names::kSettings);
    ui::ViewController::registerClass<TVQUserPreferenceController>(page_names::kPreferenceSheet);
    ui::ViewController::registerClass<TVQAccountManagerTableViewController>(page_names::kAccountManager);
    ui::ViewController::registerClass<TVQGamePersonalInfomationTableViewController>(page_names::kPersonalInformation);
  });
}
