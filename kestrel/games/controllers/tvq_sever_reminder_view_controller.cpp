#include "kestrel/games/controllers/tvq_sever_reminder_view_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/push/tvq_push_manager.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/bar_button_items.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/games/data/tvq_game_server_reminder_data_source.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/window/screen.h"

namespace {

using Reminder = TVQSeverReminderViewController;

constexpr double kZoneShare = 0.36;

ui::Color reminderGrey() { return ui::Color::rgb255(240, 240, 240); }

std::shared_ptr<ui::Label> reminderLabel(const ui::Rect& frame, double size, const char* colour) {
  auto label = ui::Label::make(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(UIColorTVQUtilities::colorFromHexRGB(std::string(colour)));
  return label;
}

std::string text(const ModelValue& value) { return value.description(); }

void applyLook(ui::Label& label, const Reminder::StateLook& look) {
  label.setText(look.text);
  label.setTextColor(UIColorTVQUtilities::colorFromHexRGB(look.colour.empty() ? std::nullopt
                                                                                : std::optional<std::string>(look.colour)));
}

// The screen's layout: the header (added by the screen when its view loads), the zone list on
// the left and the server list on the right.
std::vector<ui::ViewPtr> buildReminderScreen(const std::shared_ptr<ui::Responder>& owner) {
  auto screen = ui::Screen::main().bounds().size;
  const double width = screen.width;
  const double height = screen.height - 64;
  auto root = ui::View::make(ui::Rect(0, 0, width, height));
  root->setBackgroundColor(reminderGrey());
  auto header = ui::View::make(ui::Rect(0, 0, width, Reminder::kHeaderHeight));
  header->setBackgroundColor(ui::Color::white());
  header->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  header->addSubview(reminderLabel(ui::Rect(15, 8, 120, 18), 13, "999999"));
  std::dynamic_pointer_cast<ui::Label>(header->subviews().back())->setText("我的区服");
  auto selected = ui::View::make(ui::Rect(15, 30, width - 60, 24));
  auto name = reminderLabel(ui::Rect(0, 0, width - 140, 24), 16, "333333");
  auto status = reminderLabel(ui::Rect(width - 135, 0, 60, 24), 14, "999999");
  status->setTextAlignment(ui::TextAlignment::Right);
  selected->addSubview(name);
  selected->addSubview(status);
  selected->setHidden(true);
  header->addSubview(selected);
  auto none = reminderLabel(ui::Rect(15, 30, width - 60, 24), 14, "999999");
  none->setText("还没有选择区服，请在下方选择");
  header->addSubview(none);
  auto indicator = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::Gray);
  indicator->setCenter(ui::Point(width - 25, Reminder::kHeaderHeight / 2));
  indicator->setHidesWhenStopped(true);
  header->addSubview(indicator);
  auto line = ui::View::make(ui::Rect(0, Reminder::kHeaderHeight - 0.5, width, 0.5));
  line->setBackgroundColor(UIColorTVQUtilities::colorFromHexRGB(std::string("c0c0c0")));
  header->addSubview(line);

  const double top = Reminder::kHeaderHeight + 8;
  const double zoneWidth = std::floor(width * kZoneShare);
  auto zones = ui::TableView::make(ui::Rect(0, top, zoneWidth, height - top));
  zones->setBackgroundColor(reminderGrey());
  zones->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  auto servers = ui::TableView::make(ui::Rect(zoneWidth, top, width - zoneWidth, height - top));
  servers->setBackgroundColor(ui::Color::white());
  for (const auto& table : {zones, servers}) {
    table->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
    root->addSubview(table);
  }
  auto zoneLoading = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::Gray);
  auto serverLoading = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::Gray);
  zoneLoading->setCenter(zones->center());
  serverLoading->setCenter(servers->center());
  for (const auto& spinner : {zoneLoading, serverLoading}) {
    spinner->setHidesWhenStopped(true);
    root->addSubview(spinner);
  }

  if (auto page = std::dynamic_pointer_cast<Reminder>(owner)) {
    page->headerView = header;
    page->selectedView = selected;
    page->noSelectedLabel = none;
    page->name = name;
    page->status = status;
    page->zoneTableView = zones;
    page->serverTableView = servers;
    page->userGameServerLoading = indicator;
    page->zoneListLoading = zoneLoading;
    page->serverListLoading = serverLoading;
    page->setView(root);
  }
  return {root};
}

