#pragma once
// The token settings page "琉光密保锁": the token's serial, the device time corrected by the
// token's clock offset (a tap corrects the offset against the server), the unbind help page
// of the token service, and the switches that bind the token to the current passport and
// turn the trade lock over, each behind the passport session check.
//
// Cells: TVQBindCell (a switch row with a detail text whose help address is a link),
// TVQTimeCell (the corrected time), TVQUnbindCell ("前往官网解绑"). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/table/table_view.h"

class TVQLoginVerifyAlertView;

class TVQBindCellDelegate {
 public:
  virtual ~TVQBindCellDelegate() = default;
  virtual void didSelectedLink(const std::optional<std::string>& url) = 0;
};

class TVQBindCell : public ui::TableViewCell {
 public:
  static constexpr double kCellHeight = 70;
  static double cellHeight() { return kCellHeight; }
  static std::shared_ptr<TVQBindCell> make();
  TVQBindCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "TVQBindCellID") {}

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& detailTitleLabel() const { return detailTitleLabel_; }
  const std::shared_ptr<ui::Switch>& mySwitch() const { return mySwitch_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& testActivityIndicator() const { return testActivityIndicator_; }
  void setDelegate(std::weak_ptr<TVQBindCellDelegate> delegate) { delegate_ = std::move(delegate); }
  void setSwitchBlock(std::function<void(ui::Switch&)> block) { switchBlock_ = std::move(block); }

  // The words in the switch's place while its state is not known.
  static constexpr const char* kUnknownText = "状态未知";
  // Loading hides the switch behind a spinner; a state not known (nothing in `switchOn`) hides it
  // behind kUnknownText, whose tap runs the unknown block (the page reads the state again).
  void setTitle(const std::string& title, const std::string& detail, bool loading, std::optional<bool> switchOn);
  void setUnknownBlock(std::function<void()> block) { unknownBlock_ = std::move(block); }
  const std::shared_ptr<ui::Button>& unknownButton() const { return unknownButton_; }
  void mySwithClicked(ui::Switch& sender);
  void handleTapGestureRecognizer();
  void layoutSubviews() override;

 private:
  // Shows the detail text, the unbind location in the link colour.
  void showDetail();
  std::string detail_;
  void build();
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> detailTitleLabel_;
  std::shared_ptr<ui::Switch> mySwitch_;
  std::shared_ptr<ui::ActivityIndicatorView> testActivityIndicator_;
  std::shared_ptr<ui::Button> unknownButton_;
  std::weak_ptr<TVQBindCellDelegate> delegate_;
  std::function<void(ui::Switch&)> switchBlock_;
  std::function<void()> unknownBlock_;
};

class TVQTimeCell : public ui::TableViewCell {
 public:
  static constexpr double kCellHeight = 48;
  static double cellHeight() { return kCellHeight; }
  static std::shared_ptr<TVQTimeCell> make();
  TVQTimeCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "TVQTimeCellID") {}

  const std::shared_ptr<ui::Label>& dateLabel() const { return dateLabel_; }
  // Seconds since 1970.
  void setTimeText(double date);
  // "yyyy-MM-dd HH:mm" (the calendar year).
  static std::string timeString(double date);

 private:
  std::shared_ptr<ui::Label> dateLabel_;
};

class TVQUnbindCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "TVQUnbindCellIdentifier";
  TVQUnbindCell();
  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

 private:
  std::shared_ptr<ui::ImageView> avatarImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
};

class TVQSecretViewController : public TVQBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public TVQBindCellDelegate {
 public:
  // Sections: 0 the bind and trade switches, 1 the time and unbind rows.
  static constexpr long kSwitchSection = 0;
  static constexpr long kTokenSection = 1;

  // The unbind help page on the token service's host, and the same without its scheme.
  static std::string unbindAddress();
  static std::string unbindLocation();

  void getStatus();
  // The serial of the token held, or that it is still being fetched.
  void showSerial();
  void fixTime();
  void navigateToWeb();
  void didSelectedLink(const std::optional<std::string>& url) override;
  void handleBind();
  void handleTrade();
  void bind();
  void unbind();
  void trade(bool on);
  void reloadBingStatus(bool binding);
  void reloadTradingStatus(bool trading);
  void validationSesstionIDCompletion(std::function<void(bool)> block);

  bool bindStatus() const { return bindStatus_; }
  bool tradeStatus() const { return tradeStatus_; }
  bool statusKnown() const { return statusKnown_; }
  bool isBinding() const { return isBinding_; }
  bool isTrading() const { return isTrading_; }
  const std::shared_ptr<TVQLoginVerifyAlertView>& alert() const { return alert_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::Label>& snLabel() const { return snLabel_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Shown again for another account: its switches are asked again for it.
  void reloadForAccount() override;
  void viewWillLayoutSubviews() override;

  long numberOfSections(ui::TableView&) override { return 2; }
  long numberOfRowsInSection(ui::TableView&, long) override { return 2; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return 12; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  std::vector<std::string> titleArray_;
  std::vector<std::string> detailTitleArray_;
  bool bindStatus_ = false;
  bool tradeStatus_ = false;
  bool isBinding_ = false;
  bool isTrading_ = false;
  std::shared_ptr<TVQLoginVerifyAlertView> alert_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> snLabel_;
  // Whether a status was answered since the page was built.
  bool statusShown_ = false;
  // Whether the two flags were read (or set by an answer) for the current account, on this page
  // or before it (TVQAuthTokenManager::lastReadStatus).
  bool statusKnown_ = false;
  // The flags last read for the current account, or none known.
  void showLastRead();
};
