#pragma once
// A split container: a primary (master) controller beside a secondary (detail) one when the
// view is at least 768 points wide, the primary taking preferredPrimaryColumnWidthFraction of
// the width (within the minimum and maximum column widths). Narrower (a phone), it is
// collapsed: only the primary shows, and showing a detail pushes it on the primary when that
// is a navigation controller, else presents it.
#include <memory>
#include <vector>

#include "platform/ui/controllers/view_controller.h"

namespace ui {

class SplitViewController : public ViewController {
 public:
  static constexpr double kCollapseWidth = 768;

  SplitViewController() = default;
  static std::shared_ptr<SplitViewController> make() { return std::make_shared<SplitViewController>(); }

  // The primary controller, then the secondary one (if any).
  const std::vector<ViewControllerPtr>& viewControllers() const { return controllers_; }
  void setViewControllers(std::vector<ViewControllerPtr> controllers);
  ViewControllerPtr primaryViewController() const { return controllers_.empty() ? nullptr : controllers_.front(); }
  ViewControllerPtr secondaryViewController() const { return controllers_.size() < 2 ? nullptr : controllers_[1]; }
  bool isCollapsed() const;
  // Shows a controller as the detail (see above).
  void showDetailViewController(const ViewControllerPtr& controller);
  double preferredPrimaryColumnWidthFraction() const { return fraction_; }
  void setPreferredPrimaryColumnWidthFraction(double fraction);
  double minimumPrimaryColumnWidth() const { return minWidth_; }
  void setMinimumPrimaryColumnWidth(double width);
  double maximumPrimaryColumnWidth() const { return maxWidth_; }
  void setMaximumPrimaryColumnWidth(double width);
  // The width the primary column takes now (the whole width when collapsed).
  double primaryColumnWidth() const;

  bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

 protected:
  void layoutChildren() override;
  std::vector<ViewControllerPtr> appearanceChildren() const override;

 private:
  void replace(size_t slot, const ViewControllerPtr& controller);
  std::vector<ViewControllerPtr> controllers_;
  double fraction_ = 0.4, minWidth_ = 320, maxWidth_ = 414;
};

}  // namespace ui
