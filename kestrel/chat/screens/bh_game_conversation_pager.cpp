/*
 * Builds the game pager and its parts: a segmented title strip with a sliding thumb, the game
 * conversation cell, the list page, and the pager controller. The strip makes one button per
 * title, tagged with its index; a tap selects by tag, moves the thumb and tells the delegate. On
 * load, the pager sets up the chat callbacks and app sync. Its right bar item opens a popup menu
 * whose items push the role chooser or run the blacklist action, and its two tab pages come from a
 * fixed table.
 */
#include "kestrel/chat/screens/bh_game_conversation_pager.h"

#include <nlohmann/json.hpp>

#include "kestrel/chat/data/bh_chat_objects.h"
#include "kestrel/chat/net/tvq_game_chat_api.h"
#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/chat/screens/bh_choose_play_role_table_view_controller.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/views/text_notice.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/window/screen.h"

namespace {

// The one teal used both for the thumb and for a selected button's title, so the two match.
ui::Color chatSegmentTeal() { return ui::Color(0.2, 0.761, 0.745, 1); }

}  // namespace

// ---- BHGameTitleSegmentView --------------------------------------------------------------------

std::shared_ptr<BHGameTitleSegmentView> BHGameTitleSegmentView::segmentViewWithtitles(
    const std::vector<std::string>& titles) {
  // Buttons are added after construction because setupButtons uses sharedAs, which needs the view
  // to be owned by a shared_ptr; the constructor only stores the titles.
  auto view = std::make_shared<BHGameTitleSegmentView>(
      ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight), titles);
  view->setupButtons();
  view->setSelectedIndex(0);
  return view;
}

BHGameTitleSegmentView::BHGameTitleSegmentView(const ui::Rect& frame, std::vector<std::string> titles)
    : ui::View(frame), titles_(std::move(titles)) {}

const std::vector<std::shared_ptr<ui::Button>>& BHGameTitleSegmentView::btnArray() {
  // Builds the buttons on first read when they are missing; with no titles the array stays empty.
  if (btnArray_.empty() && !titles_.empty()) setupButtons();
  return btnArray_;
}

const ui::ViewPtr& BHGameTitleSegmentView::thumbView() {
  if (!thumbView_) {
    thumbView_ = ui::View::make(ui::Rect(0, 38, 40, 2));
    thumbView_->setBackgroundColor(chatSegmentTeal());
  }
  return thumbView_;
}

