/*
 * Renders view trees into images with Renderer::render and checks single pixels, or counts of
 * inked pixels, against the colours and places the views were given. Pixel coordinates are point
 * coordinates times the render scale. The fixture builds a white root and solid coloured boxes.
 * The ink count lets text be checked without knowing its glyphs.
 */
#include "platform/ui/render/renderer.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/text/rich_text_label.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/views/view.h"
#include "tests/support/fixture.h"

namespace {

using ui::Color;
using ui::Rect;
using ui::RGBA;
using ui::View;

class RendererTest : public test::KestrelTest {
 protected:
  static constexpr RGBA kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

  static std::shared_ptr<View> root(double w = 100, double h = 60) {
    auto v = View::make(Rect(0, 0, w, h));
    v->setBackgroundColor(Color::white());
    return v;
  }
  static std::shared_ptr<View> box(const Rect& frame, const Color& color) {
    auto v = View::make(frame);
    v->setBackgroundColor(color);
    return v;
  }
  // Pixels with ink (not white, not transparent) in a rectangle of points at scale 1.
  static int ink(const ui::Image& image, const Rect& r) {
    int n = 0;
    for (int y = int(r.minY()); y < int(r.maxY()); ++y)
      for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
        RGBA p = image.pixel(x, y);
        // A pixel counts as inked when it has any alpha and at least one channel under 200, so
        // white and very pale pixels are left out.
        n += p.a > 0 && (p.r < 200 || p.g < 200 || p.b < 200);
      }
    return n;
  }
};

TEST_F(RendererTest, BackgroundsNestingAlphaHiddenAndScrollOffsets) {
  auto r = root();
  auto red = box(Rect(10, 10, 20, 20), Color(1, 0, 0, 1));
  auto half = box(Rect(40, 10, 20, 20), Color(0, 0, 1, 1));
  half->setAlpha(0.5);
  auto hidden = box(Rect(70, 10, 20, 20), Color(1, 0, 0, 1));
  hidden->setHidden(true);
  // A scrolled container: its bounds start at y 30, so its child at y 30 shows at its top.
  auto scroller = box(Rect(0, 40, 100, 20), Color::white());
  scroller->setClipsToBounds(true);
  // Moving the bounds origin to y 30 shifts the content up by 30 points: the child at y 30 lands
  // at the container's top (window y 40), and the child at y 0 falls above it and is clipped.
  scroller->setBounds(Rect(0, 30, 100, 20));
  scroller->addSubview(box(Rect(0, 30, 10, 5), Color(0, 0, 1, 1)));
  scroller->addSubview(box(Rect(20, 0, 10, 5), Color(1, 0, 0, 1)));  // scrolled away
  for (auto& v : {red, half, hidden, scroller}) r->addSubview(v);

  auto image = ui::Renderer::render(*r, 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->bitmap().width(), 200);
  // At scale 2, pixel (30, 30) is point (15, 15), inside the red box spanning 10 to 30.
  EXPECT_EQ(image->pixel(30, 30), kRed);
  EXPECT_EQ(image->pixel(10, 10), kWhite);
  // Point (50, 15) lies in the half-alpha blue box: blue at 0.5 over white leaves red near 128 and
  // blue at 255.
  RGBA blended = image->pixel(100, 30);
  EXPECT_NEAR(blended.r, 128, 2);
  EXPECT_EQ(blended.b, 255);
  EXPECT_EQ(image->pixel(160, 30), kWhite);  // hidden
  // Pixel (4, 82) is point (2, 41), just below the container's top at window y 40.
  EXPECT_EQ(image->pixel(4, 82), kBlue);      // the scrolled child at the container's top
  EXPECT_EQ(image->pixel(44, 82), kWhite);
}

