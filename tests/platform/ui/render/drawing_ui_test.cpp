// How the standard views look: each scene is drawn with the real fonts and written as a
// PNG ($KESTREL_TEST_PICTURES, else pictures/platform_ui under the build folder) to be looked
// at; what can be asserted about the drawing (tinting, accessories' places, glyphs drawn at
// all) is checked here.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/base/files.h"
#include "platform/ui/components/alert_controller.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controls/segmented_control.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/system_keyboard_view.h"
#include "platform/ui/window/window.h"
#include "tests/support/fixture.h"

namespace {

using namespace ui;

// Each test gets a fresh key, visible window. Every helper renders at scale 2, so a rectangle
// given in points maps to pixels by doubling its edges: a 2×2-point rectangle covers 16 pixels.
// pixelsNear and ink count pixels at that scale.
class DrawingTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    // The base fixture's set-up runs first, then a window is made key and visible. screen() and
    // the tests that add views to the window need it there.
    KestrelTest::SetUp();
    window = Window::make();
    window->makeKeyAndVisible();
  }

  // Writes the picture for looking at: into $KESTREL_TEST_PICTURES when set, else into the
  // folder the build gives.
  static void keep(const ImagePtr& image, const std::string& name) {
    // An assertion in a void helper returns only from keep. A null image fails the test and
    // nothing is written.
    ASSERT_TRUE(image);
    // A set, non-empty environment variable wins. Otherwise the build's KESTREL_PICTURES_DIR is
    // used when defined. Without either, folder stays empty and no picture is written.
    const char* chosen = std::getenv("KESTREL_TEST_PICTURES");
#ifdef KESTREL_PICTURES_DIR
    std::string folder = chosen && *chosen ? chosen : KESTREL_PICTURES_DIR;
#else
    std::string folder = chosen && *chosen ? chosen : "";
#endif
    if (folder.empty()) return;
    // The std::filesystem overload without an error_code throws if the folder can't be made. It
    // does nothing when the folder already exists.
    std::filesystem::create_directories(folder);
    // The scene name is used as the file name as it stands, directly under the folder.
    base::files::writeAtomic(folder + "/" + name + ".png", image->pngData());
  }
  // Whole-screen picture. runUntilIdle() comes first so that work queued by earlier calls is done
  // before the screen is rendered.
  ImagePtr screen(const std::string& name) {
    runUntilIdle();
    ImagePtr image = Renderer::renderScreen(2);
    keep(image, name);
    return image;
  }
  // Renders just one view and does not run the loop first. Callers lay the view out themselves, as
  // the table tests do with layoutIfNeeded().
  static ImagePtr picture(View& view, const std::string& name) {
    ImagePtr image = Renderer::render(view, 2);
    keep(image, name);
    return image;
  }

  // A black glyph-like icon (a ring and a dot) on transparent ground, drawn as it is.
  static ImagePtr icon(double side = 24) {
    // For the default side of 24, the ring is a 20×20 ellipse at (2, 2) and the dot spans points 9
    // to 15. A 4×4-point sample at the centre therefore falls wholly inside the dot.
    GraphicsContext c(Size(side, side), 2);
    c.setStrokeColor(Color::black());
    c.setLineWidth(2);
    c.beginPath();
    c.addEllipse(Rect(2, 2, side - 4, side - 4));
    c.strokePath();
    c.setFillColor(Color::black());
    c.fillEllipse(Rect(side / 2 - 3, side / 2 - 3, 6, 6));
    return c.makeImage();
  }

  // Pixels (at scale 2) in a rectangle of points that are close to a colour.
  static int pixelsNear(const Image& image, const Rect& r, const Color& color, int tolerance = 40) {
    // The point rectangle's edges are doubled and truncated to whole pixels. A pixel counts when
    // its alpha is over 200 and each channel differs from colour×255 by less than the tolerance.
    // The colour's own alpha is ignored. With a tolerance of 1, a channel must match to within one
    // level.
    int n = 0;
    for (int y = int(r.minY() * 2); y < int(r.maxY() * 2); ++y)
      for (int x = int(r.minX() * 2); x < int(r.maxX() * 2); ++x) {
        RGBA p = image.pixel(x, y);
        n += p.a > 200 && std::abs(p.r - color.r * 255) < tolerance && std::abs(p.g - color.g * 255) < tolerance &&
             std::abs(p.b - color.b * 255) < tolerance;
      }
    return n;
  }
  // Pixels darker than light grey in a rectangle of points.
  static int ink(const Image& image, const Rect& r) {
    // A pixel counts when its alpha is over 100 and its channels sum to less than 510, i.e. they
    // average below 170. Transparent pixels never count, whatever their colour.
    int n = 0;
    for (int y = int(r.minY() * 2); y < int(r.maxY() * 2); ++y)
      for (int x = int(r.minX() * 2); x < int(r.maxX() * 2); ++x) {
        RGBA p = image.pixel(x, y);
        n += p.a > 100 && (p.r + p.g + p.b) < 3 * 170;
      }
    return n;
  }

  // Made in SetUp and shared by every test in the fixture.
  std::shared_ptr<Window> window;
};

