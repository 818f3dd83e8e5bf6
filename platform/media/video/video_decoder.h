#pragma once
// Demuxing and decoding of a video file or stream with FFmpeg, behind a plain interface.
// One decoder is used from one thread at a time (the player's queue).
// FFmpeg's libraries are loaded at the first call of a function here that needs them (none is
// linked into a program); when one cannot be loaded, each of these functions fails with
// kVideoErrorUnavailable naming what is missing.
#include <atomic>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/ui/image/bitmap.h"

namespace media {

inline constexpr const char* kVideoErrorDomain = "media.video";
enum VideoErrorCode : long { kVideoErrorOpen = 1, kVideoErrorNoStream = 2, kVideoErrorDecode = 3, kVideoErrorEncode = 4,
                            kVideoErrorUnavailable = 5 };

struct VideoInfo {
  double duration = 0;  // seconds; 0 when unknown (a live stream)
  int width = 0;
  int height = 0;
  double frameRate = 0;
  bool hasVideo = false;
  bool hasAudio = false;
};

struct VideoFrame {
  ui::Bitmap bitmap;  // opaque, the stream's size
  double time = 0;    // presentation time in seconds from the start
};

class VideoDecoder {
 public:
  // Opens a file path, a "file://" URL or a network URL. `abort`, when set, stops a blocking
  // open or read as soon as it turns true.
  static base::Result<std::unique_ptr<VideoDecoder>> open(const std::string& url, const std::atomic<bool>* abort);
  // Opens an input device through FFmpeg's device input: `format` names its kind
  // ("video4linux2" for a camera, "lavfi" for a generated picture), `device` the device.
  static base::Result<std::unique_ptr<VideoDecoder>> openDevice(const std::string& format, const std::string& device,
                                                                const std::atomic<bool>* abort);
  virtual ~VideoDecoder() = default;

  virtual const VideoInfo& info() const = 0;
  // The frame on screen at `time`: the last one whose presentation time is not after it
  // (the first frame for earlier times). Seeks when the time is behind the last frame given
  // or well ahead of it. An error when the stream has no video or cannot be decoded.
  virtual base::Result<VideoFrame> frameAt(double time) = 0;
  // The next frame in the stream's order (from a device: the next one it delivers, waiting for
  // it); nothing at the end of the stream.
  virtual base::Result<std::optional<VideoFrame>> nextFrame() = 0;
  // Presentation time of the last packet read, in seconds.
  virtual double bufferedUntil() const = 0;
};

// FFmpeg's own messages: errors only (the default), or everything it tells of (the player's log).
void setVideoLogEnabled(bool enabled);

// The sonames of FFmpeg's libraries, those of the headers the decoder was compiled with:
// libavutil, libswscale, libavcodec, libavformat, libavdevice ("libavformat.so.59").
std::vector<std::string> videoLibrarySonames();
// Loads the libraries of these sonames (bare file names, looked up in the system's library
// folders; in the order above) and resolves every function the decoder calls: nothing when all
// are there, else a kVideoErrorUnavailable naming the library or the functions missing. The
// decoder's first use does this once with videoLibrarySonames(); libraries loaded stay loaded.
std::optional<base::Error> loadVideoLibraries(const std::vector<std::string>& sonames);

// The machine's cameras (the video4linux2 capture devices FFmpeg's device input finds, such as
// "/dev/video0"), in its order; empty when it has none (or video is unavailable).
std::vector<std::string> cameraDevices();

// Encodes a test-pattern clip: frame i is filled with grey level 16 + (i * 4) % 220 and a
// white bar that moves one column a frame. MPEG-4 video in an MP4 (or other) container
// chosen by the file's extension.
std::optional<base::Error> writeTestPatternClip(const std::string& path, double seconds, int width = 64,
                                                int height = 48, int frameRate = 25);

// Encodes a clip of pictures: frame i is paint(i) (a bitmap of the clip's size; a smaller one
// leaves the rest black). The size must be even. MPEG-4 video as above.
std::optional<base::Error> writeClip(const std::string& path, double seconds, int width, int height, int frameRate,
                                     const std::function<ui::Bitmap(int frame)>& paint);

}  // namespace media
