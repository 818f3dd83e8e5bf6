#pragma once
// Drawing hooks for view classes that do not draw themselves through View::draw: the
// renderer runs a view's draw() and then the drawer registered for its class. A class
// should use one of the two. When several registered classes match a view, the one
// registered last wins, so register a base class before its subclasses.
#include <functional>
#include <memory>

#include "platform/ui/geometry/geometry.h"

namespace ui {

class View;
class GraphicsContext;

using ViewDrawer = std::function<void(View& view, GraphicsContext& context, const Rect& bounds)>;

// Registers a drawer for views that `matches` accepts; the answer may depend on the view's
// class only (the drawer found is kept per class).
void registerViewDrawer(std::function<bool(View&)> matches, ViewDrawer drawer);

template <class T>
void registerViewDrawer(std::function<void(T&, GraphicsContext&, const Rect&)> draw) {
  registerViewDrawer([](View& v) { return dynamic_cast<T*>(&v) != nullptr; },
                     [draw = std::move(draw)](View& v, GraphicsContext& c, const Rect& b) {
                       draw(static_cast<T&>(dynamic_cast<T&>(v)), c, b);
                     });
}

// The drawer for a view, or null.
const ViewDrawer* viewDrawerFor(View& view);

// Registers the drawing of the standard controls (labels, image views, buttons' background
// images, text fields, switches, sliders, segmented controls); done once.
void registerStandardViewDrawers();

}  // namespace ui
