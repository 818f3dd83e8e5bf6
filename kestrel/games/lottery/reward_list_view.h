/*
 * Declares the view, its scroll constants and the RewardListDataSource it asks for each row's
 * text; the view serves as its own table data source and delegate.
 */
#pragma once
// The winners' list of a lottery, scrolling by itself until a row is tapped (its layout file
// is registered by registerLotteryAlertNibs). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/nib.h"
#include "platform/ui/table/table_view.h"

namespace base {
class Timer;
}

class RewardListDataSource {
 public:
  virtual ~RewardListDataSource() = default;
  // The default has no text for any row, so a source that does not override it, or one that is
  // gone, leaves every row on kPlaceholderRow.
  virtual std::optional<std::string> itemStrForRewardAtRow(long row) { (void)row; return std::nullopt; }
};

class RewardListView : public ui::View,
                       public ui::NibObject,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate {
 public:
  static constexpr const char* kNibName = "RewardListView";
  static constexpr const char* kPlaceholderRow = "dfldjfldjfdljfdljf";
  // With kRowHeight this gives 2,999,970 points of content; at 0.3 points per 0.065 s (about 4.6
  // points a second) step needs roughly 7.5 days to reach the end and wrap.
  static constexpr long kRows = 99999;
  static constexpr double kRowHeight = 30;
  static constexpr double kScrollInterval = 0.065;
  static constexpr double kScrollStep = 0.3;

  // The last object of the layout file.
  static std::shared_ptr<RewardListView> loadView();
  // For code-built lists; a layout-file view reaches the same commonInit through awakeFromNib.
  static std::shared_ptr<RewardListView> make(const ui::Rect& frame);
  explicit RewardListView(const ui::Rect& frame) : ui::View(frame) {}
  ~RewardListView() override;
  void awakeFromNib() override { commonInit(); }
  void commonInit();

  std::shared_ptr<ui::TableView> rewardListView;
  // Weak: the list does not keep its text source alive.
  std::weak_ptr<RewardListDataSource> dataSource;
  bool autoScroll() const { return autoScroll_; }
  void setAutoScroll(bool on);
  bool showSeperator() const { return showSeperator_; }
  void setShowSeperator(bool on);
  void starAnimation();
  void stopAnimation();
  // Null while not scrolling, because stopAnimation resets it.
  const std::shared_ptr<base::Timer>& timer() const { return timer_; }

  long numberOfRowsInSection(ui::TableView&, long) override { return kRows; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  // A tap on any row stops scrolling; setAutoScroll(true) or starAnimation starts it again.
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { stopAnimation(); }

 private:
  void step();
  bool autoScroll_ = false;
  bool showSeperator_ = false;
  std::shared_ptr<base::Timer> timer_;
};