// ---- Tables ------------------------------------------------------------------------------

struct Rows : TableViewDataSource {
  // One factory per row, grouped by section. cellForRowAtIndexPath calls the factory, so every
  // request builds a new cell. Header titles count from 1, so section 0 reads "SECTION 1".
  std::vector<std::vector<std::function<TableViewCellPtr()>>> sections;
  long numberOfSections(TableView&) override { return long(sections.size()); }
  long numberOfRowsInSection(TableView&, long s) override { return long(sections[size_t(s)].size()); }
  TableViewCellPtr cellForRowAtIndexPath(TableView&, const IndexPath& p) override {
    return sections[size_t(p.section)][size_t(p.row)]();
  }
  std::optional<std::string> titleForHeaderInSection(TableView&, long s) override {
    return "SECTION " + std::to_string(s + 1);
  }
};

TableViewCellPtr cell(TableViewCellStyle style, const std::string& text, const std::string& detail,
                      TableViewCellAccessoryType accessory) {
  // The detail text is set only when it is non-empty and the style gives a detail label; the check
  // allows for a style that returns none.
  auto c = TableViewCell::make(style);
  c->textLabel()->setText(text);
  if (!detail.empty() && c->detailTextLabel()) c->detailTextLabel()->setText(detail);
  c->setAccessoryType(accessory);
  return c;
}

TEST_F(DrawingTest, TableCells) {
  using A = TableViewCellAccessoryType;
  using S = TableViewCellStyle;
  auto rows = std::make_shared<Rows>();
  rows->sections = {{
      [] { return cell(S::Default, "Disclosure", "", A::DisclosureIndicator); },
      [] { return cell(S::Value1, "Cache", "12.5 MB", A::DisclosureIndicator); },
      [] { return cell(S::Value1, "Version", "3.2.1", A::None); },
      [] { return cell(S::Default, "Checked", "", A::Checkmark); },
      [] { return cell(S::Subtitle, "Detail button", "with a subtitle", A::DetailButton); },
      [] { return cell(S::Value1, "Detail disclosure", "on", A::DetailDisclosureButton); },
  }};
  auto table = TableView::make(Rect(0, 0, 375, 300));
  table->setDataSource(rows);
  window->addSubview(table);
  // Laid out before picture(), which renders without running the loop.
  table->layoutIfNeeded();
  picture(*table, "table_plain");

  // A tap on an accessory selects its row as a tap elsewhere on the row does.
  struct Selection : TableViewDelegate {
    std::vector<IndexPath> selected;
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p); }
  };
  auto delegate = std::make_shared<Selection>();
  table->setDelegate(delegate);
  // Lets the table settle after the delegate is set, before any taps.
  runUntilIdle();
  // The rows with a disclosure, checkmark, detail button and detail disclosure. The tap lands at x
  // = 356, 4 points inside the right end of the accessory, which stops 15 points from the edge.
  // nullptr converts the point to window coordinates for the tap.
  for (long row : {0L, 3L, 4L, 5L}) {
    Rect r = table->rectForRowAtIndexPath({0, row});
    input::tapAt(table->convertPointTo(Point(375 - 15 - 4, r.midY()), nullptr));
  }
  // The taps are made in order, so the delegate must record the rows in that order.
  EXPECT_EQ(delegate->selected, (std::vector<IndexPath>{{0, 0}, {0, 3}, {0, 4}, {0, 5}}));
}

