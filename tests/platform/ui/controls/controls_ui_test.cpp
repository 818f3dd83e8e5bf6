/*
 * Drives the button, switch, slider, segmented control and page control through the fixture's
 * window with simulated touches, checking what each control shows and which control events it
 * sends. The button tests cover how a value set for one state is looked up for the current mix of
 * highlighted, selected and enabled, and how image and title are laid out and sized. Each test
 * adds its controls to `window`, registers targets, then drives input through the `input::`
 * helpers, so events go through hit-testing and touch tracking.
 */
#include <gtest/gtest.h>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/page_control.h"
#include "platform/ui/controls/segmented_control.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/testing/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;
namespace CS = ControlState;
namespace CE = ControlEvent;

class ControlsTest : public test::UITest {};

// A value set for the exact state wins, else the Normal value: the highlighted custom button takes
// the blue set for Highlighted but the normal title, and only the disabled case finds the image,
// which was set for Disabled alone.
TEST_F(ControlsTest, ButtonValuesResolveByExactStateThenNormal) {
  auto custom = Button::make(ButtonType::Custom, Rect(0, 0, 100, 40));
  custom->setTitle("normal", CS::Normal);
  custom->setTitle("selected", CS::Selected);
  custom->setTitleColor(Color::red(), CS::Normal);
  custom->setTitleColor(Color::blue(), CS::Highlighted);
  auto dot = Image::withColor(Color::green());
  custom->setImage(dot, CS::Disabled);

  auto system = Button::make(ButtonType::System, Rect(0, 0, 100, 40));
  system->setTitle("go", CS::Normal);
  auto plain = Button::make(ButtonType::Custom);

  struct Case {
    const char* name;
    std::shared_ptr<Button> button;
    bool highlighted, selected, enabled;
    std::optional<std::string> title;
    Color color;
    ImagePtr image;
  };
  // A System button with no colours set draws its title in the tint, the tint at alpha 0.2 while
  // highlighted and light grey while disabled; a Custom button with none set falls back to white.
  Color tint = Color::systemBlue();
  const Case cases[] = {
      {"custom normal", custom, false, false, true, "normal", Color::red(), nullptr},
      {"custom selected", custom, false, true, true, "selected", Color::red(), nullptr},
      // Selected and highlighted was never set: it falls back to normal, not to selected.
      {"custom selected+highlighted", custom, true, true, true, "normal", Color::red(), nullptr},
      {"custom highlighted", custom, true, false, true, "normal", Color::blue(), nullptr},
      {"custom disabled", custom, false, false, false, "normal", Color::red(), dot},
      {"system normal", system, false, false, true, "go", tint, nullptr},
      {"system highlighted", system, true, false, true, "go", tint.withAlpha(0.2), nullptr},
      {"system disabled", system, false, false, false, "go", Color::lightGray(), nullptr},
      {"custom default colour", plain, false, false, true, std::nullopt, Color::white(), nullptr},
  };
  // The cases share buttons, so each sets all three flags, checks that the resolved values also
  // reach the title label (an unset title shows as empty text), and the last three lines put the
  // button back to Normal for the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.button->setEnabled(c.enabled);
    c.button->setSelected(c.selected);
    c.button->setHighlighted(c.highlighted);
    EXPECT_EQ(c.button->currentTitle(), c.title);
    EXPECT_EQ(c.button->currentTitleColor(), c.color);
    EXPECT_EQ(c.button->currentImage(), c.image);
    EXPECT_EQ(c.button->titleLabel()->text(), c.title.value_or(""));
    EXPECT_EQ(c.button->titleLabel()->textColor(), c.color);
    c.button->setHighlighted(false);
    c.button->setSelected(false);
    c.button->setEnabled(true);
  }
}

