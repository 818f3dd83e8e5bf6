#pragma once
// What the two picture pagers share (TVQAssetsPageViewController, and BHImagePageViewController
// on systems before version 8): 30 points between pages that do not wrap, a back button and
// the white "n/count" counter in the navigation bar, the toolbar hidden while a page turns,
// and a see-through black navigation bar with the pop gestures off while the pager shows, put
// back as it was when it goes. A pager names its pages; this base answers the page view's
// questions with them. Main thread only.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/page_view_controller.h"

namespace ui {
class Label;
}  // namespace ui

class BHPicturePagerViewController : public ui::PageViewController,
                                     public ui::PageViewControllerDataSource,
                                     public ui::PageViewControllerDelegate {
 public:
  static constexpr double kPageSpacing = 30;

  const std::shared_ptr<ui::Label>& pageLabel();
  // Leaves the pager (back in its navigation controller).
  void backClicked();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ui::PageViewControllerDataSource / Delegate
  ui::ViewControllerPtr viewControllerBeforeViewController(ui::PageViewController&, ui::ViewController& page) override;
  ui::ViewControllerPtr viewControllerAfterViewController(ui::PageViewController&, ui::ViewController& page) override;
  void willTransitionToViewControllers(ui::PageViewController&, const std::vector<ui::ViewControllerPtr>&) override;
  void didFinishAnimating(ui::PageViewController&, bool finished, const std::vector<ui::ViewControllerPtr>& previous,
                          bool completed) override;

 protected:
  // `darkBarStyle`: the bar also takes the black style while the pager shows, so that the
  // status bar over it is light.
  explicit BHPicturePagerViewController(bool darkBarStyle);
  // Makes the pager its own data source and delegate; called once it is held by a shared pointer.
  void answerOwnPages();
  // The counter shows "number/count".
  void showPageNumber(long number);

  virtual std::size_t pageCount() const = 0;
  // A new page for the item at `index`; null outside the list.
  virtual ui::ViewControllerPtr pageAt(long index) const = 0;
  // The index of the item a page shows, or -1.
  virtual long indexOfPage(const ui::ViewController& page) const = 0;
  // A turn has completed on the page at `index`.
  virtual void didTurnToPage(long index) = 0;

 private:
  bool darkBarStyle_;
  std::shared_ptr<ui::Label> pageLabel_;
  double originAlpha_ = 1;
  std::optional<ui::Color> originColor_;
  ui::BarStyle originStyle_ = ui::BarStyle::Default;
  bool saved_ = false;
};
