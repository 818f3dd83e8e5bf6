/*
 * Adds paging at the bottom of a list. RefreshControl must be built through make, which puts it in
 * a shared pointer first and only then calls setup. setup records the list, registers offset and
 * content-size observers that reach the control through weak pointers, and adds a LoadMoreView
 * footer to the list. Scrolling past the end calls startLoadMoreRefreshing, which shows the
 * spinner and runs the start callback. The owner then calls one of the end or reset methods, which
 * set isLoading_, noMoreDataForLoaded_ and isLoadMoreRefreshed_. Those three flags decide what
 * offsetChanged and sizeChanged do next.
 */
#include "kestrel/uikit/refresh/refresh_control.h"

#include <cmath>

#include "kestrel/core/skin/configuration.h"
#include "platform/ui/collection/collection_view.h"

// ---- LoadMoreView ------------------------------------------------------------------------

LoadMoreView::LoadMoreView(const ui::Rect& frame) : ui::View(frame) { setBackgroundColor(ui::Color::clear()); }

std::shared_ptr<LoadMoreView> LoadMoreView::make(const ui::Rect& frame) {
  return std::make_shared<LoadMoreView>(frame);
}

// The button is built once and fills the footer's bounds as they are at the first read. It stays
// hidden until showButton reveals it. Its tap handler holds the footer weakly, so the button does
// not keep the footer alive.
const std::shared_ptr<ui::Button>& LoadMoreView::loadMoreButton() {
  if (!button_) {
    button_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(ui::Point(), bounds().size));
    button_->titleLabel()->setFont(ui::Font::system(13));
    // button_ is already set at this point, so the loadMoreButton call inside resetButtonLook
    // returns it instead of building a second button.
    resetButtonLook();
    button_->setHidden(true);
    std::weak_ptr<LoadMoreView> weak = std::static_pointer_cast<LoadMoreView>(shared_from_this());
    button_->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->loadMoreButtonClicked();
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(button_);
  }
  return button_;
}

// The spinner sits a third of the way across and halfway down the footer. For a 320 x 30 footer
// its centre is about (106.7, 15). Because it hides when stopped, endLoading alone removes it from
// view.
const std::shared_ptr<ui::ActivityIndicatorView>& LoadMoreView::activityIndicatorView() {
  if (!spinner_) {
    spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    spinner_->setHidesWhenStopped(true);
    spinner_->setCenter(ui::Point(bounds().size.width / 3, bounds().size.height / 2));
    addSubview(spinner_);
  }
  return spinner_;
}

void LoadMoreView::resetButtonLook() {
  auto& button = loadMoreButton();
  button->setBackgroundColor(ui::Color::clear());
  button->setTitleColor(ui::Color::white(0.081), ui::ControlState::Normal);
}

// enabled only switches touch handling on or off. The button's look stays as it was, so an
// untappable caption looks the same as a tappable one.
void LoadMoreView::showButton(const std::string& title, bool enabled) {
  auto& button = loadMoreButton();
  button->setHidden(false);
  button->setUserInteractionEnabled(enabled);
  button->setTitle(title, ui::ControlState::Normal);
}

// While loading, the caption cannot be tapped, so a tap cannot trigger the no-more callback in the
// middle of a load.
void LoadMoreView::startLoading() {
  showButton(kLoadingTitle, false);
  activityIndicatorView()->startAnimating();
}

void LoadMoreView::endLoading() {
  showButton(kIdleTitle, false);
  activityIndicatorView()->stopAnimating();
}

void LoadMoreView::configuraNothingMoreWithMessage(const std::string& message) { showButton(message, false); }

// Keeps the button's y and height and centres it at 200 points wide. A 320-point footer puts it at
// x = 60.
void LoadMoreView::configuraNothingMoreWithRefreshButtonAndMessage(const std::string& message) {
  showButton(message, true);
  auto& button = loadMoreButton();
  button->setBackgroundColor(ui::Color::white());
  button->setTitleColor(Configuration::mainTintColor(), ui::ControlState::Normal);
  auto frame = button->frame();
  button->setFrame(ui::Rect((bounds().size.width - 200) / 2, frame.origin.y, 200, frame.size.height));
}

void LoadMoreView::configuraManualStateWithMessage(const std::string& message) { showButton(message, true); }

// A null button is ignored. The new button takes the old button's frame and is inserted at the
// back of the footer's subviews. Its taps are not connected to clicked_ here.
void LoadMoreView::setupCustomLoadMoreButton(const std::shared_ptr<ui::Button>& button) {
  if (!button) return;
  auto old = loadMoreButton();
  button->setFrame(old->frame());
  old->removeFromSuperview();
  button_ = button;
  insertSubview(button, 0);
}

void LoadMoreView::loadMoreButtonClicked() {
  if (clicked_) clicked_();
}

// ---- RefreshControl ----------------------------------------------------------------------