TEST_F(DrawingTest, StandardAccessoriesAreDrawnBesideTheDetailText) {
  using A = TableViewCellAccessoryType;
  // The chevron's grey is matched with a tight tolerance of 12 so that tinted pixels don't count
  // as chevron.
  const Color tint = window->tintColor(), chevronGrey = Color::rgb255(199, 199, 204);
  struct Case {
    A type;
    double width;          // of the accessory, which ends 15 points from the right edge
    bool chevron, tinted;  // what it shows
  } cases[] = {
      {A::DisclosureIndicator, 8, true, false},
      {A::Checkmark, 14, false, true},
      {A::DetailButton, 22, false, true},
      {A::DetailDisclosureButton, 42, true, true},
  };
  for (const auto& k : cases) {
    // Failures are labelled with the accessory type's integer value.
    SCOPED_TRACE(int(k.type));
    auto c = cell(TableViewCellStyle::Value1, "Title", "Detail", k.type);
    c->setFrame(Rect(0, 0, 375, 44));
    window->addSubview(c);
    c->layoutIfNeeded();
    // Take the checkmark (width 14): the accessory spans 346–360, so the detail label must end at
    // 336.
    Rect accessory(375 - 15 - k.width, 0, k.width, 44);
    EXPECT_DOUBLE_EQ(c->detailTextLabel()->frame().maxX(), accessory.minX() - 10);
    EXPECT_EQ(c->detailTextLabel()->textAlignment(), TextAlignment::Right);
    ImagePtr image = Renderer::render(*c, 2);
    // The last 8 points of the accessory. For the detail disclosure (318–360) that is 352–360, the
    // chevron beside its tinted button.
    Rect chevron(accessory.maxX() - 8, 0, 8, 44);
    EXPECT_EQ(pixelsNear(*image, chevron, chevronGrey, 12) > 20, k.chevron);
    EXPECT_EQ(pixelsNear(*image, accessory, tint, 30) > 20, k.tinted);
    // Points 361–375 must all be exact white: 28 × 88 pixels, every one matching.
    EXPECT_EQ(pixelsNear(*image, Rect(375 - 14, 0, 14, 44), Color::white(), 1), 14 * 2 * 44 * 2) << "the margin stays clear";
    // Taken off the window so the next case's cell is alone there.
    c->removeFromSuperview();
  }
}

TEST_F(DrawingTest, GroupedTable) {
  using A = TableViewCellAccessoryType;
  using S = TableViewCellStyle;
  auto rows = std::make_shared<Rows>();
  rows->sections = {
      {[] { return cell(S::Default, "Account", "", A::DisclosureIndicator); },
       [] { return cell(S::Value1, "Nickname", "kestrel", A::DisclosureIndicator); }},
      {[] { return cell(S::Default, "Notifications", "", A::None); }},
  };
  auto table = TableView::make(Rect(0, 0, 375, 300), TableViewStyle::Grouped);
  table->setDataSource(rows);
  window->addSubview(table);
  table->layoutIfNeeded();
  picture(*table, "table_grouped");
  // Inside a section the lines are inset; the section's last line crosses the whole width.
  auto line = [&](long section, long row) { return table->cellForRowAtIndexPath({section, row})->separatorView()->frame(); };
  // Row (0, 0) isn't its section's last, so its line starts 15 points in. Row (0, 1) is the last,
  // so its line spans the full 375.
  EXPECT_EQ(line(0, 0).x(), 15);
  EXPECT_EQ(line(0, 1).x(), 0);
  EXPECT_EQ(line(0, 1).width(), 375);
  EXPECT_EQ(line(1, 0).width(), 375);
  // The data source now has a second row in section 1. reloadData() is needed before the table
  // asks for it.
  rows->sections[1].push_back([] { return cell(S::Default, "Sounds", "", A::None); });
  table->reloadData();
  table->layoutIfNeeded();
  // Row (1, 0) is now inset, and the new row (1, 1) takes the full-width line.
  EXPECT_EQ(line(1, 0).x(), 15) << "no longer the last";
  EXPECT_EQ(line(1, 1).x(), 0);
}

