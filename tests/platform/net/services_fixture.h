#pragma once
// The base of the networking tests that talk to kestrel-services over loopback: the
// services started in-process for each test, and the platform told to trust their CA.
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "services/kestrel_services.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace test {

class NetServicesTest : public KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    services_ = startServices(root());
    ASSERT_TRUE(services_);
  }
  void TearDown() override {
    services_.reset();
    base::Config::reset();
    KestrelTest::TearDown();
  }

  void trustServicesCA(bool trust) {
    if (trust) {
      base::Config::set("tls.ca_file", services_->caCertificatePath());
    } else {
      base::Config::unset("tls.ca_file");
    }
  }
  // The base address of "test" (HTTPS) or "test-plain" (HTTP).
  std::string base(const std::string& service) const { return services_->baseAddress(service); }
  std::string webSocketURL(const std::string& service, const std::string& path) const {
    std::string address = base(service);
    return (address.rfind("https", 0) == 0 ? "wss" : "ws") + address.substr(address.find(':')) + path;
  }
  std::string seedFile(const std::string& name) const {
    return base::files::read(base::files::join(base::files::join(services::defaultSeedDir(), "files"), name)).value_or("");
  }

  std::unique_ptr<services::KestrelServices> services_;
};

}  // namespace test
