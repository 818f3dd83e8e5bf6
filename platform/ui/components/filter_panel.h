#pragma once
// A pull-down filter panel: a content view (a grid of choices, a list...) that drops down
// from the top edge of a host view over a dimmed backdrop. A tap on the backdrop dismisses
// it. When the content is taller than the room (at most 70 % of the host's height) it
// scrolls, and flashScrollIndicators shows where for a moment.
//
// Transition style 0 slides the content down from above the host's top edge while the
// backdrop fades in; any other style fades both. Showing and dismissing take 0.25 s
// animated (on the run loop's clock), or happen at once; the panel leaves its host when
// dismissed.
//
// The title settings (selected index, font, colours, number of lines) are what a panel of
// titles shows; a content view of the caller draws itself and keeps its own look.
#include <memory>
#include <optional>

#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/text/font.h"

namespace ui {

class FilterPanel : public View {
 public:
  static constexpr double kAnimationDuration = 0.25;
  static constexpr double kMaximumHeightFraction = 0.7;
  // How long flashed indicators stay before they fade.
  static constexpr double kIndicatorFlashDuration = 1.0;

  explicit FilterPanel(ViewPtr contentView);
  static std::shared_ptr<FilterPanel> make(ViewPtr contentView) { return std::make_shared<FilterPanel>(std::move(contentView)); }

  const ViewPtr& contentView() const { return content_; }

  // ---- Title settings --------------------------------------------------------------------
  long selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(long index) { selectedIndex_ = index; }
  const Font& font() const { return font_; }
  void setFont(const Font& font) { font_ = font; }
  Color titleColor() const { return titleColor_; }
  void setTitleColor(const Color& color) { titleColor_ = color; }
  Color highlightedTitleColor() const { return highlightedTitleColor_; }
  void setHighlightedTitleColor(const Color& color) { highlightedTitleColor_ = color; }
  Color selectedTitleColor() const { return selectedTitleColor_; }
  void setSelectedTitleColor(const Color& color) { selectedTitleColor_ = color; }
  Color selectedBackgroundColor() const { return selectedBackgroundColor_; }
  void setSelectedBackgroundColor(const Color& color) { selectedBackgroundColor_ = color; }
  // 0: as many as the title needs.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines) { numberOfLines_ = lines < 0 ? 0 : lines; }
  int transitionStyle() const { return transitionStyle_; }
  void setTransitionStyle(int style) { transitionStyle_ = style; }

  // ---- Showing ---------------------------------------------------------------------------
  // Over the whole of `host`, on top of its subviews. Showing again while shown does nothing.
  void showInView(const ViewPtr& host, bool animated);
  void dismiss(bool animated);
  // From showInView until dismiss.
  bool isShowing() const { return showing_; }
  // Shows the scroll indicator for a moment when the content scrolls.
  void flashScrollIndicators();

  // ---- Parts -----------------------------------------------------------------------------
  const ViewPtr& backdrop() const { return backdrop_; }
  const std::shared_ptr<ScrollView>& scrollView() const { return scroll_; }
  const ViewPtr& scrollIndicator() const { return indicator_; }
  // The content's area in the panel once shown.
  Rect contentArea() const;

  void layoutSubviews() override;

 private:
  void attachParts();
  void updateIndicator();

  ViewPtr content_;
  ViewPtr backdrop_;
  std::shared_ptr<ScrollView> scroll_;
  ViewPtr indicator_;
  long selectedIndex_ = 0;
  Font font_ = Font::system(14);
  Color titleColor_ = Color::darkGray();
  Color highlightedTitleColor_ = Color::systemBlue();
  Color selectedTitleColor_ = Color::systemBlue();
  Color selectedBackgroundColor_ = Color::white(0.91);
  int numberOfLines_ = 1;
  int transitionStyle_ = 0;
  bool showing_ = false;
  int flashes_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
