// Linked into the benchmark programs of the test build, which is compiled at -Og: their
// figures cannot be held against their floors. scripts/build --bench makes the optimised ones.
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const bool kNoticed = [] {
  std::fprintf(stderr,
               "*** This benchmark was built without optimisation (-Og): its figures mean nothing.\n"
               "*** Build the benchmarks with scripts/build --bench and run build-bench/bench/<name>.\n");
  benchmark::AddCustomContext("optimisation", "none (-Og); use scripts/build --bench");
  return true;
}();

}  // namespace