template <class Cell>
ui::Nib::Builder rowBuilder(double width, std::function<void(Cell&, double)> fill) {
  return [width, fill](const std::shared_ptr<ui::Responder>&) {
    auto cell = std::make_shared<Cell>(ui::TableViewCellStyle::Default,
                                       UITableViewCellTVQUtilities::getReuseIdentifier<Cell>());
    cell->setFrame(ui::Rect(0, 0, width, Cell::cellHeight()));
    cell->contentView()->setFrame(cell->bounds());
    fill(*cell, width);
    return std::vector<ui::ViewPtr>{cell};
  };
}

}  // namespace

void registerServerReminderNibs() {
  const double width = ui::Screen::main().bounds().width();
  const double zoneWidth = std::floor(width * kZoneShare);
  ui::Nib::registerBuilder(Reminder::kNibName, buildReminderScreen);
  ui::Nib::registerBuilder("TVQGameZoneCellTableViewCell",
                           rowBuilder<TVQGameZoneCellTableViewCell>(zoneWidth, [](auto& cell, double w) {
                             cell.name = reminderLabel(ui::Rect(15, 0, w - 20, 45), 15, "666666");
                             cell.redLine = ui::View::make(ui::Rect(0, 12, 3, 21));
                             cell.redLine->setBackgroundColor(UIColorTVQUtilities::colorFromHexRGB(std::string("d52114")));
                             cell.contentView()->addSubview(cell.name);
                             cell.contentView()->addSubview(cell.redLine);
                           }));
  ui::Nib::registerBuilder("TVQGameServerTableViewCell",
                           rowBuilder<TVQGameServerTableViewCell>(width - zoneWidth, [](auto& cell, double w) {
                             cell.name = reminderLabel(ui::Rect(15, 0, w - 95, 45), 15, "333333");
                             cell.status = reminderLabel(ui::Rect(w - 75, 0, 60, 45), 14, "999999");
                             cell.status->setTextAlignment(ui::TextAlignment::Right);
                             cell.contentView()->addSubview(cell.name);
                             cell.contentView()->addSubview(cell.status);
                           }));
}

// ---- Rows ----------------------------------------------------------------------------------

void TVQGameZoneCellTableViewCell::awakeFromNib() {
  setExclusiveTouch(true);
  const double width = ui::Screen::main().bounds().width();
  const ui::Rect line(0, 45.5, width, 0.5);
  separatorLine = ui::View::make(line);
  separatorLine->setBackgroundColor(UIColorTVQUtilities::colorFromHexRGB(std::string("c0c0c0")));
  separatorLine->setHidden(true);
  contentView()->addSubview(separatorLine);
  UITableViewCellTVQUtilities::setSelectedBackGround(*this, ui::Color::white(), line);
}

void TVQGameZoneCellTableViewCell::setGameZone(const std::shared_ptr<TVQGameZoneServerItem>& zone, bool selected) {
  if (name) name->setText(zone ? text(zone->zone) : "");
  if (redLine) redLine->setHidden(!selected);
  if (name) name->setTextColor(selected ? Configuration::mainTintColor() : UIColorTVQUtilities::colorFromHexRGB(std::string("666666")));
  contentView()->setBackgroundColor(selected ? ui::Color::white() : ui::Color::rgb255(240, 240, 240));
  if (separatorLine) separatorLine->setHidden(!selected);
}

void TVQGameServerTableViewCell::awakeFromNib() { UITableViewCellTVQUtilities::setSelectedBackGround(*this); }

