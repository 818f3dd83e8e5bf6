// What a drawn screen shows, for the picture tests: a page drawn wrong (a text missing,
// hidden, cut or off screen, a colour that is not there) fails them, not only a missing file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/views/view.h"

namespace test {

// Whether the view and every view above it are shown (not hidden, not fully transparent).
inline bool isShown(const ui::View& view) {
  for (const ui::View* at = &view; at; at = at->superview().get()) {
    if (at->isHidden() || at->alpha() <= 0.01) return false;
  }
  return true;
}

// Why a label is not seen whole in `screen` (the window searched): "" when it is shown, its text
// starts inside the screen and runs no further than its edge, and a one-line text fits the
// label's width (is not cut).
inline std::string whyNotSeen(const ui::Label& label, const ui::View& screen) {
  if (!isShown(label)) return "hidden or transparent";
  auto frame = label.convertRectTo(label.bounds(), &screen);
  double textWidth = label.sizeThatFits(ui::Size(1e6, label.bounds().size.height)).width;
  auto size = screen.bounds().size;
  if (frame.origin.x < -0.5 || frame.origin.y < -0.5 || frame.origin.y + frame.size.height > size.height + 0.5 ||
      frame.origin.x + std::min(textWidth, frame.size.width) > size.width + 0.5) {
    return "outside the window";
  }
  if (label.numberOfLines() == 1 && textWidth > label.bounds().size.width + 1) return "cut";
  return "";
}

// A label in the tree under `screen` whose text is `text` and that is seen whole. Null when
// there is none; `why` (when given) then says what became of the labels with that text.
inline std::shared_ptr<ui::Label> shownLabel(const ui::ViewPtr& screen, const std::string& text,
                                             std::string* why = nullptr, const ui::View* space = nullptr) {
  if (!screen) return nullptr;
  if (!space) space = screen.get();
  if (auto label = std::dynamic_pointer_cast<ui::Label>(screen); label && label->text() == text) {
    auto reason = whyNotSeen(*label, *space);
    if (reason.empty()) return label;
    if (why) *why += (why->empty() ? "" : ", ") + reason;
  }
  for (const auto& child : screen->subviews()) {
    if (auto found = shownLabel(child, text, why, space)) return found;
  }
  return nullptr;
}

// The colour at a point (in points) of a picture drawn at `scale`.
inline ui::RGBA colourAt(const ui::Image& picture, const ui::Point& point, double scale = 2) {
  return picture.pixel(static_cast<int>(point.x * scale), static_cast<int>(point.y * scale));
}

// Whether two colours are the same but for rounding (each component within `tolerance`).
inline bool sameColour(const ui::RGBA& a, const ui::RGBA& b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace test
