#pragma once
// Runs a benchmark program and then prints each figure beside its floor: the ratio of their
// medians (over --benchmark_repetitions, or of the one run) and the goal the ratio must stay
// within. Figure and floor run in the same program, so that the load of the machine weighs
// on both alike.
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Goal {
  Goal(std::string what, std::string figure, std::string floor, double goal, std::string figureCounter = {},
       std::string floorCounter = {})
      : what(std::move(what)), figure(std::move(figure)), floor(std::move(floor)), goal(goal),
        figureCounter(std::move(figureCounter)), floorCounter(std::move(floorCounter)) {}

  std::string what;    // what the figure is, as the reader knows it
  std::string figure;  // the figure's benchmark, by its printed name ("BM_Name/200")
  std::string floor;   // the floor's benchmark; "A+B": the sum of several floors
  double goal = 0;     // the largest ratio allowed; 0: shown without a goal
  // Empty: CPU time per iteration (real time for benchmarks that use it); otherwise this
  // counter of each (for a figure that is one part of what its benchmark times).
  std::string figureCounter, floorCounter;
};

// A counter measured as work grows (the runs of one benchmark with several arguments, each
// telling its size with SetComplexityN): its values, and the growth fitted to them.
struct Growth {
  std::string what;     // what the counter is, as the reader knows it
  std::string family;   // the benchmark's name without its argument ("BM_Name")
  std::string counter;  // the counter measured
  std::string unit;     // how the values read ("MB")
};

// Initialises Google Benchmark with the arguments, runs the benchmarks, prints the goals (and
// the growths). Returns 1 when a benchmark failed, 0 otherwise (a goal not met is reported,
// not failed).
int runWithGoals(int argc, char** argv, const std::vector<Goal>& goals, const std::vector<Growth>& growths = {});

}  // namespace bench