void TVQGameServerTableViewCell::setGameServer(const std::shared_ptr<TVQGameServerItem>& server) {
  if (name) name->setText(server ? text(server->server) : "");
  if (status) applyLook(*status, Reminder::stateLookOf(server ? text(server->status) : "", false));
}

// ---- The screen ------------------------------------------------------------------------------

TVQSeverReminderViewController::StateLook TVQSeverReminderViewController::stateLook(long long code, bool header) {
  switch (code) {
    case 0: return {"推荐", "2dc71c"};
    case 1: return {"畅通", "2dc71c"};
    case 2: return header ? StateLook{"繁忙", "999999"} : StateLook{"爆满", "d52114"};
    case 3: return {"维护", "999999"};
    default: return {"", ""};
  }
}

TVQSeverReminderViewController::StateLook TVQSeverReminderViewController::stateLookOf(const std::string& status,
                                                                                      bool header) {
  // A state that is no number has no text.
  size_t at = status.find_first_not_of(" \t");
  if (at < status.size() && (status[at] == '-' || status[at] == '+')) ++at;
  if (at >= status.size() || !std::isdigit(static_cast<unsigned char>(status[at]))) return {"", ""};
  return stateLook(ModelValue(status).longLongValue(), header);
}

TVQSeverReminderViewController::TVQSeverReminderViewController() : TVQBaseViewController(std::string(kNibName)) {}

TVQSeverReminderViewController::~TVQSeverReminderViewController() { stopTimer(); }

std::shared_ptr<TVQSeverReminderViewController> TVQSeverReminderViewController::self() {
  return std::static_pointer_cast<TVQSeverReminderViewController>(shared_from_this());
}

void TVQSeverReminderViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setEdgesForExtendedLayout(0);
  setTitle(std::string(kTitle));
  selectedIndex_ = 0;
  auto me = self();
  for (const auto& table : {zoneTableView, serverTableView}) {
    if (!table) continue;
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
  }
  if (zoneTableView) UITableViewCellTVQUtilities::registCell<TVQGameZoneCellTableViewCell>(*zoneTableView);
  if (serverTableView) UITableViewCellTVQUtilities::registCell<TVQGameServerTableViewCell>(*serverTableView);
  if (headerView) view()->addSubview(headerView);
  startLoading();
  requestZoneList();
  requestUserGameServer();
  startTimer();
}

