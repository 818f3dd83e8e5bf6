/*
 * Builds the message hub: three fixed rows from kHubFixedRows followed by one row per
 * BHGameChannel read from the chat store. loadDataSource fills dataSource_ and seeds a
 * demonstration channel when the store is empty. A store notification keeps the list current by
 * reading the channels again on the main run loop. A tap on a fixed row goes to the delegate when
 * it answers, else to a pushed page. A tap on a channel row runs channelLogin, which opens the
 * session, logs the member in, and pushes the pager or the role chooser.
 */
#include "kestrel/chat/screens/bh_conversation_list_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/chat/data/bh_chat_objects.h"
#include "kestrel/chat/data/bh_db_manager.h"
#include "kestrel/chat/net/tvq_game_chat_api.h"
#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/chat/screens/bh_choose_play_role_table_view_controller.h"
#include "kestrel/chat/screens/bh_game_conversation_pager.h"
#include "kestrel/chat/screens/bh_message_view_controller.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/error_domains.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/views/text_notice.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace {

struct HubFixedRow {
  const char* title;
  const char* icon;
};
// The array order is the row order: entry 0 is row 0 and matches case 0 in
// didSelectRowAtIndexPath, and the array's length must equal kFixedRows.
constexpr HubFixedRow kHubFixedRows[] = {{"系统消息", "icon_sys_message"}, {"我的评论", "icon_message"}, {"我的赞", "icon_zan"}};
constexpr const char* kHubGameIcon = "icon_game_logo.png";

}  // namespace

// ---- BHConversationCell ------------------------------------------------------------------------

BHConversationCell::BHConversationCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  avatarImageView_ = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 50, 50));
  avatarImageView_->layer()->setCornerRadius(4);
  avatarImageView_->setClipsToBounds(true);
  contentView()->addSubview(avatarImageView_);
  // Text starts 10 points right of the avatar: the avatar spans x 10 to 60, so textX is 70.
  const double textX = avatarImageView_->frame().maxX() + 10;
  titleLabel_ = ui::Label::make(ui::Rect(textX, 15, 200, 20));
  titleLabel_->setFont(ui::Font::system(16));
  titleLabel_->setTextColor(ui::Color::white(0.2));
  contentView()->addSubview(titleLabel_);
  // The subtitle sits 4 points under the title: the title's y of 15 plus its height of 20 gives
  // 35, so the subtitle's y is 39.
  subTitleLabel_ = ui::Label::make(ui::Rect(textX, titleLabel_->frame().maxY() + 4, 200, 18));
  subTitleLabel_->setFont(ui::Font::system(12));
  subTitleLabel_->setTextColor(ui::Color::white(0.6));
  contentView()->addSubview(subTitleLabel_);
  // The badge is centered on the avatar's right edge: 60 minus 9 gives x 51, with half of its
  // 18-point width on each side.
  badgeLabel_ = ui::Label::make(ui::Rect(avatarImageView_->frame().maxX() - 9, 5, 18, 18));
  badgeLabel_->setFont(ui::Font::system(12));
  badgeLabel_->setTextColor(ui::Color::white());
  badgeLabel_->setTextAlignment(ui::TextAlignment::Center);
  badgeLabel_->setBackgroundColor(ui::Color::red());
  badgeLabel_->layer()->setCornerRadius(10);
  badgeLabel_->setClipsToBounds(true);
  badgeLabel_->setText("6");
  contentView()->addSubview(badgeLabel_);
}

void BHConversationCell::setupCellWith(const std::shared_ptr<BHGameChannel>& channel, const ui::IndexPath& indexPath) {
  const long row = indexPath.row;
  // A null channel on rows 0 to 2 is a fixed row, and only its icon and title are set. A null
  // channel on any other row returns with the cell unchanged.
  if (!channel && row >= 0 && row < BHConversationListViewController::kFixedRows) {
    avatarImageView_->setImage(ui::Image::named(kHubFixedRows[row].icon));
    titleLabel_->setText(kHubFixedRows[row].title);
    return;
  }
  if (!channel) return;
  titleLabel_->setText(channel->channelName.value_or(""));
  subTitleLabel_->setText(channel->channeldescription.value_or(""));
  badgeLabel_->setText(std::to_string(channel->getUnreadConvasationCount()));
  avatarImageView_->setImage(ui::Image::named(kHubGameIcon));
}

// ---- BHConversationListViewController ---------------------------------------------------------

BHConversationListViewController::~BHConversationListViewController() { notificationToken_.stop(); }

void BHConversationListViewController::viewDidLoad() {
  BHBaseRefreshTableViewController::viewDidLoad();
  // The cell class is registered before loadDataSource reloads the table, so dequeuing by
  // kIdentifier finds it.
  tableView()->registerClass<BHConversationCell>(BHConversationCell::kIdentifier);
  connectToHost();
  configNavBar();
  loadDataSource();
}

