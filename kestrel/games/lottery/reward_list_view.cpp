/*
 * Runs a table that scrolls itself. A repeating timer moves the content offset down by kScrollStep
 * points every kScrollInterval seconds and jumps back to the top at the end; a row tap stops the
 * timer. Each row's text is asked of the weak dataSource. Both make and a layout-file load end in
 * commonInit, which needs the view already owned by a shared_ptr because it calls
 * shared_from_this.
 */
#include "kestrel/games/lottery/reward_list_view.h"

#include "platform/base/run_loop.h"
#include "platform/ui/table/table_view_cell.h"

// ---- RewardListView ----------------------------------------------------------------------------

std::shared_ptr<RewardListView> RewardListView::loadView() {
  return ui::Nib::instantiateLast<RewardListView>(kNibName);
}

std::shared_ptr<RewardListView> RewardListView::make(const ui::Rect& frame) {
  auto list = std::make_shared<RewardListView>(frame);
  // The table must exist before commonInit, which uses it to set the data source and delegate.
  list->rewardListView = ui::TableView::make(list->bounds());
  list->addSubview(list->rewardListView);
  list->commonInit();
  return list;
}

RewardListView::~RewardListView() {
  // Ends the timer now rather than on its next tick, when the failed weak lock would end it
  // anyway.
  if (timer_) timer_->invalidate();
}

void RewardListView::commonInit() {
  auto self = std::static_pointer_cast<RewardListView>(shared_from_this());
  rewardListView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  rewardListView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  rewardListView->layer()->setBorderColor(ui::Color::lightGray());
  rewardListView->layer()->setBorderWidth(1);
  rewardListView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  setAutoScroll(true);
}

void RewardListView::setAutoScroll(bool on) {
  autoScroll_ = on;
  if (on) starAnimation();
}

void RewardListView::setShowSeperator(bool on) {
  showSeperator_ = on;
  if (on) rewardListView->setSeparatorInset(ui::EdgeInsets());
}

void RewardListView::starAnimation() {
  // Ending any earlier timer first keeps at most one ticking, so repeated calls do not speed up
  // the scroll.
  stopAnimation();
  std::weak_ptr<RewardListView> weak = std::static_pointer_cast<RewardListView>(shared_from_this());
  // Weak capture: the timer does not keep the view alive.
  timer_ = base::Timer::scheduled(kScrollInterval, true, [weak](base::Timer& timer) {
    if (auto self = weak.lock()) {
      self->step();
    } else {
      timer.invalidate();
    }
  });
  // The winners scroll by on their own: the part of a still screen that redraws.
  layer()->setRedrawsByDesign(true);
}

void RewardListView::stopAnimation() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  layer()->setRedrawsByDesign(false);
}

void RewardListView::step() {
  auto offset = rewardListView->contentOffset();
  double height = rewardListView->bounds().size.height;
  if (rewardListView->contentSize().height > offset.y + height) {
    rewardListView->setContentOffset(ui::Point(offset.x, offset.y + kScrollStep));
  } else {
    rewardListView->setContentOffset(ui::Point(offset.x, 0));
  }
}

ui::TableViewCellPtr RewardListView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell("cell");
  // Cells share the "cell" reuse identifier; a new one is made only when none is free.
  if (!cell) cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "cell");
  cell->setSeparatorInset(ui::EdgeInsets());
  cell->setBackgroundColor(ui::Color::clear());
  std::optional<std::string> text;
  if (auto source = dataSource.lock()) text = source->itemStrForRewardAtRow(path.row);
  cell->textLabel()->setText(text.value_or(kPlaceholderRow));
  return cell;
}
