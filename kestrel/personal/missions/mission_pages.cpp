/*
 * Holds what the mission pages share: building a rules page address from the pages service,
 * showing a refused mission request as a notice, and registering the pages, their layouts and
 * their models once.
 */
#include "kestrel/personal/missions/mission_pages.h"

#include "kestrel/personal/data/tvq_mission_models.h"
#include "kestrel/personal/missions/tvq_game_sign_view_controller.h"
#include "kestrel/personal/missions/tvq_history_record_view_controller.h"
#include "kestrel/personal/missions/tvq_my_mission_view_controller.h"
#include "platform/base/class_registry.h"
#include "platform/base/config.h"
#include "kestrel/core/missions/tvq_my_mission_data_source.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/page_names.h"

std::string missionRulesAddress(const std::string& path) {
  std::string site = base::Config::serviceAddress("pages");
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site + path;
}

void showMissionRefusal(const std::optional<base::Error>& error) {
  // Both the missions domain and a non-empty message are needed; a refusal without words shows
  // nothing.
  if (error && error->domain == kTVQMissionErrorDomain && !error->localizedDescription.empty()) {
    UIViewControllerAdditions::showHUDInWindow(error->localizedDescription);
  }
}

void registerPersonalMissions() {
  base::runRegistrationOnce("kestrel.personal.missions", [] {
    registerMissionModels();
    registerMissionNibs();
    registerHistoryNibs();
    // These are the class names the pages are later created and opened by.
    ui::ViewController::registerClass<TVQMyMissionViewController>(page_names::kMissions);
    ui::ViewController::registerClass<TVQHistoryRecordViewController>(page_names::kMissionHistory);
    ui::ViewController::registerClass<TVQGameSignViewController>(page_names::kSignIn);
  });
}