void BHConversationListViewController::connectToHost() { TVQGameChatManager::manager()->loginServer(); }

void BHConversationListViewController::configNavBar() { UIViewControllerBackBarItem::setDefaultBackBarItem(*this); }

void BHConversationListViewController::backClicked() { UIViewControllerBackBarItem::backClicked(*this); }

void BHConversationListViewController::seedDemonstrationChannel() {
  auto first = std::make_shared<BHConversation>();
  first->conversationId = "0";
  first->conversationName = "林小舟";
  first->conversationDescription = "当前角色是007";
  auto second = std::make_shared<BHConversation>();
  second->conversationId = "0";
  second->conversationName = "苏半夏";
  second->conversationDescription = "点击开启游戏消息接收";
  BHDBManager::addConversasion(first);
  BHDBManager::addConversasion(second);
  auto channel = std::make_shared<BHGameChannel>();
  channel->channelId = "0";
  channel->channelName = kGameName;
  channel->channeldescription = "九渊之下，群雄逐鹿";
  channel->gameCnversationList.append(first);
  channel->gameCnversationList.append(second);
  BHDBManager::addGameChannel(channel);
}

void BHConversationListViewController::loadDataSource() {
  auto store = BHDBManager::defaultDB();
  // Without a store, the table reloads with its current data and no notification is added.
  if (!store) {
    tableView()->reloadData();
    return;
  }
  if (store->objects<BHGameChannel>().count() > 0) {
    dataSource_ = store->objects<BHGameChannel>();
    tableView()->reloadData();
  } else {
    // An empty store is seeded first and then read back; the reload for this path comes at the
    // end.
    seedDemonstrationChannel();
    dataSource_ = store->objects<BHGameChannel>();
  }
  // Stopping the old token first keeps a single notification block when loadDataSource runs again.
  notificationToken_.stop();
  std::weak_ptr<BHConversationListViewController> weak = sharedAs<BHConversationListViewController>();
  notificationToken_ = store->addNotificationBlock([weak](const store::StoreChange&) {
    // The change is handled on the main run loop. The channels are read from defaultDB again at
    // that time, not from the captured store, and a gone controller skips the work.
    base::RunLoop::main().async([weak] {
      auto self = weak.lock();
      if (!self) return;
      if (auto db = BHDBManager::defaultDB()) self->dataSource_ = db->objects<BHGameChannel>();
      self->tableView()->reloadData();
    });
  });
  tableView()->reloadData();
}

long BHConversationListViewController::numberOfRowsInSection(ui::TableView&, long) {
  // Channels plus the three fixed rows: with one channel there are 4 rows, and row 3 is channel 0.
  return static_cast<long>(dataSource_.count()) + kFixedRows;
}

ui::TableViewCellPtr BHConversationListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                            const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BHConversationCell>(table.dequeueReusableCell(BHConversationCell::kIdentifier));
  // A dequeued cell that is not a BHConversationCell is replaced by a plain cell that is left
  // empty.
  if (!cell) return table.dequeueReusableCell("UITableViewCell");
  if (indexPath.row < kFixedRows) {
    cell->setupCellWith(nullptr, indexPath);
    return cell;
  }
  auto channel = dataSource_.at(static_cast<size_t>(indexPath.row - kFixedRows));
  cell->setupCellWith(channel, indexPath);
  auto role = TVQGameChatManager::manager()->currentRole();
  // On channel rows, the subtitle set by setupCellWith is overwritten with the current role's
  // name, which is empty when no role is chosen.
  cell->subTitleLabel()->setText(role ? role->roleName.text().value_or("") : "");
  return cell;
}

void BHConversationListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  auto delegate = this->delegate();
  // Rows 0 to 2 are the fixed rows in kHubFixedRows order. Each goes to the delegate only when the
  // delegate answers for that row; otherwise this controller pushes the page itself.
  switch (indexPath.row) {
    case 0:
      if (delegate && delegate->answersDidSelectSystemMessage()) {
        delegate->didSelectSystemMessage();
      } else {
        navigateToSystemMessage();
      }
      return;
    case 1:
      if (delegate && delegate->answersDidSelectMyComment()) {
        delegate->didSelectMyComment();
      } else {
        navigateToMyComment();
      }
      return;
    case 2:
      if (delegate && delegate->answersDidSelectMyDigg()) {
        delegate->didSelectMyDigg();
      } else {
        navigateToMyAppreciation();
      }
      return;
    default:
      // Any later row maps back to a channel index, so row 4 is channel 1.
      channelLogin(indexPath.row - kFixedRows);
  }
}

