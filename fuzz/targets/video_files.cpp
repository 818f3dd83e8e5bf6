// A video file from the photo album or held up to the camera, as the video decoder reads it:
// FFmpeg's probing and demuxing of the container, the stream's facts, decoding and converting
// frames, seeking. The first byte picks the reader: the album's (a "clip.mp4", ".mov" or ".m4v"
// read for its size and duration, its first frame for the thumbnail, then played a few frames
// and seeked as the player does) or the camera's (a file held up to it, shown at its start);
// the rest is the file.
#include <algorithm>
#include <iterator>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/base/files.h"
#include "platform/media/capture/capture.h"
#include "platform/media/video/video_decoder.h"

namespace fuzz_video_files {

constexpr const char* kExtensions[] = {"mp4", "mov", "m4v"};
// Frames played after the first, as a player starts.
constexpr int kPlayedFrames = 4;

void readFromAlbum(const std::string& path) {
  auto opened = media::VideoDecoder::open(path, nullptr);
  if (!opened) return;
  media::VideoDecoder& decoder = **opened.value;
  const media::VideoInfo info = decoder.info();
  auto first = decoder.frameAt(0);
  for (int i = 0; i < kPlayedFrames; ++i) {
    auto next = decoder.nextFrame();
    if (!next || !next.value->has_value()) break;
  }
  // The middle (or a little in, when the duration is unknown), then back to the start.
  (void)decoder.frameAt(info.duration > 0 ? std::min(info.duration / 2, 60.0) : 1);
  (void)decoder.frameAt(0);
  fuzz::note(std::to_string(info.width) + "x" + std::to_string(info.height) + ", " + std::to_string(info.duration) +
             " s, first frame " + (first ? "decoded" : "not decoded"));
}

void holdUpToCamera(const std::string& path) {
  std::string problem;
  auto source = media::FrameSource::file(path, &problem);
  if (!source) {
    fuzz::note(problem);
    return;
  }
  source->start();
  auto frame = source->frame(0);
  source->stop();
  fuzz::note(frame ? "the camera shows a frame" : "the camera shows nothing");
}

}  // namespace fuzz_video_files

// FFmpeg makes its probing's and decoders' tables when a file first needs them: the services'
// seed clip, read both ways, pays for that before the first input.
KESTREL_FUZZ_SET_UP(video_files) {
  fuzz::environment();
  const std::string clip = std::string(KESTREL_SOURCE_DIR) + "/services/seed/media/clip.mp4";
  fuzz_video_files::readFromAlbum(clip);
  fuzz_video_files::holdUpToCamera(clip);
}

KESTREL_FUZZ_TARGET(video_files) {
  const std::string& folder = fuzz::environment();
  fuzz::Input input(data, size);
  const std::size_t reader = input.byte();
  const std::string path =
      folder + "/clip." + fuzz_video_files::kExtensions[reader % std::size(fuzz_video_files::kExtensions)];
  base::files::writeAtomic(path, std::string(input.rest()));
  if (reader & 0x80) fuzz_video_files::holdUpToCamera(path);
  else fuzz_video_files::readFromAlbum(path);
  base::files::remove(path);
  return 0;
}
