#pragma once
// A progress HUD: a rounded dark box with a spinner (or a progress ring, a custom view, or
// nothing but text), a label and a detail label, centred over the view it was added to
// (moved by the x and y offsets). It covers that view: with user interaction on (the
// default) it swallows the touches meant for the view below while shown; turned off, the
// touches pass through.
//
// show fades (or zooms) it in; hide fades it out and, when removeFromSuperViewOnHide,
// takes it out of its superview; hide after a delay waits on the run loop's clock. The
// completion block runs once it is hidden.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"

namespace ui {

enum class ProgressHUDMode { Indeterminate, Determinate, AnnularDeterminate, CustomView, Text };
enum class ProgressHUDAnimation { Fade, Zoom, ZoomOut, ZoomIn };

class ProgressHUD : public View {
 public:
  static constexpr double kAnimationDuration = 0.3;

  // A HUD over the view's bounds (not added yet).
  explicit ProgressHUD(const ViewPtr& view);
  explicit ProgressHUD(const Rect& frame);
  // Makes a HUD, adds it to the view and shows it.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo(const ViewPtr& view, bool animated);
  // Hides the top-most HUD of the view (removed from it when hidden); false when none.
  static bool hideHUDForView(const ViewPtr& view, bool animated);
  static size_t hideAllHUDsForView(const ViewPtr& view, bool animated);
  // The top-most HUD of the view, or null.
  static std::shared_ptr<ProgressHUD> HUDForView(const ViewPtr& view);

  ProgressHUDMode mode() const { return mode_; }
  void setMode(ProgressHUDMode mode);
  const std::optional<std::string>& labelText() const { return labelText_; }
  void setLabelText(std::optional<std::string> text);
  const std::optional<std::string>& detailsLabelText() const { return detailsText_; }
  void setDetailsLabelText(std::optional<std::string> text);
  const Font& labelFont() const { return label_->font(); }
  void setLabelFont(const Font& font);
  const Font& detailsLabelFont() const { return details_->font(); }
  void setDetailsLabelFont(const Font& font);
  void setLabelColor(const Color& color) { label_->setTextColor(color); }
  void setDetailsLabelColor(const Color& color) { details_->setTextColor(color); }
  // The box colour (black at 80 % by default).
  std::optional<Color> color() const { return color_; }
  void setColor(std::optional<Color> color);
  double margin() const { return margin_; }
  void setMargin(double margin);
  double xOffset() const { return xOffset_; }
  void setXOffset(double offset);
  double yOffset() const { return yOffset_; }
  void setYOffset(double offset);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  Size minSize() const { return minSize_; }
  void setMinSize(const Size& size);
  bool isSquare() const { return square_; }
  void setSquare(bool square);
  bool dimBackground() const { return dim_; }
  void setDimBackground(bool dim);
  const ViewPtr& customView() const { return customView_; }
  void setCustomView(ViewPtr view);
  double progress() const { return progress_; }
  void setProgress(double progress);
  ProgressHUDAnimation animationType() const { return animation_; }
  void setAnimationType(ProgressHUDAnimation animation) { animation_ = animation; }
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }
  void setCompletionBlock(std::function<void()> block) { completion_ = std::move(block); }

  void show(bool animated);
  void hide(bool animated);
  void hide(bool animated, double afterDelay);
  // Shown and not hidden (or being hidden) since.
  bool isShowing() const { return showing_; }

  // The parts (for tests): the box, its label and detail label, the indicator.
  const ViewPtr& box() const { return box_; }
  const std::shared_ptr<Label>& label() const { return label_; }
  const std::shared_ptr<Label>& detailsLabel() const { return details_; }
  ViewPtr indicator() const { return indicator_; }

  void layoutSubviews() override;

 private:
  void updateIndicator();
  void attachParts();
  void done();

  ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
  std::optional<std::string> labelText_, detailsText_;
  std::optional<Color> color_;
  double margin_ = 20, xOffset_ = 0, yOffset_ = 0, cornerRadius_ = 10;
  Size minSize_;
  bool square_ = false, dim_ = false;
  ViewPtr customView_, indicator_;
  double progress_ = 0;
  ProgressHUDAnimation animation_ = ProgressHUDAnimation::Fade;
  bool removeOnHide_ = false;
  std::function<void()> completion_;
  bool showing_ = false;
  unsigned generation_ = 0;
  std::shared_ptr<base::Timer> hideTimer_;
  ViewPtr box_;
  std::shared_ptr<Label> label_, details_;
};

using ProgressHUDPtr = std::shared_ptr<ProgressHUD>;

}  // namespace ui
