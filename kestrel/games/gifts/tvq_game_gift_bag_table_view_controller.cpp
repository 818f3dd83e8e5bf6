/*
 * Shows a paged list of gift bags, one TVQGameGiftBagTableViewCell per bag, and claims codes from
 * the rows. loadDataSource asks for ten bags at a time with the current account's token, and
 * showGiftBags replaces the rows with the non-null bags, stored as std::any. A row's button calls,
 * through its delegate, into getUserActivityCodeWithItem, which gates the claim per bag and
 * account, marks the entry claimed and reloads through readRowsAgain. Claims made elsewhere arrive
 * as kGiftBagReloadNotification, and updateCellWithItem matches them to rows by bag id.
 * GiftBagClaims holds the claim helpers shared with the detail page.
 */
#include "kestrel/games/gifts/tvq_game_gift_bag_table_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/network/error_domains.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/missions/tvq_task_manager.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/games/data/tvq_game_game_data_source.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_detail_view_controller.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

using GiftBag = std::shared_ptr<TVQGameGameGiftBagItem>;

std::shared_ptr<ui::Label> giftRowLabel(const ui::Rect& frame, double size, const char* hex) {
  auto label = ui::Label::make(frame);
  label->setFont(ui::Font::system(size));
  // The colour comes from a six-digit hex text, such as "333333".
  label->setTextColor(UIColorTVQUtilities::colorFromHexRGB(std::string(hex)));
  return label;
}

}  // namespace

namespace GiftBagClaims {

void showErrorText(const std::optional<base::Error>& error) {
  // When there is no error, nothing is shown.
  if (error) UIViewControllerAdditions::showHUDInWindow(failureText(*error));
}

// Only errors in the response error domain count as a refusal by the server; network failures
// cause no re-read.
bool refusedByServer(const base::Error& error) { return error.domain == kTVQResponseErrorDomain; }

RequestGate::Pass hold(RequestGate::Pass control, const std::string& bagId) {
  // Joins the caller's pass with a resource hold named by the bag id and the account, for example
  // "gift claim 42 " followed by the account. The same bag claimed by different accounts therefore
  // gets separate holds.
  return RequestGate::Pass::both(std::move(control), ControlRequest::holdResource("gift claim " + bagId + " " +
                                                                                    AskedAccount().account().value_or("")));
}

void setupNormalStatus(ui::Button& button) {
  const auto tint = Configuration::mainTintColor();
  button.setTitleColor(tint, ui::ControlState::Normal);
  button.layer()->setBorderColor(tint);
}

void setupDisableStatus(ui::Button& button) {
  button.setTitleColor(UIColorTVQUtilities::colorFromHexRGB(std::string("999999")), ui::ControlState::Normal);
  button.layer()->setBorderColor(UIColorTVQUtilities::colorFromHexRGB(std::string("dddddd")));
}

}  // namespace GiftBagClaims

// ---- Row -----------------------------------------------------------------------------------

TVQGameGiftBagTableViewCell::TVQGameGiftBagTableViewCell(ui::TableViewCellStyle style, std::string reuse)
    : BaseTableViewCell(style, std::move(reuse)) {
  // The row takes the main screen's width, not the table's width.
  const double width = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, width, kRowHeight));
  contentView()->setFrame(bounds());
  // The three labels stack at y 10, 33 and 52 and leave 110 on the right for the button.
  titleLabel = giftRowLabel(ui::Rect(15, 10, width - 110, 22), 15, "333333");
  bagCountLabel = giftRowLabel(ui::Rect(15, 33, width - 110, 18), 12, "ff7e00");
  contentLabel = giftRowLabel(ui::Rect(15, 52, width - 110, 18), 12, "999999");
  operationButton = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 80, 25, 65, 30));
  operationButton->titleLabel()->setFont(ui::Font::system(14));
  operationButton->layer()->setCornerRadius(3);
  operationButton->layer()->setBorderWidth(0.5);
  operationButton->setClipsToBounds(true);
  // Every tap goes through getCodeBtnClicked, which reads the bag the row holds at that moment.
  operationButton->addTarget(
      [this](ui::Control&, const ui::Event*) { getCodeBtnClicked(); }, ui::ControlEvent::TouchUpInside);
  for (const ui::ViewPtr& view : std::vector<ui::ViewPtr>{titleLabel, bagCountLabel, contentLabel, operationButton}) {
    contentView()->addSubview(view);
  }
}

std::shared_ptr<TVQGameGameGiftBagItem> TVQGameGiftBagTableViewCell::giftBag() const {
  // Rows hold std::any, so a row that does not hold a bag gives null here.
  const auto* bag = std::any_cast<GiftBag>(&item_);
  return bag ? *bag : nullptr;
}

