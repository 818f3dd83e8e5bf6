#include "platform/ui/views/view.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/testing/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using ui::Autoresizing::FlexibleBottomMargin;
using ui::Autoresizing::FlexibleHeight;
using ui::Autoresizing::FlexibleLeftMargin;
using ui::Autoresizing::FlexibleRightMargin;
using ui::Autoresizing::FlexibleTopMargin;
using ui::Autoresizing::FlexibleWidth;
using ui::Point;
using ui::Rect;
using ui::View;

class ViewTest : public test::UITest {};

TEST_F(ViewTest, HitTestingSkipsHiddenTransparentInertAndOutOfBoundsViews) {
  auto root = View::make(Rect(0, 0, 300, 300));
  window->addSubview(root);
  auto base = View::make(Rect(0, 0, 300, 300));
  root->addSubview(base);
  auto hidden = View::make(Rect(0, 0, 100, 100));
  hidden->setHidden(true);
  auto faint = View::make(Rect(100, 0, 100, 100));
  faint->setAlpha(0.005);
  auto inert = View::make(Rect(200, 0, 100, 100));
  inert->setUserInteractionEnabled(false);
  auto inertChild = View::make(Rect(10, 10, 20, 20));
  inert->addSubview(inertChild);
  // A child sticking out of a small parent can only be hit inside the parent, clipped or not.
  auto small = View::make(Rect(0, 150, 50, 50));
  auto overhang = View::make(Rect(0, 0, 120, 20));
  small->addSubview(overhang);
  for (const auto& v : {hidden, faint, inert, small}) root->addSubview(v);
  auto button = ui::Button::make(ui::ButtonType::Custom, Rect(200, 200, 20, 20));
  button->setTouchAreaOutsets(ui::EdgeInsets::uniform(10));
  root->addSubview(button);

  struct Case {
    Point point;
    ui::ViewPtr expected;
  };
  const Case cases[] = {
      {{50, 50}, base},           // hidden view is skipped
      {{150, 50}, base},          // almost transparent view is skipped
      {{215, 15}, base},          // non-interactive view and its child are skipped
      {{10, 160}, overhang},      // inside the parent
      {{100, 160}, base},         // the overhanging part is outside the parent
      {{192, 192}, button},       // enlarged touch area
      {{188, 200}, base},         // beyond it
      {{350, 50}, nullptr},       // outside the root
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point.description());
    EXPECT_EQ(root->hitTest(c.point, nullptr), c.expected);
  }
  button->setHidden(true);
  EXPECT_EQ(root->hitTest({192, 192}, nullptr), base);
}

