// FFmpeg's libraries are loaded when video is first used, not when a program starts, and a
// library or function that cannot be loaded is an error naming it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/media/video/video_decoder.h"
#include "tests/support/fixture.h"

namespace {

using namespace media;

bool loaded(const std::string& soname) {
  void* handle = dlopen(soname.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// The FFmpeg libraries in the process before main: those a program links.
const std::vector<std::string> kLoadedAtStart = [] {
  std::vector<std::string> out;
  for (const auto& soname : videoLibrarySonames()) {
    if (loaded(soname)) out.push_back(soname);
  }
  return out;
}();

using VideoLibrariesTest = test::KestrelTest;

TEST_F(VideoLibrariesTest, AreLoadedAtTheFirstUseOfVideoNotWhenTheProgramStarts) {
  EXPECT_EQ(kLoadedAtStart, std::vector<std::string>{});
  auto error = writeTestPatternClip(base::files::join(root(), "clip.mp4"), 0.2);
  ASSERT_FALSE(error) << error->debugDescription();
  auto decoder = VideoDecoder::open(base::files::join(root(), "clip.mp4"), nullptr);
  ASSERT_TRUE(decoder) << decoder.error->debugDescription();
  EXPECT_TRUE(decoder.value->get()->info().hasVideo);
  for (const auto& soname : videoLibrarySonames()) EXPECT_TRUE(loaded(soname)) << soname;
}

TEST(VideoLibraryLoaderTest, NamesTheLibraryOrTheFunctionsThatAreMissing) {
  const auto sonames = videoLibrarySonames();
  ASSERT_EQ(sonames.size(), 5u);
  EXPECT_EQ(sonames[3].rfind("libavformat.so.", 0), 0u) << sonames[3];
  EXPECT_FALSE(loadVideoLibraries(sonames));

  auto with = [&](size_t index, const std::string& soname) {
    auto changed = sonames;
    changed[index] = soname;
    return changed;
  };
  struct Case {
    std::vector<std::string> sonames;
    std::vector<std::string> named;  // all in the error's text
  } cases[] = {
      {with(4, "libkestrel-absent.so.1"), {"cannot load libkestrel-absent.so.1"}},
      // A library that is there but is not the one wanted: libavutil in libavdevice's place.
      {with(4, sonames[0]),
       {"avdevice_register_all of " + sonames[0], "avdevice_list_input_sources of " + sonames[0]}},
      // A path is never taken, even to the right library.
      {with(0, "/usr/lib/" + sonames[0]), {"cannot load /usr/lib/" + sonames[0], "not a library name"}},
      {{sonames[0], sonames[1]}, {"5 libraries wanted, 2 given"}},
  };
  for (const auto& c : cases) {
    auto error = loadVideoLibraries(c.sonames);
    ASSERT_TRUE(error) << c.named[0];
    EXPECT_EQ(error->domain, kVideoErrorDomain);
    EXPECT_EQ(error->code, kVideoErrorUnavailable);
    EXPECT_EQ(error->localizedDescription.rfind("video is unavailable: ", 0), 0u) << error->localizedDescription;
    for (const auto& name : c.named) {
      EXPECT_NE(error->localizedDescription.find(name), std::string::npos) << error->localizedDescription;
    }
  }
}

}  // namespace
