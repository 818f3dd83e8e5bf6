/*
 * Gathers every service definition into one list. The factory functions are only declared here and
 * defined elsewhere, and catalog() calls each one once per call, in the order written. Adding a
 * service takes both a declaration and an entry in the list.
 */
#include "services/catalog.h"

namespace services {

// One line per service, each defined in its own file under services/.
ServiceDefinition testService();
ServiceDefinition testPlainService();
ServiceDefinition tokenService();
ServiceDefinition accountService();
ServiceDefinition communityService();
ServiceDefinition imagehostService();
ServiceDefinition activityService();
ServiceDefinition cmsService();
ServiceDefinition cardService();
ServiceDefinition lotteryService();
ServiceDefinition pushService();
ServiceDefinition mediaFilesService();
ServiceDefinition webPagesService();
ServiceDefinition miscService();
ServiceDefinition gamecfgService();
ServiceDefinition danmakuService();
ServiceDefinition chatLoginService();
ServiceDefinition chatRolesService();
ServiceDefinition chatService();

// Builds a new vector on every call, so each caller gets its own definitions, in declaration
// order.
std::vector<ServiceDefinition> catalog() {
  return {
      testService(),
      testPlainService(),
      tokenService(),
      accountService(),
      communityService(),
      imagehostService(),
      activityService(),
      cmsService(),
      cardService(),
      lotteryService(),
      pushService(),
      mediaFilesService(),
      webPagesService(),
      miscService(),
      gamecfgService(),
      danmakuService(),
      chatLoginService(),
      chatRolesService(),
      chatService(),
  };
}

}  // namespace services
