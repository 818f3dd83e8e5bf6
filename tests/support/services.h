#pragma once
// kestrel-services started inside a test process, under the test's own folder, with the
// configuration pointed at it: its addresses file and the CA it created.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "services/core/context.h"
#include "services/core/request_log.h"
#include "services/kestrel_services.h"

namespace test {

inline std::unique_ptr<services::KestrelServices> startServices(const std::string& root) {
  services::Options options;
  options.dataDir = base::files::join(root, "services");
  base::Error error;
  auto started = services::KestrelServices::start(options, &error);
  EXPECT_TRUE(started) << error.debugDescription();
  if (!started) return nullptr;
  EXPECT_TRUE(base::Config::loadServicesFile(started->addressesFile()));
  base::Config::set("tls.ca_file", started->caCertificatePath());
  return started;
}

// The header every /_admin/ call carries, with the token the services wrote beside their
// addresses file.
inline std::pair<std::string, std::string> adminHeader(const services::KestrelServices& running) {
  return {services::kAdminTokenHeader, services::readAdminToken(running.addressesFile()).value_or("")};
}

// The requests whose address holds every one of `parts` (a path, "act=NAME", "start=0") the
// services took so far (counted when taken, before a delay injected into their answers).
inline long requestsTaken(services::KestrelServices& running, const std::vector<std::string>& parts) {
  std::ifstream log(running.context().requestLog().path());
  long count = 0;
  for (std::string line; std::getline(log, line);) {
    count += std::all_of(parts.begin(), parts.end(),
                         [&](const std::string& part) { return line.find(part) != std::string::npos; });
  }
  return count;
}

// The same for the requests whose address holds `part`.
inline long requestsTaken(services::KestrelServices& running, const std::string& part) {
  return requestsTaken(running, std::vector<std::string>{part});
}

// The same for the requests naming "act=NAME".
inline long actRequestsTaken(services::KestrelServices& running, const std::string& act) {
  return requestsTaken(running, "act=" + act);
}

}  // namespace test
