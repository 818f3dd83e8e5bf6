/*
 * Builds the friends page: friend groups are parsed from a bundled JSON resource into group and
 * friend models, merged with friends the chat manager has pushed, and stored as std::any entries
 * in the base controller's dataArray. Each group becomes one table section whose header flips that
 * group's opened flag and then calls back to the controller, which reloads the table so
 * numberOfRowsInSection reports either all of the group's friends or none. A friends-changed
 * notification re-runs loadDataSource, which carries the opened state across the rebuild by group
 * name. The friend cell's views are built in code by a builder registered under the cell's nib
 * name.
 */
#include "kestrel/chat/screens/bh_game_friend_list.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/models/tool_models.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/notification_center.h"
#include "platform/base/sandbox.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/screen.h"

namespace {

using NSDictionaryTVQUtilities::parseTextForKey;

constexpr const char* kFriendsResourceName = "friends";
constexpr const char* kFriendsResourceType = "plist";
constexpr const char* kFriendArrowImage = "chat_friend_arrow";

// Reads an integer that may come as a JSON number or a numeric string. A missing key, any other
// type, or a string with no leading digits gives 0; "12abc" gives 12.
long friendDictNumber(const nlohmann::json& dict, const char* key) {
  auto it = dict.find(key);
  if (it == dict.end()) return 0;
  if (it->is_number()) return static_cast<long>(base::JSON::asInteger(*it));
  if (it->is_string()) return std::strtol(it->get<std::string>().c_str(), nullptr, 10);
  return 0;
}

// Accepts a JSON boolean, any nonzero number, or exactly the strings "1" and "true". So 0.5 gives
// true, while "yes" or "TRUE" give false, as does a missing key.
bool friendDictFlag(const nlohmann::json& dict, const char* key) {
  auto it = dict.find(key);
  if (it == dict.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return it->get<std::string>() == "1" || it->get<std::string>() == "true";
  return false;
}

// Parsing runs with exceptions off, so bad text yields a discarded value rather than a throw. A
// missing resource, an unreadable file, a parse failure or a top level that is not an array all
// come back as an empty array, which the caller sees as no groups.
nlohmann::json readFriendsResource() {
  auto path = base::Sandbox::pathForResource(kFriendsResourceName, kFriendsResourceType);
  if (!path) return nlohmann::json::array();
  auto text = base::files::read(*path);
  if (!text) return nlohmann::json::array();
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  return parsed.is_array() ? parsed : nlohmann::json::array();
}

}  // namespace

// ---- Models ------------------------------------------------------------------------------------

std::shared_ptr<BGGameFriendItem> BGGameFriendItem::friendWithDict(const nlohmann::json& dict) {
  auto item = std::make_shared<BGGameFriendItem>();
  item->initWithDict(dict);
  return item;
}

// A non-object leaves every field at its default. Missing text keys become empty strings.
void BGGameFriendItem::initWithDict(const nlohmann::json& dict) {
  if (!dict.is_object()) return;
  icon = parseTextForKey(dict, "icon").value_or("");
  intro = parseTextForKey(dict, "intro").value_or("");
  name = parseTextForKey(dict, "name").value_or("");
  vip = friendDictFlag(dict, "vip");
}

std::shared_ptr<BHGameFriendGroupItem> BHGameFriendGroupItem::friendGroupWithDict(const nlohmann::json& dict) {
  auto group = std::make_shared<BHGameFriendGroupItem>();
  group->initWithDict(dict);
  return group;
}

// The friends list is cleared before filling, so a second initWithDict does not duplicate entries.
// A missing or non-array "friends" leaves the list empty, and non-object entries are skipped.
void BHGameFriendGroupItem::initWithDict(const nlohmann::json& dict) {
  if (!dict.is_object()) return;
  name = parseTextForKey(dict, "name").value_or("");
  online = friendDictNumber(dict, "online");
  opened = friendDictFlag(dict, "opened");
  friends.clear();
  auto list = dict.find("friends");
  if (list == dict.end() || !list->is_array()) return;
  for (const auto& entry : *list) {
    if (entry.is_object()) friends.push_back(BGGameFriendItem::friendWithDict(entry));
  }
}

// ---- BHGameFriendCell --------------------------------------------------------------------------

void BHGameFriendCell::registerNib() {
  // The 320x60 frame matches kRowHeight. The 40-point avatar sits at x 15, so both labels start at
  // x 65 (15 + 40 + a 10-point gap) and stretch with the cell's width. The cell keeps only weak
  // pointers to these views; the content view holds the strong references once they are added
  // below.
  ui::Nib::registerBuilder(kNibName, [](const std::shared_ptr<ui::Responder>&) -> std::vector<ui::ViewPtr> {
    auto cell = std::make_shared<BHGameFriendCell>(ui::TableViewCellStyle::Default, kIdentifier);
    cell->setFrame(ui::Rect(0, 0, 320, 60));
    auto avatar = std::make_shared<ui::ImageView>(ui::Rect(15, 10, 40, 40));
    avatar->setImage(ui::Image::named("icon_sys_message"));
    avatar->layer()->setCornerRadius(4);
    avatar->setClipsToBounds(true);
    auto name = ui::Label::make(ui::Rect(65, 10, 240, 22));
    name->setFont(ui::Font::system(15));
    name->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto online = ui::Label::make(ui::Rect(65, 34, 240, 16));
    online->setFont(ui::Font::system(12));
    online->setTextColor(ui::Color::white(0.6));
    online->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    cell->contentView()->addSubview(avatar);
    cell->contentView()->addSubview(name);
    cell->contentView()->addSubview(online);
    cell->avatarImageView_ = avatar;
    cell->nameLabel_ = name;
    cell->onlineLabel_ = online;
    // Called by the builder itself so the cell gets the same zero separator inset it would get
    // when woken from a nib.
    cell->awakeFromNib();
    return {cell};
  });
}

void BHGameFriendCell::awakeFromNib() { setSeparatorInset(ui::EdgeInsets()); }

// ---- BHGameFriendHeaderView --------------------------------------------------------------------

BHGameFriendHeaderView::BHGameFriendHeaderView(std::string reuseIdentifier)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) {
  // The container follows the content view when the table sizes the header.
  const double width = contentView()->bounds().width();
  containerView_ = ui::View::make(ui::Rect(0, 0, width, kHeight));
  containerView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  contentView()->addSubview(containerView_);
  // The 14-point arrow is centred in the 36-point header: (36 - 14) / 2 = 11.
  arrowBtn_ = std::make_shared<ui::ImageView>(ui::Rect(12, (kHeight - 14) / 2, 14, 14));
  arrowBtn_->setImage(ui::Image::named(kFriendArrowImage));
  containerView_->addSubview(arrowBtn_);
  // setupHeaderView is guarded by setUp_, so a later awakeFromNib does not add a second tap
  // recognizer or a second separator line.
  setupHeaderView();
}

