#pragma once
// Draws a view tree to a picture with cairo, without a display.
//
// The renderer walks layers (a view's layer and its plain sublayers, in order, by z
// position): geometry, opacity and transforms as shown now (running animations applied),
// hidden layers skipped; background colours, corner radii (on the chosen corners), borders,
// shadows, clipping to bounds (scroll offsets are the bounds' origin), mask layers and
// shape layers. A view-backed layer lets its view draw its own content through the view's
// drawing hook (View::draw), between its background and its sublayers; controls draw their
// text, images and state there. No class is special-cased here, so classes added later are
// drawn by their properties and their own hook.
#include <string>

#include "platform/base/error.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/image/image.h"

namespace ui {

class View;
class Layer;

class Renderer {
 public:
  // The view and its subtree in a picture of its bounds' size at `scale` (the screen's when
  // 0); transparent where nothing is drawn.
  static ImagePtr render(View& view, double scale = 0);
  // The same, written as a PNG file.
  static base::Result<bool> writePNG(View& view, const std::string& path, double scale = 0);
  // The screen as the user sees it: every visible window of the application, back to front,
  // at its place on a white screen of the main screen's size, with the status bar (unless
  // hidden) over the windows below its level.
  static ImagePtr renderScreen(double scale = 0);
  // Draws the screen (renderScreen's picture) into a context of the main screen's size; with
  // `only`, just what lies in that part of the screen: layers that showed elsewhere on the
  // last frame ScreenRenderer drew are left out (it keeps where each showed).
  static void drawScreen(GraphicsContext& context, const Rect* only = nullptr);
  // Draws the view's layer tree into a context whose user space is the view's bounds.
  static void drawContents(View& view, GraphicsContext& context);
  // Draws a layer as its superlayer would: at its position, with its transform.
  static void drawLayer(Layer& layer, GraphicsContext& context);
};

// A snapshot of a view tree (what the app's "image of a view" helpers return).
inline ImagePtr snapshot(View& view, double scale = 0) { return Renderer::render(view, scale); }

}  // namespace ui
