#pragma once
// kestrel-services: the local stand-in of the publisher's services. Every service listens on
// its own loopback port, on its own thread; the addresses it bound are written to a JSON file
// (service name → base address) that the app's configuration reads. It runs as its own
// program (apps/kestrel-services) or inside a test process.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"
#include "services/core/faults.h"

namespace services {

class Context;

struct Options {
  std::string dataDir;        // state (SQLite), the CA it creates, the addresses file
  std::string seedDir;        // default: the repository's services/seed
  std::string addressesFile;  // default: <dataDir>/addresses.json
  std::string bindHost = "127.0.0.1";
};

// The seed folder of the repository (services/seed).
std::string defaultSeedDir();

class KestrelServices {
 public:
  // Starts every service on its own ephemeral port. nullptr and the error when a service,
  // the store or the certificates cannot be set up.
  static std::unique_ptr<KestrelServices> start(const Options& options, base::Error* error = nullptr);
  ~KestrelServices();
  void stop();

  // "https://127.0.0.1:41234/", or "" for an unknown service.
  std::string baseAddress(const std::string& service) const;
  std::map<std::string, std::string> addresses() const;
  std::string addressesFile() const;
  // PEM of the CA that signed the HTTPS services' certificate.
  std::string caCertificatePath() const;

  // The same as the admin endpoints.
  void injectFault(const std::string& service, const Fault& fault);
  bool reset(base::Error* error = nullptr);
  void setClockSkew(double seconds);
  std::optional<std::string> lastSmsCode(const std::string& phone) const;

  // The shared state (store, faults, SMS codes, pushes), for tests that look inside.
  Context& context();

  struct Impl;

 private:
  explicit KestrelServices(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace services