void TVQGameGiftBagTableViewCell::setupNormalStatus() { GiftBagClaims::setupNormalStatus(*operationButton); }

void TVQGameGiftBagTableViewCell::setupDisableStatus() { GiftBagClaims::setupDisableStatus(*operationButton); }

void TVQGameGiftBagTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  auto bag = giftBag();
  if (!bag) return;
  titleLabel->setText(bag->title.description());
  // Left is total minus count: a total of 100 and a count of 30 show 还剩70个/100个.
  const long long left = bag->total.longLongValue() - bag->count.longLongValue();
  bagCountLabel->setText("还剩" + std::to_string(left) + "个/" + bag->total.description() + "个");
  contentLabel->setText(bag->content.description());
  // The button starts in the grey disabled style, and only the open case brings back the tint.
  setupDisableStatus();
  const char* title = "已领取";
  bool open = false;
  // Status 0 is open only while the bag is unclaimed. -1, -2 and -3 show 未开始, 已结束 and 已领完. Any
  // other status keeps 已领取 and stays disabled.
  switch (bag->card_status.longLongValue()) {
    case 0:
      open = !bag->user_get;
      if (open) title = "领取";
      break;
    case -1: title = "未开始"; break;
    case -2: title = "已结束"; break;
    case -3: title = "已领完"; break;
    default: break;
  }
  operationButton->setTitle(std::string(title), ui::ControlState::Normal);
  operationButton->setEnabled(open);
  if (open) setupNormalStatus();
}

void TVQGameGiftBagTableViewCell::getCodeBtnClicked() {
  auto bag = giftBag();
  auto target = delegate.lock();
  // The tap is dropped unless the delegate is alive and the row has both a bag and an index path.
  if (target && bag && indexPath_) target->getUserActivityCodeWithItem(bag, *this, *indexPath_);
}

// ---- List ----------------------------------------------------------------------------------

TVQGameGiftBagTableViewController::TVQGameGiftBagTableViewController(ui::TableViewStyle style)
    : TVQBasePullDownRefreshTableViewController(style) {}

TVQGameGiftBagTableViewController::~TVQGameGiftBagTableViewController() {
  // Removes the observer that viewWillAppear added.
  base::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<TVQGameGiftBagTableViewController> TVQGameGiftBagTableViewController::self() {
  return std::static_pointer_cast<TVQGameGiftBagTableViewController>(shared_from_this());
}

void TVQGameGiftBagTableViewController::viewDidLoad() {
  auto table = tableView();
  table->setRowHeight(TVQGameGiftBagTableViewCell::kRowHeight);
  table->registerClass<TVQGameGiftBagTableViewCell>(TVQGameGiftBagTableViewCell::kReuseIdentifier);
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  auto inset = table->contentInset();
  // The top inset leaves room for the tab menu, and the bottom inset is 64. The side insets stay
  // as they were.
  table->setContentInset(ui::EdgeInsets{kTabItemMenuHeight, inset.left, 64, inset.right});
  table->setScrollIndicatorInsets(ui::EdgeInsets{kTabItemMenuHeight, inset.left, 64, inset.right});
  TVQBaseTableSettings::configuraNoneSepatorLineOnFooter(*table);
  table->setBackgroundColor(ui::Color::white());
}

void TVQGameGiftBagTableViewController::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  // observing_ keeps a single observer, however many times the page appears.
  if (observing_) return;
  observing_ = true;
  std::weak_ptr<TVQGameGiftBagTableViewController> weak = self();
  base::NotificationCenter::defaultCenter().addObserver(this, kGiftBagReloadNotification, nullptr,
                                                        [weak](const base::Notification& notification) {
                                                          if (auto me = weak.lock()) me->updateCellWithItem(notification);
                                                        });
}

std::optional<std::string> TVQGameGiftBagTableViewController::loadToken() {
  // A token is returned only while an account is logged in.
  if (!AccountSession::currentIsLogin()) return std::nullopt;
  return AccountSession::currentLoginToken();
}

std::vector<GiftBag> TVQGameGiftBagTableViewController::giftBags() const {
  std::vector<GiftBag> bags;
  // Rows that do not hold a bag are skipped.
  for (const auto& row : dataSource_) {
    if (const auto* bag = std::any_cast<GiftBag>(&row)) bags.push_back(*bag);
  }
  return bags;
}