// ---- Bars --------------------------------------------------------------------------------

TEST_F(DrawingTest, ButtonImagesFollowTheTintUnlessAlwaysOriginal) {
  const Color tint = window->tintColor();
  using M = ImageRenderingMode;
  // A System button tints the picture unless it is always original; a disabled one draws it light
  // grey. A Custom button keeps the picture's black unless it is always template.
  struct Case {
    ButtonType type;
    M mode;
    bool enabled;
    Color expected;
  } cases[] = {
      {ButtonType::System, M::Automatic, true, tint},
      {ButtonType::System, M::AlwaysTemplate, true, tint},
      {ButtonType::System, M::AlwaysOriginal, true, Color::black()},
      {ButtonType::System, M::Automatic, false, Color::lightGray()},
      {ButtonType::Custom, M::Automatic, true, Color::black()},
      {ButtonType::Custom, M::AlwaysTemplate, true, tint},
  };
  // One 60 × 40 button per case, side by side on a white page (360 points for six cases).
  auto page = View::make(Rect(0, 0, 60.0 * double(std::size(cases)), 40));
  page->setBackgroundColor(Color::white());
  window->addSubview(page);
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto b = Button::make(cases[i].type, Rect(60.0 * double(i), 0, 60, 40));
    b->setImage(icon()->withRenderingMode(cases[i].mode), ControlState::Normal);
    b->setEnabled(cases[i].enabled);
    page->addSubview(b);
  }
  ImagePtr image = picture(*page, "button_images");
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Button i spans 60i to 60i + 60. This 4×4-point square is centred at (60i + 30, 20), the
    // centre of the 60 × 40 button.
    Rect dot(60.0 * double(i) + 28, 18, 4, 4);  // the icon's centre
    // 8 × 8 pixels: every pixel of the sample must match.
    EXPECT_EQ(pixelsNear(*image, dot, cases[i].expected, 16), 8 * 8) << "case " << i;
  }
}

TEST_F(DrawingTest, SegmentTitlesTakeTheColourOfTheirState) {
  auto page = View::make(Rect(0, 0, 200, 40));
  page->setBackgroundColor(Color::white());
  window->addSubview(page);
  // Two segments of 100 points each. Wide "MMMM" titles leave plenty of glyph pixels in the
  // sampled rectangles.
  auto control = std::make_shared<SegmentedControl>(std::vector<std::string>{"MMMM", "MMMM"}, Rect(0, 5, 200, 30));
  control->setSelectedSegmentIndex(1);
  page->addSubview(control);
  // Rectangles inside the left (unselected) segment's title and the right (selected) one's, within
  // the control's 5–35 height.
  const Rect normal(20, 10, 60, 20), selected(120, 10, 60, 20);
  // Unset: the tint, and white on the tint.
  ImagePtr plain = picture(*page, "segments_plain");
  EXPECT_GT(pixelsNear(*plain, normal, window->tintColor(), 30), 20);
  EXPECT_GT(pixelsNear(*plain, selected, Color::white(), 30), 20);
  control->setTitleColor(Color::rgb255(200, 0, 0), ControlState::Normal);
  control->setTitleColor(Color::rgb255(0, 160, 0), ControlState::Selected);
  ImagePtr coloured = picture(*page, "segments_coloured");
  EXPECT_GT(pixelsNear(*coloured, normal, Color::rgb255(200, 0, 0), 30), 20);
  EXPECT_GT(pixelsNear(*coloured, selected, Color::rgb255(0, 160, 0), 30), 20);
  // With the selected title coloured green, no white pixels remain in its rectangle.
  EXPECT_EQ(pixelsNear(*coloured, selected, Color::white(), 30), 0);
}

