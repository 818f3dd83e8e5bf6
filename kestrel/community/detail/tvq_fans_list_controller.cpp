/*
 * Lists a user's fans or followings, 20 to a page, as rows with an avatar, a name and a follow
 * button. `loadDataSource` asks the profile data source for a page, and `showPage` merges it into
 * `datas_` (replacing on page 0) and ends the page. A cell reports its button tap by index path to
 * `clickFollowButtonOfCellAtIndexPath`, which checks login, holds the table for that uid and sends
 * the follow or unfollow; the outcome updates every row of that user. A SharedChange `Follow`
 * observer does the same for follows made elsewhere.
 */
#include "kestrel/community/detail/tvq_fans_list_controller.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/data/tvq_game_channel_user_profile_view_data_source.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"

namespace {

// False when no user is signed in or the current user has no uid.
bool isCurrentUid(const std::string& uid) {
  auto me = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  return me && !me->uid.isNil() && me->uid.description() == uid;
}

}  // namespace

// The row.

TVQFansListControllerCell::TVQFansListControllerCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // The icon is 52 points square at (10, 10), so its middle is at 36; the name starts 10 points
  // right of it and is centred on that line.
  icon_ = ui::ImageView::make(ui::Rect(10, 10, 52, 52));
  icon_->layer()->setCornerRadius(5);
  icon_->setContentMode(ui::ContentMode::ScaleAspectFill);
  icon_->setClipsToBounds(true);
  contentView()->addSubview(icon_);
  name_ = ui::Label::make(ui::Rect(icon_->frame().maxX() + 10, icon_->frame().midY() - 9, 200, 18));
  name_->setFont(ui::Font::system(16));
  name_->setTextColor(ui::Color(0.2, 0.2, 0.2));
  contentView()->addSubview(name_);
  like_ = ui::Button::make(ui::ButtonType::Custom);
  like_->titleLabel()->setFont(ui::Font::system(13));
  like_->layer()->setCornerRadius(5);
  like_->layer()->setBorderWidth(1);
  like_->layer()->setBorderColor(Configuration::mainTintColor());
  like_->setTitleColor(Configuration::mainTintColor(), ui::ControlState::Normal);
  like_->setTitle("+关注", ui::ControlState::Normal);
  // The block calls the cell itself, which owns the button.
  like_->addTarget([this](ui::Control&, const ui::Event*) { likeButtonClicked(); }, ui::ControlEvent::TouchUpInside);
  contentView()->addSubview(like_);
}

void TVQFansListControllerCell::setModel(std::shared_ptr<TVQFansModel> model) {
  model_ = std::move(model);
  if (!model_) return;
  UIImageViewAdditions::setImageWithURLString(icon_, model_->avatar_middle, UIViewAdditions::skinImageWithImageName("avatar_placeholder"), false);
  name_->setText(model_->uname.description());
  // The title follows the server's follow number; see `setLikeButtonSelectedWithFollowNum`.
  setLikeButtonSelectedWithFollowNum(model_->is_follow.longLongValue());
  // The follow button is hidden on the row of the signed-in user.
  like_->setHidden(isCurrentUid(model_->uid.description()));
  setNeedsLayout();
}

// The button keeps 10 points from the row's right edge, the name a full line of its font and
// no more width than it needs, up to 200 points and never under the button.
void TVQFansListControllerCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  // The button is 80 points wide at width minus 90 and 29 high, centred on the icon's middle: y
  // 21.5.
  like_->setFrame(ui::Rect(width - 90, icon_->frame().midY() - 14.5, 80, 29));
  const double nameX = icon_->frame().maxX() + 10;
  const double nameHeight = std::ceil(name_->font().lineHeight());
  // Example: width 320 puts the button at x 230, and the name at x 72 has 230 - 10 - 72 = 148
  // points; a name that fits in 180 is cut to 148. With the button hidden, the room reaches to 10
  // points from the edge.
  const double room = (like_->isHidden() ? width : like_->frame().minX()) - 10 - nameX;
  const double fitted = name_->sizeThatFits(ui::Size(200, nameHeight)).width;
  name_->setFrame(
      ui::Rect(nameX, icon_->frame().midY() - nameHeight / 2, std::max(0.0, std::min({200.0, fitted, room})), nameHeight));
}

void TVQFansListControllerCell::setLikeButtonSelectedWithFollowNum(long long follow) {
  // 0 or less means not followed, 1 followed, and any other positive number mutual: 2 shows
  // "√已互相关注".
  like_->setTitle(follow <= 0 ? "+关注" : follow == 1 ? "√已关注" : "√已互相关注", ui::ControlState::Normal);
}