TEST_F(ControlsTest, ButtonPlacesImageAndTitleAndSizesToContent) {
  auto button = Button::make(ButtonType::Custom, Rect(0, 0, 100, 40));
  button->titleLabel()->setFont(Font::system(10));
  button->setTitle("abcd", CS::Normal);  // 20 × 12.5 → 20 × 13
  button->setImage(Image::withColor(Color::red(), Size(10, 10)), CS::Normal);
  button->layoutIfNeeded();
  // Image and title are centred as one 30-point block: x starts at (100 - 30) / 2 = 35, the image
  // at y (40 - 10) / 2 = 15 and the 13-point title at y (40 - 13) / 2 = 13.5, right after the
  // image at 45.
  EXPECT_EQ(button->imageRect(), Rect(35, 15, 10, 10));
  EXPECT_EQ(button->titleRect(), Rect(45, 13.5, 20, 13));
  EXPECT_EQ(button->titleLabel()->frame(), button->titleRect());
  // A left title inset of 10 moves the title by half of it, from 45 to 50.
  button->setTitleEdgeInsets(EdgeInsets(0, 10, 0, 0));
  EXPECT_EQ(button->titleRect().x(), 50);
  // Content insets are added to the 30 × 13 content: 30 + 3 + 5 = 38 wide and 13 + 2 + 4 = 19
  // high.
  button->setContentEdgeInsets(EdgeInsets(2, 3, 4, 5));
  EXPECT_EQ(button->sizeThatFits(Size()), Size(38, 19));  // title insets do not count
}

// A title whose text changes is as wide as its text: insets that leave it less room move it
// but do not cut it while it fits beside the image; a title too wide for the button is cut at
// the right inset and never covers the image.
TEST_F(ControlsTest, AButtonTitleKeepsItsTextWhereTheInsetsLeaveTooLittleRoom) {
  auto button = Button::make(ButtonType::Custom, Rect(0, 0, 60, 30));
  button->titleLabel()->setFont(Font::system(15));  // 7.5 a digit, the width rounded up
  button->setImage(Image::withColor(Color::red(), Size(22, 22)), CS::Normal);
  button->setTitleEdgeInsets(EdgeInsets(0, 20, 0, 10));
  // Each title is 19 high at y (30 - 19) / 2 = 5.5 and ends at 50, the right inset short of 60:
  // one digit is 8 wide at 42, two are 15 at 35, and five, 38 wide, are cut to 28 so that they
  // start at 22, beside the image.
  struct Case {
    const char* title;
    Rect shown;
  } cases[] = {{"5", Rect(42, 5.5, 8, 19)}, {"55", Rect(35, 5.5, 15, 19)}, {"55555", Rect(22, 5.5, 28, 19)}};
  for (const auto& c : cases) {
    button->setTitle(c.title, CS::Normal);
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel()->frame(), c.shown) << c.title;
    EXPECT_GE(button->titleLabel()->frame().minX(), button->imageView()->frame().maxX()) << c.title;
  }
}

struct Recorder {
  std::vector<unsigned> events;
  void record(unsigned e) { events.push_back(e); }
};

TEST_F(ControlsTest, TouchTrackingSendsTheControlEventsInOrder) {
  auto button = Button::make(ButtonType::Custom, Rect(100, 100, 50, 50));
  window->addSubview(button);
  std::vector<unsigned> events;
  // One target per event, each pushing its own code, so `events` records the order in which the
  // button sends them.
  for (unsigned e : {CE::TouchDown, CE::TouchDragInside, CE::TouchDragOutside, CE::TouchDragEnter, CE::TouchDragExit,
                     CE::TouchUpInside, CE::TouchUpOutside}) {
    button->addTarget([&events, e](Control& sender, const Event*) {
      events.push_back(e);
      // The highlight is already cleared when TouchUpInside is sent.
      if (e == CE::TouchUpInside) {
        EXPECT_FALSE(sender.isHighlighted());
      }
    }, e);
  }
  ASSERT_TRUE(input::tap(button));
  EXPECT_EQ(events, (std::vector<unsigned>{CE::TouchDown, CE::TouchUpInside}));

  // Dragging 60 points out stays "inside"; 100 points out exits.
  events.clear();
  // The button spans y 100 to 150: the drag starts inside at 125, moves to 185, 35 points below
  // its bottom edge, and ends at 260, 110 below.
  input::drag({{125, 125}, {125, 185}, {125, 260}}, 0.02);
  // At least TouchDown, a drag event while still counted inside, TouchDragExit and TouchUpOutside.
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events.front(), CE::TouchDown);
  EXPECT_NE(std::find(events.begin(), events.end(), CE::TouchDragExit), events.end());
  EXPECT_EQ(events.back(), CE::TouchUpOutside);
  EXPECT_FALSE(button->isHighlighted());

  events.clear();
  // A disabled button gets no tracking, so nothing is sent, not even TouchDown.
  button->setEnabled(false);
  input::tap(button);
  EXPECT_TRUE(events.empty());
}