std::shared_ptr<RefreshControl> RefreshControl::make(const std::shared_ptr<ui::ScrollView>& scrollView,
                                                     std::function<void()> didStart) {
  // The constructor is private, so the control is put into a shared pointer before setup runs.
  // This order is required because setup's observers capture weak_from_this, which would be empty
  // before that point and would never reach the control.
  std::shared_ptr<RefreshControl> control(new RefreshControl());
  control->start_ = std::move(didStart);
  control->setup(scrollView);
  return control;
}

// If the list is already gone, scrollView() returns null and the observers are not removed.
RefreshControl::~RefreshControl() {
  start_ = nullptr;
  isLoading_ = false;
  removeObserverWithScrollView(scrollView());
}

void RefreshControl::setup(const std::shared_ptr<ui::ScrollView>& scrollView) {
  scrollView_ = scrollView;
  if (!scrollView) return;
  // The bottom inset is the list's current bottom inset plus 20. A list with a bottom inset of 0
  // stores 20, so the load-more inset becomes 20 + 30 = 50.
  originalBottomInset_ = scrollView->contentInset().bottom + 20;
  isLoading_ = false;
  configuraObserverWithScrollView(scrollView);
  // The footer is built here, after scrollView_ is set, so its frame is taken from the list's
  // size.
  scrollView->addSubview(loadMoreView());
}

const std::shared_ptr<LoadMoreView>& RefreshControl::loadMoreView() {
  if (!loadMoreView_) {
    auto list = scrollView();
    double width = list ? list->bounds().size.width : 0;
    double height = list ? list->frame().size.height : 0;
    // When built from setup, originalTopInset_ is still 0. The footer therefore starts at the
    // list's frame height, just below the visible area, until sizeChanged moves it under the last
    // row.
    ui::Rect frame(0, height - originalTopInset_, width, kFooterHeight);
    bool collection = false;
    if (auto grid = std::dynamic_pointer_cast<ui::CollectionView>(list)) {
      if (auto flow = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(grid->collectionViewLayout())) {
        // In a collection with a flow layout, the footer is narrowed by twice the line spacing. It
        // is then centred, and its x is finally forced to -10. For width 320 and spacing 10, the
        // footer is 300 wide and ends at x = -10.
        frame.size.width -= 2 * flow->minimumLineSpacing();
      }
      collection = true;
    }
    loadMoreView_ = LoadMoreView::make(frame);
    loadMoreView_->setCenter(ui::Point(width / 2, loadMoreView_->center().y));
    if (collection) {
      auto f = loadMoreView_->frame();
      loadMoreView_->setFrame(ui::Rect(-10, f.origin.y, f.size.width, f.size.height));
    }
    std::weak_ptr<RefreshControl> weak = weak_from_this();
    // A tap on the footer's button reaches buttonBlock_ only in the no-more state. In every other
    // state the tap does nothing.
    loadMoreView_->setLoadMoreButtonClickedOperationBlock([weak] {
      auto self = weak.lock();
      if (self && self->noMoreDataForLoaded_ && self->buttonBlock_) self->buttonBlock_();
    });
  }
  return loadMoreView_;
}

void RefreshControl::setNoMoreDataForLoaded(bool noMore) {
  noMoreDataForLoaded_ = noMore;
  // Reads loadMoreView(), so the footer is built if it does not exist yet.
  if (!noMore) loadMoreView()->resetButtonLook();
}

void RefreshControl::setHidden(bool hidden) {
  hidden_ = hidden;
  loadMoreView()->setHidden(hidden);
}

// Clearing the no-more state before the callback runs means the callback starts from a plain
// caption. isLoading_ is set first, so offsetChanged will not start a second load meanwhile.
void RefreshControl::startLoadMoreRefreshing() {
  isLoading_ = true;
  setNoMoreDataForLoaded(false);
  loadMoreView()->startLoading();
  if (start_) start_();
}

void RefreshControl::endLoadMoreRefresing() {
  isLoading_ = false;
  loadMoreView()->endLoading();
}

// Sets the no-more state, which stops offsetChanged from asking for more. It also switches
// sizeChanged to placing the footer 10 points below the content.
void RefreshControl::endMoreOverWithMessage(const std::string& message) {
  isLoading_ = false;
  noMoreDataForLoaded_ = true;
  setScrollViewContentInsetForNoLoadMore();
  loadMoreView()->endLoading();
  loadMoreView()->configuraNothingMoreWithMessage(message);
}

void RefreshControl::endMoreOverWithRefreshButtonAndMessage(const std::string& message) {
  isLoading_ = false;
  noMoreDataForLoaded_ = true;
  setScrollViewContentInsetForNoLoadMore();
  loadMoreView()->endLoading();
  loadMoreView()->configuraNothingMoreWithRefreshButtonAndMessage(message);
}

