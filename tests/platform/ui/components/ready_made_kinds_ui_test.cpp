// The marquee label, particle-burst button, filter panel, horizontal item strip, bordered
// progress bar, date picker and shadow label. Where the build names a pictures folder, each
// test also writes what it shows there as PNG files for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "platform/ui/components/bordered_progress_bar.h"
#include "platform/ui/components/date_picker.h"
#include "platform/ui/components/filter_panel.h"
#include "platform/ui/components/horizontal_item_strip.h"
#include "platform/ui/components/marquee_label.h"
#include "platform/ui/components/particle_burst_button.h"
#include "platform/ui/components/shadow_label.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/text/freetype_font_backend.h"
#include "platform/ui/testing/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

class ReadyMadeKindsTest : public test::UITest {
 protected:
  // Pictures are drawn with the real glyph metrics (the tests measure with fixed ones).
  static void savePicture(View& view, const std::string& name) {
#ifdef KESTREL_PICTURES_DIR
    std::filesystem::create_directories(KESTREL_PICTURES_DIR);
    auto fixed = fontBackend();
    if (auto real = FreeTypeFontBackend::create()) setFontBackend(real);
    relayout(view);
    Renderer::writePNG(view, std::string(KESTREL_PICTURES_DIR) + "/kinds_" + name + ".png", 2);
    setFontBackend(fixed);
    relayout(view);
#else
    (void)view;
    (void)name;
#endif
  }
  static void relayout(View& view) {
    view.setNeedsLayout();
    for (const auto& sub : view.subviews()) relayout(*sub);
    view.layoutIfNeeded();
  }
  // A white page over the window to put the views on.
  ViewPtr page() {
    auto p = View::make(window->bounds());
    p->setBackgroundColor(Color::white());
    window->addSubview(p);
    return p;
  }
};

double wallTime(const std::string& text) {
  base::DateFormatter f("yyyy-MM-dd HH:mm:ss");
  f.setTimeZone("Asia/Shanghai");
  return *f.parse(text);
}

std::string dayText(double time) {
  base::DateFormatter f("yyyy-MM-dd HH:mm:ss");
  f.setTimeZone("Asia/Shanghai");
  return f.format(time);
}

// ---- Marquee label ------------------------------------------------------------------------

TEST_F(ReadyMadeKindsTest, MarqueeScrollsByKindAndBuffers) {
  // 10-point CJK characters are 10 points wide: 7 of them (70) do not fit 50 points.
  struct Case {
    const char* name;
    MarqueeType type;
    std::string text;
    TextAlignment alignment;
    // Virtual seconds after start → the first copy's left edge.
    std::vector<std::pair<double, double>> expected;
    bool scrolls;
  };
  const std::string longText = "中奖名单公布啦";
  const Case cases[] = {
      // Fits (50 in 100): still, placed by alignment.
      {"fits", MarqueeType::Continuous, "中奖名单五", TextAlignment::Center, {{0, 25}, {5, 25}}, false},
      // Unit 30 + 70 + 20 = 120; a pass waits 1 s, then moves 120 to the left over 4 s.
      {"continuous", MarqueeType::Continuous, longText, TextAlignment::Natural,
       {{0, 30}, {1, 30}, {3, -30}, {5.5, 30}, {8, -30}}, true},
      {"reverse", MarqueeType::ContinuousReverse, longText, TextAlignment::Natural, {{1, 30}, {3, 90}, {5.5, 30}}, true},
      // There and back: 70 to the left (until the trailing buffer meets the right edge).
      {"left-right", MarqueeType::LeftRight, longText, TextAlignment::Natural,
       {{1, 30}, {3, -5}, {5, -40}, {6, -40}, {8, -5}, {10, 30}}, true},
  };
  auto p = page();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = MarqueeLabel::make(Rect(10, 100, c.scrolls ? 50 : 100, 15), 4);
    m->setFont(Font::system(10));
    m->setMarqueeType(c.type);
    m->setAnimationCurve(AnimationCurve::Linear);
    m->setTextAlignment(c.alignment);
    if (c.scrolls) {
      m->setLeadingBuffer(30);
      m->setTrailingBuffer(20);
    }
    m->setText(c.text);
    p->addSubview(m);
    EXPECT_EQ(m->labelShouldScroll(), c.scrolls);
    EXPECT_EQ(m->isScrolling(), c.scrolls);
    EXPECT_EQ(m->repeatLabel()->isHidden(), !c.scrolls || c.type == MarqueeType::LeftRight);
    double at = 0;
    for (auto [t, x] : c.expected) {
      advance(t - at);
      at = t;
      EXPECT_NEAR(m->presentationTextX(), x, 1e-6) << "at " << t;
    }
    m->removeFromSuperview();
    EXPECT_FALSE(m->isScrolling());
  }
}

