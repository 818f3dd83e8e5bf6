// The plain and the rich text view scroll over their text and keep the caret in sight.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/scroll/scroll_indicator.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/text/rich_text_view.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/pictures.h"

namespace {

using namespace ui;

using testing_support::picturePath;

// A text view that hears every offset set without animation before it is applied, as the
// comment bar's growing text view does.
class HookedTextView : public TextView {
 public:
  using TextView::TextView;
  using TextView::setContentOffset;
  struct Call {
    Point current, requested;
  };
  std::vector<Call> calls;
  void setContentOffset(const Point& offset) override {
    calls.push_back({contentOffset(), offset});
    TextView::setContentOffset(offset);
  }
};

// One scrolling text view of either kind, seen through what the tests need.
struct Subject {
  std::string name;
  std::function<std::shared_ptr<ScrollView>(const Rect&)> make;
  std::function<Rect(ScrollView&)> caret;        // the caret's rectangle, content coordinates
  std::function<double(ScrollView&)> fitHeight;  // the height that fits the text
};

std::vector<Subject> subjects() {
  return {
      {"plain",
       [](const Rect& frame) {
         auto v = std::make_shared<HookedTextView>(frame);
         v->setFont(Font::system(15));
         return std::static_pointer_cast<ScrollView>(v);
       },
       [](ScrollView& v) {
         auto& t = dynamic_cast<TextView&>(v);
         return t.caretRect(t.selectedRange().location);
       },
       [](ScrollView& v) { return v.sizeThatFits(v.bounds().size).height; }},
      {"rich",
       [](const Rect& frame) {
         auto v = RichTextView::make(frame);
         v->setFont(Font::system(15));
         return std::static_pointer_cast<ScrollView>(v);
       },
       [](ScrollView& v) {
         auto& t = dynamic_cast<RichTextView&>(v);
         return t.caretRect(t.selectedRange().location);
       },
       [](ScrollView& v) { return v.sizeThatFits(v.bounds().size).height; }},
  };
}

class ScrollingTextTest : public test::UITest {};

TEST_F(ScrollingTextTest, TypingThirtyLinesKeepsTheCaretInSightAndDraggingScrollsBack) {
  for (const Subject& s : subjects()) {
    SCOPED_TRACE(s.name);
    auto view = s.make(Rect(10, 40, 200, 90));  // about four lines of 15-point text
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    for (int line = 1; line <= 30; ++line) {
      input::typeText((line > 1 ? "\n" : "") + std::string("line ") + std::to_string(line));
      Rect caret = s.caret(*view);
      Rect visible = view->bounds();
      ASSERT_GE(caret.minY(), visible.minY() - 0.01) << "line " << line;
      ASSERT_LE(caret.maxY(), visible.maxY() + 0.01) << "line " << line;
      ASSERT_EQ(view->contentSize().height, s.fitHeight(*view)) << "line " << line;
    }
    // At the end the content shows its bottom, inset included.
    EXPECT_GT(view->contentSize().height, 20 * 15.0);
    EXPECT_EQ(view->contentOffset(), view->maximumContentOffset());
    if (auto hooked = std::dynamic_pointer_cast<HookedTextView>(view)) {
      // Every scroll went through the overridable setter, heard before it applied.
      ASSERT_FALSE(hooked->calls.empty());
      for (const auto& call : hooked->calls) EXPECT_LT(call.current.y, call.requested.y);
      EXPECT_EQ(hooked->calls.back().requested, view->contentOffset());
    }

    // A drag down brings the top back; the caret is out of sight until the next key.
    view->simulateDrag(Point(0, 2000), 0.3);
    advance(2);
    EXPECT_EQ(view->contentOffset(), view->minimumContentOffset());
    EXPECT_GT(s.caret(*view).minY(), view->bounds().maxY());
    input::typeText("!");
    EXPECT_LE(s.caret(*view).maxY(), view->bounds().maxY() + 0.01);

    // Narrower, the text wraps into more lines and the content grows with it.
    double tall = view->contentSize().height;
    view->setFrame(Rect(10, 40, 60, 90));
    EXPECT_GT(view->contentSize().height, tall);
    EXPECT_EQ(view->contentSize().width, 60);
    view->resignFirstResponder();
    view->removeFromSuperview();
  }
}

TEST_F(ScrollingTextTest, ShortTextDoesNotScrollUnlessItAlwaysBounces) {
  for (const Subject& s : subjects()) {
    SCOPED_TRACE(s.name);
    auto view = s.make(Rect(0, 0, 200, 90));
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    input::typeText("one line");
    EXPECT_EQ(view->contentOffset(), Point());
    EXPECT_FALSE(view->canScrollVertically());
    EXPECT_TRUE(verticalScrollIndicatorRect(*view).isNull());
    view->setAlwaysBounceVertical(true);
    EXPECT_TRUE(view->canScrollVertically());
    // Pulled down, it springs back to the top.
    view->simulateDrag(Point(0, 60), 0.2);
    advance(2);
    EXPECT_EQ(view->contentOffset(), Point());
    view->resignFirstResponder();
    view->removeFromSuperview();
  }
}

TEST_F(ScrollingTextTest, AnAutomaticReturnKeyWorksOnlyWithText) {
  struct Delegate : TextViewDelegate {
    std::vector<std::string> asked;
    bool shouldChangeText(TextView&, base::Range, const std::string& text) override {
      asked.push_back(text);
      return true;
    }
  };
  auto delegate = std::make_shared<Delegate>();
  auto view = TextView::make(Rect(0, 0, 200, 40));
  view->setDelegate(delegate);
  view->setEnablesReturnKeyAutomatically(true);
  window->addSubview(view);
  ASSERT_TRUE(input::tap(view));  // a tap begins editing, through the scroll view's pan
  ASSERT_TRUE(view->isFirstResponder());
  EXPECT_FALSE(view->isReturnKeyEnabled());
  input::typeText("\n");
  EXPECT_TRUE(delegate->asked.empty());  // the key could not be pressed
  input::typeText("hi\n");
  EXPECT_TRUE(view->isReturnKeyEnabled());
  EXPECT_EQ(delegate->asked, (std::vector<std::string>{"h", "i", "\n"}));
  EXPECT_EQ(view->text(), "hi\n");
}

TEST_F(ScrollingTextTest, AnimatedScrollEndsAtTheTargetAndTheIndicatorFollowsTheOffset) {
  auto view = TextView::make(Rect(0, 0, 200, 90));
  view->setFont(Font::system(15));
  std::string text;
  for (int i = 0; i < 20; ++i) text += "row " + std::to_string(i) + "\n";
  view->setText(text);
  window->addSubview(view);
  EXPECT_EQ(view->contentOffset(), Point());  // text set in code does not scroll
  Rect top = verticalScrollIndicatorRect(*view);
  ASSERT_FALSE(top.isNull());
  view->setContentOffset(Point(0, view->maximumContentOffset().y), true);
  EXPECT_TRUE(view->isScrollAnimating());
  advance(ScrollView::kScrollAnimationDuration + 0.1);
  EXPECT_EQ(view->contentOffset(), view->maximumContentOffset());
  Rect bottom = verticalScrollIndicatorRect(*view);
  // The bar is as long at both ends, at the top of the track and then at its bottom.
  EXPECT_NEAR(top.height(), bottom.height(), 0.01);
  EXPECT_NEAR(top.minY(), 3, 0.01);
  EXPECT_NEAR(bottom.maxY(), view->bounds().maxY() - 3, 0.01);
  EXPECT_NEAR(top.height(), (90 - 6) * 90 / view->contentSize().height, 0.01);
}

TEST_F(ScrollingTextTest, PicturesOfScrolledTextAndPlaceholders) {
  setFontBackend(nullptr);  // real glyphs
  auto page = View::make(Rect(0, 0, 375, 420));
  page->setBackgroundColor(Color::white(0.93));
  window->addSubview(page);

  // A three-line plain text view: the third line is whole.
  auto three = TextView::make(Rect(10, 10, 170, 0));
  three->setFont(Font::system(15));
  three->setText("First line\nSecond line\nThird line gjpqy");
  three->setFrame(Rect(10, 10, 170, three->sizeThatFits(Size(170, 0)).height));
  page->addSubview(three);

  // A plain text view after typing many lines: scrolled to the caret, indicator showing.
  auto typed = TextView::make(Rect(195, 10, 170, 100));
  typed->setFont(Font::system(15));
  page->addSubview(typed);
  ASSERT_TRUE(typed->becomeFirstResponder());
  for (int i = 1; i <= 12; ++i) input::typeText((i > 1 ? "\n" : "") + std::string("typed line ") + std::to_string(i));

  // An empty plain text view with a placeholder label at x 5 and the caret beside it.
  auto empty = TextView::make(Rect(10, 130, 170, 36));
  empty->setFont(Font::system(15));
  empty->setTextContainerInset(EdgeInsets(8, 0, 8, 0));
  auto placeholder = Label::make(Rect(5, 0, 165, 36));
  placeholder->setFont(Font::system(15));
  placeholder->setTextColor(Color::white(0.7));
  placeholder->setText("我要回复...");
  empty->addSubview(placeholder);
  page->addSubview(empty);

  // A rich text view with its placeholder, focused, and one scrolled to its last lines.
  auto richEmpty = RichTextView::make(Rect(195, 130, 170, 60));
  richEmpty->setFont(Font::system(15));
  richEmpty->setTextContainerInset(EdgeInsets());
  richEmpty->setPlaceholderText("说点什么吧...");
  page->addSubview(richEmpty);
  auto rich = RichTextView::make(Rect(10, 200, 355, 110));
  rich->setFont(Font::system(15));
  page->addSubview(rich);

  // Focused, each empty view's caret stands clear of its placeholder's first glyph.
  ASSERT_TRUE(empty->becomeFirstResponder());
  EXPECT_LE(empty->caretRect(0).maxX(), placeholder->frame().minX() - 1);
  ASSERT_TRUE(Renderer::writePNG(*page, picturePath("text_views_placeholder_plain.png"), 2));
  ASSERT_TRUE(richEmpty->becomeFirstResponder());
  EXPECT_LE(richEmpty->caretRect(0).maxX(), 2);
  ASSERT_TRUE(Renderer::writePNG(*page, picturePath("text_views_placeholder_rich.png"), 2));

  ASSERT_TRUE(rich->becomeFirstResponder());
  for (int i = 1; i <= 9; ++i)
    input::typeText((i > 1 ? "\n" : "") + std::string("Rich line ") + std::to_string(i) + " with descenders gjpqy");
  EXPECT_EQ(rich->contentOffset(), rich->maximumContentOffset());
  ASSERT_TRUE(Renderer::writePNG(*page, picturePath("text_views_scrolled.png"), 2));
  setFontBackend(std::make_shared<FixedAdvanceFontBackend>());
}

}  // namespace
