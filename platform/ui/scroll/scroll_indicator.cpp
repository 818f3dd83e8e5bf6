/*
 * Works out where the vertical scroll indicator goes and draws it. The bar's length is the visible
 * share of the content (with the content inset), on a track inset from the bounds by the indicator
 * insets and a margin. Its place follows the offset's progress between the minimum and maximum
 * offsets. Drawing fills that rectangle as a translucent black rounded bar.
 */
#include "platform/ui/scroll/scroll_indicator.h"

#include <algorithm>

#include "platform/ui/image/graphics_context.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {

namespace {
constexpr double kWidth = 2.5;
constexpr double kMargin = 3;
constexpr double kMinimumLength = 7;
}  // namespace

Rect verticalScrollIndicatorRect(const ScrollView& view) {
  Rect b = view.bounds();
  EdgeInsets inset = view.contentInset(), room = view.scrollIndicatorInsets();
  double content = view.contentSize().height + inset.top + inset.bottom;
  // Content within half a point of the bounds' height, or bounds with no height, shows no bar.
  if (content <= b.height() + 0.5 || b.height() <= 0) return Rect::null();
  double track = b.height() - room.top - room.bottom - 2 * kMargin;
  if (track <= kMinimumLength) return Rect::null();
  // Example: bounds height 500, content 2000, no insets: the track is 494 and the bar 494 × 500 /
  // 2000 = 123.5 long; at offset 750 of a range of 1500, progress is 0.5 and the bar's top is 750
  // + 3 + 0.5 × (494 − 123.5) = 938.25.
  double length = std::max(kMinimumLength, track * b.height() / content);
  double range = view.maximumContentOffset().y - view.minimumContentOffset().y;
  double progress = range > 0 ? (b.y() - view.minimumContentOffset().y) / range : 0;
  // Pulled past an edge, the bar shortens against that edge instead of leaving the track.
  double overshoot = progress < 0 ? -progress * range : progress > 1 ? (progress - 1) * range : 0;
  // Example: 150 points pulled past the top shortens the 123.5 bar to the 7-point minimum; the
  // clamped progress keeps it at the track's end.
  length = std::max(kMinimumLength, length - overshoot);
  double y = b.y() + room.top + kMargin + std::clamp(progress, 0.0, 1.0) * (track - length);
  return Rect(b.maxX() - room.right - kMargin - kWidth, y, kWidth, length);
}

void drawVerticalScrollIndicator(const ScrollView& view, GraphicsContext& c) {
  Rect r = verticalScrollIndicatorRect(view);
  if (r.isEmpty()) return;
  c.beginPath();
  // A corner radius of half the width gives the bar round ends.
  c.addRoundedRect(r, kWidth / 2);
  c.setFillColor(Color(0, 0, 0, 0.35));
  c.fillPath();
}

}  // namespace ui
