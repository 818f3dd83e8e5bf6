// Replays fuzz inputs through one target of the test build, as the suite's regression run:
//   kestrel-fuzz-replay TARGET PATH...
// Each PATH is an input file or a folder of them (read in name order). A crash or a
// sanitizer's report ends the program; otherwise it says how many inputs it ran. With
// KESTREL_FUZZ_THREADS set it tells the process's thread count after each input (threads or
// connections that outlive their input show as a count that keeps growing). With
// KESTREL_FUZZ_COST set it tells what each input cost: its time and the process's peak
// resident memory after it.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

std::vector<std::filesystem::path> replayInputs(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> files;
  if (std::filesystem::is_directory(path)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(path);
  }
  return files;
}

// The process's peak resident memory so far, in MB.
double replayPeakMB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes
}

}  // namespace

int main(int argc, char** argv) {
  // A peer closing a socket mid-write must come back as an error, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TARGET PATH...\n", argv[0]);
    return 2;
  }
  const fuzz::ReplayTarget* target = nullptr;
  for (const auto& known : fuzz::replayTargets()) {
    if (std::strcmp(known.name, argv[1]) == 0) target = &known;
  }
  if (!target) {
    std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
    return 2;
  }
  size_t count = 0;
  for (int i = 2; i < argc; ++i) {
    if (!std::filesystem::exists(argv[i])) {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      return 2;
    }
    for (const auto& file : replayInputs(argv[i])) {
      std::ifstream in(file, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::fprintf(stderr, "replaying %s\n", file.c_str());
      const auto start = std::chrono::steady_clock::now();
      target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      if (std::getenv("KESTREL_FUZZ_COST")) {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "  %.3f s, peak %.0f MB\n", took.count(), replayPeakMB());
      }
      if (std::getenv("KESTREL_FUZZ_THREADS")) {
        size_t threads = 0;
        for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
        std::fprintf(stderr, "  %zu threads\n", threads);
      }
      ++count;
    }
  }
  if (count == 0) {
    std::fprintf(stderr, "no inputs for %s\n", target->name);
    return 1;
  }
  std::printf("%zu inputs of %s replayed\n", count, target->name);
  return 0;
}
