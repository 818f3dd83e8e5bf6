/*
 * Lists the roles from the chat role list and turns a tapped role into the chat account name.
 * readChatRoleListReply parses the reply, and loadDataSource stores its servers in dataSource_.
 * The table's one section reads server 0, one row per role, and BHPlayRoleCell::setupItem fills
 * each row from the server and the row index. A tap opens the member session, then sets the
 * account name and pushes the pager, holding a control pass and a spinner until the reply.
 */
#include "kestrel/chat/screens/bh_choose_play_role_table_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/chat/net/tvq_game_chat_api.h"
#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/chat/screens/bh_conversation_list_view_controller.h"
#include "kestrel/chat/screens/bh_game_conversation_pager.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/error_domains.h"
#include "kestrel/core/views/text_notice.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/nib.h"

// A missing or non-object reply gives the default value: ok false, refusal empty. Otherwise "ret"
// decides. The string "ok" sets ok and reads "data" as server items, any other string becomes the
// refusal, and a missing or non-string "ret" leaves both unset.
ChatRoleListReply readChatRoleListReply(const std::optional<nlohmann::json>& reply) {
  ChatRoleListReply read;
  if (!reply || !reply->is_object()) return read;
  auto ret = reply->find("ret");
  if (ret != reply->end() && ret->is_string() && ret->get<std::string>() == "ok") {
    read.ok = true;
    auto data = reply->find("data");
    if (data != reply->end()) {
      // Null items from the translation are dropped, so every stored server is non-null, which
      // numberOfRowsInSection and didSelectRowAtIndexPath rely on. A "data" that fails to
      // translate leaves ok true with no servers.
      if (auto servers = TranslatorHelper::translateCollectionFromJSON<TVQGameServerListItem>(*data, "TVQGameServerListItem")) {
        for (auto& server : *servers) {
          if (server) read.servers.push_back(server);
        }
      }
    }
  } else if (ret != reply->end() && ret->is_string()) {
    read.refusal = ret->get<std::string>();
  }
  return read;
}

// ---- BHPlayRoleCell ----------------------------------------------------------------------------

void BHPlayRoleCell::registerNib() {
  // No nib file is read: the builder makes the cell in code under the nib name, so the table can
  // register it by that name. Its 72-point height matches kRowHeight.
  ui::Nib::registerBuilder(kNibName, [](const std::shared_ptr<ui::Responder>&) -> std::vector<ui::ViewPtr> {
    auto cell = std::make_shared<BHPlayRoleCell>(ui::TableViewCellStyle::Default, kIdentifier);
    cell->setFrame(ui::Rect(0, 0, 320, 72));
    auto name = ui::Label::make(ui::Rect(15, 14, 290, 22));
    name->setFont(ui::Font::system(16));
    name->setTextColor(ui::Color::white(0.2));
    name->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto server = ui::Label::make(ui::Rect(15, 40, 290, 18));
    server->setFont(ui::Font::system(13));
    server->setTextColor(ui::Color::white(0.6));
    server->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    cell->contentView()->addSubview(name);
    cell->contentView()->addSubview(server);
    // The cell keeps its labels only weakly; the content view, which added them as subviews, is
    // what keeps them alive.
    cell->setOutlets(name, server);
    // Called by hand because no nib loading runs, so the zero separator inset still gets set.
    cell->awakeFromNib();
    return {cell};
  });
}

void BHPlayRoleCell::awakeFromNib() {
  BaseTableViewCell::awakeFromNib();
  setSeparatorInset(ui::EdgeInsets());
}

void BHPlayRoleCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  // The any must hold exactly a std::shared_ptr<TVQGameServerListItem>, as cellForRowAtIndexPath
  // passes it; any other type makes the cast null and the cell keeps its old text.
  const auto* server = std::any_cast<std::shared_ptr<TVQGameServerListItem>>(&item);
  if (!server || !*server || !(*server)->roleList || (*server)->roleList->empty()) return;
  const auto& roles = *(*server)->roleList;
  // The row picks a role within this server's list; for a server with three roles, row 2 is the
  // last and row 3 is left unfilled.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= roles.size()) return;
  const auto& role = roles[static_cast<size_t>(indexPath.row)];
  if (auto name = nameLabel()) name->setText(role ? role->roleName.text().value_or("") : "");
  if (auto label = serverLabel()) label->setText((*server)->serverName.text().value_or(""));
}

// ---- BHChoosePlayRoleTableViewController --------------------------------------------------------

const std::shared_ptr<ui::TableView>& BHChoosePlayRoleTableViewController::tableView() {
  if (!tableView_) {
    // The table is set up with this controller as data source and delegate. sharedAs needs the
    // controller to be owned by a shared_ptr already, so the first call must come after
    // construction, as in viewDidLoad.
    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
    auto self = sharedAs<BHChoosePlayRoleTableViewController>();
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  }
  return tableView_;
}

void BHChoosePlayRoleTableViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  view()->addSubview(tableView());
  tableView()->registerNib(BHPlayRoleCell::kNibName, BHPlayRoleCell::kIdentifier);
  tableView()->setTableFooterView(ui::View::make());
  configNavBar();
  loadDataSource();
}

