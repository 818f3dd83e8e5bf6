#pragma once
// What every fuzz target shares. A target file defines its entry with
//
//   KESTREL_FUZZ_TARGET(name) { ... return 0; }
//
// which is libFuzzer's LLVMFuzzerTestOneInput in the fuzz build and kestrelFuzz_<name> in the
// replay program of the test build (fuzz/CMakeLists.txt). `data` and `size` are the input.
// Names private to a target go in a namespace of its own: the replay program compiles every
// target into one unity batch.
//
// What every input of a target shares and only the first would otherwise pay for (starting the
// services, launching the app, the decoders' first tables) is made in the target's set-up:
//
//   KESTREL_FUZZ_SET_UP(name) { ... }
//
// which runs once per process before the first input: from libFuzzer's LLVMFuzzerInitialize in
// the fuzz build (fuzz/findings.cpp), before the replay program times its first input. An
// input's time limit then measures what that input costs. What a set-up makes is made on first
// use as well, so that a target reads the same without it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#ifdef KESTREL_LIBFUZZER
#define KESTREL_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#else
#define KESTREL_FUZZ_TARGET(name) int kestrelFuzz_##name(const std::uint8_t* data, std::size_t size)
#endif

#define KESTREL_FUZZ_SET_UP(name)                                   \
  static void kestrelFuzzSetUp_##name();                            \
  [[maybe_unused]] static const bool kestrelFuzzSetUpKnown_##name = \
      fuzz::addSetUp(#name, kestrelFuzzSetUp_##name);               \
  static void kestrelFuzzSetUp_##name()

namespace fuzz {

// Makes `setUp` the set-up of `target` (KESTREL_FUZZ_SET_UP).
bool addSetUp(const char* target, void (*setUp)());
// Runs the set-up of `target`, when it has one.
void setUp(std::string_view target);

// Sets up, once per process, what a target runs in: a sandbox in a new temporary folder (its
// home and app groups), the virtual clock at a fixed time, quiet logs. Returns the folder.
const std::string& environment();
// The same with the network down: every transfer fails at once (no address is reached).
const std::string& offlineEnvironment();

// Lets the run loop do what is due now and what other threads handed it, for one input.
void settle();

// A reply body as the app's HTTP client reads a JSON reply (net::JSONResponseSerializer of a
// 200 "application/json" answer); nothing when the client would refuse it.
std::optional<nlohmann::json> jsonReply(std::string_view body);

// Tells what a target made of an input (on standard error) when KESTREL_FUZZ_VERBOSE is set:
// for checking that seeds reach what they are meant to.
void note(const std::string& what);

// An input read from the front: a choice, then parts.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
  bool empty() const { return rest_.empty(); }
  // One byte (0 when the input is spent).
  std::uint8_t byte();
  // A choice among `count` (> 0) made by one byte.
  std::size_t choose(std::size_t count) { return byte() % count; }
  // The bytes up to the next `separator` (or the end), which is dropped.
  std::string_view until(std::string_view separator);
  // Everything not read yet.
  std::string_view rest();

 private:
  std::string_view rest_;
};

// The parts of a text between separators, in order (one part without a separator).
std::vector<std::string_view> split(std::string_view text, std::string_view separator);

struct ReplayTarget {
  const char* name;
  int (*run)(const std::uint8_t* data, std::size_t size);
};
// Every target of the replay program (made by fuzz/CMakeLists.txt).
const std::vector<ReplayTarget>& replayTargets();

}  // namespace fuzz
