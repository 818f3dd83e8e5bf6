#include "services/kestrel_services.h"

#include <openssl/rand.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/base/codec.h"

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "services/catalog.h"
#include "services/core/certificates.h"
#include "services/core/context.h"
#include "services/core/http_server.h"
#include "services/core/reply.h"
#include "services/core/service.h"
#include "services/lottery_push_server.h"

#ifndef KESTREL_SERVICES_SEED_DIR
#define KESTREL_SERVICES_SEED_DIR "services/seed"
#endif
#ifndef KESTREL_SERVICES_GENERATED_MEDIA_DIR
#define KESTREL_SERVICES_GENERATED_MEDIA_DIR ""
#endif

namespace services {

std::string defaultSeedDir() { return KESTREL_SERVICES_SEED_DIR; }
std::string seedMediaPath(const std::string& name) {
  std::string own = base::files::join(base::files::join(defaultSeedDir(), "media"), name);
  return base::files::exists(own) ? own : base::files::join(KESTREL_SERVICES_GENERATED_MEDIA_DIR, name);
}

std::string adminTokenFileFor(const std::string& addressesFile) {
  return base::files::join(base::files::deletingLastComponent(addressesFile), "admin-token");
}

std::optional<std::string> readAdminToken(const std::string& addressesFile) {
  auto text = base::files::read(adminTokenFileFor(addressesFile));
  if (!text) return std::nullopt;
  while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
  if (text->empty()) return std::nullopt;
  return text;
}

namespace {

std::optional<std::string> randomToken() {
  std::string bytes(32, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) != 1) {
    return std::nullopt;
  }
  return base::codec::hexEncode(bytes);
}

// Where a service listens that has no earlier port: below the system's range of ephemeral ports
// (the lower half of the ports under it), from a random point on. The system gives outgoing
// connections their own end from that range, and such a socket (or its TIME_WAIT after it)
// keeps a port from any listener, however it reuses addresses; below it, while the services are
// down, only a program that binds a port on purpose can take one, so they come back on theirs.
class FreshPorts {
 public:
  FreshPorts() {
    unsigned long ephemeral = 32768;
    if (auto range = base::files::read("/proc/sys/net/ipv4/ip_local_port_range")) {
      unsigned long low = std::strtoul(range->c_str(), nullptr, 10);
      if (low > 0 && low <= 65536) ephemeral = low;
    }
    first_ = std::max<unsigned long>(kLowest, ephemeral / 2);
    last_ = ephemeral - 1;
    if (last_ > first_) next_ = first_ + std::random_device()() % (last_ - first_ + 1);
  }
  // The next port to try; 0 when the system leaves no such ports.
  unsigned short next() {
    if (last_ <= first_) return 0;
    auto port = static_cast<unsigned short>(next_);
    next_ = next_ == last_ ? first_ : next_ + 1;
    return port;
  }

 private:
  static constexpr unsigned long kLowest = 10000;
  unsigned long first_ = 0, last_ = 0, next_ = 0;
};

// Ports tried for a service before it takes any free one.
constexpr int kFreshPortTries = 64;

// The ports of the addresses an earlier start on the same data folder wrote (service name →
// port): a start binds them again, as a host comes back where it was, so that a running app
// finds the services again without reading the file anew.
std::map<std::string, unsigned short> earlierPorts(const std::string& addressesFile) {
  std::map<std::string, unsigned short> ports;
  auto text = base::files::read(addressesFile);
  if (!text) return ports;
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (!parsed.is_object()) return ports;
  for (const auto& [name, address] : parsed.items()) {
    if (!address.is_string()) continue;
    // "https://127.0.0.1:41234/" or "tcp://127.0.0.1:41235": the digits after the authority's last ':'.
    const std::string& text = address.get_ref<const std::string&>();
    auto authority = text.find("://");
    if (authority == std::string::npos) continue;
    auto end = text.find('/', authority + 3);
    auto colon = text.rfind(':', end == std::string::npos ? std::string::npos : end);
    if (colon == std::string::npos || colon < authority + 3) continue;
    std::string digits = text.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    unsigned long port = std::stoul(digits);
    if (port > 0 && port <= 65535) ports[name] = static_cast<unsigned short>(port);
  }
  return ports;
}

}  // namespace

struct KestrelServices::Impl {
  Options options;
  TlsFiles tls;
  std::unique_ptr<Context> context;
  std::vector<std::unique_ptr<Service>> services;
  std::vector<std::unique_ptr<HttpServer>> servers;
  std::unique_ptr<LotteryPushServer> lotteryPush;
  std::map<std::string, std::string> addresses;
};

