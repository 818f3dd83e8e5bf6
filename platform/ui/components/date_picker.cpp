/*
 * Implements a hand-drawn year, month and day wheel picker. The date is held as seconds and split
 * into calendar fields in the chosen time zone by components; moved shifts one field by a number
 * of rows and compose turns fields back into seconds, keeping the time of day. draw asks
 * titleForRow and isRowEnabled for five rows per column, and touch tracking turns a tap or drag
 * into a row count for spinComponent, which clamps to the limits and sends ValueChanged.
 */
#include "platform/ui/components/date_picker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/clock.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/views/event.h"

namespace ui {

namespace {

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;
// draw shows the offsets -2 to 2 in each column.
constexpr int kRowsEachSide = 2;
const Color kBandLineColor = Color::white(0.8);

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[(m - 1) % 12];
}

// Wraps into 1..count: wrap(13, 12) is 1, wrap(0, 12) is 12, wrap(-1, 12) is 11.
int wrap(int value, int count) { return ((value - 1) % count + count) % count + 1; }

// Year, month and day as one comparable number.
long dayKey(const base::DateComponents& c) { return (long(c.year) * 100 + c.month) * 100 + c.day; }

}  // namespace

DatePicker::DatePicker(const Rect& frame)
    : Control(frame.height() > 0 ? frame : Rect(frame.origin, Size(frame.width(), kDefaultHeight))),
      date_(base::Clock::now()) {
  setOpaque(false);
}

void DatePicker::setDate(double date, bool /*animated*/) {
  // NaN is ignored, leaving the date as it was.
  if (std::isnan(date)) return;
  date_ = clamp(date);
  setNeedsDisplay();
}

void DatePicker::setMinimumDate(std::optional<double> date) {
  minimum_ = date;
  // Tightening a limit pulls the current date inside it at once.
  date_ = clamp(date_);
  setNeedsDisplay();
}

void DatePicker::setMaximumDate(std::optional<double> date) {
  maximum_ = date;
  date_ = clamp(date_);
  setNeedsDisplay();
}

void DatePicker::setTimeZone(std::string zoneId) {
  timeZone_ = std::move(zoneId);
  setNeedsDisplay();
}

double DatePicker::clamp(double date) const {
  // The maximum is applied first, so if the minimum lies above the maximum the minimum wins.
  if (maximum_ && date > *maximum_) date = *maximum_;
  if (minimum_ && date < *minimum_) date = *minimum_;
  return date;
}

base::DateComponents DatePicker::components() const { return base::calendar::components(date_, timeZone_); }

double DatePicker::compose(int year, int month, int day) const {
  base::DateComponents now = components();
  char text[64];
  // Year 2024, month 2, day 29 at 10:05:00 gives "2024-02-29 10:05:00", keeping the current time
  // of day.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, now.hour, now.minute, now.second);
  base::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
  formatter.setTimeZone(timeZone_);
  // If parsing fails the date stays as it was.
  return formatter.parse(text).value_or(date_);
}

std::optional<double> DatePicker::moved(Component component, int rows) const {
  base::DateComponents c = components();
  int y = c.year, m = c.month, d = c.day;
  switch (component) {
    case Year:
      y += rows;
      // Years outside 1 to 9999 have no row to move to.
      if (y < kMinYear || y > kMaxYear) return std::nullopt;
      break;
    case Month: m = wrap(m + rows, 12); break;
    // Days wrap within the current month: one row later than 31 January is 1 January.
    case Day: d = wrap(d + rows, daysInMonth(y, m)); break;
  }
  // After a year or month change a missing day becomes the month's last; 31 March one month back
  // gives 28 or 29 February.
  d = std::min(d, daysInMonth(y, m));
  // Zero rows returns the date itself, not a recomposed one.
  if (rows == 0) return date_;
  return compose(y, m, d);
}

std::string DatePicker::titleForRow(Component component, int offset) const {
  base::DateComponents c = components();
  switch (component) {
    case Year: {
      int y = c.year + offset;
      // An out-of-range year gives an empty title, which draw skips.
      return y < kMinYear || y > kMaxYear ? std::string() : std::to_string(y) + "年";
    }
    case Month: return std::to_string(wrap(c.month + offset, 12)) + "月";
    case Day: return std::to_string(wrap(c.day + offset, daysInMonth(c.year, c.month))) + "日";
  }
  return {};
}

