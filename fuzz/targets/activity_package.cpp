// The welcome page's activity package: a zip archive from the misc configuration server,
// unpacked as the welcome view unpacks it, then the day's page (a JSON object) and its picture
// read from it as the next launch's welcome view reads them. The input is the archive.
// Unpacking must write nothing outside its folder, leave no link in it, and on a refusal
// leave the folder as it was: anything else stops the run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "fuzz/fuzz_target.h"
#include "kestrel/shell/welcome/tvq_welcome_view.h"
#include "kestrel/shell/welcome/zip_archive.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "platform/ui/window/screen.h"

namespace fuzz_activity_package {

namespace fs = std::filesystem;

// Every path under `root` but those under `skipped` (links listed, not followed).
std::set<std::string> pathsUnder(const fs::path& root, const fs::path& skipped) {
  std::set<std::string> paths;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (it->path() == skipped) {
      it.disable_recursion_pending();
      continue;
    }
    paths.insert(it->path().string());
  }
  return paths;
}

// A file's kind and size for every path under `root`, with any link found.
std::set<std::string> contentsOf(const fs::path& root, bool& hasLink) {
  std::set<std::string> out;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    const auto status = fs::symlink_status(it->path(), ignored);
    if (fs::is_symlink(status)) hasLink = true;
    out.insert(it->path().lexically_relative(root).string() +
               (fs::is_regular_file(status) ? " " + std::to_string(fs::file_size(it->path(), ignored)) : " /"));
  }
  return out;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "activity_package: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz_activity_package

KESTREL_FUZZ_TARGET(activity_package) {
  namespace here = fuzz_activity_package;
  fuzz::offlineEnvironment();
  const std::string library = base::Sandbox::library();
  const std::string folder = library + "/activity";
  const std::string zipPath = library + "/activity.zip";
  base::files::createDirectories(library);
  if (!base::files::writeAtomic(zipPath, std::string(reinterpret_cast<const char*>(data), size))) return 0;

  const std::filesystem::path root(fuzz::environment());
  const auto outsideBefore = here::pathsUnder(root, folder);
  bool linkBefore = false;
  const auto folderBefore = here::contentsOf(folder, linkBefore);

  auto problem = ZipArchive::unzipReplacingFolder(zipPath, folder);
  fuzz::note(problem ? "refused: " + *problem : "unpacked");

  if (here::pathsUnder(root, folder) != outsideBefore) here::fail("something was written outside the folder");
  bool link = false;
  const auto folderAfter = here::contentsOf(folder, link);
  if (link) here::fail("the folder holds a link");
  if (problem && folderAfter != folderBefore) here::fail("a refused package changed the folder");

  // The next launch shows the day's page from it.
  auto view = TVQWelcomeView::initWithFrame(ui::Screen::main().bounds());
  fuzz::settle();
  if (auto item = view->activityItem()) fuzz::note("the day's page: " + item->title.description());
  view->contentViewTap();
  view->holdStay();  // its 3-second timer goes with it
  fuzz::settle();
  return 0;
}
