#include "services/catalog.h"

namespace services {

// One line per service, each defined in its own file under services/.
ServiceDefinition testService();
ServiceDefinition testPlainService();
ServiceDefinition tokenService();

std::vector<ServiceDefinition> catalog() {
  return {
      testService(),
      testPlainService(),
      tokenService(),
  };
}

}  // namespace services
