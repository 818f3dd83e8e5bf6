#pragma once
// A row of page dots, centred. Dots are views made by the dot factory (plain round dots in
// the indicator colours by default); each dot hears setActive(true) when its page becomes
// current and setActive(false) when it stops being current. With hidesForSinglePage the
// dots are hidden for one page (or none). A tap on the left or right half pages back or
// forward by one and sends value-changed. With defersCurrentPageDisplay, a tap changes the
// current page but the dots keep showing the page they showed until updateCurrentPageDisplay
// (the owner first turns its pages); a current page set in code always shows at once.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/controls/control.h"

namespace ui {

// The base of page dots.
class PageDotView : public View {
 public:
  using View::View;
  // The dot's page became current (true) or stopped being current (false).
  virtual void setActive(bool /*active*/) {}
};

class PageControl : public Control {
 public:
  using DotFactory = std::function<std::shared_ptr<PageDotView>()>;

  explicit PageControl(const Rect& frame = Rect());
  static std::shared_ptr<PageControl> make(const Rect& frame = Rect()) { return std::make_shared<PageControl>(frame); }

  long numberOfPages() const { return pages_; }
  void setNumberOfPages(long pages);
  long currentPage() const { return current_; }
  // Clamped to the pages.
  void setCurrentPage(long page);
  // The page the dots show as current.
  long displayedPage() const { return displayed_; }
  bool defersCurrentPageDisplay() const { return defers_; }
  void setDefersCurrentPageDisplay(bool defers) { defers_ = defers; }
  // Shows the current page on the dots.
  void updateCurrentPageDisplay();
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides);
  // Dot size (7 × 7 by default) and the gap between dots (9 by default).
  Size dotSize() const { return dotSize_; }
  void setDotSize(const Size& size);
  double spacingBetweenDots() const { return spacing_; }
  void setSpacingBetweenDots(double spacing);
  std::optional<Color> pageIndicatorTintColor() const { return indicatorTint_; }
  void setPageIndicatorTintColor(std::optional<Color> color);
  std::optional<Color> currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(std::optional<Color> color);
  // Makes the dots (custom dot views); null restores the plain dots.
  void setDotFactory(DotFactory factory);

  // The size the dots of `pages` pages take.
  Size sizeForNumberOfPages(long pages) const;
  Size sizeThatFits(const Size& size) const override;
  // Whether the dots show (false with hidesForSinglePage and at most one page).
  bool isShowingDots() const;
  const std::vector<std::shared_ptr<PageDotView>>& dotViews() const { return dots_; }
  void layoutSubviews() override;
  void endTracking(const Touch* touch, const Event* event) override;

 private:
  void rebuildDots();
  void display(long page);

  long pages_ = 0;
  long current_ = 0;
  long displayed_ = 0;
  bool defers_ = false;
  bool hidesForSinglePage_ = false;
  Size dotSize_{7, 7};
  double spacing_ = 9;
  std::optional<Color> indicatorTint_, currentTint_;
  DotFactory factory_;
  std::vector<std::shared_ptr<PageDotView>> dots_;
};

}  // namespace ui