void TVQSeverReminderViewController::viewWillAppear(bool animated) {
  TVQBaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void TVQSeverReminderViewController::viewDidAppear(bool animated) {
  TVQBaseViewController::viewDidAppear(animated);
  // The refresh comes back with the screen.
  startTimer();
}

void TVQSeverReminderViewController::reloadForAccount() {
  // Nothing of the former account's stays to be acted on while the new account's load: its
  // choice leaves the header, the bell leaves the bar, and toggles still on their way are the
  // former account's (their answers change nothing here).
  ++noticeToggles_;
  noticeTogglesOut_ = 0;
  UIViewControllerAdditions::stopLoadingHUD(*this);
  setUserServerItem(nullptr);
  setUserNoticeStatus(nullptr);
  requestUserGameServer();
}

void TVQSeverReminderViewController::viewWillDisappear(bool animated) {
  TVQBaseViewController::viewWillDisappear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

void TVQSeverReminderViewController::viewDidDisappear(bool animated) {
  TVQBaseViewController::viewDidDisappear(animated);
  // Nothing is asked for a screen that is not shown.
  stopTimer();
}

void TVQSeverReminderViewController::startTimer() {
  if (timer_ && timer_->isValid()) return;
  std::weak_ptr<Reminder> weak = self();
  timer_ = base::Timer::scheduled(kRefreshInterval, true, [weak](base::Timer& timer) {
    auto me = weak.lock();
    if (!me) return timer.invalidate();
    me->refresh();
  });
}

void TVQSeverReminderViewController::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

// ---- Requests --------------------------------------------------------------------------------

void TVQSeverReminderViewController::requestZoneList() {
  std::weak_ptr<Reminder> weak = self();
  TVQGameServerReminderDataSource::shared()->requestGetZoneListCompletion(
      [weak](const std::optional<TVQGameServerReminderDataSource::Zones>& zones,
             const TVQGameServerReminderDataSource::Message& message, bool networkFailed) {
        auto me = weak.lock();
        if (!me) return;
        UIViewControllerAdditions::hideNetFailedView(*me);
        me->stopLoading();
        if (zones && !zones->empty()) {
          me->gameZoneArray_ = *zones;
          me->selectedIndex_ = 0;
          me->zoneTableView->reloadData();
          me->requestServerList(me->gameZoneArray_.front());
          return;
        }
        // No zones to choose from, whichever way the list failed (the network or a refusal):
        // the network-failure view says so in place of empty columns and asks again on a tap.
        // Zones already shown stay, with the server's words said over them.
        UIViewControllerAdditions::showLoadState(*me, me->gameZoneArray_.empty(), !zones, [weak] {
          if (auto again = weak.lock()) again->requestZoneList();
        });
        if (!networkFailed && message && !message->empty()) UIViewControllerAdditions::showHUD(*me, *message, true);
      });
}

void TVQSeverReminderViewController::requestServerList(const std::shared_ptr<TVQGameZoneServerItem>& zone,
                                                       bool inBackground, RequestGate::Pass pass) {
  if (!zone) return;
  const long request = ++serverListRequests_;
  if (!inBackground) {
    // One HUD at a time: a newer request takes over the one already up.
    if (!serverListShowingHUD_) UIViewControllerAdditions::startLoadingHUD(*this, false);
    serverListShowingHUD_ = request;
  }
  std::weak_ptr<Reminder> weak = self();
  const std::string zoneID = text(zone->zone_id);
  TVQGameServerReminderDataSource::shared()->requestGetServerListWithZoneID(
      zoneID, [weak, zoneID, request, inBackground, pass](const std::optional<TVQGameServerReminderDataSource::Servers>& servers,
                                                          const TVQGameServerReminderDataSource::Message& message, bool) {
        pass.release();
        auto me = weak.lock();
        if (!me) return;
        // Only the reply of the request the HUD waits for takes it away.
        if (me->serverListShowingHUD_ == request) {
          UIViewControllerAdditions::stopLoadingHUD(*me);
          me->serverListShowingHUD_ = 0;
        }
        // The servers of a zone the player has left meanwhile are not shown.
        if (me->selectedZoneID() != zoneID) return;
        me->serverListFailed_ = !servers;
        if (servers) {
          // The list refreshes every few seconds; one that came back the same is not drawn again.
          const auto& shown = me->gameServerArray_;
          const bool same = me->serversZoneID_ == zoneID && shown.size() == servers->size() &&
                            std::equal(shown.begin(), shown.end(), servers->begin(), [](const auto& a, const auto& b) {
                              return a && b ? a->isEqual(*b) : a == b;
                            });
          if (!same) {
            me->gameServerArray_ = *servers;
            me->serversZoneID_ = zoneID;
            me->serverTableView->reloadData();
          }
        } else {
          // Another zone's servers are not this zone's: they go, and the failure stands in their
          // place. This zone's own stay with the message said over them.
          if (me->serversZoneID_ != zoneID && !me->gameServerArray_.empty()) {
            me->gameServerArray_.clear();
            me->serverTableView->reloadData();
          }
          if (message && !inBackground) UIViewControllerAdditions::showHUD(*me, *message, true);
        }
        me->showServerListState();
      });
}

std::optional<std::string> TVQSeverReminderViewController::selectedZoneID() const {
  if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<long>(gameZoneArray_.size()) ||
      !gameZoneArray_[static_cast<size_t>(selectedIndex_)]) {
    return std::nullopt;
  }
  return text(gameZoneArray_[static_cast<size_t>(selectedIndex_)]->zone_id);
}

void TVQSeverReminderViewController::showServerListState() {
  // The servers of the selected zone that failed to come, with none of them shown: the
  // network-failure view over their column asks for them again; the zones stay to choose from.
  std::weak_ptr<Reminder> weak = self();
  UIViewControllerAdditions::showPartLoadState(*this, *serverTableView, gameServerArray_.empty(), serverListFailed_, [weak] {
    auto me = weak.lock();
    if (!me || me->selectedIndex_ < 0 || me->selectedIndex_ >= static_cast<long>(me->gameZoneArray_.size())) return;
    me->requestServerList(me->gameZoneArray_[static_cast<size_t>(me->selectedIndex_)]);
  });
}

void TVQSeverReminderViewController::startLoadUserGameServer() {
  if (userGameServerLoading) userGameServerLoading->startAnimating();
}

void TVQSeverReminderViewController::requestUserGameServer(bool showIndicator, RequestGate::Pass pass) {
  if (showIndicator) startLoadUserGameServer();
  std::weak_ptr<Reminder> weak = self();
  auto source = TVQGameServerReminderDataSource::shared();
  // Only the latest request's replies apply: an older one holds the server as it was before
  // (a choice made since), and its notice would subscribe to that server.
  const long asked = ++userServerRequests_;
  source->requestGetUserServerCompletion(
      [weak, source, asked, pass](const std::shared_ptr<TVQGameUserServerItem>& server,
                                  const TVQGameServerReminderDataSource::Message& message) {
        auto me = weak.lock();
        if (!me || asked != me->userServerRequests_) return;
        // Another account's choice is not shown to the current one.
        if (!ReplyPage::askedAccountIsCurrent()) {
          if (me->userGameServerLoading) me->userGameServerLoading->stopAnimating();
          return;
        }
        // A read that failed (the network, a refusal) takes nothing away: the server shown stays.
        if (!server && message) {
          if (me->userGameServerLoading) me->userGameServerLoading->stopAnimating();
        } else {
          me->setUserServerItem(server);
        }
        // The choice that asked is now shown: its rows take taps again.
        pass.release();
        // The notice as it was before a bell toggle sent since (or still on its way) is
        // older than the player's choice: the toggle's own reply tells the switch.
        const long toggles = me->noticeToggles_;
        const bool toggling = me->noticeTogglesOut_ > 0;
        source->requestGetNoticeStatusCompletion(
            [weak, toggles, toggling, asked](const std::shared_ptr<TVQGameNoticeStatus>& status,
                                             const TVQGameServerReminderDataSource::Message&) {
              auto again = ReplyPage::forReply(weak);
              if (!again || toggling || again->noticeToggles_ != toggles || asked != again->userServerRequests_) return;
              // A read that failed keeps the bell as it was (none while none was read).
              if (status) again->setUserNoticeStatus(status);
            });
      });
}

void TVQSeverReminderViewController::setUserServerItem(const std::shared_ptr<TVQGameUserServerItem>& item) {
  userServerItem_ = item;
  if (userGameServerLoading) userGameServerLoading->stopAnimating();
  if (selectedView) selectedView->setHidden(!item);
  if (noSelectedLabel) noSelectedLabel->setHidden(item != nullptr);
  if (!item) return;
  if (name) name->setText(text(item->zone) + "-" + text(item->server));
  if (status) applyLook(*status, stateLookOf(text(item->status), true));
}

namespace {

// The push tags as the server's answer says: a topic of the chosen server's zone and game while
// the bell is on (without a choice there is none), none while it is off.
void reminderTagsFor(const TVQGameNoticeStatus& status, const std::shared_ptr<TVQGameUserServerItem>& server) {
  if (status.status.longLongValue() == 0) {
    TVQPushManager::unsubscribeServerRemind();
  } else if (server) {
    TVQPushManager::subscribeServerRemind(text(server->zone_id), text(server->game_id));
  }
}

}  // namespace

void TVQSeverReminderViewController::setUserNoticeStatus(const std::shared_ptr<TVQGameNoticeStatus>& noticeStatus,
                                                         bool withTags) {
  if (!noticeStatus) {
    noticeStatus_.reset();
    bell_.reset();
    navigationItem()->setRightBarButtonItem(nullptr);
    return;
  }
  const bool on = noticeStatus->status.longLongValue() != 0;
  if (withTags) reminderTagsFor(*noticeStatus, userServerItem_);
  noticeStatus_ = noticeStatus;
  const char* const picture = on ? "serverReminder_bell.png" : "serverReminder_unbell.png";
  // The bell in the bar stays the same button and only changes its picture: a notice answered
  // while the player's finger is on the bell must not take the bell from under it (the tap
  // would end on a button no longer shown, and nothing would open).
  auto shown = navigationItem()->rightBarButtonItem();
  if (bell_ && shown == bell_) {
    if (auto button = std::dynamic_pointer_cast<ui::Button>(bell_->customView())) {
      button->setBackgroundImage(ui::Image::named(picture), ui::ControlState::Normal);
      return;
    }
  }
  std::weak_ptr<Reminder> weak = self();
  bell_ = UIBarButtonItemTVQUtilities::imageButtonItem(picture, [weak] {
    if (auto me = weak.lock()) me->rightButtonClick();
  });
  navigationItem()->setRightBarButtonItem(bell_);
}

void TVQSeverReminderViewController::rightButtonClick() {
  TVQGameStaticsManager::sharedManager()->event("SERVER_PUSH");
  // The bell (gone with the notice at an account switch, so held by the page) takes no tap
  // from its alert's opening to its request's end: one alert, one toggle, from the state the bell shows.
  auto pass = ControlRequest::hold(*this);
  if (!pass) return;
  const bool on = noticeStatus_ && noticeStatus_->status.longLongValue() != 0;
  std::weak_ptr<Reminder> weak = self();
  UIAlertViewAdditions::showAlertViewWithTitle(
      std::string("提示"), std::string(on ? "确定关闭开服提醒？" : "确定开启开服提醒？"), std::string("取消"),
      {on ? "关闭" : "开启"}, nullptr,
      [weak, on, pass](long) {
        auto me = weak.lock();
        if (!me) return pass.release();
        UIViewControllerAdditions::startLoadingHUD(*me, true);
        const long toggle = ++me->noticeToggles_;
        ++me->noticeTogglesOut_;
        TVQGameServerReminderDataSource::shared()->requestSetNoticeStatus(
            !on, [weak, toggle, pass, server = me->userServerItem_](const std::shared_ptr<TVQGameNoticeStatus>& status,
                                                                    const TVQGameServerReminderDataSource::Message& message) {
              pass.release();
              auto again = weak.lock();
              // An answer for the former account changes nothing of the one now current: not the
              // device's push tags (they follow the current account's bell), not the bell.
              if (!ReplyPage::askedAccountIsCurrent()) {
                if (again) UIViewControllerAdditions::stopLoadingHUD(*again);
                return;
              }
              // The push tags follow what the server now holds, whether the page is still there
              // or not (a later toggle's answer sets them again).
              if (status && (!again || toggle == again->noticeToggles_)) reminderTagsFor(*status, server);
              if (!again) return;
              if (again->noticeTogglesOut_ > 0) --again->noticeTogglesOut_;
              UIViewControllerAdditions::stopLoadingHUD(*again);
              // Only the latest toggle's answer sets the bell.
              if (status && toggle == again->noticeToggles_) again->setUserNoticeStatus(status, false);
              if (message) UIViewControllerAdditions::showHUD(*again, *message, true);
            });
      },
      [pass] { pass.release(); }, nullptr);
}

void TVQSeverReminderViewController::refresh() {
  if (userServerItem_ && userServerItem_->status == "0") requestUserGameServer(false);
  for (const auto& server : gameServerArray_) {
    if (!server || !(server->status == "0")) continue;
    if (selectedIndex_ >= 0 && selectedIndex_ < static_cast<long>(gameZoneArray_.size())) {
      requestServerList(gameZoneArray_[static_cast<size_t>(selectedIndex_)], true);
    }
    return;
  }
}

// ---- Tables ----------------------------------------------------------------------------------

long TVQSeverReminderViewController::numberOfRowsInSection(ui::TableView& table, long) {
  if (&table == zoneTableView.get()) return static_cast<long>(gameZoneArray_.size());
  if (&table == serverTableView.get()) return static_cast<long>(gameServerArray_.size());
  return 0;
}

std::optional<double> TVQSeverReminderViewController::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) {
  if (&table == zoneTableView.get()) return TVQGameZoneCellTableViewCell::cellHeight();
  if (&table == serverTableView.get()) return TVQGameServerTableViewCell::cellHeight();
  return 0;
}