void BHGameFriendHeaderView::awakeFromNib() { setupHeaderView(); }

void BHGameFriendHeaderView::setupHeaderView() {
  if (setUp_) return;
  setUp_ = true;
  addGestureRecognizer(ui::TapGestureRecognizer::make([this](ui::GestureRecognizer&) { headerViewTap(); }));
  contentView()->setBackgroundColor(ui::Color::white());
  auto background = ui::View::make(bounds());
  background->setBackgroundColor(ui::Color::red());
  setBackgroundView(background);
  // The half-point separator sits at y 35.5, the last half point of the 36-point header. It spans
  // the screen's width, not the header's.
  auto line = ui::View::make(ui::Rect(0, 35.5, ui::Screen::main().bounds().width(), 0.5));
  line->setBackgroundColor(ui::Color::white(0.933));
  containerView_->addSubview(line);
}

void BHGameFriendHeaderView::showArrowForState(bool opened) {
  // Open turns the arrow a quarter turn (π/2); shut resets it to identity. The transform is set
  // outright, so repeating a call with the same state changes nothing.
  arrowBtn_->setTransform(opened ? ui::AffineTransform::rotation(M_PI_2) : ui::AffineTransform::identity());
}

// The flag lives on the shared group object, so the controller sees the change through groups()
// without copying anything back. With no group bound, a tap does nothing.
void BHGameFriendHeaderView::headerViewTap() {
  if (!friendGroup_) return;
  friendGroup_->opened = !friendGroup_->opened;
  showArrowForState(friendGroup_->opened);
  if (auto delegate = this->delegate()) delegate->didHeaderViewClicked();
}