TEST_F(ControlsTest, MemberTargetsAreHeldWeaklyAndControlsBeatAncestorTaps) {
  struct Owner {
    int taps = 0;
    void tapped(Button&) { ++taps; }
  };
  auto owner = std::make_shared<Owner>();
  auto button = Button::make(ButtonType::Custom, Rect(0, 100, 50, 50));
  window->addSubview(button);
  // The returned id is what removeTarget takes at the end.
  int id = button->addTarget(owner, &Owner::tapped, CE::TouchUpInside);
  int windowTaps = 0;
  window->addGestureRecognizer(TapGestureRecognizer::make([&](GestureRecognizer&) { ++windowTaps; }));
  input::tap(button);
  EXPECT_EQ(owner->taps, 1);
  EXPECT_EQ(windowTaps, 0);  // the button's own action wins
  // (300, 300) is outside the button's 0–50 by 100–150, so this tap reaches the window's
  // recogniser.
  input::tapAt({300, 300});
  EXPECT_EQ(windowTaps, 1);

  owner.reset();
  input::tap(button);  // the gone target is skipped
  button->removeTarget(id);
  // Removing the only target leaves no event registered, so the mask is zero.
  EXPECT_EQ(button->allControlEvents(), 0u);
}

TEST_F(ControlsTest, ValueControlsReportChangesMadeByTouch) {
  // A switch made with a zero size takes Switch::kSize as its frame.
  auto toggle = Switch::make(Rect(10, 10, 0, 0));
  auto slider = Slider::make(Rect(10, 100, 228, 30));  // 200 points of travel
  auto segments = SegmentedControl::make({"a", "b", "c"});
  segments->setFrame(Rect(10, 200, 300, 30));
  for (const ViewPtr& v : std::vector<ViewPtr>{toggle, slider, segments}) window->addSubview(v);
  int changes = 0;
  for (Control* c : std::vector<Control*>{toggle.get(), slider.get(), segments.get()})
    c->addTarget([&](Control&, const Event*) { ++changes; }, CE::ValueChanged);

  EXPECT_EQ(toggle->frame().size, Switch::kSize);
  input::tap(toggle);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(changes, 1);
  // A value set in code sends no ValueChanged, so the count stays at the one from the tap.
  toggle->setOn(false);
  EXPECT_EQ(changes, 1);

  slider->setValue(0);
  // Dragging the thumb 100 of the 200 points of travel from value 0 gives 0.5; ValueChanged comes
  // during the drag, so at least two of the changes come from the slider.
  input::drag(slider, slider->thumbRect().center(), slider->thumbRect().center() + Point(100, 0), 0.1);
  EXPECT_DOUBLE_EQ(slider->value(), 0.5);
  EXPECT_GT(changes, 2);
  // A drag that does not start on the thumb moves nothing.
  changes = 0;
  input::drag(slider, Point(200, 15), Point(220, 15), 0.1);
  EXPECT_DOUBLE_EQ(slider->value(), 0.5);
  EXPECT_EQ(changes, 0);

  // x 250 of the 300-point control falls in the last of the three segments, index 2.
  input::tapAt(input::screenPoint(*segments, Point(250, 15)));
  EXPECT_EQ(segments->selectedSegmentIndex(), 2);
  input::tapAt(input::screenPoint(*segments, Point(250, 15)));
  EXPECT_EQ(changes, 1);  // tapping the selected segment again changes nothing
  // Segment 0 is disabled; x 10 lands in it, and index 2 stays selected.
  segments->setEnabled(false, 0);
  input::tapAt(input::screenPoint(*segments, Point(10, 15)));
  EXPECT_EQ(segments->selectedSegmentIndex(), 2);
}

