/*
 * Runs the benchmarks through a reporter that prints as the console one does and keeps, by run
 * name, each benchmark's iteration runs, its median aggregate and whether any of its runs erred.
 * runWithGoals then reads each goal's figure and floor from that reporter and prints their ratio
 * against the goal. For each growth it gathers the per-size medians of a counter and prints the
 * growth curve that fits them best. The exit status is 1 when a benchmark erred or an argument was
 * not recognised, 0 otherwise.
 */
#include "bench/goals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

  // Prints first, then keeps. One errored run marks the whole benchmark failed, so value() and
  // series() give nothing for it even if its other repetitions succeeded. Aggregates other than
  // the median (mean, stddev) are dropped.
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
      // The adjusted time is per iteration in the run's unit; dividing by the unit's multiplier
      // gives seconds. For example, 3.2 in milliseconds gives 3.2 / 1e3 * 1e9 = 3.2e6 ns.
      double perIteration = run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
      return perIteration / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    };
    // With repetitions the library's median aggregate is used. Otherwise the median of the kept
    // iteration runs is taken, and an even count averages the middle two: {4, 6} gives 5.
    if (it->second.median) return of(*it->second.median);
    std::vector<double> values;
    for (const auto& run : it->second.runs)
      if (auto v = of(run)) values.push_back(*v);
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  // The values of a counter over the runs of a benchmark family: (size, median value), by size.
  std::vector<std::pair<double, double>> series(const std::string& family, const std::string& counter) const {
    std::vector<std::pair<double, double>> out;
    for (const auto& [name, kept] : kept_) {
      // The prefix test with the slash keeps "BM_X/40" for family "BM_X" but not "BM_XY/40". An
      // even count here takes the upper middle value, unlike value().
      if (name.rfind(family + "/", 0) != 0 || kept.failed || kept.runs.empty()) continue;
      std::vector<double> values;
      for (const auto& run : kept.runs) {
        auto c = run.counters.find(counter);
        if (c != run.counters.end()) values.push_back(c->second.value);
      }
      if (values.empty()) continue;
      std::sort(values.begin(), values.end());
      out.emplace_back(static_cast<double>(kept.runs.front().complexity_n), values[values.size() / 2]);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  bool anyFailed() const {
    return std::any_of(kept_.begin(), kept_.end(), [](const auto& entry) { return entry.second.failed; });
  }

 private:
  std::map<std::string, Kept> kept_;
};

// The unit is chosen by magnitude: 2.5e6 gives "2.50 ms", 850 gives "850 ns".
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

// The growth that fits the values best (least squares of value = c · f(n), the smallest
// error relative to the mean, as Google Benchmark fits times): "O(1)", "O(lgN)", "O(N)",
// "O(NlgN)" or "O(N^2)", with its coefficient and that error.
struct Fit {
  const char* name;
  double coefficient, rms;
};
Fit fitGrowth(const std::vector<std::pair<double, double>>& points) {
  const std::pair<const char*, double (*)(double)> kinds[] = {
      {"O(1)", [](double) { return 1.0; }},
      {"O(lgN)", [](double n) { return std::log2(n); }},
      {"O(N)", [](double n) { return n; }},
      {"O(NlgN)", [](double n) { return n * std::log2(n); }},
      {"O(N^2)", [](double n) { return n * n; }},
  };
  double mean = 0;
  for (const auto& p : points) mean += p.second / static_cast<double>(points.size());
  // Starting at infinity lets the first kind with a finite error win. The strict comparison keeps
  // the earlier, slower-growing kind on ties. When the mean is 0, every error is 0, so "O(1)" is
  // chosen.
  Fit best{"?", 0, INFINITY};
  for (const auto& [name, f] : kinds) {
    double fv = 0, ff = 0;
    for (const auto& [n, v] : points) {
      fv += f(n) * v;
      ff += f(n) * f(n);
    }
    // This c minimises the sum of (v - c·f(n))², giving Σf·v / Σf². For O(N) with points (1, 2)
    // and (2, 4): fv = 10, ff = 5, so c = 2 with error 0.
    double c = ff > 0 ? fv / ff : 0, error = 0;
    for (const auto& [n, v] : points) error += (v - c * f(n)) * (v - c * f(n));
    double rms = mean != 0 ? std::sqrt(error / static_cast<double>(points.size())) / mean : 0;
    if (rms < best.rms) best = {name, c, rms};
  }
  return best;
}

}  // namespace

int runWithGoals(int argc, char** argv, const std::vector<Goal>& goals, const std::vector<Growth>& growths) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeepingReporter reporter;
  size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // When nothing ran (for example, a filter matched no benchmark), no tables are printed.
  if (ran == 0) return reporter.anyFailed() ? 1 : 0;

  std::printf("\nFigures beside their floors (medians; ratio = figure / floor, the same run):\n");
  for (const auto& goal : goals) {
    auto figure = reporter.value(goal.figure, goal.figureCounter);
    // A floor of several parts ("A+B") is the sum of their medians.
    std::optional<double> floor = 0.0;
    // Splits "A+B" on '+'. A missing '+' (npos) is clamped to the size, so the last part is read
    // too. For "A+B": "A" is read, start becomes 2, then "B" is read and start becomes 4, which
    // ends the loop. A missing part stops the loop with no floor.
    for (size_t start = 0; floor && start <= goal.floor.size();) {
      size_t plus = std::min(goal.floor.find('+', start), goal.floor.size());
      auto part = reporter.value(goal.floor.substr(start, plus - start), goal.floorCounter);
      floor = part ? std::optional<double>(*floor + *part) : std::nullopt;
      start = plus + 1;
    }
    // Neither side has a value, so the filter left this goal out.
    if (!figure && !floor) continue;  // filtered out of this run
    std::printf("  %-44s ", goal.what.c_str());
    // Rejecting a floor of zero or below also keeps the division from dividing by zero.
    if (!figure || !floor || *floor <= 0) {
      std::printf("not measured (%s failed or was filtered out)\n", figure ? goal.floor.c_str() : goal.figure.c_str());
      continue;
    }
    double ratio = *figure / *floor;
    // Times are shown only when the figure is a time, not a counter.
    std::string times = goal.figureCounter.empty() ? shown(*figure) + " / " + shown(*floor) : "";
    if (goal.goal > 0) {
      std::printf("%5.2fx  goal <= %.1fx  %-8s %s\n", ratio, goal.goal, ratio <= goal.goal ? "met" : "NOT MET",
                  times.c_str());
    } else {
      std::printf("%5.2fx  %-23s %s\n", ratio, "(no goal)", times.c_str());
    }
  }
  for (const auto& growth : growths) {
    auto points = reporter.series(growth.family, growth.counter);
    if (points.empty()) continue;
    std::printf("\n%s (%s):\n ", growth.what.c_str(), growth.unit.c_str());
    for (const auto& [n, v] : points) std::printf("  %g: %.1f", n, v);
    // A fit needs at least two sizes. The printed change is the last size's value minus the
    // first's.
    if (points.size() >= 2) {
      Fit fit = fitGrowth(points);
      std::printf("\n  fitted %s (coefficient %.3g, RMS %.0f%%), %+.1f %s from %g to %g", fit.name, fit.coefficient,
                  fit.rms * 100, points.back().second - points.front().second, growth.unit.c_str(),
                  points.front().first, points.back().first);
    }
    std::printf("\n");
  }
  return reporter.anyFailed() ? 1 : 0;
}

}  // namespace bench