// ---- BHGameFriendListViewController ------------------------------------------------------------

BHGameFriendListViewController::~BHGameFriendListViewController() {
  // Removes the registration keyed on this object before the controller goes away.
  base::NotificationCenter::defaultCenter().removeObserver(this);
  dataArray().clear();
}

void BHGameFriendListViewController::viewDidLoad() {
  BHBaseRefreshTableViewController::viewDidLoad();
  // A friend the chat server pushes (or removes) shows at once.
  std::weak_ptr<BHGameFriendListViewController> weak = sharedAs<BHGameFriendListViewController>();
  // The observer block holds only a weak pointer, so the registration does not keep the controller
  // alive; a late notification finds nothing to lock and does nothing.
  base::NotificationCenter::defaultCenter().addObserver(this, TVQGameChatManager::kFriendsChangedNotification, nullptr,
                                                        [weak](const base::Notification&) {
                                                          if (auto self = weak.lock()) self->loadDataSource();
                                                        });
  tableView()->registerNib(BHGameFriendCell::kNibName, BHGameFriendCell::kIdentifier);
  tableView()->registerHeaderFooterClass<BHGameFriendHeaderView>(BHGameFriendHeaderView::kIdentifier);
  auto inset = tableView()->contentInset();
  // The top inset is 36 points, the same as BHGameFriendHeaderView::kHeight.
  inset.top = 36;
  tableView()->setContentInset(inset);
  loadDataSource();
}

// Keeps only the dataArray entries that hold a group pointer, so section indexes count groups
// alone. The vector is rebuilt on every call, including every table callback.
std::vector<std::shared_ptr<BHGameFriendGroupItem>> BHGameFriendListViewController::groups() const {
  std::vector<std::shared_ptr<BHGameFriendGroupItem>> list;
  for (const auto& entry : const_cast<BHGameFriendListViewController*>(this)->dataArray()) {
    if (const auto* group = std::any_cast<std::shared_ptr<BHGameFriendGroupItem>>(&entry)) list.push_back(*group);
  }
  return list;
}

void BHGameFriendListViewController::loadDataSource() {
  // A reload (after a friend push) keeps the groups that were open.
  std::vector<std::string> openedNames;
  // Open state is remembered by name because the reload below creates fresh group objects. If any
  // group with a given name was open, every new group with that name reopens.
  for (const auto& group : groups()) {
    if (group->opened) openedNames.push_back(group->name);
  }
  std::vector<std::shared_ptr<BHGameFriendGroupItem>> loaded;
  for (const auto& entry : readFriendsResource()) loaded.push_back(BHGameFriendGroupItem::friendGroupWithDict(entry));

  // Friends the chat server pushed join the group they name (a new group when none has it).
  for (const auto& pushed : TVQGameChatManager::manager()->pushedFriends()) {
    // Null pushed entries are skipped. A friend's name falls back to the description of the pushed
    // name field when that field has no text.
    if (!pushed) continue;
    auto item = std::make_shared<BGGameFriendItem>();
    item->name = pushed->name.text().value_or(pushed->name.description());
    item->intro = pushed->game.text().value_or("");
    std::string groupName = pushed->goup.text().value_or("");
    std::shared_ptr<BHGameFriendGroupItem> target;
    // The loop does not stop at a match, so if several groups share the name, the last one wins. A
    // push with no goup text goes to a group named by an empty string, which is created once and
    // reused by later pushes.
    for (auto& group : loaded) {
      if (group->name == groupName) target = group;
    }
    // Groups created for pushes are appended after the resource's groups and start closed. For
    // example, resource groups "A" and "B" plus pushes naming "B" and "C" give three sections: B
    // gains one friend and C is added last.
    if (!target) {
      target = std::make_shared<BHGameFriendGroupItem>();
      target->name = groupName;
      loaded.push_back(target);
    }
    target->friends.push_back(item);
  }
  auto& rows = dataArray();
  rows.clear();
  for (auto& group : loaded) {
    for (const auto& name : openedNames) {
      if (group->name == name) group->opened = true;
    }
    rows.emplace_back(group);
  }
  tableView()->reloadData();
}

