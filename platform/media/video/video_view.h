#pragma once
// Views that show moving pictures: the video player's view (the frame at the player's
// current position, placed by its scaling mode) and a camera preview (the capture
// session's last frame). Both draw black where the picture does not reach.
#include <memory>

#include "platform/ui/views/view.h"

namespace media {

class VideoPlayer;
class CaptureSession;

enum class VideoGravity { ResizeAspect, ResizeAspectFill, Resize };

class VideoPlayerView : public ui::View {
 public:
  explicit VideoPlayerView(std::weak_ptr<VideoPlayer> player) : player_(std::move(player)) {
    setBackgroundColor(ui::Color(0, 0, 0, 1));
    setClipsToBounds(true);
  }
  void draw(ui::GraphicsContext& context, const ui::Rect& rect) override;

 private:
  std::weak_ptr<VideoPlayer> player_;
};

class CapturePreviewView : public ui::View {
 public:
  explicit CapturePreviewView(std::shared_ptr<CaptureSession> session, const ui::Rect& frame = ui::Rect());
  VideoGravity videoGravity() const { return gravity_; }
  void setVideoGravity(VideoGravity gravity) { gravity_ = gravity; }
  const std::shared_ptr<CaptureSession>& session() const { return session_; }
  void draw(ui::GraphicsContext& context, const ui::Rect& rect) override;

 private:
  std::shared_ptr<CaptureSession> session_;
  VideoGravity gravity_ = VideoGravity::ResizeAspect;
};

}  // namespace media