TEST_F(ViewTest, AutoresizingMasksShareTheChangeByProportion) {
  // A 100-wide child at x 20 in a 200-wide parent (right margin 80), the parent growing to 300.
  struct Case {
    unsigned mask;
    Rect expected;
  };
  const Case cases[] = {
      {ui::Autoresizing::None, Rect(20, 10, 100, 50)},
      {FlexibleWidth, Rect(20, 10, 200, 50)},
      {FlexibleLeftMargin, Rect(120, 10, 100, 50)},
      {FlexibleRightMargin, Rect(20, 10, 100, 50)},
      {FlexibleLeftMargin | FlexibleRightMargin, Rect(40, 10, 100, 50)},      // 20:80 share 100
      {FlexibleLeftMargin | FlexibleWidth, Rect(36.666666666666664, 10, 183.33333333333334, 50)},
      {FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin, Rect(30, 10, 150, 50)},
      {FlexibleHeight | FlexibleBottomMargin, Rect(20, 10, 100, 105.55555555555556)},  // 50:40 share 100
      {FlexibleTopMargin, Rect(20, 110, 100, 50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    auto parent = View::make(Rect(0, 0, 200, 100));
    auto child = View::make(Rect(20, 10, 100, 50));
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(Rect(0, 0, 300, 200));
    Rect f = child->frame();
    EXPECT_NEAR(f.x(), c.expected.x(), 1e-9);
    EXPECT_NEAR(f.width(), c.expected.width(), 1e-9);
    EXPECT_NEAR(f.y(), c.expected.y(), 1e-9);
    EXPECT_NEAR(f.height(), c.expected.height(), 1e-9);
  }
  // Switched off on the parent, nothing moves.
  auto parent = View::make(Rect(0, 0, 200, 100));
  auto child = View::make(Rect(20, 10, 100, 50));
  child->setAutoresizingMask(FlexibleWidth);
  parent->addSubview(child);
  parent->setAutoresizesSubviews(false);
  parent->setFrame(Rect(0, 0, 300, 100));
  EXPECT_EQ(child->frame(), Rect(20, 10, 100, 50));
}

struct HookView : View {
  using View::View;
  std::vector<std::string>* log = nullptr;
  int layouts = 0;
  void willMoveToSuperview(const ui::ViewPtr& s) override { log->push_back(s ? "willMove" : "willMove(null)"); }
  void didMoveToSuperview() override { log->push_back("didMove"); }
  void willMoveToWindow(const std::shared_ptr<ui::Window>& w) override {
    log->push_back(w ? "willWindow" : "willWindow(null)");
  }
  void didMoveToWindow() override { log->push_back("didWindow"); }
  void layoutSubviews() override { ++layouts; }
};

TEST_F(ViewTest, HierarchyOperationsKeepOneCopyInOrderAndCallTheHooks) {
  auto parent = View::make(Rect(0, 0, 100, 100));
  auto a = View::make(), b = View::make(), c = View::make();
  parent->addSubview(a);
  parent->addSubview(b);
  parent->addSubview(a);  // re-adding moves to the top, never duplicates
  EXPECT_EQ(parent->subviews(), (std::vector<ui::ViewPtr>{b, a}));
  parent->insertSubview(c, 0);
  parent->insertSubviewAbove(b, a);
  EXPECT_EQ(parent->subviews(), (std::vector<ui::ViewPtr>{c, a, b}));
  parent->bringSubviewToFront(c);
  parent->sendSubviewToBack(b);
  EXPECT_EQ(parent->subviews(), (std::vector<ui::ViewPtr>{b, a, c}));
  parent->insertSubviewBelow(c, b);
  EXPECT_EQ(parent->subviews(), (std::vector<ui::ViewPtr>{c, b, a}));
  // The layers follow the same order.
  const auto& layers = parent->layer()->sublayers();
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0], c->layer());
  EXPECT_EQ(layers[2], a->layer());
  // A view cannot contain its own ancestor.
  a->addSubview(parent);
  EXPECT_TRUE(a->subviews().empty());

  std::vector<std::string> log;
  auto hooked = std::make_shared<HookView>(Rect(0, 0, 10, 10));
  hooked->log = &log;
  auto other = View::make();
  other->addSubview(hooked);
  EXPECT_EQ(log, (std::vector<std::string>{"willMove", "didMove"}));
  log.clear();
  window->addSubview(parent);
  parent->addSubview(hooked);  // moves from `other` into a window
  EXPECT_EQ(log, (std::vector<std::string>{"willMove", "willWindow", "didMove", "didWindow"}));
  EXPECT_TRUE(other->subviews().empty());
  EXPECT_EQ(hooked->window(), window);
  log.clear();
  hooked->removeFromSuperview();
  EXPECT_EQ(log, (std::vector<std::string>{"willMove(null)", "willWindow(null)", "didMove", "didWindow"}));
  EXPECT_EQ(hooked->superview(), nullptr);

  auto tagged = View::make();
  tagged->setTag(42);
  c->addSubview(tagged);
  EXPECT_EQ(parent->viewWithTag(42), tagged);
  EXPECT_EQ(parent->viewWithTag(7), nullptr);
}

