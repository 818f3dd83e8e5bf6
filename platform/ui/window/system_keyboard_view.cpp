#include "platform/ui/window/system_keyboard_view.h"

#include <string>

#include "platform/ui/image/graphics_context.h"
#include "platform/ui/text/text_measure.h"

namespace ui {

namespace {

constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr double kSide = 3, kGap = 6, kTop = 11, kRowGap = 12, kRadius = 5;
const Color kPanel = Color::rgb255(209, 213, 219);
const Color kLetterKey = Color::white();
const Color kFunctionKey = Color::rgb255(171, 179, 189);
const Color kKeyShadow = Color::rgb255(136, 138, 142);

double keyWidth(double width) { return (width - 2 * kSide - 9 * kGap) / 10; }
double rowTop(int row) { return kTop + row * (SystemKeyboardView::kKeyHeight + kRowGap); }

void key(GraphicsContext& c, const Rect& r, const Color& fill) {
  c.setFillColor(kKeyShadow);
  c.beginPath();
  c.addRoundedRect(r.offsetBy(0, 1), kRadius);
  c.fillPath();
  c.setFillColor(fill);
  c.beginPath();
  c.addRoundedRect(r, kRadius);
  c.fillPath();
}

void label(GraphicsContext& c, const Rect& r, const std::string& text, double size) {
  Font font = Font::system(size);
  TextLayout line = layoutText(text, font, r.width(), 1, LineBreakMode::Clip);
  c.drawText(text, Rect(r.x(), r.midY() - line.size.height / 2, r.width(), line.size.height), font, Color::black(),
             TextAlignment::Center);
}

}  // namespace

SystemKeyboardView::SystemKeyboardView(const Rect& frame) : View(frame) { setBackgroundColor(kPanel); }

std::vector<Rect> SystemKeyboardView::letterKeyFrames(int row) const {
  std::vector<Rect> out;
  if (row < 0 || row > 2) return out;
  double w = keyWidth(bounds().width());
  size_t n = std::string(kRows[row]).size();
  double span = double(n) * w + double(n - 1) * kGap;
  double x = (bounds().width() - span) / 2;
  for (size_t i = 0; i < n; ++i) out.push_back(Rect(x + double(i) * (w + kGap), rowTop(row), w, kKeyHeight));
  return out;
}

void SystemKeyboardView::draw(GraphicsContext& c, const Rect&) {
  Rect b = bounds();
  if (b.width() < 100 || b.height() < rowTop(3) + kKeyHeight) return;
  for (int row = 0; row < 3; ++row) {
    auto frames = letterKeyFrames(row);
    for (size_t i = 0; i < frames.size(); ++i) {
      key(c, frames[i], kLetterKey);
      label(c, frames[i].offsetBy(0, -1), std::string(1, kRows[row][i]), 22);
    }
  }
  // Shift and delete beside the last letter row.
  auto third = letterKeyFrames(2);
  double fw = std::max(0.0, third.front().minX() - kSide - 2 * kGap);
  Rect shift(kSide, rowTop(2), fw, kKeyHeight), del(b.width() - kSide - fw, rowTop(2), fw, kKeyHeight);
  key(c, shift, kFunctionKey);
  key(c, del, kFunctionKey);
  c.setStrokeColor(Color::black());
  c.setLineWidth(1.5);
  c.setRoundLineJoin(true);
  Point s = shift.center();
  c.beginPath();  // an upward arrow
  c.moveTo(Point(s.x, s.y - 8));
  c.lineTo(Point(s.x + 8, s.y));
  c.lineTo(Point(s.x + 4, s.y));
  c.lineTo(Point(s.x + 4, s.y + 7));
  c.lineTo(Point(s.x - 4, s.y + 7));
  c.lineTo(Point(s.x - 4, s.y));
  c.lineTo(Point(s.x - 8, s.y));
  c.closePath();
  c.strokePath();
  Point d = del.center();
  c.beginPath();  // a left-pointing tag with a cross
  c.moveTo(Point(d.x - 11, d.y));
  c.lineTo(Point(d.x - 5, d.y - 7));
  c.lineTo(Point(d.x + 10, d.y - 7));
  c.lineTo(Point(d.x + 10, d.y + 7));
  c.lineTo(Point(d.x - 5, d.y + 7));
  c.closePath();
  c.moveTo(Point(d.x - 1, d.y - 3));
  c.lineTo(Point(d.x + 5, d.y + 3));
  c.moveTo(Point(d.x + 5, d.y - 3));
  c.lineTo(Point(d.x - 1, d.y + 3));
  c.strokePath();
  // The bottom row: numbers, space, return.
  double y = rowTop(3), w = keyWidth(b.width());
  double side = 2 * w + kGap, wide = 2.5 * w + 2 * kGap;
  Rect numbers(kSide, y, side, kKeyHeight), ret(b.width() - kSide - wide, y, wide, kKeyHeight);
  Rect space(numbers.maxX() + kGap, y, std::max(0.0, ret.minX() - kGap - numbers.maxX() - kGap), kKeyHeight);
  key(c, numbers, kFunctionKey);
  key(c, space, kLetterKey);
  key(c, ret, kFunctionKey);
  label(c, numbers, "123", 16);
  label(c, space, "space", 16);
  label(c, ret, "return", 16);
}

}  // namespace ui
