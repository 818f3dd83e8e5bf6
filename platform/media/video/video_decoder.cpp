/*
 * Loads FFmpeg's libraries at run time, decodes video from files, network addresses and capture
 * devices into RGB bitmaps, and encodes MPEG-4 clips. loadedFFmpeg() loads and resolves the
 * function table once per process. Every public entry point checks that result before anything
 * calls ff(), so the decoder and encoder can use the table without checking again. FFmpegDecoder
 * opens an input, picks its best video stream and turns packets into frames through decodeNext()
 * and convert(). frameAt() keeps a shown and a next frame so it can answer by time, seeking only
 * when a request jumps backwards or far ahead. encodeClip() is shared by writeTestPatternClip()
 * and writeClip(), which differ only in how they paint each frame's planes.
 */
#include "platform/media/video/video_decoder.h"

#include <dlfcn.h>

#include <functional>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/log.h"

// The headers only: the libraries are loaded at first use (below), so that a process that
// plays no video does not pay for loading them and the hundred libraries they pull in.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace media {
namespace {

// FFmpeg's libraries, in the order they are loaded (each after those it needs), and the
// functions of each that this file calls. Every call goes through the table `ff()`.
enum FFmpegLibrary { kAvUtil, kSwScale, kAvCodec, kAvFormat, kAvDevice, kFFmpegLibraries };

// An X-macro: each (library, function) entry expands once into a pointer field of FFmpeg and once
// into a dlsym lookup in loadFFmpeg(), so a new call needs only one entry here, listed under the
// library that exports it.
#define KESTREL_FFMPEG_FUNCTIONS(X)                                                                        \
  X(kAvUtil, av_dict_free) X(kAvUtil, av_dict_set) X(kAvUtil, av_frame_alloc) X(kAvUtil, av_frame_free)   \
  X(kAvUtil, av_frame_get_buffer) X(kAvUtil, av_frame_make_writable) X(kAvUtil, av_frame_unref)           \
  X(kAvUtil, av_log_set_level) X(kAvUtil, av_strerror)                                                   \
  X(kSwScale, sws_freeContext) X(kSwScale, sws_getCachedContext) X(kSwScale, sws_scale)                   \
  X(kAvCodec, av_packet_alloc) X(kAvCodec, av_packet_free) X(kAvCodec, av_packet_rescale_ts)              \
  X(kAvCodec, av_packet_unref) X(kAvCodec, avcodec_alloc_context3) X(kAvCodec, avcodec_find_encoder)      \
  X(kAvCodec, avcodec_flush_buffers) X(kAvCodec, avcodec_free_context) X(kAvCodec, avcodec_open2)         \
  X(kAvCodec, avcodec_parameters_from_context) X(kAvCodec, avcodec_parameters_to_context)                \
  X(kAvCodec, avcodec_receive_frame) X(kAvCodec, avcodec_receive_packet) X(kAvCodec, avcodec_send_frame)  \
  X(kAvCodec, avcodec_send_packet)                                                                       \
  X(kAvFormat, av_find_best_stream) X(kAvFormat, av_find_input_format) X(kAvFormat, av_guess_frame_rate)  \
  X(kAvFormat, av_interleaved_write_frame) X(kAvFormat, av_read_frame) X(kAvFormat, av_seek_frame)        \
  X(kAvFormat, av_write_trailer) X(kAvFormat, avformat_alloc_context)                                    \
  X(kAvFormat, avformat_alloc_output_context2) X(kAvFormat, avformat_close_input)                        \
  X(kAvFormat, avformat_find_stream_info) X(kAvFormat, avformat_free_context)                            \
  X(kAvFormat, avformat_new_stream) X(kAvFormat, avformat_open_input) X(kAvFormat, avformat_write_header) \
  X(kAvFormat, avio_closep) X(kAvFormat, avio_open)                                                      \
  X(kAvDevice, avdevice_free_list_devices) X(kAvDevice, avdevice_list_input_sources)                     \
  X(kAvDevice, avdevice_register_all)

struct FFmpeg {
// decltype(&::function) gives each pointer the exact signature declared in FFmpeg's headers, so
// every call through ff() is type-checked as a direct call would be.
#define KESTREL_FFMPEG_POINTER(library, function) decltype(&::function) function = nullptr;
  KESTREL_FFMPEG_FUNCTIONS(KESTREL_FFMPEG_POINTER)
#undef KESTREL_FFMPEG_POINTER
};

// The two levels make `major` expand to its number before it is stringized, giving
// "lib<name>.so.<number>" rather than the macro's name.
#define KESTREL_FFMPEG_TEXT(x) #x
#define KESTREL_FFMPEG_SONAME(name, major) "lib" name ".so." KESTREL_FFMPEG_TEXT(major)
// The sonames of the versions whose headers this file is compiled with.
constexpr std::array<const char*, kFFmpegLibraries> kFFmpegSonames = {
    KESTREL_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    KESTREL_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    KESTREL_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    KESTREL_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    KESTREL_FFMPEG_SONAME("avdevice", LIBAVDEVICE_VERSION_MAJOR)};
#undef KESTREL_FFMPEG_SONAME
#undef KESTREL_FFMPEG_TEXT

base::Error videoUnavailable(const std::string& what) {
  return base::Error(kVideoErrorDomain, kVideoErrorUnavailable, "video is unavailable: " + what);
}

// Loads the libraries and resolves every function of the table. A library once loaded stays
// for the life of the process (as a linked one would).
base::Result<FFmpeg> loadFFmpeg(const std::vector<std::string>& sonames) {
  using R = base::Result<FFmpeg>;
  // The handles are indexed by FFmpegLibrary, so a list of any other length could not be matched
  // to the libraries the table expects.
  if (sonames.size() != kFFmpegLibraries) {
    return R::failure(videoUnavailable(std::to_string(kFFmpegLibraries) + " libraries wanted, " +
                                       std::to_string(sonames.size()) + " given"));
  }
  std::array<void*, kFFmpegLibraries> handles{};
  for (size_t i = 0; i < handles.size(); ++i) {
    // A bare soname only, which the loader looks up in the system's library folders.
    if (sonames[i].find('/') != std::string::npos) {
      return R::failure(videoUnavailable("cannot load " + sonames[i] + " (not a library name)"));
    }
    // RTLD_NOW binds all of a library's symbols at load, so unresolvable ones fail here and not at
    // a later call. RTLD_LOCAL keeps its symbols out of the global namespace, so they are reached
    // only through dlsym on this handle.
    if (!(handles[i] = dlopen(sonames[i].c_str(), RTLD_NOW | RTLD_LOCAL))) {
      const char* reason = dlerror();
      return R::failure(videoUnavailable("cannot load " + sonames[i] + " (" + (reason ? reason : "no reason given") + ")"));
    }
  }
  FFmpeg table;
  std::string missing;
#define KESTREL_FFMPEG_RESOLVE(library, function)                                                     \
  table.function = reinterpret_cast<decltype(table.function)>(dlsym(handles[library], #function));   \
  if (!table.function) missing += std::string(missing.empty() ? "" : ", ") + #function + " of " + sonames[library];
  KESTREL_FFMPEG_FUNCTIONS(KESTREL_FFMPEG_RESOLVE)
#undef KESTREL_FFMPEG_RESOLVE
  if (!missing.empty()) return R::failure(videoUnavailable("missing " + missing));
  // The handles are not closed on any path, so the resolved pointers stay valid for the rest of
  // the process.
  return R::success(table);
}

// The process's libraries, loaded at the first call that needs them, once.
const base::Result<FFmpeg>& loadedFFmpeg() {
  // A function-local static is initialised once even when threads race to it. A failure is kept as
  // well, so later calls report the same error without trying to load again.
  static const base::Result<FFmpeg> loaded = [] {
    auto result = loadFFmpeg(videoLibrarySonames());
    if (result) {
      // FFmpeg's own messages stay quiet unless the player's logging is switched on.
      result.value->av_log_set_level(AV_LOG_ERROR);
    } else {
      base::log::error("video", result.error->localizedDescription);
    }
    return result;
  }();
  return loaded;
}

// The table, for code that runs only once `loadedFFmpeg()` succeeded.
const FFmpeg& ff() { return *loadedFFmpeg().value; }

// With `av` left at 0 the table is never touched, so errors can be built before the libraries are
// known to load. A negative FFmpeg code appends ": " and FFmpeg's own description of that code.
base::Error videoError(long code, const std::string& what, int av = 0) {
  std::string text = what;
  if (av < 0) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    ff().av_strerror(av, buf, sizeof buf);
    text += ": ";
    text += buf;
  }
  return base::Error(kVideoErrorDomain, code, text);
}

// FFmpeg's device inputs (cameras and generated pictures), made known once.
const AVInputFormat* deviceInput(const std::string& name) {
  static std::once_flag once;
  // Registering the device inputs must come before av_find_input_format can find them; call_once
  // makes that happen a single time even when threads call this together.
  std::call_once(once, [] { ff().avdevice_register_all(); });
  return ff().av_find_input_format(name.c_str());
}

// FFmpeg polls this during blocking I/O, and a non-zero return makes the pending open or read
// fail. A null abort flag never interrupts.
int interrupted(void* opaque) {
  auto* abort = static_cast<const std::atomic<bool>*>(opaque);
  return abort && abort->load() ? 1 : 0;
}

class FFmpegDecoder : public VideoDecoder {
 public:
  // Also runs for a decoder whose open() failed part way, so some members may still be null.
  ~FFmpegDecoder() override {
    ff().sws_freeContext(sws_);
    ff().av_frame_free(&frame_);
    ff().av_packet_free(&packet_);
    ff().avcodec_free_context(&codec_);
    ff().avformat_close_input(&format_);
  }

  const VideoInfo& info() const override { return info_; }
  double bufferedUntil() const override { return buffered_.load(); }

  // `input` is a device input, or null for a file or network address.
  std::optional<base::Error> open(const std::string& url, const std::atomic<bool>* abort,
                                  const AVInputFormat* input = nullptr) {
    std::string path = !input && url.rfind("file://", 0) == 0 ? url.substr(7) : url;
    format_ = ff().avformat_alloc_context();
    if (!format_) return videoError(kVideoErrorOpen, "out of memory");
    // The callback is installed before avformat_open_input, so an abort can stop even a slow open.
    format_->interrupt_callback.callback = interrupted;
    format_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(abort);
    AVDictionary* options = nullptr;
    if (!input) ff().av_dict_set(&options, "rw_timeout", "15000000", 0);  // 15 s without progress on a network read
    if (!input && (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0)) {
      // A reply that breaks off before its end is asked for again from where it broke off (from a
      // server that serves byte ranges), at once and once more a second later, before the read fails.
      ff().av_dict_set(&options, "reconnect", "1", 0);
      ff().av_dict_set(&options, "reconnect_delay_max", "1", 0);
    }
    if (!input && path.rfind("https://", 0) == 0) {
      // Peers are verified against the system's store and the configured CA, as every client is.
      ff().av_dict_set(&options, "tls_verify", "1", 0);
      if (std::string ca = base::Config::caFile(); !ca.empty()) ff().av_dict_set(&options, "ca_file", ca.c_str(), 0);
    }
    int rc = ff().avformat_open_input(&format_, path.c_str(), input, &options);
    ff().av_dict_free(&options);
    if (rc < 0) return videoError(kVideoErrorOpen, "cannot open " + url, rc);
    if ((rc = ff().avformat_find_stream_info(format_, nullptr)) < 0) return videoError(kVideoErrorOpen, "no stream info", rc);
    // The container gives duration in AV_TIME_BASE units (microseconds): 90500000 becomes 90.5 s.
    // Unknown or non-positive durations leave info_.duration as it was.
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
      info_.duration = static_cast<double>(format_->duration) / AV_TIME_BASE;
    }
    info_.hasAudio = ff().av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    const AVCodec* codec = nullptr;
    streamIndex_ = ff().av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    // A file with audio but no usable video opens successfully with streamIndex_ at -1. frameAt()
    // and nextFrame() then fail with kVideoErrorNoStream, while info() still reports the audio.
    if (streamIndex_ < 0 || !codec) {
      if (!info_.hasAudio) return videoError(kVideoErrorNoStream, "no audio or video stream");
      streamIndex_ = -1;
      return std::nullopt;
    }
    AVStream* stream = format_->streams[streamIndex_];
    codec_ = ff().avcodec_alloc_context3(codec);
    if (!codec_) return videoError(kVideoErrorOpen, "out of memory");
    ff().avcodec_parameters_to_context(codec_, stream->codecpar);
    codec_->thread_count = 1;
    if ((rc = ff().avcodec_open2(codec_, codec, nullptr)) < 0) return videoError(kVideoErrorOpen, "cannot open decoder", rc);
    // The decoder's size is checked once here, and convert() rejects any later frame whose size
    // differs from it.
    if (!ui::Bitmap::sizeAllowed(codec_->width, codec_->height) || codec_->width <= 0 || codec_->height <= 0) {
      return videoError(kVideoErrorDecode, "unsupported picture size");
    }
    info_.hasVideo = true;
    info_.width = codec_->width;
    info_.height = codec_->height;
    AVRational rate = ff().av_guess_frame_rate(format_, stream, nullptr);
    info_.frameRate = rate.den ? av_q2d(rate) : 0;
    timeBase_ = av_q2d(stream->time_base);
    // Frame times are reported from the stream's start: with start_time 3003 and a time base of
    // 1/30000, startTime_ is 0.1001, and a frame stamped 3003 is reported at time 0.
    startTime_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time * timeBase_ : 0;
    frame_ = ff().av_frame_alloc();
    packet_ = ff().av_packet_alloc();
    if (!frame_ || !packet_) return videoError(kVideoErrorOpen, "out of memory");
    return std::nullopt;
  }

  base::Result<VideoFrame> frameAt(double time) override {
    using R = base::Result<VideoFrame>;
    if (streamIndex_ < 0) return R::failure(videoError(kVideoErrorNoStream, "no video stream"));
    constexpr double kEpsilon = 1e-6;
    // A request inside the window is served by decoding forward. With a frame shown at 10.0, a
    // request for 9.5 (backwards) or 13.5 (more than 3 s ahead) seeks, while one for 12.0 decodes
    // on from where it is.
    if (shown_ && (time < shown_->time - kEpsilon || time > shown_->time + 3)) seek(time);
    for (;;) {
      // next_ holds the first decoded frame that is not yet due. It becomes shown_ once its time
      // is at or before the request, or at once when nothing is shown yet. The result is the last
      // frame at or before `time`, or the first frame decoded when none is that early.
      if (next_) {
        if (next_->time <= time + kEpsilon || !shown_) {
          shown_ = std::move(next_);
          next_.reset();
          continue;
        }
        break;
      }
      // After the end of the stream, every later request returns the last frame shown until a seek
      // resets ended_.
      if (ended_) break;
      auto decoded = decodeNext();
      if (!decoded) return R::failure(*decoded.error);
      if (!decoded.value->has_value()) {
        ended_ = true;
        break;
      }
      next_ = std::move(**decoded.value);
    }
    if (!shown_) return R::failure(videoError(kVideoErrorDecode, "no frame decoded"));
    return R::success(*shown_);
  }

  base::Result<std::optional<VideoFrame>> nextFrame() override {
    using R = base::Result<std::optional<VideoFrame>>;
    if (streamIndex_ < 0) return R::failure(videoError(kVideoErrorNoStream, "no video stream"));
    return decodeNext();
  }

 private:
  void seek(double time) {
    // The target is converted back to stream ticks: time 2.0 with startTime_ 0.5 and a time base
    // of 1/90000 gives 225000. AVSEEK_FLAG_BACKWARD lands on a keyframe at or before it, so
    // decoding forward from there reaches the requested frame.
    auto ts = static_cast<int64_t>((std::max(0.0, time) + startTime_) / timeBase_);
    ff().av_seek_frame(format_, streamIndex_, ts, AVSEEK_FLAG_BACKWARD);
    // Flushing drops frames the decoder still holds from before the seek, and the cleared state
    // lets decoding and draining start again.
    ff().avcodec_flush_buffers(codec_);
    shown_.reset();
    next_.reset();
    ended_ = false;
    draining_ = false;
  }

  // The next decoded frame, nothing at the end of the stream, or an error.
  base::Result<std::optional<VideoFrame>> decodeNext() {
    using R = base::Result<std::optional<VideoFrame>>;
    for (;;) {
      // Frames are pulled before any packet is sent, and EAGAIN means the decoder needs more
      // input. At the end of the file a null packet switches the decoder to draining; after that,
      // EAGAIN or EOF ends the stream with an empty result.
      int rc = ff().avcodec_receive_frame(codec_, frame_);
      if (rc == 0) {
        auto converted = convert();
        ff().av_frame_unref(frame_);
        if (!converted) return R::failure(*converted.error);
        return R::success(std::move(*converted.value));
      }
      if (rc == AVERROR_EOF) return R::success(std::nullopt);
      if (rc != AVERROR(EAGAIN)) return R::failure(videoError(kVideoErrorDecode, "decoding failed", rc));
      if (draining_) return R::success(std::nullopt);
      rc = ff().av_read_frame(format_, packet_);
      if (rc == AVERROR_EOF) {
        draining_ = true;
        ff().avcodec_send_packet(codec_, nullptr);
        continue;
      }
      if (rc < 0) return R::failure(videoError(kVideoErrorDecode, "reading failed", rc));
      // Only packets of the chosen video stream reach the decoder, and the others are released
      // unread.
      if (packet_->stream_index == streamIndex_) {
        if (packet_->pts != AV_NOPTS_VALUE) {
          // The furthest presentation time read so far, in seconds from the start. It only grows,
          // even across seeks, and it is atomic so bufferedUntil() can read it while decoding
          // runs.
          buffered_ = std::max(buffered_.load(), packet_->pts * timeBase_ - startTime_);
        }
        rc = ff().avcodec_send_packet(codec_, packet_);
        ff().av_packet_unref(packet_);
        // A send refused with EAGAIN is not treated as an error; any other negative result is.
        if (rc < 0 && rc != AVERROR(EAGAIN)) {
          return R::failure(videoError(kVideoErrorDecode, "corrupt packet", rc));
        }
      } else {
        ff().av_packet_unref(packet_);
      }
    }
  }

  base::Result<VideoFrame> convert() {
    using R = base::Result<VideoFrame>;
    // info_ and the bitmaps have a fixed size, so a stream that changes its picture size part way
    // fails here instead of being scaled.
    if (frame_->width != info_.width || frame_->height != info_.height) {
      return R::failure(videoError(kVideoErrorDecode, "picture size changed"));
    }
    // The cached context is reused while the size and source format stay the same. Only the pixel
    // format changes, to RGB32 at the same size.
    sws_ = ff().sws_getCachedContext(sws_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                frame_->width, frame_->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr,
                                nullptr);
    if (!sws_) return R::failure(videoError(kVideoErrorDecode, "unsupported pixel format"));
    VideoFrame out;
    out.bitmap = ui::Bitmap(frame_->width, frame_->height);
    // The converter writes whole blocks of up to 64 bytes, past the end of a row narrower than
    // that (60 bytes past a frame one pixel wide): it writes into rows padded to whole blocks,
    // with a block to spare after the last, and the frame's own pixels are copied from there.
    const int rowBytes = out.bitmap.strideBytes();
    // Rows are rounded up to whole 64-byte blocks: a 100-byte row becomes 128 bytes, so three rows
    // need 3 * 128 + 64 = 448 bytes.
    const int paddedRowBytes = (rowBytes + kConverterBlock - 1) / kConverterBlock * kConverterBlock;
    converted_.resize(static_cast<size_t>(paddedRowBytes) * frame_->height + kConverterBlock);
    uint8_t* planes[4] = {converted_.data(), nullptr, nullptr, nullptr};
    int strides[4] = {paddedRowBytes, 0, 0, 0};
    ff().sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    // Only rowBytes of each padded row are copied, so the padding never reaches the bitmap.
    for (int y = 0; y < frame_->height; ++y) {
      std::memcpy(out.bitmap.row(y), converted_.data() + static_cast<size_t>(y) * paddedRowBytes, rowBytes);
    }
    int64_t pts = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
    // A frame with no timestamp reuses the shown frame's time, or 0 when none is shown.
    out.time = pts != AV_NOPTS_VALUE ? pts * timeBase_ - startTime_ : (shown_ ? shown_->time : 0);
    return R::success(std::move(out));
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  int streamIndex_ = -1;
  double timeBase_ = 0;
  double startTime_ = 0;
  VideoInfo info_;
  std::optional<VideoFrame> shown_;
  std::optional<VideoFrame> next_;
  bool ended_ = false;
  bool draining_ = false;
  std::atomic<double> buffered_{0};
  // The converter's output before it is copied into a frame's bitmap.
  std::vector<uint8_t> converted_;
  static constexpr int kConverterBlock = 64;
};

}  // namespace

// Loading is checked before the decoder is built, because everything FFmpegDecoder does goes
// through ff().
base::Result<std::unique_ptr<VideoDecoder>> VideoDecoder::open(const std::string& url, const std::atomic<bool>* abort) {
  using R = base::Result<std::unique_ptr<VideoDecoder>>;
  if (const auto& loaded = loadedFFmpeg(); !loaded) return R::failure(*loaded.error);
  auto decoder = std::make_unique<FFmpegDecoder>();
  if (auto error = decoder->open(url, abort)) return R::failure(*error);
  return R::success(std::unique_ptr<VideoDecoder>(std::move(decoder)));
}

base::Result<std::unique_ptr<VideoDecoder>> VideoDecoder::openDevice(const std::string& format,
                                                                     const std::string& device,
                                                                     const std::atomic<bool>* abort) {
  using R = base::Result<std::unique_ptr<VideoDecoder>>;
  if (const auto& loaded = loadedFFmpeg(); !loaded) return R::failure(*loaded.error);
  // `format` names an FFmpeg device input, and `device` is opened through it as that input's URL.
  const AVInputFormat* input = deviceInput(format);
  if (!input) return R::failure(videoError(kVideoErrorOpen, "no device input named " + format));
  auto decoder = std::make_unique<FFmpegDecoder>();
  if (auto error = decoder->open(device, abort, input)) return R::failure(*error);
  return R::success(std::unique_ptr<VideoDecoder>(std::move(decoder)));
}

std::vector<std::string> cameraDevices() {
  std::vector<std::string> out;
  // Without the libraries no cameras are listed, and the empty list does not say why.
  if (!loadedFFmpeg()) return out;  // the loader logged why
  const AVInputFormat* input = deviceInput("video4linux2");
  AVDeviceInfoList* list = nullptr;
  // Cameras are listed through FFmpeg's video4linux2 input, and any failure gives an empty list.
  if (!input || ff().avdevice_list_input_sources(input, nullptr, nullptr, &list) < 0 || !list) return out;
  for (int i = 0; i < list->nb_devices; ++i) {
    if (list->devices[i] && list->devices[i]->device_name) out.emplace_back(list->devices[i]->device_name);
  }
  ff().avdevice_free_list_devices(&list);
  return out;
}

std::vector<std::string> videoLibrarySonames() { return {kFFmpegSonames.begin(), kFFmpegSonames.end()}; }

std::optional<base::Error> loadVideoLibraries(const std::vector<std::string>& sonames) {
  // Only tests whether these sonames load and resolve every function. The table built is thrown
  // away, and the process's own table from loadedFFmpeg() is left as it was.
  return loadFFmpeg(sonames).error;
}

void setVideoLogEnabled(bool enabled) {
  // Does nothing when the libraries could not be loaded.
  if (loadedFFmpeg()) ff().av_log_set_level(enabled ? AV_LOG_INFO : AV_LOG_ERROR);
}

namespace {

// Encodes `seconds` of frames at the rate into an MPEG-4 clip; `fill` paints frame i's Y, U
// and V planes.
std::optional<base::Error> encodeClip(const std::string& path, double seconds, int width, int height, int frameRate,
                                      const std::function<void(int, AVFrame*)>& fill) {
  if (const auto& loaded = loadedFFmpeg(); !loaded) return loaded.error;
  base::files::createDirectories(base::files::deletingLastComponent(path));
  AVFormatContext* format = nullptr;
  int rc = ff().avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str());
  if (rc < 0 || !format) return videoError(kVideoErrorEncode, "no container for " + path, rc);
  // Every object is allocated up front and any failure is stored in `error`, so the releases at
  // the end run on every path.
  std::optional<base::Error> error;
  const AVCodec* codec = ff().avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* encoder = codec ? ff().avcodec_alloc_context3(codec) : nullptr;
  AVStream* stream = ff().avformat_new_stream(format, nullptr);
  AVFrame* frame = ff().av_frame_alloc();
  AVPacket* packet = ff().av_packet_alloc();
  // Writes out every packet the encoder has ready. A zero duration becomes one tick of the
  // encoder's time base (one frame), and times are rescaled because the muxer may pick its own
  // stream time base when the header is written.
  auto drain = [&](bool flush) {
    if (flush) ff().avcodec_send_frame(encoder, nullptr);
    while (ff().avcodec_receive_packet(encoder, packet) == 0) {
      if (packet->duration == 0) packet->duration = 1;
      ff().av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      ff().av_interleaved_write_frame(format, packet);
    }
  };
  if (!encoder || !stream || !frame || !packet) {
    error = videoError(kVideoErrorEncode, "no MPEG-4 encoder");
  } else {
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // A time base of one frame means a frame's pts is simply its index.
    encoder->time_base = AVRational{1, frameRate};
    encoder->framerate = AVRational{frameRate, 1};
    // A keyframe at least every 10 frames, so a seek never lands more than 9 frames before its
    // target.
    encoder->gop_size = 10;
    encoder->qmin = encoder->qmax = 2;
    encoder->thread_count = 1;
    // Containers that keep codec headers globally need the encoder to put them in extradata rather
    // than in the stream.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = ff().avcodec_open2(encoder, codec, nullptr)) < 0) error = videoError(kVideoErrorEncode, "encoder", rc);
  }
  if (!error) {
    ff().avcodec_parameters_from_context(stream->codecpar, encoder);
    stream->time_base = encoder->time_base;
    // Formats flagged AVFMT_NOFILE do their own I/O and get no file opened here.
    if (!(format->oformat->flags & AVFMT_NOFILE) && (rc = ff().avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
      error = videoError(kVideoErrorEncode, "cannot write " + path, rc);
    } else {
      // The index goes first so that the clip plays while it downloads.
      AVDictionary* options = nullptr;
      if (std::string(format->oformat->name).find("mp4") != std::string::npos) ff().av_dict_set(&options, "movflags", "+faststart", 0);
      rc = ff().avformat_write_header(format, &options);
      ff().av_dict_free(&options);
      if (rc < 0) error = videoError(kVideoErrorEncode, "header", rc);
    }
  }
  if (!error) {
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    ff().av_frame_get_buffer(frame, 0);
    // The frame count is rounded: 2.5 s at 30 frames per second gives 75 frames, and 0.1 s at 24
    // gives 2.
    int frames = static_cast<int>(std::lround(seconds * frameRate));
    for (int i = 0; i < frames; ++i) {
      // The encoder may still reference the previous frame's buffer, so the frame is made writable
      // again before it is painted.
      ff().av_frame_make_writable(frame);
      fill(i, frame);
      frame->pts = i;
      ff().avcodec_send_frame(encoder, frame);
      drain(false);
    }
    // The final drain flushes frames the encoder held back, and the trailer must follow it to
    // complete the container's index.
    drain(true);
    ff().av_write_trailer(format);
  }
  // The file is closed only when this function opened it.
  if (format && format->pb && !(format->oformat->flags & AVFMT_NOFILE)) ff().avio_closep(&format->pb);
  ff().av_packet_free(&packet);
  ff().av_frame_free(&frame);
  ff().avcodec_free_context(&encoder);
  ff().avformat_free_context(format);
  return error;
}

}  // namespace

std::optional<base::Error> writeTestPatternClip(const std::string& path, double seconds, int width, int height,
                                                int frameRate) {
  return encodeClip(path, seconds, width, height, frameRate, [width, height](int i, AVFrame* frame) {
    // The grey level steps by 4 per frame within studio range 16 to 235. Frame 60 gives 16 + 240 %
    // 220 = 36.
    int grey = 16 + (i * 4) % 220;
    for (int y = 0; y < height; ++y) {
      uint8_t* row = frame->data[0] + y * frame->linesize[0];
      std::memset(row, grey, static_cast<size_t>(width));
      // One white pixel per row at column i % width draws a vertical line that moves one pixel
      // right per frame and wraps around.
      row[i % width] = 235;
    }
    for (int p = 1; p < 3; ++p) {
      // Both chroma planes at 128 carry no colour, so the whole pattern is grey.
      for (int y = 0; y < height / 2; ++y) std::memset(frame->data[p] + y * frame->linesize[p], 128, static_cast<size_t>(width / 2));
    }
  });
}

std::optional<base::Error> writeClip(const std::string& path, double seconds, int width, int height, int frameRate,
                                     const std::function<ui::Bitmap(int frame)>& paint) {
  // 4:2:0 chroma planes are half the size in both directions, so odd dimensions are refused before
  // anything is written.
  if (width <= 0 || height <= 0 || width % 2 || height % 2 || frameRate <= 0) {
    return videoError(kVideoErrorEncode, "a clip needs an even size and a frame rate");
  }
  return encodeClip(path, seconds, width, height, frameRate, [&](int i, AVFrame* frame) {
    ui::Bitmap picture = paint(i);
    auto at = [&](int x, int y) {
      // Pixels outside the painted bitmap, when it is smaller than the clip, are encoded as opaque
      // black.
      if (x >= picture.width() || y >= picture.height()) return ui::RGBA{0, 0, 0, 255};
      return ui::Bitmap::unpremultiply(picture.row(y)[x]);
    };
    // BT.601 studio range; chroma from the top-left pixel of each 2 x 2 block.
    for (int y = 0; y < height; ++y) {
      uint8_t* row = frame->data[0] + y * frame->linesize[0];
      for (int x = 0; x < width; ++x) {
        auto c = at(x, y);
        // White (255, 255, 255) gives 16 + 219.86 * 255 / 256, which is 235, and black gives 16.
        row[x] = static_cast<uint8_t>(16 + (65.738 * c.r + 129.057 * c.g + 25.064 * c.b) / 256);
      }
    }
    for (int y = 0; y < height / 2; ++y) {
      uint8_t* u = frame->data[1] + y * frame->linesize[1];
      uint8_t* v = frame->data[2] + y * frame->linesize[2];
      for (int x = 0; x < width / 2; ++x) {
        auto c = at(2 * x, 2 * y);
        // For any grey the coefficients of each row sum to 0, so U and V stay at 128.
        u[x] = static_cast<uint8_t>(128 + (-37.945 * c.r - 74.494 * c.g + 112.439 * c.b) / 256);
        v[x] = static_cast<uint8_t>(128 + (112.439 * c.r - 94.154 * c.g - 18.285 * c.b) / 256);
      }
    }
  });
}

}  // namespace media