TEST_F(ViewTest, LayoutRunsOnceOnTheNextTurnInAWindowAndOnDemandElsewhere) {
  std::vector<std::string> log;
  auto inWindow = std::make_shared<HookView>(Rect(0, 0, 10, 10));
  inWindow->log = &log;
  window->addSubview(inWindow);
  runUntilIdle();
  int before = inWindow->layouts;
  inWindow->setNeedsLayout();
  inWindow->setFrame(Rect(0, 0, 20, 20));
  EXPECT_EQ(inWindow->layouts, before);
  runUntilIdle();
  EXPECT_EQ(inWindow->layouts, before + 1);
  runUntilIdle();
  EXPECT_EQ(inWindow->layouts, before + 1);

  auto loose = std::make_shared<HookView>(Rect(0, 0, 10, 10));
  loose->log = &log;
  runUntilIdle();
  EXPECT_EQ(loose->layouts, 0);
  loose->layoutIfNeeded();
  loose->layoutIfNeeded();
  EXPECT_EQ(loose->layouts, 1);
}

// Counts its layouts and runs `onLayout` in each.
struct LayoutProbe : View {
  using View::View;
  int layouts = 0;
  std::function<void()> onLayout;
  void layoutSubviews() override {
    ++layouts;
    if (onLayout) onLayout();
  }
};

TEST_F(ViewTest, ALayoutPassReachesEveryMarkedViewOnceEvenWhenLayoutChangesTheTree) {
  auto root = std::make_shared<LayoutProbe>(Rect(0, 0, 100, 100));
  auto branch = std::make_shared<LayoutProbe>(), leaf = std::make_shared<LayoutProbe>(),
       other = std::make_shared<LayoutProbe>();
  root->addSubview(branch);
  root->addSubview(other);
  branch->addSubview(leaf);
  root->layoutIfNeeded();
  for (auto* v : {root.get(), branch.get(), leaf.get(), other.get()}) EXPECT_EQ(v->layouts, 1);

  // A deep view marked alone is laid out from the root; the views around it are not.
  leaf->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_EQ(leaf->layouts, 2);
  EXPECT_EQ(branch->layouts, 1);
  EXPECT_EQ(other->layouts, 1);
  EXPECT_FALSE(leaf->needsLayout());

  // A subview that leaves its parent while being laid out does not hide the next one, and a
  // view added meanwhile is laid out in the same pass.
  auto added = std::make_shared<LayoutProbe>();
  branch->onLayout = [&] {
    branch->removeFromSuperview();
    root->addSubview(added);
  };
  branch->setNeedsLayout();
  other->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_EQ(branch->layouts, 2);
  EXPECT_EQ(other->layouts, 2);
  EXPECT_EQ(added->layouts, 1);
  EXPECT_EQ(root->subviews(), (std::vector<ui::ViewPtr>{other, added}));

  // A view marked by another view's layout is laid out by the next pass at the latest.
  other->onLayout = [&] { leaf->setNeedsLayout(); };
  added->setNeedsLayout();
  branch->onLayout = nullptr;
  root->addSubview(branch);
  other->setNeedsLayout();
  root->layoutIfNeeded();
  root->layoutIfNeeded();
  EXPECT_EQ(leaf->layouts, 3);
  EXPECT_FALSE(root->needsLayout());

  // A view that its parent's layout resizes is laid out in the same pass; the others are not.
  int otherBefore = other->layouts, addedBefore = added->layouts;
  root->onLayout = [&] { other->setFrame(Rect(0, 0, 40, root->layouts)); };
  root->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_EQ(other->layouts, otherBefore + 1);
  EXPECT_EQ(added->layouts, addedBefore);
  EXPECT_FALSE(other->needsLayout());

  // A layout that keeps a subview in front (or at the back) where it is already marks nothing.
  root->onLayout = [&] {
    root->bringSubviewToFront(branch);
    root->sendSubviewToBack(other);
  };
  root->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_FALSE(root->needsLayout());
}