TEST_F(DrawingTest, NavigationAndTabBars) {
  auto first = ViewController::make();
  first->setTitle("Home");
  auto second = ViewController::make();
  second->setTitle("Details");
  second->navigationItem()->setRightBarButtonItem(BarButtonItem::withImage(icon(22)));
  auto nav = NavigationController::make(first);
  // Pushed without animation, so the bar shows "Details" at once with a back button titled after
  // the first controller.
  nav->pushViewController(second, false);
  nav->tabBarItem()->setTitle("Home");
  nav->tabBarItem()->setImage(icon());
  auto other = ViewController::make();
  other->tabBarItem()->setTitle("Messages");
  // The tab loop below checks that even this image's top stays within its tab button.
  other->tabBarItem()->setImage(icon(40));  // taller than the room above the title
  other->tabBarItem()->setBadgeValue("3");
  auto third = ViewController::make();
  third->tabBarItem()->setTitle("Original");
  // Must draw black in the tab bar, selected or not.
  third->tabBarItem()->setImage(icon()->withRenderingMode(ImageRenderingMode::AlwaysOriginal));
  auto tabs = TabBarController::make();
  tabs->setViewControllers({nav, other, third});
  window->setRootViewController(tabs);
  ImagePtr image = screen("bars");

  const Color tint = window->tintColor();
  // A view's bounds in window coordinates, which at scale 2 index the screen picture after
  // doubling.
  auto in = [&](View& v) { return v.convertRectTo(v.bounds(), window.get()); };
  // The back button: a chevron in the tint before its title.
  auto bar = nav->navigationBar();
  auto back = bar->backButton();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->currentTitle(), "Home");
  Rect backFrame = in(*back);
  Rect title = back->convertRectTo(back->titleRect(), window.get());
  // The strip from the back button's left edge to its title's left edge holds the chevron; more
  // than 40 tinted pixels are required there.
  EXPECT_GT(pixelsNear(*image, Rect(backFrame.minX(), backFrame.minY(), title.minX() - backFrame.minX(), backFrame.height()), tint), 40);
  // The 0.01 allowance absorbs floating-point error in the conversions.
  EXPECT_LE(title.maxX(), backFrame.maxX() + 0.01) << "the title keeps its whole width";
  // The label is at least as wide as its text fits, so the title is not cut short.
  EXPECT_GE(back->titleLabel()->frame().width(), back->titleLabel()->sizeThatFits(Size()).width - 0.01);
  // The bar item's picture is tinted.
  auto item = second->navigationItem()->rightBarButtonItem()->view();
  ASSERT_TRUE(item);
  Rect itemFrame = in(*item);
  // More than 50 of the 64 pixels at the bar item's centre must be tinted.
  EXPECT_GT(pixelsNear(*image, Rect(itemFrame.midX() - 2, itemFrame.midY() - 2, 4, 4), tint, 16), 50);
  // Tabs: the selected one in the tint, the others grey, the original one as drawn; every
  // picture above its title.
  auto buttons = tabs->tabBar()->buttons();
  ASSERT_EQ(buttons.size(), 3u);
  // In tab order: the navigation controller's tab is selected and tinted, the next grey, the last
  // black as drawn.
  const Color expected[] = {tint, Color::white(0.57), Color::black()};
  for (size_t i = 0; i < 3; ++i) {
    // This local rectangle shadows the icon() helper inside the loop.
    Rect icon = in(*buttons[i]->imageView());
    EXPECT_GT(pixelsNear(*image, Rect(icon.midX() - 2, icon.midY() - 2, 4, 4), expected[i], 16), 50) << "tab " << i;
    // The picture ends above its title's top and starts no higher than its button.
    EXPECT_LE(icon.maxY(), in(*buttons[i]->titleLabel()).minY()) << "tab " << i;
    EXPECT_GE(icon.minY(), in(*buttons[i]).minY()) << "tab " << i;
  }
}

