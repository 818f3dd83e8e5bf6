#pragma once
// The recharge entries of the flagship game: the list of four payment channels
// (TVQRechargeController with its header TVQRechargeHeaderView and rows
// TVQRechargeSupplierCell), the payment web page of the chosen channel
// (TVQRechargeCenterViewController) and the balance page (TVQBalanceViewController). The
// tools tab's home opens the list (navigationToRecharge); nothing opens the balance page.
//
// The payment page's address is the setting "recharge.base_url" (by default the pages
// service's "recharge") followed by "/?r=&game=&channel=&account=", every value
// percent-encoded. The layouts are built in code. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/table/table_view.h"

class TVQRechargeHeaderView : public ui::View {
 public:
  static constexpr double kHeight = 150;
  // The header as its layout file builds it.
  static std::shared_ptr<TVQRechargeHeaderView> viewFromNib();
  using ui::View::View;

  std::shared_ptr<ui::ImageView> rechargeBg;
  ui::ViewPtr backView;
  std::shared_ptr<ui::Label> area, count, time, label, cardName, netWorkErrorLabel;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView;

  // Waiting for the balance: the indicator spins, the card and the error are hidden.
  void startRequest();
  // The balance could not be had: the error shows, the card stays hidden.
  void setNetworkError();
  // "%02d时%02d分%02d秒".
  static std::string timeFormatted(int totalSeconds);
};

class TVQRechargeSupplierCell : public ui::TableViewCell {
 public:
  static constexpr double kCellHeight = 56;
  static double cellHeight() { return kCellHeight; }
  TVQRechargeSupplierCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuse = {});

  std::shared_ptr<ui::ImageView> icon;
  std::shared_ptr<ui::Label> title;
  // The icon by its image name and the title.
  void setImage(const std::string& imageName, const std::string& titleText);
};

class TVQRechargeController : public TVQBaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
 public:
  static constexpr const char* kTitle = "充值/余额";
  static constexpr const char* kGameType = "rk7";
  struct Channel {
    const char* icon;
    const char* title;
    const char* resource;
    const char* channel;
  };
  // The payment channels, one row each.
  static const std::vector<Channel>& channels();

  void viewDidLoad() override;
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<TVQRechargeHeaderView>& headerView() const { return headerView_; }
  void rightButtonClicked() {}

  long numberOfRowsInSection(ui::TableView&, long) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<TVQRechargeHeaderView> headerView_;
};

class TVQRechargeCenterViewController : public ActivityWebViewController {
 public:
  static constexpr const char* kTitle = "充值中心";
  static constexpr const char* kBaseAddressSetting = "recharge.base_url";
  static std::shared_ptr<TVQRechargeCenterViewController> initWithResource(std::string resource, std::string channel,
                                                                           std::string gameType);
  void viewDidLoad() override;

  std::string resource, channel, gameType;
  // The payment page's base address (the setting, else the pages service's "recharge").
  static std::string baseAddress();
  // The payment address for the values and the current account ("" when nobody is logged in).
  std::string paymentAddress() const;
};

class TVQBalanceViewController : public TVQBaseViewController {
 public:
  static constexpr const char* kTitle = "余额";
  void viewDidLoad() override;

  std::shared_ptr<ui::ImageView> coinBg;
  std::shared_ptr<ui::Label> count, time, cardName, netError1, netError2;
  std::shared_ptr<ui::ActivityIndicatorView> activity1, activity2;

  void showLoading();
  void hideLoading();
  void showNetError();
  // "%02d:%02d:%02d".
  static std::string timeFormatted(int totalSeconds);
  void rightButtonClicked() {}
};