// A view that adds its subviews while it is being made (as screens' views do) lays out a
// button among them whose title came later: the button could not mark it, having no link
// back to a view nothing shared yet.
TEST_F(ViewTest, ASubviewAddedWhileItsParentWasMadeIsLaidOutWithTheParent) {
  struct MadeWithButton : ui::View {
    MadeWithButton() : ui::View(Rect(0, 0, 100, 40)) {
      button = ui::Button::make(ui::ButtonType::Custom, Rect(0, 0, 80, 30));
      addSubview(button);
    }
    std::shared_ptr<ui::Button> button;
  };
  auto made = std::make_shared<MadeWithButton>();
  made->layoutIfNeeded();
  made->button->setTitle("新手村", ui::ControlState::Normal);
  made->setFrame(Rect(0, 0, 120, 40));
  made->layoutIfNeeded();
  EXPECT_GT(made->button->titleLabel()->frame().width(), 0);
  EXPECT_FALSE(made->button->needsLayout());
}

// Once such a view is put in a window, its subviews know where they are (their superview and
// window, their place on the screen, and they can be taken out again), and a tap recogniser it
// added while it was being made hears taps.
TEST_F(ViewTest, ASubviewAddedWhileItsParentWasMadeKnowsItsPlaceOnceTheParentIsShown) {
  struct MadeWithButton : ui::View {
    MadeWithButton() : ui::View(Rect(0, 0, 100, 40)) {
      button = ui::Button::make(ui::ButtonType::Custom, Rect(10, 5, 80, 30));
      button->setUserInteractionEnabled(false);
      addSubview(button);
      addGestureRecognizer(ui::TapGestureRecognizer::make([this](ui::GestureRecognizer&) { ++taps; }));
    }
    std::shared_ptr<ui::Button> button;
    int taps = 0;
  };
  auto made = std::make_shared<MadeWithButton>();
  made->setFrame(Rect(20, 100, 100, 40));
  window->addSubview(made);
  EXPECT_EQ(made->button->superview(), made);
  EXPECT_EQ(made->button->window(), window);
  EXPECT_EQ(made->button->convertPointTo(Point(0, 0), nullptr), Point(30, 105));
  ui::input::tapAt(Point(40, 110));
  EXPECT_EQ(made->taps, 1);
  made->button->removeFromSuperview();
  EXPECT_TRUE(made->subviews().empty());
}

TEST_F(ViewTest, CoordinatesConvertThroughBoundsOriginsAndTransforms) {
  auto a = View::make(Rect(10, 20, 100, 100));
  window->addSubview(a);
  auto b = View::make(Rect(5, 5, 40, 20));
  a->addSubview(b);
  EXPECT_EQ(b->convertPointTo(Point(1, 1), nullptr), Point(16, 26));
  EXPECT_EQ(a->convertPointFrom(Point(1, 1), b), Point(6, 6));
  a->setBounds(Rect(0, 50, 100, 100));  // scrolled down 50
  EXPECT_EQ(b->convertPointTo(Point(1, 1), nullptr), Point(16, -24));

  // A transform turns about the center and keeps the center in place.
  auto c = View::make(Rect(100, 100, 40, 20));
  window->addSubview(c);
  c->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  EXPECT_EQ(c->center(), Point(120, 110));
  EXPECT_EQ(c->frame(), Rect(110, 90, 20, 40));
  Point p = c->convertPointTo(Point(40, 10), nullptr);  // the right edge's middle goes down
  EXPECT_NEAR(p.x, 120, 1e-9);
  EXPECT_NEAR(p.y, 130, 1e-9);
  EXPECT_EQ(c->convertRectTo(c->bounds(), nullptr), c->frame());
}

TEST_F(ViewTest, SizeToFitKeepsTheOriginAndValuesAttachByKey) {
  auto label = ui::Label::make(Rect(30, 40, 10, 10));
  label->setFont(ui::Font::system(10));
  label->setText("abcd");
  label->sizeToFit();
  EXPECT_EQ(label->frame(), Rect(30, 40, 20, 13));  // 4 × 5 wide, 12.5 rounded up

  label->setAssociatedValue("dot", 7);
  ASSERT_NE(label->associated<int>("dot"), nullptr);
  EXPECT_EQ(*label->associated<int>("dot"), 7);
  EXPECT_EQ(label->associated<double>("dot"), nullptr);
  label->removeAssociatedValue("dot");
  EXPECT_EQ(label->associatedValue("dot"), nullptr);
}

}  // namespace
