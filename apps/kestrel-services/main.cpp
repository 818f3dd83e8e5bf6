// kestrel-services [--data DIR] [--seed DIR] [--addresses FILE]
// Starts every service on loopback, prints the addresses and serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/files.h"
#include "services/kestrel_services.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: kestrel-services [--data DIR] [--seed DIR] [--addresses FILE]\n");
  return 2;
}

std::string defaultDataDir() {
  if (const char* home = std::getenv("KESTREL_HOME"); home && *home) return base::files::join(home, "services");
  const char* user = std::getenv("HOME");
  return base::files::join(base::files::join(user && *user ? user : ".", ".kestrel"), "services");
}

}  // namespace

int main(int argc, char** argv) {
  services::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    if (arg == "--data") options.dataDir = argv[++i];
    else if (arg == "--seed") options.seedDir = argv[++i];
    else if (arg == "--addresses") options.addressesFile = argv[++i];
    else return usage();
  }
  if (options.dataDir.empty()) options.dataDir = defaultDataDir();

  // The signals are waited for, not handled: block them before any service thread starts.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  base::Error error;
  auto running = services::KestrelServices::start(options, &error);
  if (!running) {
    std::fprintf(stderr, "kestrel-services: %s\n", error.localizedDescription.c_str());
    return 1;
  }
  for (const auto& [name, address] : running->addresses()) std::printf("%s %s\n", name.c_str(), address.c_str());
  std::printf("admin token: %s\n", services::adminTokenFileFor(running->addressesFile()).c_str());
  std::printf("addresses: %s\nca: %s\n", running->addressesFile().c_str(), running->caCertificatePath().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&signals, &received);
  running->stop();
  return 0;
}
