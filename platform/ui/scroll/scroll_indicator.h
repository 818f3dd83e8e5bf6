#pragma once
// The scroll indicator views that draw their own content show: a thin rounded bar along the
// right edge whose length and place follow the visible part of the content.
#include "platform/ui/geometry/geometry.h"

namespace ui {

class GraphicsContext;
class ScrollView;

// How long the indicator stays after the content stops moving, in seconds.
inline constexpr double kScrollIndicatorLinger = 0.5;

// The indicator's rectangle in the scroll view's bounds (content coordinates), or a null
// rectangle when the content fits.
Rect verticalScrollIndicatorRect(const ScrollView& view);
// Draws it into a context whose user space is the view's bounds.
void drawVerticalScrollIndicator(const ScrollView& view, GraphicsContext& context);

}  // namespace ui