TEST_F(ReadyMadeKindsTest, MarqueePausesHoldsAndRestarts) {
  auto p = page();
  // The voice bubble's text line: linear, 3 s a pass, no wait, no buffers.
  auto m = MarqueeLabel::make(Rect(20, 200, 100, 20), 3);
  m->setFont(Font::system(14));
  m->setAnimationCurve(AnimationCurve::Linear);
  m->setAnimationDelay(0);
  m->setText("这是一段从语音里识别出来的文字");  // 15 × 14 = 210
  p->addSubview(m);
  ASSERT_TRUE(m->isScrolling());
  EXPECT_EQ(m->unitWidth(), 210);
  advance(1);
  EXPECT_NEAR(m->presentationTextX(), -70, 1e-6);
  // The copy follows right behind: both show across the width.
  EXPECT_NEAR(m->contentView()->presentationFrame().x() + m->repeatLabel()->frame().x(), 140, 1e-6);

  m->pauseLabel();
  advance(5);
  EXPECT_NEAR(m->presentationTextX(), -70, 1e-6);
  m->unpauseLabel();
  advance(1);
  EXPECT_NEAR(m->presentationTextX(), -140, 1e-6);

  // A screen that appears again restarts the labels in its views.
  MarqueeLabel::restartLabels(*window);
  EXPECT_NEAR(m->presentationTextX(), 0, 1e-6);
  advance(1.5);
  EXPECT_NEAR(m->presentationTextX(), -105, 1e-6);

  m->setHoldScrolling(true);
  EXPECT_FALSE(m->isScrolling());
  EXPECT_NEAR(m->presentationTextX(), 0, 1e-6);
  m->setHoldScrolling(false);
  EXPECT_TRUE(m->isScrolling());
  m->setLabelize(true);
  EXPECT_FALSE(m->isScrolling());
  m->setLabelize(false);
  advance(0.5);
  savePicture(*p, "marquee_scrolling");

  // Text that fits stops the scrolling and hides the copy.
  m->setText("短文字");
  EXPECT_FALSE(m->isScrolling());
  EXPECT_TRUE(m->repeatLabel()->isHidden());
  // A marquee outside a window never scrolls; it starts on entering one.
  auto outside = MarqueeLabel::make(Rect(0, 0, 50, 20), 3);
  outside->setText(std::string(40, 'x'));
  EXPECT_FALSE(outside->isScrolling());
  p->addSubview(outside);
  EXPECT_TRUE(outside->isScrolling());
}

// ---- Particle-burst button ---------------------------------------------------------------

