// kestrel-services [--data DIR] [--seed DIR] [--addresses FILE]
// Starts every service on loopback, prints the addresses and serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <string>

#include "apps/common/program_support.h"
#include "platform/base/files.h"
#include "services/kestrel_services.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: kestrel-services [--data DIR] [--seed DIR] [--addresses FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  services::Options options;
  if (!program_support::parseOptions(argc, argv,
                                     {{"--data", &options.dataDir},
                                      {"--seed", &options.seedDir},
                                      {"--addresses", &options.addressesFile}},
                                     {})) {
    return usage();
  }
  if (options.dataDir.empty()) options.dataDir = base::files::join(program_support::defaultHome(), "services");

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
