#pragma once
// Paging containers.
//
// PageViewController shows one page controller at a time; its data source names the page
// before and after the current one, which sit beside it in a paging scroll view, so a drag
// (or scrollView()->simulateDrag) turns the page. The delegate hears will-transition when a
// released drag heads for another page and did-finish-animating (completed or not) when it
// settles; the pages' appearance follows the page that settles. With an inter-page spacing
// (given at creation) the pages lie that far apart: the scroll view reaches half the spacing
// past each side of the view, so a page at rest fills the view and a turning page shows the
// gap (in the view's background) beside it.
//
// PagerTabStripViewController pages horizontally between all its children, laid side by
// side in its container view (a paging scroll view over its whole view): the data source
// gives the children (by default the controller itself answers), moveToViewControllerAtIndex
// scrolls there (through the pages between unless skipIntermediateViewControllers), and the
// delegate (by default itself) hears the indicator updates as the page in view changes: the
// to/from form each time the nearest page changes, or, with a progressive indicator, the
// from/to/progress form on every scroll. Only the pages next to the visible area keep their
// views in the container.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {

class PageViewController;

enum class PageViewControllerTransitionStyle { PageCurl, Scroll };
enum class PageViewControllerNavigationOrientation { Horizontal, Vertical };
enum class PageViewControllerNavigationDirection { Forward, Reverse };

class PageViewControllerDataSource {
 public:
  virtual ~PageViewControllerDataSource() = default;
  virtual ViewControllerPtr viewControllerBeforeViewController(PageViewController&, ViewController&) = 0;
  virtual ViewControllerPtr viewControllerAfterViewController(PageViewController&, ViewController&) = 0;
};

class PageViewControllerDelegate {
 public:
  virtual ~PageViewControllerDelegate() = default;
  virtual void willTransitionToViewControllers(PageViewController&, const std::vector<ViewControllerPtr>&) {}
  virtual void didFinishAnimating(PageViewController&, bool /*finished*/,
                                  const std::vector<ViewControllerPtr>& /*previousViewControllers*/,
                                  bool /*transitionCompleted*/) {}
};

class PageViewController : public ViewController {
 public:
  explicit PageViewController(
      PageViewControllerTransitionStyle style = PageViewControllerTransitionStyle::Scroll,
      PageViewControllerNavigationOrientation orientation = PageViewControllerNavigationOrientation::Horizontal,
      double interPageSpacing = 0);
  ~PageViewController() override;

  PageViewControllerTransitionStyle transitionStyle() const { return style_; }
  PageViewControllerNavigationOrientation navigationOrientation() const { return orientation_; }
  // Points between two pages (scroll style only).
  double interPageSpacing() const { return spacing_; }
  std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource);
  std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The page shown (one), or none.
  std::vector<ViewControllerPtr> viewControllers() const;
  // Shows the first of `controllers`; the completion runs on the next turn with true.
  void setViewControllers(const std::vector<ViewControllerPtr>& controllers, PageViewControllerNavigationDirection direction,
                          bool animated, std::function<void(bool finished)> completion = nullptr);
  // The paging scroll view holding the current page and its neighbours (loads the view).
  std::shared_ptr<ScrollView> scrollView();

  void viewDidLoad() override;
  bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

 protected:
  void layoutChildren() override;
  std::vector<ViewControllerPtr> appearanceChildren() const override;

 private:
  class Scrolling;
  void arrange();
  void settle();
  void switchTo(const ViewControllerPtr& page);
  double pageLength() const;

  PageViewControllerTransitionStyle style_;
  PageViewControllerNavigationOrientation orientation_;
  double spacing_ = 0;
  std::weak_ptr<PageViewControllerDataSource> dataSource_;
  std::weak_ptr<PageViewControllerDelegate> delegate_;
  std::shared_ptr<ScrollView> scroll_;
  std::shared_ptr<Scrolling> scrolling_;
  ViewControllerPtr current_;
  std::vector<ViewControllerPtr> pages_;  // before (maybe), current, after (maybe)
  size_t slot_ = 0;
  bool arranging_ = false;
  bool heading_ = false;  // a will-transition was sent for the current drag
};

class PagerTabStripViewController;

class PagerTabStripDataSource {
 public:
  virtual ~PagerTabStripDataSource() = default;
  virtual std::vector<ViewControllerPtr> childViewControllersForPagerTabStrip(PagerTabStripViewController&) = 0;
};

class PagerTabStripDelegate {
 public:
  virtual ~PagerTabStripDelegate() = default;
  virtual void updateIndicatorToViewController(PagerTabStripViewController&, const ViewControllerPtr& /*to*/,
                                               const ViewControllerPtr& /*from*/) {}
  virtual void updateIndicatorFromIndex(PagerTabStripViewController&, long /*fromIndex*/, long /*toIndex*/,
                                        double /*progress*/, bool /*indexWasChanged*/) {}
};

class PagerTabStripViewController : public ViewController,
                                    public PagerTabStripDataSource,
                                    public PagerTabStripDelegate,
                                    public virtual ScrollViewDelegate {
 public:
  PagerTabStripViewController() = default;

  // The paging scroll view of the pages (made when the view loads).
  const std::shared_ptr<ScrollView>& containerView() const { return container_; }
  std::shared_ptr<PagerTabStripDataSource> dataSource() const;
  void setDataSource(std::weak_ptr<PagerTabStripDataSource> dataSource);
  std::shared_ptr<PagerTabStripDelegate> delegate() const;
  void setDelegate(std::weak_ptr<PagerTabStripDelegate> delegate) {
    delegate_ = std::move(delegate);
    delegateSet_ = true;
  }

  const std::vector<ViewControllerPtr>& pagerTabStripChildViewControllers() const { return pages_; }
  size_t currentIndex() const { return current_; }
  void moveToViewControllerAtIndex(size_t index, bool animated = true);
  void moveToViewController(const ViewControllerPtr& controller, bool animated = true);
  // Asks the data source for the children again.
  void reloadPagerTabStripView();
  bool skipIntermediateViewControllers() const { return skipIntermediate_; }
  void setSkipIntermediateViewControllers(bool skip) { skipIntermediate_ = skip; }
  bool isProgressiveIndicator() const { return progressive_; }
  void setProgressiveIndicator(bool progressive) { progressive_ = progressive; }

  // No children unless a subclass or another data source says otherwise.
  std::vector<ViewControllerPtr> childViewControllersForPagerTabStrip(PagerTabStripViewController&) override {
    return {};
  }
  // The container's scrolling (subclasses that override call these first).
  void scrollViewDidScroll(ScrollView& scrollView) override;
  void scrollViewDidEndScrollingAnimation(ScrollView&) override {}

  void viewDidLoad() override;
  bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

 protected:
  void layoutChildren() override;
  std::vector<ViewControllerPtr> appearanceChildren() const override;

 private:
  void placePages();
  double pageWidth() const;

  std::shared_ptr<ScrollView> container_;
  std::weak_ptr<PagerTabStripDataSource> dataSource_;
  std::weak_ptr<PagerTabStripDelegate> delegate_;
  bool dataSourceSet_ = false, delegateSet_ = false;
  std::vector<ViewControllerPtr> pages_;
  size_t current_ = 0;
  bool skipIntermediate_ = true, progressive_ = false;
  bool placing_ = false;
  double laidOutWidth_ = -1;
};

}  // namespace ui