ui::TableViewCellPtr TVQSeverReminderViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (&table == zoneTableView.get()) {
    auto cell = table.dequeueReusableCell(UITableViewCellTVQUtilities::getReuseIdentifier<TVQGameZoneCellTableViewCell>(),
                                          indexPath);
    auto zoneCell = std::dynamic_pointer_cast<TVQGameZoneCellTableViewCell>(cell);
    if (zoneCell && row < gameZoneArray_.size()) zoneCell->setGameZone(gameZoneArray_[row], indexPath.row == selectedIndex_);
    return cell;
  }
  auto cell =
      table.dequeueReusableCell(UITableViewCellTVQUtilities::getReuseIdentifier<TVQGameServerTableViewCell>(), indexPath);
  auto serverCell = std::dynamic_pointer_cast<TVQGameServerTableViewCell>(cell);
  if (serverCell && row < gameServerArray_.size()) serverCell->setGameServer(gameServerArray_[row]);
  return cell;
}

void TVQSeverReminderViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  TVQGameStaticsManager::sharedManager()->event("CHOOSE_SERVER");
  const auto row = static_cast<size_t>(indexPath.row);
  if (&table == zoneTableView.get()) {
    if (row >= gameZoneArray_.size() || !gameZoneArray_[row]) return;
    // The zone whose servers show is chosen already: its tap asks nothing.
    const std::string zoneID = text(gameZoneArray_[row]->zone_id);
    const bool shown = indexPath.row == selectedIndex_ && serversZoneID_ == zoneID && !serverListFailed_;
    auto pass = ControlRequest::choose(table, shown ? std::optional<std::string>(zoneID) : std::nullopt, zoneID);
    if (!pass) return;
    selectedIndex_ = indexPath.row;
    zoneTableView->reloadData();
    requestServerList(gameZoneArray_[row], false, pass);
    return;
  }
  if (&table != serverTableView.get()) return;
  table.deselectRowAtIndexPath(indexPath, true);
  if (row >= gameServerArray_.size() || !gameServerArray_[row]) return;
  // One choice at a time: the server rows share the list's one request, held until the header
  // shows the choice; the server chosen already is chosen by nothing again.
  const std::string name = text(gameServerArray_[row]->server);
  auto pass = ControlRequest::choose(
      table, userServerItem_ ? std::optional<std::string>(text(userServerItem_->server)) : std::nullopt, name);
  if (!pass) return;
  UIViewControllerAdditions::startLoadingHUD(*this, true);
  std::weak_ptr<Reminder> weak = self();
  TVQGameServerReminderDataSource::shared()->requestSetUserServerWithName(
      name, [weak, pass](bool succeed, const TVQGameServerReminderDataSource::Message& message) {
        auto me = weak.lock();
        if (!me) return pass.release();
        UIViewControllerAdditions::stopLoadingHUD(*me);
        if (succeed) {
          me->requestUserGameServer(true, pass);
        } else {
          pass.release();
        }
        if (message) UIViewControllerAdditions::showHUD(*me, *message, true);
      });
}
