// What a drawn screen shows, for the picture tests: a page drawn wrong (a text missing,
// hidden, cut or off screen, a colour that is not there) fails them, not only a missing file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/views/view.h"
#include "platform/ui/window/application.h"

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

// The spread of luminance (0 to 1) over the pixels of `rect` (in points) of a picture drawn at
// `scale`: near 0 where what is drawn there cannot be told from what lies under it.
inline double luminanceSpread(const ui::Image& picture, const ui::Rect& rect, double scale = 2) {
  double lowest = 1, highest = 0;
  const int width = static_cast<int>(picture.size().width * picture.scale());
  const int height = static_cast<int>(picture.size().height * picture.scale());
  for (int y = std::max(0, static_cast<int>(rect.minY() * scale)); y < std::min(height, static_cast<int>(rect.maxY() * scale)); ++y) {
    for (int x = std::max(0, static_cast<int>(rect.minX() * scale)); x < std::min(width, static_cast<int>(rect.maxX() * scale)); ++x) {
      const ui::RGBA colour = picture.pixel(x, y);
      const double luminance = (0.2126 * colour.r + 0.7152 * colour.g + 0.0722 * colour.b) / 255;
      lowest = std::min(lowest, luminance);
      highest = std::max(highest, luminance);
    }
  }
  return highest > lowest ? highest - lowest : 0;
}

// What of a navigation bar a player cannot make out on the drawn screen (`screen`, drawn at
// `scale`): its back control (the back button, else the leftmost button of its left items) and
// its title, each named, and a back control missing over a page pushed on another; nothing when
// both read (or the bar is not shown).
inline std::vector<std::string> unreadableBarParts(const ui::Image& screen, ui::NavigationBar& bar, double scale) {
  // White on white spreads 0; the app's light grey back arrow on its white bar about 0.07.
  constexpr double kReadable = 0.04;
  std::vector<std::string> out;
  if (!isShown(bar) || !bar.window()) return out;
  ui::ViewPtr back = bar.backButton();
  if (!back && bar.topItem()) {
    for (const auto& item : bar.topItem()->leftBarButtonItems()) {
      auto view = item ? item->view() : nullptr;
      if (view && isShown(*view) && (!back || view->frame().minX() < back->frame().minX())) back = view;
    }
  }
  if (!back && bar.backItem()) out.push_back("it shows no back control");
  if (back && luminanceSpread(screen, back->convertRectTo(back->bounds(), nullptr), scale) < kReadable) {
    out.push_back("its back control cannot be seen");
  }
  auto title = bar.titleLabel();
  if (title && isShown(*title) && !title->text().empty() &&
      luminanceSpread(screen, title->convertRectTo(title->bounds(), nullptr), scale) < kReadable) {
    out.push_back("its title \"" + title->text() + "\" cannot be read");
  }
  return out;
}

// Whether the status bar's clock can be made out on the drawn screen (`screen`, drawn at `scale`):
// its text stands well apart from what lies under it (white on white spreads 0, white on the
// light grey of a table's background 0.04, white on a dark header 0.6). A hidden status bar reads.
inline bool statusBarReadable(const ui::Image& screen, double scale) {
  constexpr double kReadable = 0.3;
  const ui::Rect bar = ui::Application::shared()->statusBarFrame();
  if (bar.isEmpty()) return true;
  return luminanceSpread(screen, ui::Rect(bar.midX() - 20, bar.minY() + 4, 40, bar.height() - 8), scale) >= kReadable;
}

}  // namespace test