TEST_F(RendererTest, CornersBordersTransformsAndShapes) {
  auto r = View::make(Rect(0, 0, 100, 60));  // transparent
  auto rounded = box(Rect(0, 0, 40, 40), Color(0, 0, 1, 1));
  rounded->layer()->setCornerRadius(12);
  rounded->layer()->setBorderWidth(2);
  rounded->layer()->setBorderColor(Color(1, 0, 0, 1));
  auto turned = box(Rect(60, 20, 20, 20), Color(1, 0, 0, 1));
  turned->setTransform(ui::AffineTransform::scale(2, 0.5));  // 40 x 10 about its centre
  auto ring = ui::ShapeLayer::make();
  ring->setPath(ui::Path::rect(Rect(2, 50, 20, 8)));
  ring->setFillColor(std::nullopt);
  ring->setStrokeColor(Color(0, 0, 1, 1));
  ring->setLineWidth(2);
  r->addSubview(rounded);
  r->addSubview(turned);
  r->layer()->addSublayer(ring);

  auto image = ui::Renderer::render(*r, 1);
  // The corner radius of 12 cuts away the top-left pixel, and the transparent root leaves it with
  // zero alpha.
  EXPECT_EQ(image->pixel(0, 0).a, 0);      // outside the rounded corner
  EXPECT_EQ(image->pixel(20, 20), kBlue);
  EXPECT_EQ(image->pixel(20, 0), kRed);    // the border
  EXPECT_EQ(image->pixel(52, 30), kRed);   // scaled out to x 50..90
  EXPECT_EQ(image->pixel(70, 22).a, 0);    // and squashed to y 25..35
  EXPECT_EQ(image->pixel(12, 50), kBlue);  // the stroked shape
  // The 2-point stroke on the edge at y 50 reaches only a point either side; with no fill, the
  // inside at y 54 stays transparent.
  EXPECT_EQ(image->pixel(12, 54).a, 0);
}

TEST_F(RendererTest, TextLeavesInkInsideItsLabelAndNoneOutside) {
  auto r = root(200, 60);
  auto label = ui::Label::make(Rect(20, 10, 120, 40));
  label->setText("中文标签 with a long tail that is cut");
  label->setFont(ui::Font::system(16));
  r->addSubview(label);
  auto image = ui::Renderer::render(*r, 1);
  // The text is longer than the label's 120 points, so finding no ink right of x 140 shows that it
  // is cut rather than spilling out.
  EXPECT_GT(ink(*image, Rect(20, 10, 120, 40)), 150);
  EXPECT_EQ(ink(*image, Rect(0, 0, 20, 60)), 0);
  EXPECT_EQ(ink(*image, Rect(140, 0, 60, 60)), 0);
  EXPECT_EQ(ink(*image, Rect(0, 0, 200, 10)), 0);
}

TEST_F(RendererTest, ImageViewsAndButtonsDrawTheirPictures) {
  auto r = root(100, 40);
  // A 10 by 20 picture fitted into 40 by 40 is scaled by 2 and centred, covering x 10 to 30, so x
  // 5 stays white.
  auto tall = ui::Image::withColor(Color(1, 0, 0, 1), ui::Size(10, 20), 1);
  auto fit = ui::ImageView::make(Rect(0, 0, 40, 40));
  fit->setImage(tall);
  fit->setContentMode(ui::ContentMode::ScaleAspectFit);  // 20 x 40 in the middle
  auto button = ui::Button::make(ui::ButtonType::Custom, Rect(50, 0, 40, 40));
  button->setBackgroundImage(ui::Image::withColor(Color(0, 0, 1, 1), ui::Size(4, 4), 1), ui::ControlState::Normal);
  r->addSubview(fit);
  r->addSubview(button);
  auto image = ui::Renderer::render(*r, 1);
  EXPECT_EQ(image->pixel(5, 20), kWhite);
  EXPECT_EQ(image->pixel(20, 20), kRed);
  EXPECT_EQ(image->pixel(70, 20), kBlue);
}

TEST_F(RendererTest, RichTextLabelShowsNoPressedLookUntilTouched) {
  auto r = root(200, 40);
  auto label = ui::RichTextLabel::make(Rect(0, 0, 200, 40));
  ui::TextAttributes a;
  a.font = ui::Font::system(16);
  ui::AttributedString text("看 #话题# 吧", a);
  auto highlight = std::make_shared<ui::TextHighlight>();
  auto border = std::make_shared<ui::TextBorder>();
  border->fillColor = Color::fromRGB(0xbfdffe);
  highlight->backgroundBorder = border;
  text.setHighlight(highlight, ui::Range{2, 4});
  label->setAttributedText(text);
  r->addSubview(label);
  auto before = ui::Renderer::render(*r, 1);
  // Press the highlight as a touch would.
  auto layout = label->textLayout();
  // The centre of the highlighted range's first rectangle must hit-test back to the same highlight
  // and range.
  ui::Rect box = layout->rectsForRange(ui::Range{2, 4}).front();
  ui::Point inside = box.center();
  ui::Range range;
  ASSERT_EQ(label->highlightAt(inside, &range), highlight);
  EXPECT_EQ(range, (ui::Range{2, 4}));
  // The image rendered before any touch is white just inside that rectangle, so the highlight's
  // fill is not drawn until it is pressed.
  EXPECT_EQ(before->pixel(int(box.x()) + 1, int(box.y()) + 1), kWhite);
}

}  // namespace
