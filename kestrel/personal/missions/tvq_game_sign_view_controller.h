#pragma once
// The daily sign-in: a sign button over a strip of rewards for consecutive days and the month as
// a calendar (Monday first) with the signed days marked and today ringed. The navigation bar is
// see-through while the page shows and restored when it goes. While a sign-in is out, the sign
// button sends nothing. A refused or failed list or sign-in ends the page's loading and shows
// the server's message (or the network fallback).
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {
class NavigationController;
}

class TVQGameSignTopView;

class TVQGameSignTopViewDelegate {
 public:
  virtual ~TVQGameSignTopViewDelegate() = default;
  virtual void topViewDidClickSignButton(TVQGameSignTopView& topView) = 0;
};

class TVQGameSignTopView : public ui::View {
 public:
  // Views are made through make, which builds their parts once the view is shared.
  static std::shared_ptr<TVQGameSignTopView> make(const ui::Rect& frame);
  explicit TVQGameSignTopView(const ui::Rect& frame) : ui::View(frame) {}
  std::weak_ptr<TVQGameSignTopViewDelegate> delegate;
  bool hasSigned() const { return hasSigned_; }
  // "button_signed" (and no touches) when signed, else "button_sign".
  void setHasSigned(bool hasSigned);
  const std::shared_ptr<ui::Button>& signButton() const { return signButton_; }
  void layoutSubviews() override;

 private:
  void build();
  bool hasSigned_ = false;
  std::shared_ptr<ui::Button> signButton_;
};

class TVQGameSignAwardItemView : public ui::View {
 public:
  static std::shared_ptr<TVQGameSignAwardItemView> make(const ui::Rect& frame);
  explicit TVQGameSignAwardItemView(const ui::Rect& frame) : ui::View(frame) {}
  void setImage(ui::ImagePtr image);
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  bool showHighlightedBridgeLine() const { return highlighted_; }
  void setShowHighlightedBridgeLine(bool highlighted);
  void layoutSubviews() override;

  std::shared_ptr<ui::ImageView> imageView;
  std::shared_ptr<ui::Label> titleLabel;
  std::shared_ptr<ui::View> bridgeLine;

 private:
  void build();
  std::string title_;
  bool highlighted_ = false;
};

// "连续签到<n>天" (the number and "天" tinted) over the clipped strip of reward items.
class TVQGameSignAwardView : public ui::View {
 public:
  static std::shared_ptr<TVQGameSignAwardView> make(const ui::Rect& frame);
  explicit TVQGameSignAwardView(const ui::Rect& frame) : ui::View(frame) {}
  long long continuousSignDays() const { return continuousSignDays_; }
  void setContinuousSignDays(long long days);
  // One item per object, each the container's width / (count - 0.25) wide.
  void setItemConfigsArray(const nlohmann::json& configs);
  void showAwardAlertWithTitle(const std::string& title, const std::string& content);
  void layoutSubviews() override;

  const std::shared_ptr<ui::Label>& topLabel() const { return topLabel_; }
  const std::shared_ptr<ui::View>& container() const { return container_; }
  std::vector<std::shared_ptr<TVQGameSignAwardItemView>> items() const;

 private:
  void build();
  void placeItems();
  long long continuousSignDays_ = 0;
  std::shared_ptr<ui::Label> topLabel_;
  std::shared_ptr<ui::View> container_;
};

// The month: seven week-day headers and one button per day in a scroll view.
class TVQGameSignView : public ui::View {
 public:
  static std::shared_ptr<TVQGameSignView> make(const ui::Rect& frame);
  explicit TVQGameSignView(const ui::Rect& frame) : ui::View(frame) {}

  const std::string& currentDateString() const { return currentDateString_; }
  // "yyyy-MM-dd": builds the month of that day.
  void setCurrentDateString(std::string date);
  const std::vector<long long>& signedDsysList() const { return signedDsysList_; }
  void setSignedDsysList(std::vector<long long> days);
  // `fisrtDayWeekDay` 1 = Sunday … 7 = Saturday.
  void setupDayLabelsWithDayCount(long dayCount, long fisrtDayWeekDay, long currentDay);
  static long daysInTheYear(long year, long month);
  // Places the day buttons: flying in the first time, at once afterwards.
  void starLayout();
  void signButtonClick(ui::Button& button);

  std::function<void(ui::Button&)> signButtonClickOperation;
  const std::vector<std::shared_ptr<ui::Button>>& dayButtons() const { return dayButtons_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  // The column (0 Monday) and row of a day's button.
  static std::pair<long, long> cellOfDay(long day, long fisrtDayWeekDay);
  double itemWidth() const;

 private:
  void build();
  std::string currentDateString_;
  std::vector<long long> signedDsysList_;
  std::vector<std::shared_ptr<ui::Button>> weekButtons_;
  std::vector<std::shared_ptr<ui::Button>> dayButtons_;
  std::vector<long> positions_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  bool laidOutOnce_ = false;
};

class TVQGameSignViewController : public ui::ViewController, public TVQGameSignTopViewDelegate {
 public:
  static constexpr double kTopHeight = 125;
  static constexpr double kAwardHeight = 100;
  static constexpr const char* kLoadFailedText = "加载数据失败\n请检查网络情况或者稍后再试";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void loadData();
  void topViewDidClickSignButton(TVQGameSignTopView& topView) override;
  void rule();
  std::shared_ptr<ui::ActivityIndicatorView> addIndicatorView();
  void hideNavigationBar();
  void showNavigationBar();

  std::shared_ptr<TVQGameSignTopView> topView() const { return topView_.lock(); }
  std::shared_ptr<TVQGameSignAwardView> awardView() const { return awardView_.lock(); }
  std::shared_ptr<TVQGameSignView> signView() const { return signView_.lock(); }
  bool viewHasAppeared() const { return viewHasAppeared_; }
  // The activity indicators still turning.
  size_t loadingCount();

 private:
  void showRewards(const nlohmann::json& reply);

  std::weak_ptr<TVQGameSignTopView> topView_;
  std::weak_ptr<TVQGameSignAwardView> awardView_;
  std::weak_ptr<TVQGameSignView> signView_;
  bool viewHasAppeared_ = false;
  bool remembered_ = false;
  std::weak_ptr<ui::NavigationController> everNavigationController_;
  ui::StatusBarStyle originalStatusBarStyle_ = ui::StatusBarStyle::Default;
  std::optional<ui::Color> originalNavigationbarTintColor_, originalNavigationbarBarTintColor_, originalBarBackgroundColor_;
};