// ---- Labels ------------------------------------------------------------------------------

// A name under an avatar in a label 16 points high, shorter than its font's line: drawn on the
// same middle as in a label high enough, it shows exactly the same pixels (before, its line sat
// on the label's top and the lowest strokes of "无手机" were cut off at its bottom).
TEST_F(DrawingTest, ALabelShorterThanItsLineShowsTheSameGlyphsAsOneHighEnough) {
  // Both text paths are checked, each with a fresh board.
  for (bool attributed : {false, true}) {
    SCOPED_TRACE(attributed ? "attributed text" : "plain text");
    auto board = std::make_shared<View>(Rect(0, 0, 200, 40));
    board->setBackgroundColor(Color::white());
    auto name = [&](const Rect& frame) {
      auto label = Label::make();
      label->setFont(Font::system(14));
      label->setTextColor(Color::black());
      label->setTextAlignment(TextAlignment::Center);
      if (attributed) {
        ui::TextAttributes a;
        a.font = Font::system(14);
        a.color = Color::black();
        ui::ParagraphStyle centred;
        centred.alignment = TextAlignment::Center;
        a.paragraphStyle = centred;
        label->setAttributedText(ui::AttributedString("无手机", a));
      } else {
        label->setText("无手机");
      }
      label->setFrame(frame);
      board->addSubview(label);
      return label;
    };
    // Both labels are centred on y = 20: the high one spans 0–40 and the low one 12–28. The low
    // one starts 100 points to the right.
    auto high = name(Rect(0, 0, 75, 40));
    auto low = name(Rect(100, 12, 75, 16));
    // The case holds only if the font's line is taller than the 16-point label.
    ASSERT_GT(low->font().lineHeight(), low->bounds().height());
    ImagePtr image = picture(*board, attributed ? "attributed_label_shorter_than_its_line" : "label_shorter_than_its_line");
    // Some glyph pixels must be drawn. Otherwise two blank halves would compare equal and pass.
    EXPECT_GT(ink(*image, high->frame()), 100);
    int differing = 0;
    // 80 × 150 pixels cover the high label's 40 × 75 points. Each is compared with the pixel 200
    // pixels (100 points) to the right, inside the low label.
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 150; ++x) {
        RGBA a = image->pixel(x, y), b = image->pixel(x + 200, y);
        differing += a.r != b.r || a.g != b.g || a.b != b.b;
      }
    EXPECT_EQ(differing, 0);
  }
}

// ---- Alerts ------------------------------------------------------------------------------