TEST_F(ReadyMadeKindsTest, ParticleButtonPopsAndBursts) {
  auto p = page();
  auto button = ParticleBurstButton::make(Rect(150, 300, 50, 30));
  // A round sparkle 200 points across: particles of 6 to 14 points.
  GraphicsContext sparkle(Size(200, 200), 1);
  sparkle.setFillColor(Color::rgb255(255, 80, 80));
  sparkle.fillEllipse(Rect(0, 0, 200, 200));
  button->setParticleImage(sparkle.makeImage());
  button->setParticleScale(0.05);
  button->setParticleScaleRange(0.02);
  button->setTitle("12", ControlState::Normal);
  button->setTitleColor(Color::gray(), ControlState::Normal);
  button->setBackgroundColor(Color::white());
  button->layer()->setBorderWidth(1);
  button->layer()->setBorderColor(Color::white(221.0 / 255));
  button->layer()->setCornerRadius(15);
  int taps = 0;
  button->addTarget([&](Control&, const Event*) { ++taps; }, ControlEvent::TouchUpInside);
  p->addSubview(button);

  button->popOutsideWithDuration(0.5);
  button->animate();
  auto first = button->particles();
  ASSERT_EQ(first.size(), size_t(ParticleBurstButton::kParticleCount));
  for (const auto& q : first) {
    EXPECT_GE(q.size, 200 * 0.03 - 1e-9);
    EXPECT_LE(q.size, 200 * 0.07 + 1e-9);
    EXPECT_NEAR(q.center.x, 25, 1e-9);  // all start at the centre
  }
  advance(0.25);
  EXPECT_NEAR(button->presentationTransform().a, 1.3, 1e-6);
  auto flying = button->particles();
  ASSERT_FALSE(flying.empty());
  double reach = 0;
  for (const auto& q : flying) {
    reach = std::max(reach, std::hypot(q.center.x - 25, q.center.y - 15));
    EXPECT_LT(q.alpha, 1);
  }
  EXPECT_GT(reach, 25);  // beyond the button's edge
  savePicture(*p, "particle_button_burst");
  // The particles show outside the button, and taps still reach it.
  auto picture = Renderer::render(*p, 1);
  int ink = 0;
  for (int y = 270; y < 360; ++y)
    for (int x = 110; x < 240; ++x)
      if (!Rect(150, 300, 50, 30).contains(Point(x + 0.5, y + 0.5)) && picture->pixel(x, y).g < 200) ++ink;
  EXPECT_GT(ink, 0);
  EXPECT_TRUE(input::tap(button));
  EXPECT_EQ(taps, 1);

  advance(1);
  EXPECT_TRUE(button->presentationTransform().isIdentity());
  EXPECT_FALSE(button->isBursting());
  EXPECT_TRUE(button->particles().empty());

  button->popInsideWithDuration(0.4);
  advance(0.2);
  EXPECT_NEAR(button->presentationTransform().a, 0.8, 1e-6);
  EXPECT_TRUE(button->particles().empty());  // popping alone bursts nothing
}

// ---- Filter panel ----------------------------------------------------------------------------

TEST_F(ReadyMadeKindsTest, FilterPanelDropsDownAndLeaves) {
  auto host = page();
  // Content like the category grid: three titles a row.
  auto grid = View::make(Rect(0, 0, 375, 111));
  grid->setBackgroundColor(Color::white());
  const char* titles[] = {"全部", "动作", "角色扮演", "休闲", "策略", "体育"};
  for (int i = 0; i < 6; ++i) {
    auto cell = Label::make(Rect(15 + (i % 3) * (375 - 30 + 15) / 3.0, 14 + (i / 3) * 48, (375 - 60) / 3.0, 34));
    cell->setText(titles[i]);
    cell->setFont(Font::system(15));
    cell->setTextAlignment(TextAlignment::Center);
    cell->setTextColor(i == 0 ? Color::white() : Color::white(85 / 255.0));
    cell->setBackgroundColor(i == 0 ? Color::rgb255(51, 194, 190) : Color::white(245 / 255.0));
    cell->layer()->setCornerRadius(4);
    grid->addSubview(cell);
  }
  auto panel = FilterPanel::make(grid);
  panel->setSelectedBackgroundColor(Color::white(0.91));

  panel->showInView(host, true);
  EXPECT_TRUE(panel->isShowing());
  EXPECT_EQ(panel->superview(), host);
  EXPECT_EQ(panel->contentArea(), Rect(0, 0, 375, 111));
  advance(FilterPanel::kAnimationDuration / 2);
  EXPECT_LT(panel->scrollView()->presentationFrame().y(), 0);  // sliding down from above
  EXPECT_GT(panel->scrollView()->presentationFrame().y(), -111);
  advance(FilterPanel::kAnimationDuration);
  EXPECT_EQ(panel->scrollView()->presentationFrame(), Rect(0, 0, 375, 111));
  savePicture(*host, "filter_panel_shown");

  // A tap on the content does not dismiss; one on the backdrop does.
  input::tapAt(Point(187, 50));
  EXPECT_TRUE(panel->isShowing());
  input::tapAt(Point(187, 500));
  EXPECT_FALSE(panel->isShowing());
  EXPECT_EQ(panel->superview(), host);  // still leaving
  advance(FilterPanel::kAnimationDuration + 0.1);
  EXPECT_FALSE(panel->superview());

  // Shown again without animation, then dismissed at once.
  panel->showInView(host, false);
  panel->showInView(host, false);
  EXPECT_EQ(std::count(host->subviews().begin(), host->subviews().end(), panel), 1);
  panel->dismiss(false);
  EXPECT_FALSE(panel->superview());

  // Fading (style 1) content taller than the room scrolls and flashes its indicator.
  auto tall = View::make(Rect(0, 0, 375, 600));
  tall->setBackgroundColor(Color::white(0.96));
  auto fading = FilterPanel::make(tall);
  fading->setTransitionStyle(1);
  fading->showInView(host, true);
  advance(FilterPanel::kAnimationDuration / 2);
  EXPECT_EQ(fading->scrollView()->presentationFrame().y(), 0);
  EXPECT_GT(fading->scrollView()->presentationAlpha(), 0);
  EXPECT_LT(fading->scrollView()->presentationAlpha(), 1);
  advance(FilterPanel::kAnimationDuration);
  EXPECT_NEAR(fading->contentArea().height(), 667 * FilterPanel::kMaximumHeightFraction, 1e-9);
  EXPECT_EQ(fading->scrollView()->contentSize().height, 600);
  fading->flashScrollIndicators();
  EXPECT_EQ(fading->scrollIndicator()->alpha(), 1);
  EXPECT_GT(fading->scrollIndicator()->frame().height(), 0);
  savePicture(*host, "filter_panel_tall_flashing");
  advance(FilterPanel::kIndicatorFlashDuration + 0.5);
  EXPECT_EQ(fading->scrollIndicator()->presentationAlpha(), 0);
  // Short content has nothing to flash.
  panel->showInView(host, false);
  panel->flashScrollIndicators();
  EXPECT_EQ(panel->scrollIndicator()->alpha(), 0);
}

