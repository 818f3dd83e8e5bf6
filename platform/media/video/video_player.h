#pragma once
// A video player over FFmpeg, driven by the run loop's clock.
//
// prepareToPlay() opens the stream on the player's own queue; the answer comes back on the
// main thread with the prepared and load-state notifications. Playing moves the position
// with the clock (real or virtual); at the end of a clip of known length the player stops
// and posts the finish notification. Frames are decoded when asked for, at the current
// position (currentFrame(), which the player's view draws).
//
// Notifications are posted on the main thread with the player as object.
#include <atomic>
#include <memory>
#include <string>

#include "platform/base/error.h"
#include "platform/base/notification_center.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/ui/image/image.h"
#include "platform/ui/views/view.h"
#include "platform/media/video/video_decoder.h"

namespace media {

enum class VideoPlaybackState { Stopped = 0, Playing = 1, Paused = 2, Interrupted = 3 };
// Load state bits.
namespace VideoLoadState {
inline constexpr unsigned Unknown = 0;
inline constexpr unsigned Playable = 1u << 0;
inline constexpr unsigned PlaythroughOK = 1u << 1;
inline constexpr unsigned Stalled = 1u << 2;
}  // namespace VideoLoadState
enum class VideoScalingMode { None, AspectFit, AspectFill, Fill };
enum class VideoFinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };

inline constexpr const char* kVideoPlayerLoadStateDidChangeNotification = "VideoPlayerLoadStateDidChangeNotification";
inline constexpr const char* kVideoPlayerPlaybackDidFinishNotification = "VideoPlayerPlaybackDidFinishNotification";
// User info of the finish notification: the reason, as an int (VideoFinishReason), and
// for an error the error's description (std::string).
inline constexpr const char* kVideoPlayerPlaybackDidFinishReasonKey = "VideoPlayerPlaybackDidFinishReasonUserInfoKey";
inline constexpr const char* kVideoPlayerPlaybackErrorKey = "error";
inline constexpr const char* kVideoPlayerPreparedToPlayDidChangeNotification =
    "VideoPlayerIsPreparedToPlayDidChangeNotification";
inline constexpr const char* kVideoPlayerPlaybackStateDidChangeNotification =
    "VideoPlayerPlaybackStateDidChangeNotification";

class VideoPlayer : public std::enable_shared_from_this<VideoPlayer> {
 public:
  // A file path, a "file://" URL or a network address. Options are not used.
  static std::shared_ptr<VideoPlayer> create(const std::string& url);
  ~VideoPlayer();

  // Framework logging (FFmpeg's own messages on standard error).
  static void setLogEnabled(bool enabled);

  const std::string& url() const { return url_; }
  void prepareToPlay();
  bool isPreparedToPlay() const { return prepared_; }
  // Before the player is prepared, play() makes it start as soon as it is.
  void play();
  void pause();
  // Stops and goes back to the start.
  void stop();
  // Stops for good: the stream is closed and no notification follows.
  void shutdown();
  bool isPlaying() const { return state_ == VideoPlaybackState::Playing; }

  double currentPlaybackTime() const;
  // Seeks (within the clip; ignored before the player is prepared).
  void setCurrentPlaybackTime(double seconds);
  // Seconds; 0 until prepared and for a stream without a known length (a live stream).
  double duration() const { return info_.duration; }
  // How far the stream has been read: the whole clip for a local file once prepared.
  double playableDuration() const;
  VideoPlaybackState playbackState() const { return state_; }
  unsigned loadState() const { return loadState_; }
  // The picture's size in pixels (0 until prepared).
  ui::Size naturalSize() const { return {static_cast<double>(info_.width), static_cast<double>(info_.height)}; }
  // Pictures a second of the video (0 when unknown).
  double frameRate() const { return info_.frameRate; }
  VideoScalingMode scalingMode() const { return scalingMode_; }
  void setScalingMode(VideoScalingMode mode) { scalingMode_ = mode; }

  // The view that shows the picture (made on first use; the player keeps it). Its draw asks
  // for currentFrame().
  std::shared_ptr<ui::View> view();

  // The frame at the current position (decoded on the player's queue; the call waits for
  // it). Null before the player is prepared, for a stream without video, or after a decode
  // error (which also ends playback with the error reason).
  ui::ImagePtr currentFrame();

 private:
  explicit VideoPlayer(std::string url);
  void prepared(base::Result<std::unique_ptr<VideoDecoder>> result);
  void setState(VideoPlaybackState state);
  void startClock();
  void reachedEnd();
  void fail(const base::Error& error);
  void post(const char* name, std::map<std::string, std::any> userInfo = {});
  void interruption(const base::Notification& n);

  std::string url_;
  bool local_ = false;
  std::shared_ptr<base::Queue> queue_;
  std::shared_ptr<std::atomic<bool>> abort_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<VideoDecoder> decoder_;
  VideoInfo info_;
  bool preparing_ = false;
  bool prepared_ = false;
  bool playWhenPrepared_ = false;
  bool shutDown_ = false;
  VideoPlaybackState state_ = VideoPlaybackState::Stopped;
  unsigned loadState_ = VideoLoadState::Unknown;
  VideoScalingMode scalingMode_ = VideoScalingMode::AspectFit;
  double position_ = 0;   // while not playing
  double startedAt_ = 0;  // monotonic time of position_ while playing
  std::shared_ptr<base::Timer> endTimer_;
  base::NotificationCenter::Token interruptionToken_;
  ui::ImagePtr frame_;
  double frameTime_ = -1;
  std::shared_ptr<ui::View> view_;
};

}  // namespace media