TEST_F(DrawingTest, AlertViewAndActionSheet) {
  const Color panel = AlertBoxView::panelColor();
  // A 2×2-point square around a point of v, in window coordinates: 16 pixels in the screen
  // picture.
  auto at = [](View& v, double x, double y) {
    Point p = v.convertPointTo(Point(x, y), nullptr);
    return Rect(p.x - 1, p.y - 1, 2, 2);
  };
  auto alert = AlertView::make("Delete draft", "The draft will be removed from this device.", {}, "Cancel", {"Delete"});
  alert->show();
  advance(AlertPanel::kAlertDismissDuration);  // it fades in
  ImagePtr image = screen("alert_view");
  // One colour behind the title, the message and the buttons.
  auto& box = *alert->box();
  // 6 points in from the box's left edge, at the middle of the title, the message and the first
  // button. All 16 pixels must be the panel colour within 3 levels.
  EXPECT_EQ(pixelsNear(*image, at(box, 6, alert->titleLabel()->frame().midY()), panel, 3), 16);
  EXPECT_EQ(pixelsNear(*image, at(box, 6, alert->messageLabel()->frame().midY()), panel, 3), 16);
  EXPECT_EQ(pixelsNear(*image, at(box, 6, alert->buttons()[0]->frame().midY()), panel, 3), 16);
  // Dismissed without animation, so the sheet's picture shows only the sheet.
  alert->dismissWithClickedButtonIndex(0, false);

  auto sheet = ActionSheet::make("Share to", {}, "Cancel", "Report", {"Friends", "Timeline"});
  sheet->show();
  advance(AlertPanel::kSheetDismissDuration);  // it slides up
  image = screen("action_sheet");
  // The title on the panel of the buttons; the cancel button on a panel of its own.
  auto& sheetBox = *sheet->box();
  EXPECT_EQ(pixelsNear(*image, at(sheetBox, 6, sheet->titleLabel()->frame().midY()), panel, 3), 16);
  // The sheet's cancel button, found through its index among the buttons.
  Rect cancel = sheet->buttons()[size_t(sheet->cancelButtonIndex())]->frame();
  // 4 points above the cancel button lies the gap between the two panels.
  EXPECT_EQ(pixelsNear(*image, at(sheetBox, 100, cancel.minY() - 4), panel, 3), 0) << "the gap between the panels";
  EXPECT_EQ(pixelsNear(*image, at(sheetBox, 100, cancel.midY()), panel, 3), 16);
  // At (1, 1) the box's corner is rounded away, so no panel colour is drawn there.
  EXPECT_EQ(pixelsNear(*image, at(sheetBox, 1, 1), panel, 3), 0) << "a rounded corner";
  sheet->dismissWithClickedButtonIndex(0, false);
}

// No assertions: the two scenes are written only to be looked at.
TEST_F(DrawingTest, AlertControllers) {
  auto root = ViewController::make();
  root->view()->setBackgroundColor(Color::white());
  window->setRootViewController(root);
  auto alert = AlertController::make("Rename", "Enter a new name for the group.");
  alert->addTextField([](TextField& f) { f.setPlaceholder("Group name"); });
  alert->addAction(AlertAction::make("Cancel", AlertActionStyle::Cancel));
  alert->addAction(AlertAction::make("OK", AlertActionStyle::Default));
  root->presentViewController(alert, false);
  // A second passes so the presented alert has settled before the picture.
  advance(1);
  screen("alert_controller");
  // Dismissed and time advanced so the root can present again.
  alert->dismissViewController(false);
  advance(1);

  auto sheet = AlertController::make("Choose a picture", std::nullopt, AlertControllerStyle::ActionSheet);
  sheet->addAction(AlertAction::make("Take Photo", AlertActionStyle::Default));
  sheet->addAction(AlertAction::make("Choose from Album", AlertActionStyle::Default));
  sheet->addAction(AlertAction::make("Cancel", AlertActionStyle::Cancel));
  root->presentViewController(sheet, false);
  advance(1);
  screen("alert_controller_sheet");
}

// ---- Small controls ----------------------------------------------------------------------