KestrelServices::KestrelServices(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

KestrelServices::~KestrelServices() { stop(); }

std::unique_ptr<KestrelServices> KestrelServices::start(const Options& given, base::Error* error) {
  auto fail = [&](const std::string& message) -> std::unique_ptr<KestrelServices> {
    if (error) *error = base::Error("kestrel-services", 1, message);
    base::log::error("kestrel-services", message);
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  Options& options = impl->options;
  options = given;
  if (options.dataDir.empty()) return fail("no data folder given");
  if (options.seedDir.empty()) options.seedDir = defaultSeedDir();
  if (options.addressesFile.empty()) options.addressesFile = base::files::join(options.dataDir, "addresses.json");
  if (options.bindHost.empty()) options.bindHost = "127.0.0.1";
  if (!base::files::createDirectories(options.dataDir)) return fail("cannot create " + options.dataDir);
  // Keys, login tokens, SMS codes and session ids live here: for this user only.
  if (::chmod(options.dataDir.c_str(), 0700) != 0) return fail("cannot protect " + options.dataDir);

  base::Error failure;
  auto tls = ensureCertificates(base::files::join(options.dataDir, "tls"), &failure);
  if (!tls) return fail(failure.localizedDescription);
  impl->tls = *tls;

  std::vector<ServiceDefinition> definitions = catalog();
  std::vector<std::string> schema;
  for (const auto& definition : definitions) {
    schema.insert(schema.end(), definition.schema.begin(), definition.schema.end());
  }
  impl->context = std::make_unique<Context>(options.dataDir, options.seedDir);
  if (!impl->context->open(schema, &failure)) return fail("cannot set up the store: " + failure.localizedDescription);

  // The services share the process's descriptors equally.
  const int budget = HttpServer::connectionBudget(static_cast<int>(definitions.size()));
  const auto ports = earlierPorts(options.addressesFile);
  auto earlierPort = [&ports](const std::string& name) -> unsigned short {
    auto it = ports.find(name);
    return it == ports.end() ? 0 : it->second;
  };
  // Each listens on the port it had; when another program holds that one, on a fresh port (said
  // in the log; the addresses file names it and a running app follows it there); when none of
  // those is free either, on any port.
  FreshPorts fresh;
  auto listen = [&](const std::string& name, auto&& startOn) {
    decltype(startOn(0, nullptr)) server;
    if (auto port = earlierPort(name)) {
      server = startOn(port, nullptr);
      if (!server) {
        base::log::warning("kestrel-services", name + ": its port " + std::to_string(port) + " of the last start is held by "
                                                   "another program; it moves to another port");
      }
    }
    for (int tries = 0; !server && tries < kFreshPortTries; ++tries) {
      if (auto port = fresh.next()) server = startOn(port, nullptr);
    }
    if (!server) server = startOn(0, &failure);
    return server;
  };
  for (auto& definition : definitions) {
    auto service = std::make_unique<Service>(std::move(definition), *impl->context);
    auto server = listen(service->name(), [&](unsigned short port, base::Error* error) {
      return HttpServer::start(*service, options.bindHost, port, &impl->tls, error, budget);
    });
    if (!server) return fail(failure.localizedDescription);
    impl->addresses[service->name()] = server->baseAddress();
    impl->services.push_back(std::move(service));
    impl->servers.push_back(std::move(server));
  }
  // The lottery's push server speaks plain TCP beside them.
  impl->lotteryPush = listen(kLotteryPushService, [&](unsigned short port, base::Error* error) {
    return LotteryPushServer::start(*impl->context, options.bindHost, port, {}, error);
  });
  if (!impl->lotteryPush) return fail(failure.localizedDescription);
  impl->addresses[kLotteryPushService] = impl->lotteryPush->address();
  impl->context->setAddresses(impl->addresses);

  auto token = randomToken();
  if (!token) return fail("cannot make the admin token");
  std::string tokenFile = adminTokenFileFor(options.addressesFile);
  if (!base::files::writeAtomic(tokenFile, *token + "\n", 0600)) return fail("cannot write " + tokenFile);
  impl->context->setAdminToken(*token);

  if (!base::files::writeAtomic(options.addressesFile, nlohmann::json(impl->addresses).dump(2) + "\n", 0600)) {
    return fail("cannot write " + options.addressesFile);
  }
  base::log::info("kestrel-services", "serving " + std::to_string(impl->servers.size()) + " services; addresses in " +
                                          options.addressesFile);
  return std::unique_ptr<KestrelServices>(new KestrelServices(std::move(impl)));
}

void KestrelServices::stop() {
  if (!impl_) return;
  for (auto& server : impl_->servers) server->stop();
  if (impl_->lotteryPush) impl_->lotteryPush->stop();
}

std::string KestrelServices::baseAddress(const std::string& service) const {
  auto it = impl_->addresses.find(service);
  return it == impl_->addresses.end() ? std::string() : it->second;
}

std::map<std::string, std::string> KestrelServices::addresses() const { return impl_->addresses; }

std::string KestrelServices::addressesFile() const { return impl_->options.addressesFile; }

std::string KestrelServices::caCertificatePath() const { return impl_->tls.caCertificate; }

std::string KestrelServices::adminToken() const { return impl_->context->adminToken(); }

void KestrelServices::releaseDelays() { impl_->context->faults().releaseDelays(); }

void KestrelServices::injectFault(const std::string& service, const Fault& fault) {
  if (auto problem = fault.problem(); !problem.empty()) {
    base::log::error("kestrel-services", "fault not injected: " + problem);
    return;
  }
  impl_->context->faults().inject(service, fault);
}

bool KestrelServices::reset(base::Error* error) { return impl_->context->reset(error); }

void KestrelServices::setClockSkew(double seconds) { impl_->context->setClockSkew(seconds); }

std::optional<std::string> KestrelServices::lastSmsCode(const std::string& phone) const {
  return impl_->context->lastSmsCode(phone);
}

Context& KestrelServices::context() { return *impl_->context; }

LotteryPushServer& KestrelServices::lotteryPush() { return *impl_->lotteryPush; }

}  // namespace services