void TVQFansListControllerCell::likeButtonClicked() {
  // A tap does nothing until the list has set the block.
  if (followButtonClicked) followButtonClicked(indexPath);
}

// The list.

std::shared_ptr<TVQFansListController> TVQFansListController::initWithUid(const std::string& uid, unsigned contentToShow) {
  auto list = std::make_shared<TVQFansListController>();
  list->uid = uid;
  list->contentToShow = contentToShow;
  return list;
}

TVQFansListController::TVQFansListController() { loadMoreRefreshed = true; }

void TVQFansListController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  auto table = tableView();
  table->setRowHeight(TVQFansListControllerCell::kRowHeight);
  table->setTableFooterView(ui::View::make());
  table->registerClass<TVQFansListControllerCell>(TVQFansListControllerCell::kReuseIdentifier);
  // A follow made anywhere (a profile, another list) shows on this list's rows of that player.
  std::weak_ptr<TVQFansListController> weak = sharedAs<TVQFansListController>();
  SharedChange::observe(shared_from_this(), SharedChange::Kind::Follow, [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    if (!self) return;
    // Only "1" means followed; any other value is read as an unfollow.
    const bool followed = change.value == "1";
    bool changed = false;
    for (const auto& row : self->datas_) {
      // Rows of other users and rows already in the new state are skipped; any non-zero
      // `is_follow`, a mutual 2 included, counts as followed, so a mutual row is not reset to 1.
      if (!row || row->uid.description() != change.key || (row->is_follow.longLongValue() != 0) == followed) continue;
      row->is_follow = ModelValue::integer(followed ? 1 : 0);
      changed = true;
    }
    // The table reloads only when a row actually changed.
    if (changed) self->tableView()->reloadData();
  });
}

void TVQFansListController::loadDataSource() {
  const ListPageRequest asked = listPageRequest(*this);
  nlohmann::json parameters = {{"page", asked.page + 1}, {"count", 20}};
  if (!uid.empty()) parameters["uid"] = uid;
  std::weak_ptr<TVQFansListController> weak = sharedAs<TVQFansListController>();
  TVQGameChannelUserProfileViewDataSource::fansOrFollowedUsersListWithParameters(
      parameters, contentToShow,
      [weak, asked](const std::shared_ptr<TVQGameListHttpResponseResult>& result, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        std::optional<Rows> rows;
        if (result && result->succeed) {
          // Rows are made only when the parsed object holds a list of models; any other type
          // leaves them as nothing.
          if (auto* models = std::any_cast<std::vector<std::shared_ptr<JSONModel>>>(&result->parseResponseObject)) {
            rows.emplace();
            for (const auto& row : *models) {
              // Models that are not fans are dropped.
              if (auto fan = std::dynamic_pointer_cast<TVQFansModel>(row)) rows->push_back(fan);
            }
          }
        }
        self->showPage(asked, result, error, rows);
      });
}

void TVQFansListController::showPage(const ListPageRequest& asked, const std::shared_ptr<TVQGameListHttpResponseResult>& result,
                                     const std::optional<base::Error>& error, const std::optional<Rows>& rows) {
  // A reply for a request the list no longer waits for is dropped before anything changes.
  if (!listReplyHolds(*this, asked)) return;
  const long long page = asked.page;
  const bool succeeded = result && result->succeed;
  if (succeeded) {
    if (rows) {
      // Page 0 replaces the rows; any later page appends to them.
      if (page == 0) datas_.clear();
      datas_.insert(datas_.end(), rows->begin(), rows->end());
      tableView()->reloadData();
    }
  } else if (error) {
    UIViewControllerAdditions::showHUDInWindow(failureText(*error));
  }
  // The total count is taken from the reply only when it succeeded, and is 0 otherwise.
  endListPage(*this, page, succeeded, static_cast<long long>(datas_.size()), succeeded ? result->totalCount : 0,
              "没有更多数据");
}

