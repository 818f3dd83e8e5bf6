// The password against its floor: genOTP (corrected clock, counter text, key, MD5, digits)
// beside a bare MD5 of the same bytes (checked: its digits are the password), in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/goals.h"
#include "kestrel/core/codec/data_additions.h"
#include "kestrel/security/token/auth_token.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"

namespace {

const AuthToken::Bytes kKey = {0x3a, 0x91, 0x0c, 0x7e, 0x55, 0xd2, 0x18, 0xa4,
                               0x6f, 0x02, 0xbb, 0xe0, 0x47, 0x9c, 0x21, 0x8d};

AuthToken makeToken() {
  AuthToken token;
  token.Key = kKey;
  token.timeSlice = 30;
  return token;
}

void BM_genOTP(benchmark::State& state) {
  auto token = makeToken();
  token.saveTimeFix(12.5);
  for (auto _ : state) benchmark::DoNotOptimize(token.genOTP());
}
BENCHMARK(BM_genOTP);

// The floor: MD5 of the counter text and the key, nothing else.
void BM_md5_floor(benchmark::State& state) {
  auto token = makeToken();
  token.saveTimeFix(12.5);
  std::string counter = std::to_string(static_cast<long>(base::Clock::now() + 12.5) / 30);
  NSDataAdditions::Data message(counter.begin(), counter.end());
  message.insert(message.end(), kKey.begin(), kKey.end());
  auto digest = NSDataAdditions::MD5Bytes(message.data(), message.size());
  if (AuthToken::digest_to_otp(digest.data(), static_cast<std::uint32_t>(digest.size()), 6) != token.genOTP() &&
      std::to_string(static_cast<long>(base::Clock::now() + 12.5) / 30) == counter) {
    state.SkipWithError("the floor's bytes are not the password's");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(NSDataAdditions::MD5Bytes(message.data(), message.size()));
}
BENCHMARK(BM_md5_floor);

}  // namespace

int main(int argc, char** argv) {
  // A throw-away sandbox: the correction lives in the user defaults.
  std::string root = (std::filesystem::temp_directory_path() / "kestrel-bench-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 1;
  base::SandboxConfig config;
  config.home = root + "/app";
  config.appGroupsRoot = root + "/groups";
  base::Sandbox::configure(config);

  int status = bench::runWithGoals(argc, argv, {{"password (genOTP)", "BM_genOTP", "BM_md5_floor", 1.3}});
  base::files::remove(root);
  return status;
}
