#pragma once
// kestrel-services started inside a test process, under the test's own folder, with the
// configuration pointed at it: its addresses file and the CA it created.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "services/core/context.h"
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

// How many requests the services have logged so far with `needle` in their line (the service,
// method and target: a path, or "act=<name>").
inline long requestsLogged(services::KestrelServices& running, const std::string& needle) {
  auto log = base::files::read(running.context().requestLog().path()).value_or("");
  long count = 0;
  for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + needle.size())) ++count;
  return count;
}

// The header every /_admin/ call carries, with the token the services wrote beside their
// addresses file.
inline std::pair<std::string, std::string> adminHeader(const services::KestrelServices& running) {
  return {services::kAdminTokenHeader, services::readAdminToken(running.addressesFile()).value_or("")};
}

}  // namespace test
