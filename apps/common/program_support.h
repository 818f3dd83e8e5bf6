// What the kestrel and vesko programs share: the home folder, the display, the signals that
// stop them and the kestrel-services they use.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/sandbox.h"

namespace services {
class KestrelServices;
}

namespace program_support {

// Reads "--name VALUE" options into `values` and "--name" switches into `flags` (a repeated one:
// the last wins). False on an unknown argument or a value missing at the end.
bool parseOptions(int argc, char** argv, std::initializer_list<std::pair<const char*, std::string*>> values,
                  std::initializer_list<std::pair<const char*, bool*>> flags);

// $KESTREL_HOME, else ~/.kestrel.
std::string defaultHome();

// The sandbox of a program on the shared home: its own files in <home>/<folder>, the app
// groups in <home>/groups, and a bundle named `name` (its display name too).
base::SandboxConfig sandboxOnHome(const std::string& home, const std::string& folder, const std::string& identifier,
                                  const std::string& name);

// Whether a display server is named: without one the programs do not open a window.
bool hasDisplay();

// Blocks SIGINT and SIGTERM (call before any other thread starts); one thread waits for them
// and, on the main run loop, sets `stopRequested` and stops the loop.
void stopOnSignals(bool& stopRequested);
// What else a signal stops, run on the main run loop after `stopRequested` is set (a shown
// window stops its own loop); nothing by default. Main thread only.
void setStopHandler(std::function<void()> handler);

struct ServicesLookup {
  std::string program;       // prefixes the messages on stderr
  std::string home;          // the shared home; its services live in <home>/services
  std::string servicesFile;  // an addresses file given on the command line, if any
  std::string probeService;  // the service whose address shows that running services answer
  bool mayStart = true;      // whether kestrel-services may be started here when none runs
  std::string addressesFile; // where services started here write their addresses (empty: their default)
};

// The services: an addresses file given, else those running on the home's folder, else
// (when allowed) kestrel-services started in this process on it. Says why on stderr when none.
// An addresses file in use is read again whenever it is written anew (kestrel-services started
// again), for as long as the program runs.
bool connectServices(const ServicesLookup& lookup, std::unique_ptr<services::KestrelServices>& embedded);

}  // namespace program_support
