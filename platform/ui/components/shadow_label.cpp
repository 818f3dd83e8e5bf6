/*
 * Draws a label's text over a blurred copy of its own glyphs. The mask is made by drawing the text
 * in black into an offscreen context a margin larger than the bounds, box-blurring only its alpha,
 * and keeping the result in kept_ until any input to that drawing changes. drawShadowLabel is
 * registered once as the drawer for ShadowLabel: it draws the mask with the shadow colour at the
 * shadow offset, then the text on top, both clipped to the bounds.
 */
#include "platform/ui/components/shadow_label.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/ui/image/graphics_context.h"
#include "platform/ui/render/view_drawing.h"

namespace ui {

namespace {

// One pass of a box blur of half-width r over the alpha bytes, along rows (step 1) or
// columns (step = width).
void boxPass(std::vector<double>& a, int width, int height, int r, bool rows) {
  // A half-width of 0 or less leaves the values unchanged, so a blur too small to matter passes
  // through.
  if (r <= 0) return;
  int lines = rows ? height : width;
  int length = rows ? width : height;
  std::vector<double> line(static_cast<size_t>(length)), out(static_cast<size_t>(length));
  // Each line is copied out first so the sliding sum reads original values while results go to
  // out. Samples beyond either end count as 0 and the divisor stays 2r+1, so edges fade toward
  // transparent. Example: r=1 on [0,255,0] gives [85,85,85].
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> double& {
      return rows ? a[static_cast<size_t>(l) * width + i] : a[static_cast<size_t>(i) * width + l];
    };
    for (int i = 0; i < length; ++i) line[static_cast<size_t>(i)] = at(i);
    double sum = 0;
    // Seeds the window sum for position 0 with samples 0..r.
    for (int i = -r; i <= r; ++i)
      if (i >= 0 && i < length) sum += line[static_cast<size_t>(i)];
    for (int i = 0; i < length; ++i) {
      out[static_cast<size_t>(i)] = sum / (2 * r + 1);
      // Moves the window one step: adds the sample entering on the right and drops the one leaving
      // on the left.
      int add = i + r + 1, drop = i - r;
      if (add < length) sum += line[static_cast<size_t>(add)];
      if (drop >= 0) sum -= line[static_cast<size_t>(drop)];
    }
    for (int i = 0; i < length; ++i) at(i) = out[static_cast<size_t>(i)];
  }
}

// Three box passes each way approximate a Gaussian of standard deviation `sigma` pixels.
void blurAlpha(Bitmap& bitmap, double sigma) {
  int w = bitmap.width(), h = bitmap.height();
  std::vector<double> a(static_cast<size_t>(w) * h);
  // Only the top byte of each pixel, the alpha, is read into doubles, so the blur works on
  // coverage alone.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a[static_cast<size_t>(y) * w + x] = double(bitmap.row(y)[x] >> 24);
  // Box width for three passes: sqrt(12σ²/3 + 1).
  int r = std::max(0, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  // A small but real blur such as sigma 0.4 rounds to r=0; it is raised to 1 so it still softens.
  if (r == 0 && sigma > 0.3) r = 1;
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(a, w, h, r, true);
    boxPass(a, w, h, r, false);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rounds and clamps so the value stays within one byte before it goes back into the alpha
      // channel.
      auto v = static_cast<std::uint32_t>(std::clamp(std::lround(a[static_cast<size_t>(y) * w + x]), 0L, 255L));
      bitmap.row(y)[x] = v << 24;  // black, premultiplied: only the alpha matters
    }
}

void drawText(const Label& label, GraphicsContext& c, const Rect& bounds, const Color& color) {
  // Text with an attributed layout is drawn from the bounds' left edge at the text rect's top.
  // Plain text fills the bounds' width at the text rect's top and height, with the label's
  // alignment and line settings.
  Rect box = label.textRect();
  if (auto layout = label.attributedLayout()) {
    layout->draw(c, Point(bounds.x(), box.y()));
    return;
  }
  c.drawText(label.text(), Rect(bounds.x(), box.y(), bounds.width(), box.height()), label.font(), color,
             label.textAlignment(), label.lineBreakMode(), label.numberOfLines());
}

void drawShadowLabel(ShadowLabel& label, GraphicsContext& c, const Rect& bounds) {
  // Empty text returns before saving state, so nothing is pushed or popped.
  if (label.text().empty()) return;
  c.saveState();
  c.clipToRect(bounds);
  auto shadow = label.shadowColor();
  // The blurred shadow is drawn only for a colour with some alpha and for plain text; attributed
  // text gets only its own drawing.
  if (shadow && shadow->a > 0 && !label.attributedText()) {
    Rect area;
    ImagePtr mask = label.shadowMask(c.scale(), area);
    Size offset = label.shadowOffset();
    // The mask's area is relative to the bounds without any offset; the shadow offset is applied
    // only here.
    c.drawImage(*mask, area.offsetBy(offset.width, offset.height), &*shadow);
  }
  // Drawn after the shadow so the text sits above it; restoreState then removes the clip.
  drawText(label, c, bounds, label.displayedTextColor());
  c.restoreState();
}

void registerDrawer() {
  // Every ShadowLabel constructor calls this; call_once runs the registration only on the first
  // call.
  static std::once_flag once;
  std::call_once(once, [] {
    // After the standard label's drawer, so that this one wins for shadow labels.
    registerStandardViewDrawers();
    registerViewDrawer<ShadowLabel>(drawShadowLabel);
  });
}

}  // namespace

ShadowLabel::ShadowLabel(const Rect& frame) : Label(frame) { registerDrawer(); }

ImagePtr ShadowLabel::shadowMask(double scale, Rect& area) const {
  const Rect b = bounds();
  const double blur = shadowBlur_;
  // The measuring backend's address is part of the cache key, so a change of font backend remakes
  // the mask even for the same text.
  const void* measuring = fontBackend().get();
  if (kept_ && kept_->backend == measuring && kept_->text == text() && kept_->font == font() && kept_->bounds == b &&
      kept_->alignment == textAlignment() && kept_->mode == lineBreakMode() && kept_->lines == numberOfLines() &&
      kept_->blur == blur && kept_->scale == scale) {
    area = kept_->area;
    return kept_->mask;
  }
  // The margin leaves room for the blur's spread: blur 2 gives ceil(6)+1 = 7 points on each side.
  double margin = std::ceil(3 * blur) + 1;
  area = b.insetBy(-margin, -margin);
  GraphicsContext off(area.size, scale);
  // Translating by the area's origin puts the bounds where they are in the label, inside the
  // margin.
  off.translate(-area.x(), -area.y());
  drawText(*this, off, b, Color::black());
  Bitmap pixels = off.bitmap();
  // Blur is in points and the bitmap in pixels, so it is multiplied by the scale; blur 0 keeps the
  // hard-edged glyph mask.
  if (blur > 0) blurAlpha(pixels, blur * scale);
  ImagePtr mask = Image::withBitmap(std::move(pixels), scale);
  kept_ = KeptShadow{measuring, text(), font(), b, textAlignment(), lineBreakMode(), numberOfLines(), blur, scale,
                     area, mask};
  return mask;
}

void ShadowLabel::setShadowBlur(double blur) {
  // NaN and negatives become 0. The kept mask needs no clearing, since the blur is part of its
  // key.
  shadowBlur_ = std::isnan(blur) ? 0 : std::max(0.0, blur);
  setNeedsDisplay();
}

}  // namespace ui