void BHChoosePlayRoleTableViewController::configNavBar() { UIViewControllerBackBarItem::setDefaultBackBarItem(*this); }

void BHChoosePlayRoleTableViewController::loadDataSource() {
  // The reply may come after the screen is gone; the weak pointer makes the callback do nothing
  // then.
  std::weak_ptr<BHChoosePlayRoleTableViewController> weak = sharedAs<BHChoosePlayRoleTableViewController>();
  TVQGameChatAPI::requestRoleListServerWithParam(
      nullptr, [weak](const std::optional<nlohmann::json>& reply, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        // A transport error skips the parse, so read is not ok and has an empty refusal;
        // failureText gets both.
        auto read = error ? ChatRoleListReply{} : readChatRoleListReply(reply);
        if (read.ok) {
          self->dataSource_ = std::move(read.servers);
          self->tableView()->reloadData();
        } else {
          // Failed or refused: said, and with no role shown the network-failure view loads again.
          showTextNoticeOnKeyWindow(failureText(error, read.refusal));
        }
        // Runs on every reply, and the failure state shows only when the reply failed. The retry
        // block calls loadDataSource again. A failed reload keeps the servers from an earlier
        // success.
        UIViewControllerAdditions::showLoadState(*self, self->dataSource_.empty(), !read.ok, [weak] {
          if (auto again = weak.lock()) again->loadDataSource();
        });
      });
}

long BHChoosePlayRoleTableViewController::numberOfRowsInSection(ui::TableView&, long section) {
  // Only section 0 is ever asked, since numberOfSections returns 1, so the rows are the first
  // server's roles. A server with no role list gives 0 rows.
  if (section < 0 || static_cast<size_t>(section) >= dataSource_.size()) return 0;
  const auto& roles = dataSource_[static_cast<size_t>(section)]->roleList;
  return roles ? static_cast<long>(roles->size()) : 0;
}

ui::TableViewCellPtr BHChoosePlayRoleTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(BHPlayRoleCell::kIdentifier, indexPath);
  auto role = std::dynamic_pointer_cast<BHPlayRoleCell>(cell);
  // The whole server goes in as the item; setupItem picks the role by the row.
  if (role && !dataSource_.empty() && static_cast<size_t>(indexPath.section) < dataSource_.size()) {
    role->setupItem(dataSource_[static_cast<size_t>(indexPath.section)], indexPath);
  }
  return cell;
}

void BHChoosePlayRoleTableViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
  // Zero separator inset and zero layout margins make the separators run the full width of the
  // cell.
  cell.setSeparatorInset(ui::EdgeInsets());
  cell.setLayoutMargins(ui::EdgeInsets());
}

void BHChoosePlayRoleTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= dataSource_.size()) return;
  const auto& server = dataSource_[static_cast<size_t>(indexPath.section)];
  if (!server->roleList || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= server->roleList->size()) return;
  const auto& role = (*server->roleList)[static_cast<size_t>(indexPath.row)];
  // No pass means the tap is dropped. Otherwise ended keeps the pass and releases it on both the
  // session-error path and the name-reply path.
  auto pass = ControlRequest::hold(*this);
  if (!pass) return;
  UIViewControllerAdditions::startLoadingHUD(*this, true);
  std::weak_ptr<BHChoosePlayRoleTableViewController> weak = sharedAs<BHChoosePlayRoleTableViewController>();
  // The spinner ends with the reply; a refusal was shown by the session, a session that cannot
  // be opened (or is lost, or does not answer in time) is said here. The chooser stays.
  auto ended = [weak, pass](const std::optional<base::Error>& error) {
    pass.release();
    auto self = weak.lock();
    if (self) UIViewControllerAdditions::stopLoadingHUD(*self);
    if (self && error && error->domain != kTVQResponseErrorDomain) {
      showTextNoticeOnKeyWindow(BHConversationListViewController::kServerDownText);
    }
    // Returns the controller only on success; a null result, from an error or a gone controller,
    // stops the push.
    return error ? nullptr : self;
  };
  const std::string roleName = role ? role->roleName.text().value_or("") : "";
  // A server id with no text falls back to its description.
  const std::string serverId = server->serverId.text().value_or(server->serverId.description());
  // A session lost since the hub (or never logged in as the member) is opened again first.
  TVQGameChatManager::manager()->openMemberSession([ended, roleName, serverId](const std::optional<base::Error>& error) {
    // A session error ends here, so the account name is never sent without an open session.
    if (error) return (void)ended(error);
    TVQGameChatManager::manager()->setAccountNameWithRoleName(
        roleName, TVQGameChatManager::kGameName, serverId,
        [ended](const std::string&, const nlohmann::json&, const std::optional<base::Error>& error) {
          auto self = ended(error);
          if (!self) return;
          if (auto navigation = self->navigationController()) {
            navigation->pushViewController(std::make_shared<BHGameConversationPaperStripViewController>(), true);
          }
        });
  });
}
