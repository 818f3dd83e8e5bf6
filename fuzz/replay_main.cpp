// Replays fuzz inputs through one target of the test build, as the suite's regression run:
//   kestrel-fuzz-replay [--peak-mb N] [--cpu-seconds S] TARGET PATH...
// Each PATH is an input file or a folder of them (read in name order). The target's set-up
// (KESTREL_FUZZ_SET_UP) runs first, outside every input's time and memory. A crash or a
// sanitizer's report ends the program; otherwise it says how many inputs it ran. With
// --peak-mb it tells the most resident memory each input took (the process's, counted afresh
// for each input) and fails at the first input that took more than N MB. With --cpu-seconds
// it tells the processor time each input took (the process's, all its threads: what a loaded
// machine's other work does not add to, as it adds to the time on the clock) and fails at the
// first input that took more than S seconds. With
// KESTREL_FUZZ_THREADS set it tells the process's thread count after each input (threads or
// connections that outlive their input show as a count that keeps growing). With
// KESTREL_FUZZ_COST set it tells what each input cost: its time and the most resident memory
// it took.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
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

// The process's peak resident memory in MB since it was last reset (Linux's VmHWM).
double replayPeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024;  // in kB
  }
  return 0;
}

// Counts the peak afresh from the memory resident now.
void replayResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The processor time the process has taken so far, all its threads together, in seconds.
double replayCPUSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  // A peer closing a socket mid-write must come back as an error, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  int first = 1;
  double peakBudget = 0, cpuBudget = 0;
  for (; argc > first + 1; first += 2) {
    if (std::strcmp(argv[first], "--peak-mb") == 0) {
      peakBudget = std::atof(argv[first + 1]);
    } else if (std::strcmp(argv[first], "--cpu-seconds") == 0) {
      cpuBudget = std::atof(argv[first + 1]);
    } else {
      break;
    }
  }
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: %s [--peak-mb N] [--cpu-seconds S] TARGET PATH...\n", argv[0]);
    return 2;
  }
  const fuzz::ReplayTarget* target = nullptr;
  for (const auto& known : fuzz::replayTargets()) {
    if (std::strcmp(known.name, argv[first]) == 0) target = &known;
  }
  if (!target) {
    std::fprintf(stderr, "no fuzz target named %s\n", argv[first]);
    return 2;
  }
  fuzz::setUp(target->name);
  size_t count = 0;
  for (int i = first + 1; i < argc; ++i) {
    if (!std::filesystem::exists(argv[i])) {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      return 2;
    }
    for (const auto& file : replayInputs(argv[i])) {
      std::ifstream in(file, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::fprintf(stderr, "replaying %s\n", file.c_str());
      const auto start = std::chrono::steady_clock::now();
      if (peakBudget > 0 || std::getenv("KESTREL_FUZZ_COST")) replayResetPeak();
      const double cpuStart = replayCPUSeconds();
      target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      const double cpu = replayCPUSeconds() - cpuStart;
      if (std::getenv("KESTREL_FUZZ_COST")) {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "  %.3f s, %.3f s of processor time, peak %.0f MB\n", took.count(), cpu,
                     replayPeakMegabytes());
      }
      if (cpuBudget > 0) {
        std::fprintf(stderr, "  processor time %.2f s\n", cpu);
        if (cpu > cpuBudget) {
          std::fprintf(stderr, "%s took %.2f s of processor time, more than its budget of %.2f s\n", file.c_str(), cpu,
                       cpuBudget);
          return 1;
        }
      }
      if (peakBudget > 0) {
        const double peak = replayPeakMegabytes();
        std::fprintf(stderr, "  peak resident memory %.0f MB\n", peak);
        if (peak > peakBudget) {
          std::fprintf(stderr, "%s took %.0f MB, more than its budget of %.0f MB\n", file.c_str(), peak, peakBudget);
          return 1;
        }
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