void BHConversationListViewController::navigateToSystemMessage() {
  auto chat = TVQGameChatMessageViewController::initWithConversaion(nullptr);
  chat->setHideChatToolBar(true);
  if (auto navigation = navigationController()) navigation->pushViewController(chat, true);
}

void BHConversationListViewController::navigateToMyComment() {
  auto navigation = navigationController();
  if (!navigation) return;
  // makeRoutedPage can give no page for the name, and then nothing is pushed.
  if (auto page = makeRoutedPage(page_names::kMyComments)) navigation->pushViewController(page, true);
}

void BHConversationListViewController::navigateToMyAppreciation() {
  auto navigation = navigationController();
  if (!navigation) return;
  if (auto page = makeRoutedPage(page_names::kMyLikes)) navigation->pushViewController(page, true);
}

void BHConversationListViewController::channelLogin(long channelIndex) {
  // The network check comes before the pass is taken, so a tap without network leaves no pass held
  // and no spinner.
  if (!NetworkingHelper::isNetWorkAvailable()) {
    showTextNoticeOnKeyWindow(kNoNetworkText);
    return;
  }
  // The spinner lets touches through: a login still out takes no second tap.
  auto pass = ControlRequest::hold(*this);
  if (!pass) return;
  UIViewControllerAdditions::startLoadingHUD(*this, true);
  std::weak_ptr<BHConversationListViewController> weak = sharedAs<BHConversationListViewController>();
  // A session lost since the hub loaded is opened again first: the tap waits for it, so the first
  // tap after the chat server is back works.
  auto ended = [weak, pass](const std::optional<base::Error>& error) {
    pass.release();
    auto self = weak.lock();
    if (self) UIViewControllerAdditions::stopLoadingHUD(*self);
    // A refused login was shown by the session; a session that cannot be opened, or is lost
    // before the reply, is said here. The hub stays.
    if (self && error && error->domain != kTVQResponseErrorDomain) showTextNoticeOnKeyWindow(kServerDownText);
    // Returns the controller only when it is alive and the call succeeded, so the caller can stop
    // on a null.
    return self && !error ? self : nullptr;
  };
  // Session first, then login: an error opening the session goes straight to ended, and no login
  // is sent.
  TVQGameChatManager::manager()->openSession([ended, channelIndex](const std::optional<base::Error>& error) {
    if (error) return (void)ended(error);
    TVQGameChatManager::manager()->LoginMemberWithAccount(
      TVQGameChatAPI::chatAccount(), kGameName, "",
      [ended, channelIndex](const std::string&, const nlohmann::json&, const std::optional<base::Error>& error) {
        auto self = ended(error);
        if (!self) return;
        showTextNoticeOnKeyWindow(kGameLoginText);
        auto navigation = self->navigationController();
        if (!navigation) return;
        // A chosen role opens the pager for the tapped channel; with no role, the user picks one
        // first.
        if (TVQGameChatManager::manager()->hasCurrentRole()) {
          // The index is checked against dataSource_ as it is now, because a store change during
          // the login can shrink it. An index out of range passes a null channel to the pager.
          auto channel = channelIndex >= 0 && static_cast<size_t>(channelIndex) < self->dataSource_.count()
                             ? self->dataSource_.at(static_cast<size_t>(channelIndex))
                             : nullptr;
          navigation->pushViewController(BHGameConversationPaperStripViewController::initWithGameChannel(channel), true);
        } else {
          navigation->pushViewController(std::make_shared<BHChoosePlayRoleTableViewController>(), true);
        }
      });
  });
}

const ui::ViewPtr& BHConversationListViewController::networkStateView() {
  if (!networkStateView_) {
    // Built on first use at the table's width, 44 points high.
    networkStateView_ = ui::View::make(ui::Rect(0, 0, tableView()->frame().width(), 44));
    networkStateView_->setBackgroundColor(ui::Color(1.0, 0.78, 0.78, 0.5));
    // The 20-point icon is centered in the 44-point strip: (44 - 20) / 2 gives a y of 12.
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(10, (44 - 20) / 2.0, 20, 20));
    icon->setImage(ui::Image::named("messageSendFail"));
    networkStateView_->addSubview(icon);
    // The label starts 5 points after the icon, at x 35, and spans the strip's width less 40.
    auto label = ui::Label::make(ui::Rect(icon->frame().maxX() + 5, 0, networkStateView_->frame().width() - 40, 44));
    label->setFont(ui::Font::system(15));
    label->setTextColor(ui::Color::gray());
    label->setBackgroundColor(ui::Color::clear());
    label->setText("Network disconnection");
    networkStateView_->addSubview(label);
  }
  return networkStateView_;
}