void RefreshControl::resetLoadMoreStatus(bool enabled) {
  setNoMoreDataForLoaded(!enabled);
  // A load under way no longer counts (a new first page is asked for): its spinner stops with
  // it, or it would turn for ever, unseen below the list, waking the screen every frame.
  if (isLoading_ && enabled) loadMoreView()->activityIndicatorView()->stopAnimating();
  isLoading_ = !enabled;
  isLoadMoreRefreshed_ = enabled;
}

// Leaves the other insets as they are. With originalBottomInset_ at 20, the bottom inset becomes
// 50.
void RefreshControl::setScrollViewContentInsetForLoadMore() {
  auto list = scrollView();
  if (!list) return;
  auto inset = list->contentInset();
  inset.bottom = originalBottomInset_ + kFooterHeight;
  setScrollViewContentInset(inset);
}

void RefreshControl::setScrollViewContentInsetForNoLoadMore() { setScrollViewContentInsetForLoadMore(); }

// The 0.3-second animation starts from the current state and still allows touches. It holds the
// list weakly, so a list that goes away before the animation runs is skipped.
void RefreshControl::setScrollViewContentInset(const ui::EdgeInsets& insets) {
  std::weak_ptr<ui::ScrollView> weak = scrollView_;
  ui::View::animate(0.3, 0, ui::AnimationOption::AllowUserInteraction | ui::AnimationOption::BeginFromCurrentState,
                    [weak, insets] {
                      if (auto list = weak.lock()) list->setContentInset(insets);
                    });
}

void RefreshControl::configuraObserverWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView) {
  if (!scrollView) return;
  std::weak_ptr<RefreshControl> weak = weak_from_this();
  // Both observers capture the control weakly, so the list's observers do not keep the control
  // alive. Their ids are kept so that removeObserverWithScrollView can take them off.
  offsetObserver_ = scrollView->observeContentOffset([weak](const ui::Point&, const ui::Point& now) {
    if (auto self = weak.lock()) self->offsetChanged(now);
  });
  sizeObserver_ = scrollView->observeContentSize([weak](const ui::Size&, const ui::Size& now) {
    if (auto self = weak.lock()) self->sizeChanged(now);
  });
}

void RefreshControl::removeObserverWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView) {
  if (!scrollView) return;
  if (offsetObserver_) scrollView->removeObserver(offsetObserver_);
  if (sizeObserver_) scrollView->removeObserver(sizeObserver_);
  // The ids are reset to 0, so a second removal skips both removeObserver calls.
  offsetObserver_ = sizeObserver_ = 0;
}

void RefreshControl::offsetChanged(const ui::Point& offset) {
  auto list = scrollView();
  if (!list) return;
  // The offset is truncated to whole points. Any y below 1, meaning at the top or pulled down,
  // never asks for a page.
  long y = static_cast<long>(std::trunc(offset.y));
  if (!isLoadMoreRefreshed_ || y < 1) return;
  // Rows that do not fill the list have no end to scroll past (the footer hides under them): an
  // offset moved there by a change of inset or layout, not by the user, asks for no next page.
  if (list->contentSize().height < list->frame().size.height) return;
  // reach is the bottom of the visible area plus the bottom inset, and distance is how far that
  // goes past the content. For example, y = 500, height 600 and inset 50 give reach 1150. With
  // content 1100 the distance is 50, which is more than 30, so a load starts.
  float reach = static_cast<float>(static_cast<double>(y) + list->bounds().size.height + list->contentInset().bottom);
  double distance = static_cast<double>(reach) - list->contentSize().height;
  if (distance > kTriggerDistance && isLoadMoreRefreshed_ && !isLoading_ && !noMoreDataForLoaded_) {
    startLoadMoreRefreshing();
  }
}

void RefreshControl::sizeChanged(const ui::Size& size) {
  auto list = scrollView();
  if (!list) return;
  auto& footer = loadMoreView();
  double height = size.height;
  auto frame = footer->frame();
  // With paging off or nothing more to load, the footer moves to 10 points below the content, but
  // only when the content reaches the list's height minus the top inset. Shorter content leaves
  // the footer where it was.
  if (!isLoadMoreRefreshed_ || noMoreDataForLoaded_) {
    if (height >= list->frame().size.height - originalTopInset_) {
      footer->setFrame(ui::Rect(frame.origin.x, height + 10, frame.size.width, frame.size.height));
    }
  } else {
    // While paging, the footer sits right at the content's end and the bottom inset grows by the
    // footer's height so the footer can be scrolled into view.
    footer->setFrame(ui::Rect(frame.origin.x, height, frame.size.width, frame.size.height));
    setScrollViewContentInsetForLoadMore();
  }
  // This runs on every content-size change and hides the footer whenever the rows are shorter than
  // the list.
  footer->setHidden(list->contentSize().height < list->frame().size.height);
}
