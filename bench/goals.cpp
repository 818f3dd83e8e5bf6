#include "bench/goals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace bench {

namespace {

// Shows the runs as the console reporter does and keeps, per benchmark, the values the
// goals read: every run's, and the median of the repetitions when there are several.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  struct Kept {
    std::vector<Run> runs;
    std::optional<Run> median;
    bool failed = false;
  };

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const auto& run : reports) {
      Kept& kept = kept_[run.run_name.str()];
      if (run.error_occurred) {
        kept.failed = true;
      } else if (run.run_type == Run::RT_Iteration) {
        kept.runs.push_back(run);
      } else if (run.aggregate_name == "median") {
        kept.median = run;
      }
    }
  }

  // The benchmark's median value: the counter's, or its time per iteration in nanoseconds.
  std::optional<double> value(const std::string& name, const std::string& counter) const {
    auto it = kept_.find(name);
    if (it == kept_.end() || it->second.failed) return std::nullopt;
    auto of = [&](const Run& run) -> std::optional<double> {
      if (!counter.empty()) {
        auto c = run.counters.find(counter);
        if (c == run.counters.end()) return std::nullopt;
        return c->second.value;
      }
      double perIteration = run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
      return perIteration / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    };
    if (it->second.median) return of(*it->second.median);
    std::vector<double> values;
    for (const auto& run : it->second.runs)
      if (auto v = of(run)) values.push_back(*v);
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  bool anyFailed() const {
    return std::any_of(kept_.begin(), kept_.end(), [](const auto& entry) { return entry.second.failed; });
  }

 private:
  std::map<std::string, Kept> kept_;
};

std::string shown(double nanoseconds) {
  char text[32];
  if (nanoseconds >= 1e6) {
    std::snprintf(text, sizeof text, "%.2f ms", nanoseconds / 1e6);
  } else if (nanoseconds >= 1e3) {
    std::snprintf(text, sizeof text, "%.2f us", nanoseconds / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.0f ns", nanoseconds);
  }
  return text;
}

}  // namespace

int runWithGoals(int argc, char** argv, const std::vector<Goal>& goals) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeepingReporter reporter;
  size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (ran == 0) return reporter.anyFailed() ? 1 : 0;

  std::printf("\nFigures beside their floors (medians; ratio = figure / floor, the same run):\n");
  for (const auto& goal : goals) {
    auto figure = reporter.value(goal.figure, goal.figureCounter);
    // A floor of several parts ("A+B") is the sum of their medians.
    std::optional<double> floor = 0.0;
    for (size_t start = 0; floor && start <= goal.floor.size();) {
      size_t plus = std::min(goal.floor.find('+', start), goal.floor.size());
      auto part = reporter.value(goal.floor.substr(start, plus - start), goal.floorCounter);
      floor = part ? std::optional<double>(*floor + *part) : std::nullopt;
      start = plus + 1;
    }
    if (!figure && !floor) continue;  // filtered out of this run
    std::printf("  %-44s ", goal.what.c_str());
    if (!figure || !floor || *floor <= 0) {
      std::printf("not measured (%s failed or was filtered out)\n", figure ? goal.floor.c_str() : goal.figure.c_str());
      continue;
    }
    double ratio = *figure / *floor;
    std::string times = goal.figureCounter.empty() ? shown(*figure) + " / " + shown(*floor) : "";
    if (goal.goal > 0) {
      std::printf("%5.2fx  goal <= %.1fx  %-8s %s\n", ratio, goal.goal, ratio <= goal.goal ? "met" : "NOT MET",
                  times.c_str());
    } else {
      std::printf("%5.2fx  %-23s %s\n", ratio, "(no goal)", times.c_str());
    }
  }
  return reporter.anyFailed() ? 1 : 0;
}

}  // namespace bench