// ---- Horizontal item strip -----------------------------------------------------------------

struct Channels : HorizontalItemStripDataSource, HorizontalItemStripDelegate {
  long count = 10;
  int made = 0;
  std::map<long, ViewPtr> given;  // the view last filled for each index
  std::vector<long> selected;
  long numberOfItemsInStrip(HorizontalItemStrip&) override { return count; }
  ViewPtr viewForItemAtIndex(HorizontalItemStrip& strip, long index, ViewPtr reusing) override {
    auto tile = std::dynamic_pointer_cast<Label>(reusing);
    if (!tile) {
      ++made;
      tile = Label::make();
      tile->setTextAlignment(TextAlignment::Center);
      tile->setFont(Font::system(13));
      tile->setBackgroundColor(Color::white(0.9));
      tile->layer()->setBorderWidth(1);
      tile->layer()->setBorderColor(Color::white());
    }
    tile->setText("频道" + std::to_string(index));
    (void)strip;
    given[index] = tile;
    return tile;
  }
  void didSelectItemAtIndex(HorizontalItemStrip&, long index) override { selected.push_back(index); }
};

TEST_F(ReadyMadeKindsTest, StripShowsOnlyVisibleItemsAndReusesViews) {
  auto p = page();
  // The community strip on a 375-point screen: 357 wide, tiles 375 / 4.5 wide.
  double tile = 375 / 4.5;
  auto strip = HorizontalItemStrip::make(Rect(9, 100, 357, tile + 10), tile);
  strip->setBackgroundColor(Color::white());
  auto channels = std::make_shared<Channels>();
  p->addSubview(strip);  // in place before it gets its items, as the home builds it
  strip->setStripDelegate(channels);
  strip->setDataSource(channels);
  p->layoutIfNeeded();

  EXPECT_NEAR(strip->contentSize().width, 10 * tile, 1e-9);
  EXPECT_EQ(strip->visibleIndices(), (std::vector<long>{0, 1, 2, 3, 4}));
  EXPECT_EQ(channels->made, 5);
  savePicture(*p, "strip_start");

  ViewPtr firstView = strip->viewForItemAtIndex(0);
  strip->setContentOffset(Point(200, 0));
  EXPECT_EQ(strip->visibleIndices(), (std::vector<long>{2, 3, 4, 5, 6}));
  EXPECT_EQ(channels->made, 5);  // items 5 and 6 took the views of 0 and 1
  EXPECT_TRUE(channels->given[5] == firstView || channels->given[6] == firstView);
  EXPECT_EQ(std::dynamic_pointer_cast<Label>(strip->viewForItemAtIndex(5))->text(), "频道5");
  EXPECT_EQ(strip->viewForItemAtIndex(5)->frame().x(), 5 * tile);

  // A finger drag to the end, then a tap on a tile.
  strip->simulateDrag(Point(-1000, 0), 0.3);
  advance(3);
  EXPECT_NEAR(strip->contentOffset().x, 10 * tile - 357, 1e-6);
  EXPECT_EQ(strip->visibleIndices().back(), 9);
  EXPECT_LE(channels->made, 6);
  savePicture(*p, "strip_end");
  // Labels take no touches: the strip itself finds the tile under the finger.
  input::tapAt(input::screenPoint(*strip->viewForItemAtIndex(8)));
  EXPECT_EQ(channels->selected, std::vector<long>{8});

  // Fewer items: the offset comes back within the content; none: an empty strip.
  channels->count = 3;
  strip->reloadData();
  EXPECT_EQ(strip->contentOffset().x, 0);
  EXPECT_EQ(strip->visibleIndices(), (std::vector<long>{0, 1, 2}));
  channels->count = 0;
  strip->reloadData();
  EXPECT_TRUE(strip->visibleIndices().empty());
  EXPECT_EQ(strip->contentSize().width, 0);
  EXPECT_EQ(strip->indexForItemAtPoint(Point(10, 10)), -1);
}

