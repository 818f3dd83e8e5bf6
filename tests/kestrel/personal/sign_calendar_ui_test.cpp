// The sign-in calendar and reward strip: a month's day buttons in their week-day columns (Monday
// first), today ringed, month lengths of leap and common years, and the strip's item widths.
#include "kestrel/personal/missions/tvq_game_sign_view_controller.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/render/renderer.h"
#include "platform/ui/text/font.h"
#include "platform/ui/views/layer.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

class SignCalendarTest : public test::UITest {};

TEST_F(SignCalendarTest, TheMonthStartsInTheColumnOfItsFirstDayAndRingsToday) {
  struct Case {
    const char* date;
    size_t days;
    std::pair<long, long> firstDay;  // column, row
    std::pair<long, long> lastDay;
    long today;
  } cases[] = {
      {"2016-02-17", 29, {0, 0}, {0, 4}, 17},  // a Monday 1st in a leap year
      {"1900-02-10", 28, {3, 0}, {2, 4}, 10},  // 1900 is no leap year; the 1st was a Thursday
      {"2000-02-29", 29, {1, 0}, {1, 4}, 29},  // 2000 is; the 1st was a Tuesday
      {"2015-11-30", 30, {6, 0}, {0, 5}, 30},  // a Sunday 1st starts in the last column
      {"2016-10-01", 31, {5, 0}, {0, 5}, 1},   // a Saturday 1st in the sixth
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    auto calendar = TVQGameSignView::make(ui::Rect(0, 0, 375, 400));
    calendar->setSignedDsysList({1, 40, -3});  // days outside the month are ignored
    calendar->setCurrentDateString(c.date);
    ASSERT_EQ(calendar->dayButtons().size(), c.days);
    calendar->starLayout();
    const double w = calendar->itemWidth();
    auto cellOf = [&](size_t day) {
      auto frame = calendar->dayButtons()[day - 1]->frame();
      return std::make_pair(static_cast<long>(std::lround((frame.minX() - 10) / (w + 10))),
                            static_cast<long>(std::lround(frame.minY() / (w + 10))));
    };
    EXPECT_EQ(cellOf(1), c.firstDay);
    EXPECT_EQ(cellOf(c.days), c.lastDay);
    for (size_t day = 1; day <= c.days; ++day) {
      EXPECT_EQ(calendar->dayButtons()[day - 1]->layer()->borderWidth(), static_cast<long>(day) == c.today ? 2 : 0) << day;
    }
    EXPECT_TRUE(calendar->dayButtons()[0]->backgroundImage(ui::ControlState::Normal));
  }
  EXPECT_EQ(TVQGameSignView::daysInTheYear(1900, 2), 28);
  EXPECT_EQ(TVQGameSignView::daysInTheYear(2000, 2), 29);
  EXPECT_EQ(TVQGameSignView::daysInTheYear(2015, 2), 28);
  EXPECT_EQ(TVQGameSignView::daysInTheYear(2015, 9), 30);

  // A date that is no date builds no month.
  auto calendar = TVQGameSignView::make(ui::Rect(0, 0, 375, 400));
  for (const char* broken : {"", "2016-13-01", "2015-02-29", "16-02-17", "2016/02/17"}) {
    calendar->setCurrentDateString(broken);
    EXPECT_TRUE(calendar->dayButtons().empty()) << broken;
  }
}

TEST_F(SignCalendarTest, TheStripFitsAllPicturesAndTintsTheDays) {
  ui::setFontBackend(nullptr);  // the real glyph metrics: their line is taller than the fixed ones
  auto strip = TVQGameSignAwardView::make(ui::Rect(0, 0, 375, 100));
  strip->layoutIfNeeded();
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < 5; ++i) items.push_back({{"reward", "米粒+" + std::to_string(i)}, {"pic_url", ""}, {"is_finish", i < 2}});
  items.push_back("not an object");
  strip->setItemConfigsArray(items);
  strip->setContinuousSignDays(7);
  strip->layoutIfNeeded();
  auto shown = strip->items();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_NEAR(shown[0]->frame().width(), strip->container()->bounds().width() / 4.75, 1e-6);
  EXPECT_TRUE(shown[1]->showHighlightedBridgeLine());
  EXPECT_FALSE(shown[2]->showHighlightedBridgeLine());
  EXPECT_EQ(shown[4]->title(), "米粒+4");
  EXPECT_EQ(strip->topLabel()->text(), "连续签到7天");
  // The line is drawn, not only set: the label's rect holds grey and tinted ink.
  auto picture = ui::Renderer::render(*strip, 2);
  const auto label = strip->topLabel()->frame();
  int grey = 0, tinted = 0;
  for (int y = static_cast<int>(label.minY()) * 2; y < static_cast<int>(label.maxY()) * 2; ++y) {
    for (int x = static_cast<int>(label.minX()) * 2; x < static_cast<int>(label.maxX()) * 2; ++x) {
      const auto p = picture->pixel(x, y);
      if (p.r > 240 && p.g > 240 && p.b > 240) continue;
      ++(p.r == p.g && p.g == p.b ? grey : tinted);
    }
  }
  EXPECT_GT(grey, 20);
  EXPECT_GT(tinted, 5);
}

}  // namespace
