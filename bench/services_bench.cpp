// kestrel-services' HTTP layer against its floor, in the same run:
//  - a signed community call (the channel card) on one kept-alive HTTPS connection, through
//    the request limits, the router and the reply envelope;
//  - the floor: the same request answered by the same Service in-process, no sockets.
// The difference between the two is what the HTTP layer costs per request.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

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
  for (auto _ : state) {
    auto response = session.request("POST", kTarget, body, headers);
    if (response.status != 200 || response.body.find("\"code\":1") == std::string::npos) {
      state.SkipWithError(("the call failed: " + response.error + response.body).c_str());
      break;
    }
  }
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
  for (auto _ : state) {
    services::Request copy = request;
    auto answer = service.respond(copy);
    if (answer.reply.status != 200) {
      state.SkipWithError("the call failed");
      break;
    }
    benchmark::DoNotOptimize(answer.reply.body.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_signedCommunityCall_floor)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                  ("kestrel-services-bench-" + std::to_string(::getpid())),
                              ec);
  return 0;
}