// ---- Bordered progress bar -----------------------------------------------------------------

TEST_F(ReadyMadeKindsTest, ProgressBarClampsFillsAndAnimates) {
  auto p = page();
  auto bar = BorderedProgressBar::make(Rect(20, 100, 104, 14));
  bar->setPrimaryColor(Color::rgb255(11, 210, 204));
  bar->setSecondaryColor(Color::white());
  bar->setBorderColor(Color::rgb255(11, 210, 204));
  p->addSubview(bar);
  // Border 1 and a 1-point gap: the fill runs in (2, 2, 100, 10).
  EXPECT_EQ(bar->trackRect(), Rect(2, 2, 100, 10));
  const std::pair<double, double> cases[] = {{0.25, 25}, {-0.5, 0}, {1.7, 100}, {std::nan(""), 0}, {0.6, 60}};
  for (auto [in, width] : cases) {
    bar->setProgress(in);
    EXPECT_EQ(bar->fillView()->frame().width(), width) << in;
  }
  EXPECT_EQ(bar->progress(), 0.6);
  EXPECT_FALSE(bar->isUserInteractionEnabled());
  auto picture = Renderer::render(*bar, 1);
  EXPECT_EQ(picture->pixel(30, 7), (RGBA{11, 210, 204, 255}));  // filled
  EXPECT_EQ(picture->pixel(80, 7), (RGBA{255, 255, 255, 255}));  // track
  EXPECT_EQ(picture->pixel(52, 0), (RGBA{11, 210, 204, 255}));  // border

  bar->setProgress(0.2, true);
  EXPECT_EQ(bar->fillView()->frame().width(), 20);  // the model at once
  advance(BorderedProgressBar::kAnimationDuration / 2);
  double mid = bar->fillView()->presentationFrame().width();
  EXPECT_GT(mid, 20);
  EXPECT_LT(mid, 60);
  advance(BorderedProgressBar::kAnimationDuration);
  EXPECT_EQ(bar->fillView()->presentationFrame().width(), 20);

  // The player's buffer bar: no border, the fill uses the whole bar.
  auto buffer = BorderedProgressBar::make(Rect(20, 140, 200, 4));
  buffer->setBorderWidth(0);
  buffer->setPrimaryColor(Color(1, 1, 1, 0.5));
  buffer->setSecondaryColor(Color::white(0.2));
  buffer->setProgress(0.5);
  p->addSubview(buffer);
  EXPECT_EQ(buffer->fillRect(), Rect(0, 0, 100, 4));
  auto level = BorderedProgressBar::make(Rect(20, 170, 250, 12));
  level->setSecondaryColor(Color::white(0.93));
  level->setProgress(0.72);
  p->addSubview(level);
  savePicture(*p, "progress_bars");
}

