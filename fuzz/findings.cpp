// Where a libFuzzer program of the fuzz build keeps the inputs it finds faults with (crash-,
// leak-, timeout-, oom- and slow-unit- files) when its command line does not say: under the
// build's own folder, build-fuzz/fuzz/crashes/<target>/ (KESTREL_FUZZ_FINDINGS), never the folder
// it was started in, where they would end up committed. libFuzzer reads its options after this.
// The target's set-up (KESTREL_FUZZ_SET_UP) runs here too, before libFuzzer's first input and
// its time limit.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

// Points libFuzzer at the build's findings folder unless the command line names a place.
void keepFindingsInTheBuild(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    const char* option = (*argv)[i];
    if (std::strncmp(option, "-artifact_prefix=", 17) == 0 || std::strncmp(option, "-exact_artifact_path=", 21) == 0) {
      return;
    }
  }
  std::error_code ignored;
  std::filesystem::create_directories(KESTREL_FUZZ_FINDINGS, ignored);
  static std::string prefix = std::string("-artifact_prefix=") + KESTREL_FUZZ_FINDINGS;
  static std::vector<char*> arguments;
  arguments.assign(*argv, *argv + *argc);
  arguments.insert(arguments.begin() + 1, prefix.data());
  arguments.push_back(nullptr);
  *argc += 1;
  *argv = arguments.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  keepFindingsInTheBuild(argc, argv);
  fuzz::setUp(KESTREL_FUZZ_TARGET_NAME);
  return 0;
}
