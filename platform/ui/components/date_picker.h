#pragma once
// A date picker: three wheels, year, month and day ("2023年", "11月", "14日"), the chosen
// row in the middle band and two rows above and below it. A wheel turns with a vertical
// drag (one row per row height dragged, up for later values) or a tap on a row off the
// middle; months and days wrap round within their wheel, years do not. A day that the new
// month lacks becomes its last day, and a date outside the minimum and maximum goes back
// to the nearest of them. Each change made by the user sends ValueChanged; setting the
// date in code does not. Rows past the limits are drawn light.
//
// The date keeps its time of day; calendar fields are read in `timeZone` (empty: the
// clock's time zone). Dates are seconds since 1970.
#include <optional>
#include <string>

#include "platform/base/date_format.h"
#include "platform/ui/controls/control.h"

namespace ui {

class DatePicker : public Control {
 public:
  static constexpr double kRowHeight = 36;
  static constexpr double kDefaultHeight = 216;
  enum Component { Year = 0, Month = 1, Day = 2 };

  // A zero-height frame gets the default height.
  explicit DatePicker(const Rect& frame = Rect());
  static std::shared_ptr<DatePicker> make(const Rect& frame = Rect()) { return std::make_shared<DatePicker>(frame); }

  double date() const { return date_; }
  // Brought within the limits. `animated` is accepted for callers; the wheels move at once.
  void setDate(double date, bool animated = false);
  std::optional<double> minimumDate() const { return minimum_; }
  void setMinimumDate(std::optional<double> date);
  std::optional<double> maximumDate() const { return maximum_; }
  void setMaximumDate(std::optional<double> date);
  const std::string& timeZone() const { return timeZone_; }
  void setTimeZone(std::string zoneId);

  // The chosen year, month and day.
  base::DateComponents components() const;
  // What a wheel shows `offset` rows from its chosen row (empty past the first year).
  std::string titleForRow(Component component, int offset) const;
  // Whether that row's date lies within the limits.
  bool isRowEnabled(Component component, int offset) const;
  // Turns a wheel by `rows` as the user does (positive: later values), then ValueChanged.
  void spinComponent(Component component, int rows);
  // A wheel's column and the middle band, in the bounds.
  Rect rectForComponent(Component component) const;
  Rect selectionBandRect() const;
  // The wheel under a point of the bounds.
  Component componentAtPoint(const Point& point) const;

  Size sizeThatFits(const Size& size) const override;
  void draw(GraphicsContext& context, const Rect& rect) override;

  bool beginTracking(const Touch& touch, const Event* event) override;
  void endTracking(const Touch* touch, const Event* event) override;

 private:
  double clamp(double date) const;
  // The date `rows` rows along a wheel from the chosen one (before the limits apply).
  std::optional<double> moved(Component component, int rows) const;
  double compose(int year, int month, int day) const;

  double date_;
  std::optional<double> minimum_, maximum_;
  std::string timeZone_;
  Point trackStart_;
};

}  // namespace ui