void TVQGameGiftBagTableViewController::showGiftBags(const std::any& dataSource) {
  // The rows are replaced, not appended. A reply whose dataSource is not a GiftBags list leaves
  // the table empty.
  const auto* bags = std::any_cast<TVQGameGameDataSource::GiftBags>(&dataSource);
  dataSource_.clear();
  if (bags) {
    for (const auto& bag : *bags) {
      if (bag) dataSource_.emplace_back(bag);
    }
  }
  tableView()->reloadData();
}

void TVQGameGiftBagTableViewController::loadDataSource() {
  // Ten bags per page: page 2 asks for offset 20.
  nlohmann::json parameters = {{"c", 10}, {"offset", requestCurrentPage * 10}};
  if (tabItem_ && tabItem_->gameSrc) {
    // When the tab has a game source, it is sent under both keys.
    parameters["gameSrc"] = *tabItem_->gameSrc;
    parameters["game_type"] = *tabItem_->gameSrc;
  }
  if (auto token = loadToken()) parameters["_token"] = *token;
  std::weak_ptr<TVQGameGiftBagTableViewController> weak = self();
  // The bags' claims belong to the account asked for, and to the latest load: a reply asked
  // before a login or a switch of account, or overtaken by a later load (a claim's reload after a
  // pull-down still out), is dropped (the newer load's reply follows).
  const ListPageRequest asked = listPageRequest(*this);
  TVQGameGameDataSource::shared()->getGameGiftBagListDataSourceRequestSerializer(
      BaseRequestSerializer::initRequestSerializerWithParameters(parameters, 1),
      [weak, asked](const std::shared_ptr<BaseResponseSerialization>& result, const std::optional<base::Error>& error) {
        auto me = weak.lock();
        // Replies that listReplyHolds rejects are dropped before they touch the rows or the
        // refresh state.
        if (!me || !listReplyHolds(*me, asked)) return;
        if (error) {
          UIViewControllerAdditions::showHUD(*me, failureText(*error), true);
        } else if (result) {
          me->showGiftBags(result->dataSource);
        }
        // The pull-down ends on every reply that is kept, whether it is an error or not.
        me->endPullDownRefreshing();
        // A list that could not load says so, with a tap to load again; an empty one shows nothing.
        if (error && me->dataSource_.empty()) {
          UIViewControllerAdditions::showNetFailedView(*me, me->pullDownAgain());
        } else if (!error) {
          UIViewControllerAdditions::hideNetFailedView(*me);
        }
      });
}

ui::TableViewCellPtr TVQGameGiftBagTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameGiftBagTableViewCell>(
      table.dequeueReusableCell(TVQGameGiftBagTableViewCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<TVQGameGiftBagTableViewCell>();
  // The delegate is set again on every dequeue, so a reused cell always calls this list.
  cell->delegate = std::static_pointer_cast<TVQGameGiftBagTableViewCellDelegate>(self());
  // An index outside the rows leaves the cell as it was.
  if (indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource_.size())) {
    cell->setupItem(dataSource_[static_cast<size_t>(indexPath.row)], indexPath);
  }
  return cell;
}

void TVQGameGiftBagTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return;
  const auto* bag = std::any_cast<GiftBag>(&dataSource_[static_cast<size_t>(indexPath.row)]);
  if (!bag) return;
  selectedIndexPath_ = indexPath;
  // The detail page gets the same shared entry, so a claim made there changes this row's object.
  pushNewController(TVQGameGiftBagDetailViewController::initWithGiftBagDetailItem(*bag));
}