// ---- Date picker ---------------------------------------------------------------------------

TEST_F(ReadyMadeKindsTest, DatePickerWheelsWrapClampAndReport) {
  base::Clock::setTimeZone("Asia/Shanghai");
  auto p = page();
  auto picker = DatePicker::make(Rect(0, 667 - 216, 375, 0));
  picker->setBackgroundColor(Color::white());
  int changes = 0;
  picker->addTarget([&](Control&, const Event*) { ++changes; }, ControlEvent::ValueChanged);
  p->addSubview(picker);
  EXPECT_EQ(picker->frame().height(), DatePicker::kDefaultHeight);

  struct Case {
    const char* start;
    DatePicker::Component wheel;
    int rows;
    const char* result;
  };
  const Case cases[] = {
      {"2023-01-31 08:30:00", DatePicker::Month, 1, "2023-02-28 08:30:00"},  // a day February lacks
      {"2023-01-31 08:30:00", DatePicker::Day, 1, "2023-01-01 08:30:00"},    // days wrap in their month
      {"2023-01-31 08:30:00", DatePicker::Month, -1, "2023-12-31 08:30:00"},  // months wrap, the year stays
      {"2024-02-29 08:30:00", DatePicker::Year, 1, "2025-02-28 08:30:00"},
      {"2020-06-15 08:30:00", DatePicker::Year, -3, "2017-06-15 08:30:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    picker->setDate(wallTime(c.start));
    int before = changes;
    picker->spinComponent(c.wheel, c.rows);
    EXPECT_EQ(dayText(picker->date()), c.result);
    EXPECT_EQ(changes, before + 1);
  }

  // The birthday panel's picker: nothing later than now (2023-11-15 06:13:20 here).
  picker->setMaximumDate(base::Clock::now());
  changes = 0;
  picker->setDate(wallTime("2030-01-01 00:00:00"));
  EXPECT_EQ(picker->date(), base::Clock::now());
  EXPECT_EQ(changes, 0);  // set in code: no report
  EXPECT_EQ(picker->titleForRow(DatePicker::Year, 0), "2023年");
  EXPECT_EQ(picker->titleForRow(DatePicker::Month, -1), "10月");
  EXPECT_EQ(picker->titleForRow(DatePicker::Day, 0), "15日");
  EXPECT_FALSE(picker->isRowEnabled(DatePicker::Year, 1));
  EXPECT_FALSE(picker->isRowEnabled(DatePicker::Day, 1));
  EXPECT_TRUE(picker->isRowEnabled(DatePicker::Day, -1));
  picker->setDate(wallTime("2022-12-25 10:00:00"));
  picker->spinComponent(DatePicker::Year, 1);  // 2023-12-25 is past the limit: back to it
  EXPECT_EQ(picker->date(), base::Clock::now());
  EXPECT_EQ(changes, 1);

  // A finger: two rows up on the day wheel, then a tap on the month row under the middle.
  picker->setDate(wallTime("1990-05-10 09:00:00"));
  picker->layoutIfNeeded();
  Rect days = picker->rectForComponent(DatePicker::Day);
  Rect band = picker->selectionBandRect();
  input::drag(picker, Point(days.midX(), band.midY()), Point(days.midX(), band.midY() - 2 * DatePicker::kRowHeight));
  EXPECT_EQ(dayText(picker->date()), "1990-05-12 09:00:00");
  Rect months = picker->rectForComponent(DatePicker::Month);
  input::tapAt(input::screenPoint(*picker, Point(months.midX(), band.midY() + DatePicker::kRowHeight)));
  EXPECT_EQ(dayText(picker->date()), "1990-06-12 09:00:00");
  EXPECT_EQ(changes, 3);
  savePicture(*p, "date_picker");
  picker->setDate(base::Clock::now());
  savePicture(*picker, "date_picker_at_maximum");
}

// ---- Shadow label --------------------------------------------------------------------------

TEST_F(ReadyMadeKindsTest, ShadowLabelBlursItsShadow) {
  // Only the shadow is drawn (clear text), so its pixels can be told apart.
  auto shadowLabel = [](double blur) {
    auto label = ShadowLabel::make(Rect(0, 0, 80, 30));
    label->setFont(Font::system(15));
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Color::clear());
    label->setShadowColor(Color::black());
    label->setShadowOffset(Size(1, 1));
    label->setShadowBlur(blur);
    label->setText("弹幕ABC");
    return label;
  };
  auto shadowOnly = [&](double blur) {
    auto label = shadowLabel(blur);
    auto picture = Renderer::render(*label, 2);
    int soft = 0, covered = 0, strongest = 0;
    for (int y = 0; y < picture->bitmap().height(); ++y)
      for (int x = 0; x < picture->bitmap().width(); ++x) {
        int a = picture->pixel(x, y).a;
        covered += a > 0;
        soft += a > 0 && a < 200;
        strongest = std::max(strongest, a);
      }
    return std::tuple{covered, soft, strongest};
  };
  auto [hardCovered, hardSoft, hardMax] = shadowOnly(0);
  auto [blurCovered, blurSoft, blurMax] = shadowOnly(2);
  EXPECT_GT(hardCovered, 0);
  EXPECT_EQ(hardMax, 255);
  EXPECT_GT(blurCovered, hardCovered);  // spread beyond the glyphs
  EXPECT_GT(blurSoft, hardSoft);
  EXPECT_LT(blurMax, 255);  // and softened
  auto [noneCovered, noneSoft, noneMax] = [&] {
    auto label = ShadowLabel::make(Rect(0, 0, 80, 30));
    label->setTextColor(Color::clear());
    label->setShadowBlur(2);
    label->setText("弹幕ABC");  // no shadow colour: nothing but the (clear) text
    auto picture = Renderer::render(*label, 2);
    int covered = 0;
    for (int y = 0; y < picture->bitmap().height(); ++y)
      for (int x = 0; x < picture->bitmap().width(); ++x) covered += picture->pixel(x, y).a > 0;
    return std::tuple{covered, 0, 0};
  }();
  EXPECT_EQ(noneCovered, 0);
  (void)noneSoft;
  (void)noneMax;

  // The blurred shadow is made once and kept: one label drawn again after each change shows
  // the shadow of what it holds now.
  {
    auto label = shadowLabel(0);
    auto coverage = [&] {
      auto picture = Renderer::render(*label, 2);
      int covered = 0;
      for (int y = 0; y < picture->bitmap().height(); ++y)
        for (int x = 0; x < picture->bitmap().width(); ++x) covered += picture->pixel(x, y).a > 0;
      return covered;
    };
    EXPECT_EQ(coverage(), hardCovered);
    EXPECT_EQ(coverage(), hardCovered);  // drawn again from the kept shadow
    label->setShadowBlur(2);
    EXPECT_EQ(coverage(), blurCovered);
    label->setText("弹");
    EXPECT_LT(coverage(), blurCovered);
    label->setFrame(Rect(0, 0, 20, 30));
    label->setText("弹幕ABC");
    EXPECT_LT(coverage(), blurCovered);  // cut by the narrower bounds
  }

  // The danmaku item's label on a dark picture, for a person to look at.
  auto p = page();
  p->setBackgroundColor(Color::rgb255(40, 60, 90));
  const char* texts[] = {"前方高能预警", "主播好厉害666", "这个BOSS怎么打"};
  const Color colors[] = {Color::white(), Color::rgb255(255, 230, 80), Color::rgb255(120, 220, 255)};
  for (int i = 0; i < 3; ++i) {
    auto label = ShadowLabel::make(Rect(20, 40 + 30.0 * i, 200, 22));
    label->setFont(Font::system(15));
    label->setTextColor(colors[i]);
    label->setShadowColor(Color::gray());
    label->setShadowOffset(Size(1, 1));
    label->setShadowBlur(0.8);
    label->setTextAlignment(TextAlignment::Center);
    label->setText(texts[i]);
    p->addSubview(label);
  }
  savePicture(*p, "shadow_labels");
}

}  // namespace
