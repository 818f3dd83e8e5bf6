#pragma once
// The screen's bookkeeping on layers, for the renderer and ScreenRenderer only: where a layer
// shows in its superlayer, where it showed on the screen's last frame, and the walk that finds
// what changed since then.
//
// A change marks the layer (its own drawing, or its place) and every ancestor up to the first
// that is marked already, so a still screen is one look at each window's layer. The walk goes
// down marked layers only, works out again where each layer and everything under it shows
// (the whole subtree of a layer that moved), and gives the parts of the screen to draw again:
// where a moved layer showed and shows now, the part of a layer whose own drawing changed, and
// where layers taken away showed. A layer that does not show (hidden, fully transparent,
// squashed flat) keeps the mark below it, so that changes under it stop there until it
// shows again, which marks it itself.
#include <vector>

#include "platform/ui/views/layer.h"

namespace ui {

class LayerDamage {
 public:
  // The transform from a layer's own space (its bounds) to its superlayer's, for the bounds,
  // position and transform it shows with.
  static AffineTransform placement(const Layer& layer, const Rect& bounds, const Point& position,
                                   const AffineTransform& transform) {
    const Point anchor = layer.anchorPoint();
    return AffineTransform::translation(-anchor.x * bounds.width() - bounds.x(),
                                        -anchor.y * bounds.height() - bounds.y())
        .concat(transform)
        .concat(AffineTransform::translation(position.x, position.y));
  }

  // Where the layer and its sublayers showed on the last frame, in screen points (null:
  // nowhere). Read by the renderer to leave out what lies outside the part it draws.
  static const Rect& shownArea(const Layer& layer) { return layer.shownArea_; }

  // Whether the layer, or something under it, changed since the last frame.
  static bool isMarked(const Layer& layer) { return layer.damage_ != 0; }
  // Marks the layer as moved (the screen takes it, and what it holds, where it is now).
  static void markMoved(Layer& layer) { layer.damage(Layer::kDamageGeometry); }

  // Walks a window's layer (placed on the screen by its own geometry), adding to `damage`
  // the parts of the screen that changed (screen points); `all` works out every place again
  // (the first frame, or windows that came or went).
  static void collect(Layer& root, bool all, std::vector<Rect>& damage);

 private:
  static void visit(Layer& layer, const AffineTransform& parentToScreen, const Rect& clip, bool forced,
                    std::vector<Rect>& damage);
};

}  // namespace ui