void TVQGameGiftBagTableViewController::getUserActivityCodeWithItem(const GiftBag& item, TVQGameGiftBagTableViewCell& cell,
                                                                    const ui::IndexPath& indexPath) {
  auto token = loadToken();
  std::weak_ptr<TVQGameGiftBagTableViewController> weak = self();
  if (!token) {
    TVQGameCommon::checkLoginStatusCompletion(
        [weak](bool logined) {
          auto me = weak.lock();
          if (!me) return;
          // The claim is not repeated: the refreshed rows carry the new account's claims.
          if (logined) return me->startPullDownRefreshing();
          UIViewControllerAdditions::showHUD(*me, "请先登录", true);
        },
        self());
    return;
  }
  // The spinner lets touches through: a claim still out takes no second tap.
  auto pass = GiftBagClaims::hold(ControlRequest::hold(*tableView(), item->giftBagId.description()),
                                  item->giftBagId.description());
  if (!pass) return;
  nlohmann::json parameters = {{"card_id", item->giftBagId.description()}, {"_token", *token}};
  UIViewControllerAdditions::startLoadingHUDWithText(*this, "领取中...", true);
  auto me = self();
  // The tapped row is held strongly so that the reply can redraw it.
  auto tapped = std::static_pointer_cast<TVQGameGiftBagTableViewCell>(cell.shared_from_this());
  AskedAccount claimant;
  TVQGameGameDataSource::shared()->getGameUserActivateCodeDataSourceRequestSerializer(
      BaseRequestSerializer::initRequestSerializerWithParameters(parameters, 1),
      [me, item, tapped, indexPath, pass, claimant](const std::shared_ptr<BaseResponseSerialization>&,
                                          const std::optional<base::Error>& error) {
        pass.release();
        UIViewControllerAdditions::stopLoadingHUD(*me);
        if (error) {
          GiftBagClaims::showErrorText(error);
          // Refused (claimed already, none left): the rows are read again and show the bag as
          // the server holds it, with its count.
          if (GiftBagClaims::refusedByServer(*error) && ReplyPage::askedAccountIsCurrent()) me->readRowsAgain();
          return;
        }
        // A claim answered after an account switch is that account's: its mission is reported
        // for it, and the rows now shown to another account stay as they are.
        if (!ReplyPage::askedAccountIsCurrent()) return TVQTaskManager::doTaskWithActionName("custom_get_gift", claimant);
        // The entry is marked claimed, so any cell that shows it later draws it as claimed.
        item->user_get = true;
        // The tapped row shows the claim at once, unless it shows another bag by now.
        if (tapped->giftBag() == item) tapped->setupItem(item, indexPath);
        showGetCodeSuccessAlertView();
        TVQTaskManager::doTaskWithActionName("custom_get_gift", claimant);
        // The rows are read again so that counts and claims come from the server.
        me->readRowsAgain();
      });
}

void TVQGameGiftBagTableViewController::updateCellWithItem(const base::Notification& notification) {
  // A notification without a bag in "item" is ignored.
  auto claimed = notification.value<GiftBag>("item");
  if (!claimed) return;
  // The list's entry of the same bag, by its id: the rows may have been reloaded since a row
  // was selected.
  bool held = false;
  for (size_t row = 0; row < dataSource_.size(); ++row) {
    const auto* bag = std::any_cast<GiftBag>(&dataSource_[row]);
    // Rows are matched by the text of their id, and rows without an id are skipped. Every row with
    // the same id is updated.
    if (!bag || !*bag || (*bag)->giftBagId.isNil() || (*bag)->giftBagId.description() != claimed->giftBagId.description()) continue;
    (*bag)->user_get = claimed->user_get;
    // The row's code is replaced only when the notification carries one.
    if (!claimed->code.isNil()) (*bag)->code = claimed->code;
    auto indexPath = ui::IndexPath::forRow(static_cast<long>(row), 0);
    // Only cells on screen are redrawn; the others draw the updated entry at their next setupItem.
    if (auto cell = std::dynamic_pointer_cast<TVQGameGiftBagTableViewCell>(tableView()->cellForRowAtIndexPath(indexPath))) {
      cell->setupItem(*bag, indexPath);
    }
    held = true;
  }
  // A reload is asked only when some row matched.
  if (held) readRowsAgain();
}

void TVQGameGiftBagTableViewController::readRowsAgain() {
  // The rows asked again after a claim are a new generation: a load still out from before it (a
  // pull-down) would show the bag unclaimed, with the count before it.
  ++listGeneration;
  loadDataSource();
}

void TVQGameGiftBagTableViewController::showGetCodeSuccessAlertView() {
  auto window = ui::Application::shared()->keyWindow();
  if (!window) return;
  // The whole-window overlay is a button, so a tap anywhere removes it early.
  auto overlay = ui::Button::make(ui::ButtonType::Custom, window->bounds());
  overlay->setBackgroundColor(ui::Color(0, 0, 0, 0.6));
  auto picture = ui::Image::named("icon_gift_get");
  auto icon = std::make_shared<ui::ImageView>(picture);
  icon->setCenter(ui::Point(overlay->bounds().width() / 2, overlay->bounds().height() / 2));
  overlay->addSubview(icon);
  std::weak_ptr<ui::Button> weak = overlay;
  overlay->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto view = weak.lock()) view->removeFromSuperview();
      },
      ui::ControlEvent::TouchUpInside);
  window->addSubview(overlay);
  // Otherwise it removes itself after kOverlayDuration. The weak reference makes a second removal
  // do nothing.
  base::RunLoop::main().after(kOverlayDuration, [weak] {
    if (auto view = weak.lock()) view->removeFromSuperview();
  });
}
