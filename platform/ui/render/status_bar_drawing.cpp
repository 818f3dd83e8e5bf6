/*
 * Draws the status bar: the time centred, a full battery at the right and, while there is network
 * activity, a spinner at the left, all in black or white by style. drawStatusBar picks the ink,
 * formats the clock, then calls the two helpers inside one saved graphics state.
 */
#include "platform/ui/render/status_bar_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/date_format.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/text/text_measure.h"

namespace ui {

namespace {

constexpr double kSideMargin = 6;

void drawBattery(GraphicsContext& c, const Rect& frame, const Color& ink) {
  // A 24 × 11 outline with its terminal, filled.
  Rect body(frame.maxX() - kSideMargin - 26, frame.midY() - 5.5, 24, 11);
  c.beginPath();
  // Insetting by half the line width keeps the 1-point stroke inside the body.
  c.addRoundedRect(body.insetBy(0.5, 0.5), 2.5);
  c.setStrokeColor(ink.withAlpha(ink.a * 0.4));
  c.setLineWidth(1);
  c.strokePath();
  c.setFillColor(ink);
  c.beginPath();
  c.addRoundedRect(body.insetBy(2, 2), 1.5);
  c.fillPath();
  c.setFillColor(ink.withAlpha(ink.a * 0.4));
  c.fillRect(Rect(body.maxX() + 0.5, body.midY() - 2, 1.5, 4));
}

// Twelve spokes fading round the circle, the leading one at the time's phase.
void drawSpinner(GraphicsContext& c, const Rect& box, const Color& ink, double time) {
  double radius = std::min(box.width(), box.height()) / 2;
  Point centre = box.center();
  // The time's fraction of a second picks the leading spoke, one turn per second: time 3.25 gives
  // 0.25 × 12 = 3. Negative time counts as 0.
  int lead = static_cast<int>(std::fmod(std::max(0.0, time), 1.0) * 12);
  c.setLineWidth(1.5);
  c.setRoundLineCap(true);
  for (int i = 0; i < 12; ++i) {
    double angle = i * M_PI / 6 - M_PI / 2;
    // Steps spoke i trails the lead: the spoke right after the lead has behind 11, so alpha 1 −
    // 0.77 = 0.23.
    int behind = (lead - i + 12) % 12;
    c.setStrokeColor(ink.withAlpha(ink.a * (1.0 - 0.07 * behind)));
    c.beginPath();
    c.moveTo(Point(centre.x + std::cos(angle) * radius * 0.45, centre.y + std::sin(angle) * radius * 0.45));
    c.lineTo(Point(centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius));
    c.strokePath();
  }
}

}  // namespace

Rect networkActivityIndicatorRect(const Rect& frame) {
  return Rect(frame.x() + kSideMargin + 2, frame.midY() - 6, 12, 12);
}

void drawStatusBar(GraphicsContext& c, const Rect& frame, StatusBarStyle style, double time, bool networkActivity) {
  if (frame.isEmpty()) return;
  Color ink = style == StatusBarStyle::LightContent ? Color::white() : Color::black();
  base::DateComponents now = base::calendar::components(time);
  char clock[8];
  // The modulo keeps each field to two digits, so "HH:MM" and its terminator fit the 8 bytes.
  std::snprintf(clock, sizeof clock, "%02d:%02d", now.hour % 100, now.minute % 100);
  Font font = Font::boldSystem(12);
  TextLayout line = layoutText(clock, font, frame.width(), 1, LineBreakMode::Clip);
  // The helpers change stroke, fill and line settings; restoring keeps them from reaching the
  // caller.
  c.saveState();
  c.drawText(clock, Rect(frame.x(), frame.midY() - line.size.height / 2, frame.width(), line.size.height), font, ink,
             TextAlignment::Center);
  drawBattery(c, frame, ink);
  if (networkActivity) drawSpinner(c, networkActivityIndicatorRect(frame), ink, time);
  c.restoreState();
}

}  // namespace ui