void BHGameTitleSegmentView::setupButtons() {
  // Runs once: a second call, or an empty title list, returns at once. The empty-titles guard also
  // keeps the width division below off zero.
  if (!btnArray_.empty() || titles_.empty()) return;
  // The buttons share the screen width equally: with 2 titles on a 375-point screen, each button
  // is 187.5 wide and button 1 starts at x 187.5.
  const double width = ui::Screen::main().bounds().width() / static_cast<double>(titles_.size());
  std::weak_ptr<BHGameTitleSegmentView> weak = sharedAs<BHGameTitleSegmentView>();
  for (size_t index = 0; index < titles_.size(); ++index) {
    auto button = ui::Button::make(ui::ButtonType::Custom,
                                   ui::Rect(width * static_cast<double>(index), 0, width, kHeight));
    button->setTitle(titles_[index], ui::ControlState::Normal);
    button->setTitleColor(ui::Color::white(0.333), ui::ControlState::Normal);
    button->setTitleColor(chatSegmentTeal(), ui::ControlState::Selected);
    button->titleLabel()->setFont(ui::Font::system(15));
    // The tag is the button's index, which setSelectedIndex and btnClicked use to find and report
    // it.
    button->setTag(static_cast<long>(index));
    button->addTarget(
        [weak](ui::Control& control, const ui::Event*) {
          if (auto self = weak.lock()) self->btnClicked(static_cast<ui::Button&>(control));
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(button);
    btnArray_.push_back(button);
  }
  auto thumb = thumbView();
  // The thumb starts under button 0, matching the selection made right after setup.
  thumb->setCenter(ui::Point(btnArray_.front()->center().x, thumb->center().y));
  addSubview(thumb);
}

void BHGameTitleSegmentView::setSelectedIndex(long index) {
  // The index is stored even when no button carries it; then no button stays selected and the
  // thumb does not move.
  selectedIndex_ = index;
  std::shared_ptr<ui::Button> selected;
  for (auto& button : btnArray()) {
    button->setSelected(button->tag() == index);
    if (button->tag() == index) selected = button;
  }
  if (!selected) return;
  auto thumb = thumbView();
  double x = selected->center().x;
  // The thumb slides to the selected button's center x over 0.25 seconds and keeps its y.
  ui::View::animate(0.25, [thumb, x] { thumb->setCenter(ui::Point(x, thumb->center().y)); });
}

void BHGameTitleSegmentView::btnClicked(ui::Button& button) {
  setSelectedIndex(button.tag());
  // The strip's own selection changes before the delegate hears the index.
  if (auto delegate = this->delegate()) delegate->didSegmentViewClickedAtIndex(button.tag());
}

// ---- BHGameConversationCell --------------------------------------------------------------------

BHGameConversationCell::BHGameConversationCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BHConversationCell(style, std::move(reuseIdentifier)) {
  // Unlike the hub cell, this cell has no disclosure arrow, and every cell gets the same icon and
  // a time label.
  setAccessoryType(ui::TableViewCellAccessoryType::None);
  avatarImageView()->setImage(ui::Image::named("icon_sys_message"));
  contentView()->addSubview(timeLabel());
}

const std::shared_ptr<ui::Label>& BHGameConversationCell::timeLabel() {
  if (!timeLabel_) {
    // A right-aligned 50-point label whose right edge lies 10 points inside the screen's right
    // edge: the screen width minus 60, plus 50.
    timeLabel_ = ui::Label::make(ui::Rect(ui::Screen::main().bounds().width() - 60, 20, 50, 20));
    timeLabel_->setFont(ui::Font::system(12));
    timeLabel_->setTextColor(ui::Color::white(0.667));
    timeLabel_->setTextAlignment(ui::TextAlignment::Right);
    timeLabel_->setText("19:20");
  }
  return timeLabel_;
}

// ---- BHGameConversationViewController ----------------------------------------------------------

void BHGameConversationViewController::viewDidLoad() {
  BHBaseRefreshTableViewController::viewDidLoad();
  setEdgesForExtendedLayout(ui::RectEdge::None);
  auto inset = tableView()->contentInset();
  inset.top = 40;
  tableView()->setContentInset(inset);
  tableView()->registerClass<BHGameConversationCell>(BHGameConversationCell::kIdentifier);
  view()->addSubview(tableView());
  configNavBar();
  loadDataSource();
}

void BHGameConversationViewController::configNavBar() { UIViewControllerBackBarItem::setDefaultBackBarItem(*this); }

void BHGameConversationViewController::loadDataSource() {
  TVQGameChatAPI::requestRoleListServerWithParam(
      nullptr, [](const std::optional<nlohmann::json>& reply, const std::optional<base::Error>& error) {
        // A transport error is dropped with no notice, unlike in the role chooser.
        if (error) return;
        auto read = readChatRoleListReply(reply);
        // The first server is read and then dropped: the page has no row source.
        if (!read.ok && !read.refusal.empty()) showTextNoticeOnKeyWindow(read.refusal);
      });
}

void BHGameConversationViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
}

// ---- BHGameConversationPaperStripViewController ------------------------------------------------

std::shared_ptr<BHGameConversationPaperStripViewController> BHGameConversationPaperStripViewController::initWithGameChannel(
    std::shared_ptr<BHGameChannel> channel) {
  auto pager = std::make_shared<BHGameConversationPaperStripViewController>();
  // The channel may be null, as channelLogin passes when its index is out of range; the pager
  // stores it as given.
  pager->gameChannel_ = std::move(channel);
  return pager;
}

void BHGameConversationPaperStripViewController::viewDidLoad() {
  BHBasePagerTabViewController::viewDidLoad();
  setupBarButtons();
  auto manager = TVQGameChatManager::manager();
  // These callbacks are set on the shared manager, not on the pager, so they stay in place after
  // the pager is gone; they capture nothing from it.
  manager->addFriendCallback = [](const std::string&, const nlohmann::json&) {
    showTextNoticeOnKeyWindow(kAddFriendText);
  };
  manager->deleteFriendCallback = [](const std::string&, const nlohmann::json&) {
    showTextNoticeOnKeyWindow(kDeleteFriendText);
  };
  manager->enableAppsyncWithAccount(
      TVQGameChatAPI::chatAccount(), TVQGameChatManager::kGameName,
      [](const std::string&, const nlohmann::json& reply, const std::optional<base::Error>& error) {
        // The reply's data.msg string is shown only when it is present and not empty. An error, a
        // non-object reply or data, or an empty msg shows nothing.
        if (error || !reply.is_object()) return;
        auto data = reply.find("data");
        if (data == reply.end() || !data->is_object()) return;
        auto msg = data->find("msg");
        if (msg != data->end() && msg->is_string() && !msg->get<std::string>().empty()) {
          showTextNoticeOnKeyWindow(msg->get<std::string>());
        }
      });
}

void BHGameConversationPaperStripViewController::setupBarButtons() {
  UIViewControllerBackBarItem::setDefaultBackBarItem(*this);
  std::weak_ptr<BHGameConversationPaperStripViewController> weak =
      sharedAs<BHGameConversationPaperStripViewController>();
  auto done = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->menuViewClicked();
  });
  navigationItem()->setRightBarButtonItems({ui::BarButtonItem::fixedSpace(-8), done});
}

