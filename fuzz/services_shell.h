#pragma once
// kestrel-services for the targets that feed it outside input: every service of the catalog on
// one store in the environment's folder (seed records loaded), made once per process.
#include <memory>
#include <string_view>
#include <vector>

namespace services {
class Context;
class Service;
}  // namespace services

namespace fuzz {

struct RunningServices {
  std::unique_ptr<services::Context> context;
  std::vector<std::unique_ptr<services::Service>> all;
  // The service of that name (null when there is none).
  services::Service* named(std::string_view name) const;
};

// The services, started on first use (admin token "fuzz-admin-token").
RunningServices& runningServices();

}  // namespace fuzz
