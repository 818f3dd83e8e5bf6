#pragma once
// kestrel-services: the local stand-in of the publisher's services. Every service listens on
// its own loopback port, on its own thread; the addresses it bound are written to a JSON file
// (service name → base address) that the app's configuration reads. It runs as its own
// program (apps/kestrel-services) or inside a test process.
//
// The data folder is private to its user (0700, the store and keys 0600). Beside the addresses
// file it writes "admin-token" (0600): a random secret each start, which every /_admin/ call
// carries in the header kAdminTokenHeader; the admin endpoints answer on the HTTPS ports only.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"
#include "services/core/faults.h"

namespace services {

class Context;
class LotteryPushServer;

// The addresses file's name for the lottery's plain-TCP push server ("tcp://host:port").
inline constexpr const char* kLotteryPushService = "lottery-push";

struct Options {
  std::string dataDir;        // state (SQLite), the CA it creates, the addresses file
  std::string seedDir;        // default: the repository's services/seed
  std::string addressesFile;  // default: <dataDir>/addresses.json; the admin token goes beside it
  std::string bindHost = "127.0.0.1";
};

// The seed folder of the repository (services/seed).
std::string defaultSeedDir();
// The seed media file of that name: in the seed folder's media, else among those the build
// draws ("<build>/services/media").
std::string seedMediaPath(const std::string& name);
// The admin token file beside an addresses file, and the token it holds (nullopt: none).
std::string adminTokenFileFor(const std::string& addressesFile);
std::optional<std::string> readAdminToken(const std::string& addressesFile);

class KestrelServices {
 public:
  // Starts every service on its own port: the one the addresses file of an earlier start gave it;
  // else (none, or another program holds it: a warning in the log) a free one below the system's
  // range of ephemeral ports, which no outgoing connection is given, so that started again the
  // service comes back there; else any. nullptr and the error when a service, the store or the
  // certificates cannot be set up.
  static std::unique_ptr<KestrelServices> start(const Options& options, base::Error* error = nullptr);
  ~KestrelServices();
  void stop();

  // "https://127.0.0.1:41234/", or "" for an unknown service.
  std::string baseAddress(const std::string& service) const;
  std::map<std::string, std::string> addresses() const;
  std::string addressesFile() const;
  // PEM of the CA that signed the HTTPS services' certificate.
  std::string caCertificatePath() const;
  // The secret of this start that /_admin/ calls must carry.
  std::string adminToken() const;

  // The same as the admin endpoints.
  void injectFault(const std::string& service, const Fault& fault);
  void releaseDelays();
  bool reset(base::Error* error = nullptr);
  void setClockSkew(double seconds);
  std::optional<std::string> lastSmsCode(const std::string& phone) const;

  // The shared state (store, faults, SMS codes, pushes), for tests that look inside.
  Context& context();
  // The lottery's push server (its address is under kLotteryPushService).
  LotteryPushServer& lotteryPush();

  struct Impl;

 private:
  explicit KestrelServices(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace services