TEST_F(DrawingTest, PopupMenuAndSwitches) {
  auto page = View::make(window->bounds());
  page->setBackgroundColor(Color::white());
  window->addSubview(page);
  auto off = Switch::make(Rect(20, 40, 51, 31));
  auto on = Switch::make(Rect(90, 40, 51, 31));
  on->setOn(true);
  page->addSubview(off);
  page->addSubview(on);
  // Rendered alone at scale 4 for a closer look.
  keep(Renderer::render(*off, 4), "switch_off");
  auto anchor = Button::make(ButtonType::System, Rect(250, 100, 100, 30));
  anchor->setTitle("More", ControlState::Normal);
  page->addSubview(anchor);
  // The menu points at the anchor's whole bounds, which sit at the right of the page.
  PopupMenu::showMenuInView(anchor, anchor->bounds(), {{"Scan", icon(20), nullptr, std::nullopt, TextAlignment::Center},
                                             {"Add friend", icon(20), nullptr, std::nullopt, TextAlignment::Center}});
  ImagePtr image = screen("popup_switch");
  // The off switch's outline along its top edge; the menu's arrow between the box and the button.
  EXPECT_EQ(pixelsNear(*image, Rect(40, 41, 10, 1), Color::rgb255(218, 218, 222), 10), 20 * 2);
  Rect box = PopupMenu::menuView()->frame();
  // The arrow is only looked for if the box lies below the button, leaving a gap for it.
  ASSERT_GT(box.minY(), anchor->frame().maxY());
  // Under the anchor's middle, 3 points above the box, the arrow is dark. Near the box's left at
  // the same height the page stays white, so the arrow is only under the button.
  EXPECT_EQ(pixelsNear(*image, Rect(anchor->frame().midX() - 1, box.minY() - 3, 2, 2), Color(0.2, 0.2, 0.2, 1), 8), 16);
  EXPECT_EQ(pixelsNear(*image, Rect(box.minX() + 2, box.minY() - 3, 2, 2), Color::white(), 1), 16);
}

TEST_F(DrawingTest, StatusBarAndKeyboard) {
  auto root = ViewController::make();
  root->view()->setBackgroundColor(Color::white());
  window->setRootViewController(root);
  auto field = TextField::make(Rect(20, 100, 335, 36));
  field->setBorderStyle(TextBorderStyle::RoundedRect);
  field->setPlaceholder("Say something");
  root->view()->addSubview(field);
  field->becomeFirstResponder();
  // Time runs for the keyboard's animation so its keys are in their final place.
  advance(Keyboard::kAnimationDuration);  // the keyboard slides up
  ImagePtr image = screen("status_keyboard");
  // The time in the middle of the bar, the battery at its right.
  EXPECT_GT(ink(*image, Rect(160, 2, 55, 16)), 40);
  EXPECT_GT(ink(*image, Rect(335, 2, 40, 16)), 40);
  // The bar's left part, from 20 to 120 points, holds no glyphs.
  EXPECT_EQ(ink(*image, Rect(20, 2, 100, 16)), 0);
  // White keys on the grey panel.
  auto keyboard = std::dynamic_pointer_cast<SystemKeyboardView>(Keyboard::shared().systemKeyboardView());
  ASSERT_TRUE(keyboard);
  for (int row = 0; row < 3; ++row) {
    auto keys = keyboard->letterKeyFrames(row);
    // 10, 9 and 7 letter keys from the top row down.
    ASSERT_EQ(keys.size(), row == 0 ? 10u : row == 1 ? 9u : 7u);
    for (const Rect& k : keys) {
      // The key's frame is converted to window coordinates, then moved down by the keyboard's y to
      // land on the screen picture.
      Rect onScreen = keyboard->convertRectTo(k, nullptr).offsetBy(0, Keyboard::shared().frame().y());
      // A 3×3-point square just inside each key's top-left corner (6 × 6 pixels): more than 30
      // must be white.
      EXPECT_GT(pixelsNear(*image, Rect(onScreen.minX() + 1, onScreen.minY() + 2, 3, 3), Color::white(), 2), 30);
      // Inset 4 points across and 6 down, the key's middle must show some ink.
      EXPECT_GT(ink(*image, onScreen.insetBy(4, 6)), 10) << "a letter";
    }
  }

  // Light content: white glyphs over a dark bar.
  Application::shared()->setStatusBarStyle(StatusBarStyle::LightContent);
  // A black root behind the bar, so the white glyphs can be told from the ground.
  root->view()->setBackgroundColor(Color::black());
  image = screen("status_light");
  // The time area now holds more than 40 white pixels.
  EXPECT_GT(pixelsNear(*image, Rect(160, 2, 55, 16), Color::white(), 30), 40);
}

}  // namespace