TEST_F(ControlsTest, PageControlTellsCustomDotsWhenTheyBecomeActive) {
  // Logs every setActive call the page control makes, in order.
  struct Dot : PageDotView {
    std::vector<bool> activity;
    void setActive(bool active) override { activity.push_back(active); }
  };
  auto dots = PageControl::make(Rect(0, 300, 200, 20));
  window->addSubview(dots);
  std::vector<std::shared_ptr<Dot>> made;
  dots->setDotFactory([&] {
    made.push_back(std::make_shared<Dot>());
    return made.back();
  });
  dots->setDotSize(Size(6, 6));
  dots->setSpacingBetweenDots(4);
  // Three pages make three dots through the factory, each told its activity as it is made, page 0
  // active.
  dots->setNumberOfPages(3);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0]->activity, std::vector<bool>{true});
  // Moving to page 2 deactivates dot 0 and activates dot 2, which was made inactive.
  dots->setCurrentPage(2);
  EXPECT_EQ(made[0]->activity, (std::vector<bool>{true, false}));
  EXPECT_EQ(made[2]->activity, (std::vector<bool>{false, true}));
  // Three 6-point dots with two 4-point gaps: 3 × 6 + 2 × 4 = 26 wide, 6 high.
  EXPECT_EQ(dots->sizeForNumberOfPages(3), Size(26, 6));
  dots->layoutIfNeeded();
  // The 26 × 6 row is centred in the 200 × 20 control: x (200 - 26) / 2 = 87, y (20 - 6) / 2 = 7.
  EXPECT_EQ(made[0]->frame(), Rect(87, 7, 6, 6));

  int changes = 0;
  dots->addTarget([&](Control&, const Event*) { ++changes; }, CE::ValueChanged);
  input::tapAt(input::screenPoint(*dots, Point(20, 10)));  // left half: back one page
  EXPECT_EQ(dots->currentPage(), 1);
  EXPECT_EQ(changes, 1);

  // Deferred: a tap changes the page at once but the dots wait for the owner.
  dots->setDefersCurrentPageDisplay(true);
  input::tapAt(input::screenPoint(*dots, Point(180, 10)));  // right half: forward
  EXPECT_EQ(dots->currentPage(), 2);
  EXPECT_EQ(dots->displayedPage(), 1);
  EXPECT_EQ(changes, 2);
  // The dots still show page 1, so dot 2's last call is still a deactivation.
  EXPECT_EQ(made[2]->activity.back(), false);
  // updateCurrentPageDisplay catches the dots up: dot 2 becomes active and dot 1 inactive.
  dots->updateCurrentPageDisplay();
  EXPECT_EQ(dots->displayedPage(), 2);
  EXPECT_EQ(made[2]->activity.back(), true);
  EXPECT_EQ(made[1]->activity.back(), false);
  dots->setCurrentPage(0);  // set in code: shown at once
  EXPECT_EQ(dots->displayedPage(), 0);
  EXPECT_EQ(made[0]->activity.back(), true);

  // With one page and hidesForSinglePage set the dots are hidden; clearing the flag shows them
  // again.
  dots->setHidesForSinglePage(true);
  dots->setNumberOfPages(1);
  EXPECT_FALSE(dots->isShowingDots());
  dots->setHidesForSinglePage(false);
  EXPECT_TRUE(dots->isShowingDots());
}

}  // namespace