void BHGameConversationPaperStripViewController::backClicked() { UIViewControllerBackBarItem::backClicked(*this); }

const std::vector<ui::PopupMenuItem>& BHGameConversationPaperStripViewController::menuItems() {
  // Built once on first use; both items capture the pager weakly, so the cached menu does not keep
  // the pager alive.
  if (menuItems_.empty()) {
    std::weak_ptr<BHGameConversationPaperStripViewController> weak =
        sharedAs<BHGameConversationPaperStripViewController>();
    menuItems_.push_back(ui::PopupMenuItem{kChangeRoleTitle, nullptr, [weak] {
                                             if (auto self = weak.lock()) self->changedPlayRole();
                                           },
                                           ui::Color::white(0.933), ui::TextAlignment::Left});
    menuItems_.push_back(ui::PopupMenuItem{kBlackListTitle, nullptr, [weak] {
                                             if (auto self = weak.lock()) self->PlayRoleBlackList();
                                           },
                                           ui::Color::white(0.933), ui::TextAlignment::Left});
  }
  return menuItems_;
}

void BHGameConversationPaperStripViewController::menuViewClicked() {
  // These PopupMenu-wide settings are applied again before every show.
  ui::PopupMenu::setTintColor(ui::Color::white(0.2));
  ui::PopupMenu::setTitleFont(ui::Font::system(15));
  ui::PopupMenu::setHasShadow(true);
  // In the window's coordinates: 50 points from the top of the screen, under the done item.
  ui::ViewPtr window = view()->window();
  ui::PopupMenu::showMenuInView(window ? window : view(), ui::Rect(view()->frame().width() - 50, 50, 50, 0), menuItems());
}

void BHGameConversationPaperStripViewController::hideMenu() { ui::PopupMenu::dismissMenu(); }

// Pushes a new role chooser each time; none is reused.
void BHGameConversationPaperStripViewController::changedPlayRole() {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<BHChoosePlayRoleTableViewController>(), true);
  }
}

std::vector<ui::ViewControllerPtr> BHGameConversationPaperStripViewController::childViewControllersForPagerTabStrip(
    ui::PagerTabStripViewController&) {
  // Built once. The table order is the order in which pages are passed to setupTabItems, which
  // fills both items and children.
  static const TabDictionary kPages[] = {
      {{"title", "消息"}, {"className", page_names::kChatConversations}, {"eventID", "1"}},
      {{"title", "好友"}, {"className", page_names::kChatFriends}, {"eventID", "0"}}};
  std::vector<std::shared_ptr<TabItem>> items;
  std::vector<ui::ViewControllerPtr> children;
  for (const auto& page : kPages) setupTabItems(items, children, page);
  // The scroll menu gets the tab items and reloads to show them before the children are handed
  // back to the pager.
  tabScrollMenu()->menus = items;
  tabScrollMenu()->reloadData();
  return children;
}