ui::TableViewCellPtr TVQFansListController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQFansListControllerCell>(
      table.dequeueReusableCell(TVQFansListControllerCell::kReuseIdentifier, indexPath));
  if (!cell) cell = std::make_shared<TVQFansListControllerCell>();
  // The block is set once per cell and kept through reuse; it holds the list weakly, so the cell
  // does not keep the list alive.
  if (!cell->followButtonClicked) {
    std::weak_ptr<TVQFansListController> weak = sharedAs<TVQFansListController>();
    cell->followButtonClicked = [weak](const ui::IndexPath& path) {
      if (auto self = weak.lock()) self->clickFollowButtonOfCellAtIndexPath(path);
    };
  }
  // The index path is set on every reuse, so a tap reports the row that the cell shows now.
  cell->indexPath = indexPath;
  // For a row outside the data, the cell keeps the model it had before.
  if (indexPath.row >= 0 && indexPath.row < static_cast<long>(datas_.size())) cell->setModel(datas_[static_cast<size_t>(indexPath.row)]);
  return cell;
}

void TVQFansListController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(datas_.size())) return;
  if (auto page = TVQGameChannelUserProfileViewController::initWithUidString(datas_[static_cast<size_t>(indexPath.row)]->uid.description())) {
    pushNewController(page);
  }
}

void TVQFansListController::clickFollowButtonOfCellAtIndexPath(const ui::IndexPath& indexPath) {
  std::weak_ptr<TVQFansListController> weak = sharedAs<TVQFansListController>();
  TVQGameCommon::checkLoginStatusCompletion(
      [weak, indexPath](bool loggedIn) {
        auto self = weak.lock();
        // The row is checked again after the login step, because the list may have changed while
        // it ran.
        if (!self || !loggedIn || indexPath.row < 0 || indexPath.row >= static_cast<long>(self->datas_.size())) return;
        auto row = self->datas_[static_cast<size_t>(indexPath.row)];
        const std::string followed = row->uid.description();
        nlohmann::json parameters = nlohmann::json::object();
        // "follow_uid" is sent only when the row has a uid.
        if (!row->uid.isNil()) parameters["follow_uid"] = followed;
        auto pass = ControlRequest::hold(*self->tableView(), followed);
        // When the hold gives nothing, no request is sent for this tap.
        if (!pass) return;
        // `is_follow` 0 asks to follow; 1 or 2 asks to unfollow.
        const bool follow = row->is_follow.longLongValue() == 0;
        TVQGameChannelUserProfileViewDataSource::followOrUnfollowUserWithWithParameters(
            parameters, follow,
            [weak, followed, pass, listUid = self->uid](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                                                        const std::optional<base::Error>& error) {
              // The hold is released before anything else, so every outcome frees it.
              pass.release();
              // One's own list (followings or fans) says so (the counts of the profiles move with
              // the follow's own change, whether this list is still there or not).
              if (result && result->succeed && isCurrentUid(listUid)) {
                auto object = std::make_shared<std::map<std::string, std::any>>();
                (*object)["uid"] = listUid;
                (*object)["res"] = result;
                base::NotificationCenter::defaultCenter().post(kFollowOrUnfollowUserNotification, object);
              }
              auto self = weak.lock();
              if (!self) return;
              // The reply is for the user, wherever (and whether) the list shows them now: a
              // pull-down since may have replaced or moved the row.
              auto show = [weak, followed](long long now) {
                auto s = weak.lock();
                if (!s) return;
                for (const auto& shown : s->datas_) {
                  if (shown && shown->uid.description() == followed) shown->is_follow = ModelValue::integer(now);
                }
                s->tableView()->reloadData();
              };
              if (result && result->succeed) {
                const auto& reply = result->originResponseObject ? *result->originResponseObject : nlohmann::json();
                if (reply.is_object() && reply.contains("data") && reply["data"].is_object()) {
                  // The new state is read from "data"."is_follow", 0 when it is missing; the HUD
                  // and the rows follow it.
                  const long long now = ModelValue::fromJSON(reply["data"].value("is_follow", nlohmann::json(0))).longLongValue();
                  base::RunLoop::main().async([show, now] {
                    UIViewControllerAdditions::showHUDInWindow(now != 0 ? "关注成功" : "取消关注");
                    show(now);
                  });
                }
                // A success without a "data" object changes no row and shows no HUD.
                return;
              }
              // The already-followed code marks that user's rows as followed (1), with no HUD.
              if (result && result->errorcode.longLongValue() == kTVQAlreadyFollowedCode) {
                base::RunLoop::main().async([show] { show(1); });
                return;
              }
              // The server's message is shown before the transport error, and nothing is shown
              // when neither is there.
              if (result && !result->message.isNil() && !result->message.description().empty()) {
                UIViewControllerAdditions::showHUDInWindow(result->message.description());
              } else if (error) {
                UIViewControllerAdditions::showHUDInWindow(failureText(*error));
              }
            });
      },
      sharedAs<ui::ViewController>());
}
