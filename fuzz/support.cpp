/*
 * Holds the process-wide machinery behind the fuzz targets: a temporary folder removed at exit, a
 * registry of set-ups filled by KESTREL_FUZZ_SET_UP's static initializers and run by name, the
 * one-time environment made through function-local statics, and the readers that cut an input into
 * parts.
 */
#include "fuzz/fuzz_target.h"
#include "fuzz/rows.h"

#include <cstdio>
#include <cstdlib>
#include <charconv>
#include <filesystem>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/net/reachability.h"
#include "platform/net/request.h"
#include "platform/net/serializers.h"

namespace fuzz {

namespace {

std::string makeFuzzRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-fuzz-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  // When mkdtemp fails, the pattern itself, with its XXXXXX, is returned.
  return made ? std::string(made) : pattern;
}

// The temporary folder of the process, removed when the process ends.
struct FuzzRoot {
  std::string path = makeFuzzRoot();
  ~FuzzRoot() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::string& fuzzRoot() {
  static const FuzzRoot root;
  return root.path;
}

struct SetUp {
  std::string target;
  void (*run)();
};

std::vector<SetUp>& setUps() {
  // A function-local static, so registrations from other files' static initializers find it built
  // whatever their order.
  static std::vector<SetUp> known;
  return known;
}

}  // namespace

bool addSetUp(const char* target, void (*setUp)()) {
  setUps().push_back({target, setUp});
  return true;
}

// Runs every set-up registered under that name, in registration order; an unknown name runs
// nothing.
void setUp(std::string_view target) {
  for (const auto& known : setUps()) {
    if (known.target == target) known.run();
  }
}

const std::string& environment() {
  static const bool ready = [] {
    base::resetProcessState();
    base::RunLoop::main().reset();
    base::Clock::reset();
    base::Clock::useVirtual(1700000000.0);
    base::SandboxConfig config;
    config.home = fuzzRoot() + "/app";
    config.appGroupsRoot = fuzzRoot() + "/groups";
    base::Sandbox::configure(config);
    base::log::setMinimumLevel(base::log::Level::Error);
    return true;
  }();
  (void)ready;
  return fuzzRoot();
}

const std::string& offlineEnvironment() {
  static const bool down = [] {
    // The sandbox and clock are set before the network is forced down.
    environment();
    net::Reachability::forceStatus(net::ReachabilityStatus::NotReachable);
    return true;
  }();
  (void)down;
  return environment();
}

std::optional<nlohmann::json> jsonReply(std::string_view body) {
  net::Response response;
  response.statusCode = 200;
  response.headers.set("Content-Type", "application/json");
  nlohmann::json reply;
  base::Error error;
  if (!net::JSONResponseSerializer().serialize(response, body, reply, error)) return std::nullopt;
  return reply;
}

void note(const std::string& what) {
  static const bool verbose = std::getenv("KESTREL_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "  %s\n", what.c_str());
}

void settle() {
  base::Queue::global()->waitIdle();
  base::RunLoop::main().runUntilIdle();
}

std::uint8_t Input::byte() {
  if (rest_.empty()) return 0;
  auto value = static_cast<std::uint8_t>(rest_.front());
  rest_.remove_prefix(1);
  return value;
}

std::string_view Input::until(std::string_view separator) {
  auto at = rest_.find(separator);
  std::string_view part = rest_.substr(0, at);
  // With no separator left, the whole rest is the part and the input is spent: reading "a,b" until
  // "," gives "a", then "b" with nothing left.
  rest_.remove_prefix(at == std::string_view::npos ? rest_.size() : at + separator.size());
  return part;
}

std::string_view Input::rest() {
  std::string_view all = rest_;
  rest_ = {};
  return all;
}

// An empty text gives one empty part, and a trailing separator gives a final empty one: "a,b,"
// gives "a", "b", "".
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + separator.size());
  }
}

store::SqlValue sqlValueOf(std::string_view part) {
  // An empty part has no first character to choose by, so it is empty text.
  if (part.empty()) return std::string();
  std::string_view rest = part.substr(1);
  switch (part.front()) {
    case 'n': return nullptr;
    case 'i': {
      long long value = 0;
      // from_chars leaves value at 0 when the rest does not start with a number and ignores what
      // follows one: "ix" reads as 0, "i12x" as 12.
      std::from_chars(rest.data(), rest.data() + rest.size(), value);
      return value;
    }
    case 'r': {
      double value = 0;
      std::from_chars(rest.data(), rest.data() + rest.size(), value);
      return value;
    }
    case 'b': return store::Blob{std::string(rest)};
    case 't': return std::string(rest);
    default: return std::string(part);
  }
}

}  // namespace fuzz