std::shared_ptr<BHGameFriendGroupItem> BHGameFriendListViewController::groupAt(long section) const {
  auto list = groups();
  // An out-of-range section gives null, which the row-count, cell and header callbacks all treat
  // as an empty or unbound group.
  if (section < 0 || static_cast<size_t>(section) >= list.size()) return nullptr;
  return list[static_cast<size_t>(section)];
}

long BHGameFriendListViewController::numberOfSections(ui::TableView&) { return static_cast<long>(groups().size()); }

long BHGameFriendListViewController::numberOfRowsInSection(ui::TableView&, long section) {
  auto group = groupAt(section);
  // A shut group reports 0 rows, so its header still shows but its friends do not.
  return group && group->opened ? static_cast<long>(group->friends.size()) : 0;
}

ui::TableViewCellPtr BHGameFriendListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(BHGameFriendCell::kIdentifier, indexPath);
  auto row = std::dynamic_pointer_cast<BHGameFriendCell>(cell);
  auto group = groupAt(indexPath.section);
  // If the dequeued cell is not a friend cell, or the row falls outside the group, the cell is
  // returned unfilled. Only the name label is set, so the avatar and online label keep what the
  // builder gave them.
  if (!row || !group || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= group->friends.size()) return cell;
  const auto& friendItem = group->friends[static_cast<size_t>(indexPath.row)];
  if (auto name = row->nameLabel()) {
    name->setText(friendItem->name);
    // VIP names show in red, all others in dark grey (white at 0.2).
    name->setTextColor(friendItem->isVip() ? ui::Color::red() : ui::Color::white(0.2));
  }
  return cell;
}

ui::ViewPtr BHGameFriendListViewController::viewForHeaderInSection(ui::TableView& table, long section) {
  // A reused header may still hold an earlier section's group. Binding the group and turning the
  // arrow here re-syncs both with this section, and the background view is replaced on each
  // dequeue.
  auto header = std::dynamic_pointer_cast<BHGameFriendHeaderView>(
      table.dequeueReusableHeaderFooterView(BHGameFriendHeaderView::kIdentifier));
  if (!header) return nullptr;
  auto background = ui::View::make(header->bounds());
  background->setBackgroundColor(ui::Color::red());
  header->setBackgroundView(background);
  // The cast succeeds because the controller derives from BHGameFriendHeaderViewDelegate. The
  // header stores it only weakly.
  header->setDelegate(std::dynamic_pointer_cast<BHGameFriendHeaderViewDelegate>(shared_from_this()));
  auto group = groupAt(section);
  header->setFriendGroup(group);
  header->showArrowForState(group && group->opened);
  return header;
}

void BHGameFriendListViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
  // Zeroing both the separator inset and the layout margins lets the separator run edge to edge.
  cell.setSeparatorInset(ui::EdgeInsets());
  cell.setLayoutMargins(ui::EdgeInsets());
}

// A full reload picks up the flipped flag, because row counts are read again from the shared group
// objects.
void BHGameFriendListViewController::didHeaderViewClicked() { tableView()->reloadData(); }
