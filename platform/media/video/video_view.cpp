/*
 * Draws moving pictures into views: the player view paints the frame its player holds now, and the
 * capture preview paints its session's latest frame. Both go through one helper that clips to the
 * view's bounds and places the picture by a content mode, mapped from the player's scaling mode or
 * from the preview's gravity. While the player plays, its view also asks to be drawn again one
 * frame period later.
 */
#include "platform/media/video/video_view.h"

#include "platform/media/capture/capture.h"
#include "platform/media/video/video_player.h"
#include "platform/ui/image/graphics_context.h"

namespace media {
namespace {

// A null picture draws nothing and leaves the view's background showing; the save/restore pair
// keeps the clip from reaching later drawing in the same context.
void drawPicture(ui::GraphicsContext& context, const ui::Rect& bounds, const ui::ImagePtr& picture, ui::ContentMode mode) {
  if (!picture) return;
  context.saveState();
  context.clipToRect(bounds);
  context.drawImage(*picture, ui::contentRect(mode, picture->size(), bounds));
  context.restoreState();
}

ui::ContentMode modeFor(VideoScalingMode scaling) {
  switch (scaling) {
    case VideoScalingMode::None: return ui::ContentMode::Center;
    case VideoScalingMode::AspectFit: return ui::ContentMode::ScaleAspectFit;
    case VideoScalingMode::AspectFill: return ui::ContentMode::ScaleAspectFill;
    case VideoScalingMode::Fill: return ui::ContentMode::ScaleToFill;
  }
  // Reached only by a value outside the listed cases, which falls back to aspect fit.
  return ui::ContentMode::ScaleAspectFit;
}

ui::ContentMode modeFor(VideoGravity gravity) {
  switch (gravity) {
    case VideoGravity::ResizeAspect: return ui::ContentMode::ScaleAspectFit;
    case VideoGravity::ResizeAspectFill: return ui::ContentMode::ScaleAspectFill;
    case VideoGravity::Resize: return ui::ContentMode::ScaleToFill;
  }
  return ui::ContentMode::ScaleAspectFit;
}

}  // namespace

void VideoPlayerView::draw(ui::GraphicsContext& context, const ui::Rect&) {
  auto player = player_.lock();
  // A player that no longer exists leaves only the background.
  if (!player) return;
  drawPicture(context, bounds(), player->currentFrame(), modeFor(player->scalingMode()));
  // While it plays and shows, the next picture is drawn when it is due.
  // A playing video is the part of a still screen that redraws.
  layer()->setRedrawsByDesign(player->isPlaying());
  if (player->isPlaying()) {
    // A player reporting no frame rate is redrawn as if at 30 per second; at 25 fps the next draw
    // is due 0.04 seconds after the current media time.
    double rate = player->frameRate() > 0 ? player->frameRate() : 30;
    setNeedsDisplayAt(ui::Layer::mediaTime() + 1 / rate);
  }
}

CapturePreviewView::CapturePreviewView(std::shared_ptr<CaptureSession> session, const ui::Rect& frame)
    : ui::View(frame), session_(std::move(session)) {
  setBackgroundColor(ui::Color(0, 0, 0, 1));
  setClipsToBounds(true);
}

void CapturePreviewView::draw(ui::GraphicsContext& context, const ui::Rect&) {
  if (session_) drawPicture(context, bounds(), session_->currentFrame(), modeFor(gravity_));
}

}  // namespace media