bool DatePicker::isRowEnabled(Component component, int offset) const {
  auto date = moved(component, offset);
  if (!date) return false;
  // Calendar days are compared, not instants, so a row on a limit's day stays enabled whatever its
  // time of day.
  long key = dayKey(base::calendar::components(*date, timeZone_));
  if (maximum_ && key > dayKey(base::calendar::components(*maximum_, timeZone_))) return false;
  if (minimum_ && key < dayKey(base::calendar::components(*minimum_, timeZone_))) return false;
  return true;
}

void DatePicker::spinComponent(Component component, int rows) {
  if (rows == 0) return;
  auto date = moved(component, rows);
  if (!date) return;
  // moved ignores the limits, so the result is clamped here.
  date_ = clamp(*date);
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

Rect DatePicker::rectForComponent(Component component) const {
  // Years take a little more room than months and days; the three sit as a centred group.
  Rect b = bounds();
  // The width counts up to 320: unit is 320 / 3.4, about 94.1, so on a 400-wide view the group
  // starts at x 40 and the year column is about 131.8 wide.
  double unit = std::min(b.width(), 320.0) / 3.4;
  double widths[] = {unit * 1.4, unit, unit};
  double x = b.x() + (b.width() - unit * 3.4) / 2;
  // Adds the widths of earlier columns, using the enum values 0 to 2 as indices.
  for (int i = 0; i < component; ++i) x += widths[i];
  return Rect(x, b.y(), widths[component], b.height());
}

Rect DatePicker::selectionBandRect() const {
  Rect b = bounds();
  return Rect(b.x(), b.midY() - kRowHeight / 2, b.width(), kRowHeight);
}

DatePicker::Component DatePicker::componentAtPoint(const Point& point) const {
  // Points left of the group count as Year and points right of it as Day.
  if (point.x < rectForComponent(Month).x()) return Year;
  if (point.x < rectForComponent(Day).x()) return Month;
  return Day;
}

// A width of 0 or less falls back to 320.
Size DatePicker::sizeThatFits(const Size& size) const { return Size(size.width > 0 ? size.width : 320, kDefaultHeight); }

void DatePicker::draw(GraphicsContext& c, const Rect& /*rect*/) {
  Rect band = selectionBandRect();
  c.saveState();
  c.clipToRect(bounds());
  for (Component component : {Year, Month, Day}) {
    Rect column = rectForComponent(component);
    for (int offset = -kRowsEachSide; offset <= kRowsEachSide; ++offset) {
      std::string title = titleForRow(component, offset);
      if (title.empty()) continue;
      int distance = std::abs(offset);
      Font font = Font::system(distance == 0 ? 21 : distance == 1 ? 19 : 16);
      Color color = distance == 0 ? Color::black() : Color::white(distance == 1 ? 0.45 : 0.65);
      // Rows outside the limits take this colour whatever their distance.
      if (!isRowEnabled(component, offset)) color = Color::white(0.82);
      // Each offset moves one row height from the band, offset 0 sitting in it.
      Rect row(column.x(), band.y() + offset * kRowHeight, column.width(), kRowHeight);
      double lineHeight = font.lineHeight();
      c.drawText(title, Rect(row.x(), row.midY() - lineHeight / 2, row.width(), lineHeight), font, color,
                 TextAlignment::Center);
    }
  }
  c.setFillColor(kBandLineColor);
  c.fillRect(Rect(band.x(), band.y(), band.width(), 0.5));
  c.fillRect(Rect(band.x(), band.maxY() - 0.5, band.width(), 0.5));
  c.restoreState();
}

bool DatePicker::beginTracking(const Touch& touch, const Event*) {
  trackStart_ = touch.locationInView(sharedAs<const View>());
  return true;
}

void DatePicker::endTracking(const Touch* touch, const Event*) {
  if (!touch) return;
  Point end = touch->locationInView(sharedAs<const View>());
  // The column is the one where the touch began, not where it ended.
  Component component = componentAtPoint(trackStart_);
  double dy = end.y - trackStart_.y;
  int rows = 0;
  // Movement under a third of a row, 12 points, counts as a tap.
  if (std::fabs(dy) < kRowHeight / 3) {
    // A tap: the touched row comes to the middle.
    rows = static_cast<int>(std::floor((end.y - selectionBandRect().y()) / kRowHeight));
  } else {
    // Dragging up is a negative dy and means later values: dy -80 gives lround(-2.22) = -2, so
    // rows is 2.
    rows = -static_cast<int>(std::lround(dy / kRowHeight));
  }
  spinComponent(component, rows);
}

}  // namespace ui
