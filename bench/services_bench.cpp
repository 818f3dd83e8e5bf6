// kestrel-services' HTTP layer against its floor, in the same run:
//  - a signed community call (the channel card) on one kept-alive HTTPS connection, through
//    the request limits, the router and the reply envelope. Its time is the whole round trip
//    (the benchmark's own client included); its counter server_cpu_us is the CPU the server
//    spent per request: the process's CPU time less the client thread's.
//  - the floor: the same request answered by the same Service in-process, no sockets (its
//    server_cpu_us is its own CPU time).
// Both check every reply alike: status 200 and the envelope's code 1.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>

#include "bench/goals.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "services/catalog.h"
#include "services/core/community_sign.h"
#include "services/core/context.h"
#include "services/core/service.h"
#include "services/kestrel_services.h"
#include "tests/services/raw_client.h"

namespace {

const std::string kAct = "show_channel";
const std::string kTarget = "/index.php?app=api&mod=TvqApp&act=" + kAct;

std::string scratchFolder(const std::string& name) {
  auto folder = std::filesystem::temp_directory_path() / ("kestrel-services-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / name);
  return (folder / name).string();
}

// The signed form of the call, as the app posts it.
std::string signedForm() {
  std::map<std::string, std::string> form = {{"channel_id", "1"}, {"_token", "seed-token-player1"}};
  form["_sign"] = services::communitySignature(form, kAct, false);
  std::string body;
  for (const auto& [name, value] : form) {
    body += (body.empty() ? "" : "&") + name + "=" + base::codec::percentEncode(value, "-._");
  }
  return body;
}

// A successful reply: the envelope's code is 1 (its keys are written in order: code first).
bool succeeded(int status, const std::string& body) { return status == 200 && body.rfind("{\"code\":1,", 0) == 0; }

double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU per iteration, in microseconds, as a counter of the run.
void setServerCpu(benchmark::State& state, double seconds) {
  state.counters["server_cpu_us"] =
      benchmark::Counter(seconds * 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
}

void BM_signedCommunityCall_keptAliveHttps(benchmark::State& state) {
  base::log::setMinimumLevel(base::log::Level::Warning);
  services::Options options;
  options.dataDir = scratchFolder("https");
  auto running = services::KestrelServices::start(options);
  if (!running) {
    state.SkipWithError("the services did not start");
    return;
  }
  rawclient::Session session(running->baseAddress("community"), running->caCertificatePath());
  const std::string body = signedForm();
  const std::map<std::string, std::string> headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), client = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  for (auto _ : state) {
    auto response = session.request("POST", kTarget, body, headers);
    if (!succeeded(response.status, response.body)) {
      state.SkipWithError(("the call failed: " + response.error + response.body).c_str());
      break;
    }
  }
  double server = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) - (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - client);
  setServerCpu(state, server);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_signedCommunityCall_keptAliveHttps)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: the community Service answers the same request without any socket.
void BM_signedCommunityCall_floor(benchmark::State& state) {
  base::log::setMinimumLevel(base::log::Level::Warning);
  services::ServiceDefinition community;
  std::vector<std::string> schema;
  for (auto& definition : services::catalog()) {
    schema.insert(schema.end(), definition.schema.begin(), definition.schema.end());
    if (definition.name == "community") community = std::move(definition);
  }
  services::Context context(scratchFolder("in-process"), services::defaultSeedDir());
  if (!context.open(schema)) {
    state.SkipWithError("the store did not open");
    return;
  }
  services::Service service(community, context);
  services::Request request;
  request.service = "community";
  request.method = "POST";
  request.target = kTarget;
  request.path = "/index.php";
  request.rawQuery = kTarget.substr(kTarget.find('?') + 1);
  request.query = services::parseQuery(request.rawQuery);
  request.headers["content-type"] = "application/x-www-form-urlencoded";
  request.body = signedForm();
  request.fromLoopback = true;
  double handler = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  for (auto _ : state) {
    services::Request copy = request;
    auto answer = service.respond(copy);
    if (!succeeded(answer.reply.status, answer.reply.body)) {
      state.SkipWithError(("the call failed: " + answer.reply.body).c_str());
      break;
    }
  }
  setServerCpu(state, cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - handler);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_signedCommunityCall_floor)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  int status = bench::runWithGoals(
      argc, argv,
      {{"kept-alive HTTPS call, the server's CPU", "BM_signedCommunityCall_keptAliveHttps/real_time",
        "BM_signedCommunityCall_floor/real_time", 2.0, "server_cpu_us", "server_cpu_us"},
       {"kept-alive HTTPS call, the whole round trip", "BM_signedCommunityCall_keptAliveHttps/real_time",
        "BM_signedCommunityCall_floor/real_time", 0}});
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                  ("kestrel-services-bench-" + std::to_string(::getpid())),
                              ec);
  return status;
}
