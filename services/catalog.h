#pragma once
// Every service kestrel-services runs. A service is one file returning its definition; add
// its function to the list in catalog.cpp.
#include <vector>

#include "services/core/service.h"

namespace services {

std::vector<ServiceDefinition> catalog();

}  // namespace services
