/*
 * Implements the "我的收藏" bookmarks pager and its editable list pages. The pager builds one page per
 * entry of collectionsTabs and drives the shared Editable base through setShouldChooseItem. That
 * call slides a delete bar in from the key window and makes rows choosable. A delete sends the
 * chosen rows' ids to the server joined by commas and, on success, removes those rows locally.
 * Editable also keeps its rows in step with SharedChange notices from other pages: removed
 * bookmarks and deleted posts leave, new bookmarks start a refresh, and counts are patched in
 * place. The channel and post pages differ in cell, page size, request type and how a row yields
 * its id.
 */
#include "kestrel/personal/centre/tvq_game_personal_my_collections.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kestrel/community/views/post_cell_actions.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/audio/bh_audio_player_manager.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/tab_bar_pictures.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/personal/centre/personal_list_reply.h"
#include "kestrel/personal/data/tvq_game_personal_data_managers.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/image/image.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

using Editable = TVQGamePersonalMyCollectionsTableViewController;
// Click counts above this show as "99999+" instead of the number.
constexpr long long kMostClicksShown = 99999;

// Gives the text of a model value, reading nil as an empty string.
std::string collectionText(const ModelValue& value) { return value.isNil() ? std::string() : value.description(); }

// The label's text with every character from the third on in RGB 191,82,85.
void setCountText(ui::Label& label, const std::string& text) {
  ui::TextAttributes plain;
  plain.font = ui::Font::system(11);
  plain.color = ui::Color::lightGray();
  ui::AttributedString attributed(text, plain);
  // Texts of two characters or fewer stay wholly gray. For "热度 120", "热度" stays gray and the rest,
  // space included, turns red.
  if (attributed.length() > 2) {
    attributed.modify(base::Range{2, attributed.length() - 2},
                      [](ui::TextAttributes& attributes) { attributes.color = ui::Color::rgb255(191, 82, 85); });
  }
  label.setAttributedText(attributed);
}

}  // namespace

// ---- The selection mark ----------------------------------------------------------------------

void TVQGamePersonalCollectionsSelection::install(ui::TableViewCell& cell) {
  button_ = ui::Button::make(ui::ButtonType::Custom);
  button_->setImage(ui::Image::named("icon_draft_box_unselect"), ui::ControlState::Normal);
  button_->setImage(ui::Image::named("icon_draft_box_select"), ui::ControlState::Selected);
  button_->setBackgroundColor(ui::Color::white());
  button_->setUserInteractionEnabled(false);  // a tap on the row chooses it
  cell.contentView()->addSubview(button_);
}

void TVQGamePersonalCollectionsSelection::setChoosed(bool choosed) {
  // The flag is kept even before install, and the button follows it once it exists.
  choosed_ = choosed;
  if (button_) button_->setSelected(choosed);
}

void TVQGamePersonalCollectionsSelection::layout(ui::TableViewCell& cell, const ui::Rect& frame) {
  button_->setFrame(frame);
  // Once the first layout while editing sets hasAdjusted_, later layouts only place the mark.
  if (!cell.isEditing() || hasAdjusted_) return;
  hasAdjusted_ = true;
  // The cell has laid its content out in the narrower width already; its edge springs in.
  auto content = cell.contentView();
  const ui::Rect narrowed = content->frame();
  ui::View::performWithoutAnimation(
      [&] { content->setFrame(ui::Rect(narrowed.x(), narrowed.y(), narrowed.width() + kMarkRoom, narrowed.height())); });
  ui::ViewAnimation::animateWithSpring(0.8, 0, 0.6, 5, ui::AnimationOption::CurveEaseIn,
                                       [content, narrowed] { content->setFrame(narrowed); });
}

// ---- The channel row -------------------------------------------------------------------------

TVQGamePersonalMyChannelCollectionsCell::TVQGamePersonalMyChannelCollectionsCell(std::string reuseIdentifier)
    : TVQGamePersonalSelectableCell(reuseIdentifier.empty() ? Editable::kCellIdentifier : std::move(reuseIdentifier)) {
  // The inherited ranking label has no use in this row.
  rankingLabel()->setHidden(true);
  // The counts are words here ("热度", "帖子"), not the ranking row's icons.
  for (const auto& view : contentView()->subviews()) {
    // Image views narrower than 20 points, other than the avatar, are the inherited count icons,
    // and they are hidden.
    if (std::dynamic_pointer_cast<ui::ImageView>(view) && view != avatarImageView() && view->frame().width() < 20) view->setHidden(true);
  }
  avatarImageView()->setFrame(ui::Rect(10, 10, 50, 50));
  // A radius of half the 50-point side makes the avatar round.
  avatarImageView()->layer()->setCornerRadius(25);
  avatarImageView()->setClipsToBounds(true);
  titleLabel()->setFont(ui::Font::system(15));
  titleLabel()->setTextColor(ui::Color::darkGray());
  // The mark is installed last, so it lies above the row's other content.
  selection_.install(*this);
}

std::string TVQGamePersonalMyChannelCollectionsCell::heatText(const ModelValue& clicks) {
  // Only numbers or numeric text are compared. Clicks of 123456 show "热度 99999+", 500 shows "热度
  // 500", and nil shows "热度 ".
  const bool many = (clicks.isNumber() || clicks.isText()) && clicks.longLongValue() > kMostClicksShown;
  return "热度 " + (many ? std::string("99999+") : collectionText(clicks));
}

void TVQGamePersonalMyChannelCollectionsCell::setupModel(const std::shared_ptr<JSONModel>& model) {
  auto channel = std::dynamic_pointer_cast<TVQGameChannelItem>(model);
  // A model of another kind leaves the cell as it was.
  if (!channel) return;
  setupItem(channel, indexPath_);
  setCountText(*hotCountLabel(), heatText(channel->clicks));
  setCountText(*tweetCountLabel(), "帖子 " + collectionText(channel->feed_num));
  // Label widths depend on the new texts, so layout is asked for again.
  setNeedsLayout();
}

void TVQGamePersonalMyChannelCollectionsCell::layoutSubviews() {
  // The base lays out first; the frames set below override its title and count labels.
  TVQGameHotChannelTableViewCell::layoutSubviews();
  const auto avatar = avatarImageView()->frame();
  const double left = avatar.maxX() + 10;
  // Width is what remains right of the avatar, less a 10-point margin, and is never negative. For
  // content 375 wide, left is 60 + 10 = 70 and width is 375 − 70 − 10 = 295.
  const double width = std::max(0.0, contentView()->bounds().width() - left - 10);
  titleLabel()->setFrame(ui::Rect(left, avatar.minY() + 5, width, 20));
  const double hotWidth = hotCountLabel()->sizeThatFits(ui::Size(width, 15)).width;
  hotCountLabel()->setFrame(ui::Rect(left, titleLabel()->frame().maxY() + 8, hotWidth, 15));
  // The post count sits 10 points right of the heat label, on the same line, and each label is
  // sized to its text.
  tweetCountLabel()->setFrame(ui::Rect(left + hotWidth + 10, hotCountLabel()->frame().minY(),
                                       tweetCountLabel()->sizeThatFits(ui::Size(width, 15)).width, 15));
  const auto content = contentView()->bounds();
  // The mark is placed just past the content's right edge, in a strip kMarkRoom wide and as tall
  // as the content.
  selection_.layout(*this, ui::Rect(content.maxX(), 0, TVQGamePersonalCollectionsSelection::kMarkRoom, content.height()));
}

// ---- The post row ----------------------------------------------------------------------------

TVQGamePersonalMyTweetCollectionsCell::TVQGamePersonalMyTweetCollectionsCell(std::string reuseIdentifier)
    : TVQGamePersonalSelectableCell(reuseIdentifier.empty() ? Editable::kCellIdentifier : std::move(reuseIdentifier)) {}

void TVQGamePersonalMyTweetCollectionsCell::setUp() {
  // The base setup builds the post row first, so the mark is added over it.
  TVQGameChannelTweetTableViewCell::setUp();
  selection_.install(*this);
}

void TVQGamePersonalMyTweetCollectionsCell::setupModel(const std::shared_ptr<JSONModel>& model) {
  auto post = std::dynamic_pointer_cast<TVQGameFeedItem>(model);
  if (!post) return;
  setupItem(post, indexPath_);
  // The row takes the app's main background and the content is clear, so the row shows one color.
  setBackgroundColor(Configuration::mainBackgroundColor());
  contentView()->setBackgroundColor(ui::Color::clear());
}

void TVQGamePersonalMyTweetCollectionsCell::layoutSubviews() {
  TVQGameChannelTweetTableViewCell::layoutSubviews();
  const auto content = contentView()->bounds();
  // Unlike the channel row, the post row hides its mark outside editing.
  selection_.button()->setHidden(!isEditing());
  // The mark is 58 wide, starts 8 points inside the content's right edge and sits 5 points down;
  // content 100 tall gives a 95-point mark.
  selection_.layout(*this, ui::Rect(content.maxX() - 8, 5, 58, std::max(0.0, content.height() - 5)));
}

// ---- The editable base -----------------------------------------------------------------------

Editable::~TVQGamePersonalMyCollectionsTableViewController() {
  // The delete bar is added to the window rather than this page's view, so it is taken out when
  // the page goes.
  if (deleteButton_) deleteButton_->removeFromSuperview();
}

std::shared_ptr<JSONModel> Editable::itemAt(long row) const {
  // Returns a model of any kind, or null past the ends of the rows.
  return personalRowModel<JSONModel>(dataSource_, row);
}

void Editable::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  auto table = tableView();
  auto inset = table->contentInset();
  // Keeps the first row below the pager's tab menu.
  inset.top += kTabItemMenuHeight;
  table->setContentInset(inset);
  table->setBackgroundColor(ui::Color::white());
  table->setTableFooterView(ui::View::make());
  std::weak_ptr<Editable> weak = std::static_pointer_cast<Editable>(shared_from_this());
  // The builder defers to makeCell, so each subclass supplies its own row; with the page gone it
  // builds nothing.
  table->registerCellBuilder(kCellIdentifier, [weak]() -> ui::TableViewCellPtr {
    auto self = weak.lock();
    return self ? self->makeCell() : nullptr;
  });
  // A bookmark of this list's kind taken off anywhere (the channel's or post's page there or
  // gone), or a bookmarked post deleted, leaves the list.
  // Whether a row is the one bookmarked under the id.
  auto rowOf = [](const Editable& list, const std::string& id) {
    // The predicate holds references to the list and the id, so it is used only within the call
    // that made it, while both still live.
    return [&list, &id](const std::any& row) {
      const auto* model = std::any_cast<std::shared_ptr<JSONModel>>(&row);
      return model && *model && list.markIdOf(**model) == id;
    };
  };
  auto leave = [weak, rowOf](const std::string& id) {
    auto self = weak.lock();
    // An empty id would match every row whose markIdOf gives an empty string, so it is ignored.
    if (!self || id.empty()) return;
    const auto before = self->dataSource_.size();
    self->dataSource_.erase(std::remove_if(self->dataSource_.begin(), self->dataSource_.end(), rowOf(*self, id)),
                            self->dataSource_.end());
    // The table reloads only when a row actually left.
    if (self->dataSource_.size() != before) self->tableView()->reloadData();
  };
  // One made (on a page opened from here, say after it was taken off) comes in with the list's
  // next first page, asked at once: the list has no row of it to insert.
  SharedChange::observe(shared_from_this(), SharedChange::Kind::Bookmark, [weak, leave, rowOf](const SharedChange::Change& change) {
    auto self = weak.lock();
    // Bookmark keys read "<requestType>:<id>", for example "2:8812" on the post page; keys of the
    // other kind are skipped.
    const std::string kind = self ? self->requestType + ":" : std::string();
    if (!self || !change.key.starts_with(kind)) return;
    const std::string id = change.key.substr(kind.size());
    // A value of "0" means a bookmark was removed; any other value means one was made.
    if (change.value == "0") return leave(id);
    const bool listed = std::any_of(self->dataSource_.begin(), self->dataSource_.end(), rowOf(*self, id));
    // A new bookmark that is not listed yet starts a pull-down refresh, but only once the view is
    // loaded.
    if (!listed && self->isViewLoaded()) self->startPullDownRefreshing();
  });
  SharedChange::observe(shared_from_this(), SharedChange::Kind::PostDeleted, [weak, leave](const SharedChange::Change& change) {
    auto self = weak.lock();
    // Only the post page (requestType "2") drops deleted posts, using the change's key as the post
    // id.
    if (self && self->requestType == "2") leave(change.key);
  });
  // What the rows count follows the changes made anywhere: a bookmarked post's likes and
  // comments, a bookmarked channel's posts.
  auto counted = [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    // Deletions are handled by the observer above, so they are skipped here.
    if (!self || change.kind == SharedChange::Kind::PostDeleted) return;
    // Channel post counts go to TVQGameChannelChanges and everything else to TVQGamePostChanges;
    // each answers whether a row changed.
    const bool moved = change.kind == SharedChange::Kind::ChannelPosts ? TVQGameChannelChanges::applyToRows(self->dataSource_, change)
                                                                        : TVQGamePostChanges::applyToRows(self->dataSource_, change);
    if (moved) self->tableView()->reloadData();
  };
  TVQGamePostChanges::observe(shared_from_this(), counted);
  TVQGameChannelChanges::observe(shared_from_this(), counted);
}

void Editable::viewWillDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillDisappear(animated);
  // Leaving the page ends choosing: the delete bar slides away and the choice is dropped.
  setShouldChooseItem(false);
  selected_.clear();
  // Any audio playing stops along with the page.
  BHAudioPlayerManager::sharedAudioPlayerManager()->stop();
}

ui::TableViewCellPtr Editable::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  // Cells come from the reuse queue or, when it has none, from makeCell.
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  if (!cell) cell = makeCell();
  if (!cell) return nullptr;
  // Subclasses hook each cell here before its model is set; the post page uses it to set its cell
  // delegate.
  prepareCell(*cell);
  if (auto row = dynamic_cast<TVQGamePersonalMyCollectionsTableViewCellProtocol*>(cell.get())) {
    auto model = itemAt(indexPath.row);
    row->setupIndexPath(indexPath);
    row->setupModel(model);
    // Chosen rows are matched by model pointer, so a different model object with the same id shows
    // as not chosen.
    if (std::find(selected_.begin(), selected_.end(), model) != selected_.end()) {
      row->setChoosed();
    } else {
      row->unChoose();
    }
  }
  std::weak_ptr<ui::TableViewCell> weakCell = cell;
  std::weak_ptr<Editable> weak = std::static_pointer_cast<Editable>(shared_from_this());
  // Editing is set on the next main-loop turn, from the flag as it stands then, once the table
  // holds the cell.
  base::RunLoop::main().async([weakCell, weak] {
    auto cell = weakCell.lock();
    auto self = weak.lock();
    if (cell && self) cell->setEditing(self->shouldChooseItem_);
  });
  return cell;
}

void Editable::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  // Each tap toggles the row's model in selected_ and updates the mark of a visible cell.
  table.deselectRowAtIndexPath(indexPath, true);
  auto model = itemAt(indexPath.row);
  if (!model) return;
  auto cell = table.cellForRowAtIndexPath(indexPath);
  // A row scrolled out of view has no cell; only selected_ changes, and cellForRowAtIndexPath sets
  // the mark when the row returns.
  auto row = cell ? dynamic_cast<TVQGamePersonalMyCollectionsTableViewCellProtocol*>(cell.get()) : nullptr;
  auto it = std::find(selected_.begin(), selected_.end(), model);
  if (it != selected_.end()) {
    selected_.erase(it);
    if (row) row->unChoose();
  } else {
    selected_.push_back(model);
    if (row) row->setChoosed();
  }
}

void Editable::willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
  TVQBasePullDownRefreshTableViewController::willDisplayCell(table, cell, indexPath);
  // Zero insets and margins let the separators run the full width.
  cell.setSeparatorInset(ui::EdgeInsets());
  cell.setLayoutMargins(ui::EdgeInsets());
}

const std::shared_ptr<ui::Button>& Editable::deleteButton() {
  if (!deleteButton_) {
    const auto screen = ui::Screen::main().bounds();
    deleteButton_ = ui::Button::make(ui::ButtonType::Custom);
    // The frame is first made for the screen's bottom edge; setShouldChooseItem moves it to the
    // window's bottom before each show.
    deleteButton_->setFrame(ui::Rect(0, screen.height() - kDeleteBarHeight, view()->bounds().width(), kDeleteBarHeight));
    deleteButton_->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
    deleteButton_->setImage(ui::Image::named("my_collections_trash"), ui::ControlState::Normal);
    deleteButton_->setTitle("删除", ui::ControlState::Normal);
    deleteButton_->titleLabel()->setFont(ui::Font::system(15));
    deleteButton_->setTitleColor(ui::Color::rgb255(102, 102, 102), ui::ControlState::Normal);
    deleteButton_->setTitleEdgeInsets(ui::EdgeInsets(0, 10, 0, 0));
    std::weak_ptr<Editable> weak = std::static_pointer_cast<Editable>(shared_from_this());
    deleteButton_->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          // The bar holds the page weakly, since the page owns the bar.
          if (auto self = weak.lock()) self->deleteButtonClicked();
        },
        ui::ControlEvent::TouchUpInside);
  }
  return deleteButton_;
}

void Editable::setShouldChooseItem(bool choose) {
  // A repeat call with the current value returns at once, so the bar is not animated twice.
  if (choose == shouldChooseItem_) return;
  shouldChooseItem_ = choose;
  auto window = ui::Application::shared()->keyWindow();
  auto bar = deleteButton();
  auto table = tableView();
  // Without a key window, the screen height is used and the bar is not added to any view.
  const double windowHeight = window ? window->bounds().height() : ui::Screen::main().bounds().height();
  if (choose) {
    // The bar starts just below the window and slides up while the table shrinks by
    // kDeleteBarHeight. With, say, a window 800 high and a bar 50 high, the bar moves from y 800
    // to 750 and the table loses 50 points.
    bar->setFrame(ui::Rect(0, windowHeight, bar->frame().width(), kDeleteBarHeight));
    if (window) window->addSubview(bar);
    ui::ViewAnimation::animate(0.3, 0, 0, [bar, table, windowHeight] {
      bar->setFrame(ui::Rect(0, windowHeight - kDeleteBarHeight, bar->frame().width(), kDeleteBarHeight));
      auto frame = table->frame();
      frame.size.height -= kDeleteBarHeight;
      table->setFrame(frame);
    });
  } else {
    ui::ViewAnimation::animate(
        0.3, 0, 0,
        [bar, table, windowHeight] {
          auto frame = table->frame();
          frame.size.height += kDeleteBarHeight;
          table->setFrame(frame);
          bar->setFrame(ui::Rect(0, windowHeight, bar->frame().width(), kDeleteBarHeight));
        },
        [weakBar = std::weak_ptr<ui::Button>(bar), weak = std::weak_ptr<Editable>(std::static_pointer_cast<Editable>(shared_from_this()))](bool) {
          auto self = weak.lock();
          auto bar = weakBar.lock();
          // The bar is removed after sliding down only if choosing was not turned back on in the
          // meantime; with the page gone, it is removed anyway.
          if (bar && (!self || !self->shouldChooseItem_)) bar->removeFromSuperview();
        });
    // Ending the choice drops every chosen row.
    selected_.clear();
  }
  // Reloads so each visible cell gets the new editing state through cellForRowAtIndexPath.
  table->reloadData();
}

void Editable::deleteButtonClicked() {
  // An empty choice only shows a notice.
  if (selected_.empty()) {
    UIViewControllerAdditions::showHUDInWindow("您未选择任何删除对象");
    return;
  }
  if (ControlRequest::held(*deleteButton())) return;  // the delete asked last is still out
  std::weak_ptr<Editable> weak = std::static_pointer_cast<Editable>(shared_from_this());
  UIAlertViewAdditions::showAlertViewWithTitle(
      "您确定要进行删除操作吗？", std::nullopt, "取消", {"确定"},
      [weak](long index) {
        if (auto self = weak.lock(); self && index == 0) self->deleteOperation();
      },
      nullptr, nullptr, nullptr);
}

std::string Editable::markIdString() const {
  // Ids are joined with commas in the order they were chosen; channels 12 then 7 give "12,7".
  std::string ids;
  for (const auto& model : selected_) {
    if (!model) continue;
    if (!ids.empty()) ids += ",";
    ids += markIdOf(*model);
  }
  return ids;
}

void Editable::removeItem(const JSONModel* model) {
  // Removes by identity: only the row holding that very model object, not others with the same id.
  dataSource_.erase(std::remove_if(dataSource_.begin(), dataSource_.end(),
                                   [model](const std::any& row) {
                                     const auto* item = std::any_cast<std::shared_ptr<JSONModel>>(&row);
                                     return item && item->get() == model;
                                   }),
                    dataSource_.end());
}

void Editable::loadBookmarks(int count) {
  std::weak_ptr<Editable> weak = std::static_pointer_cast<Editable>(shared_from_this());
  const auto asked = listPageRequest(*this);
  TVQGamePersonalMyCollectionsDataManager::requestCollectionsListWithParas(
      {{"type", requestType}, {"page", std::to_string(asked.page + 1)}, {"count", std::to_string(count)}},
      [weak, asked](const auto& result, const auto& error) {
        if (auto self = weak.lock()) applyPersonalListReply(*self, asked, result, error);
      });
}

void Editable::deleteOperation() {
  // Takes the delete button's pass; when one is already out, no pass comes back and this call
  // stops.
  auto pass = ControlRequest::hold(*deleteButton());
  if (!pass) return;
  std::weak_ptr<Editable> weak = std::static_pointer_cast<Editable>(shared_from_this());
  // The choice is copied now, so rows chosen while the request is out are neither sent nor cleared
  // by this reply.
  auto chosen = selected_;
  TVQGamePersonalMyCollectionsDataManager::requestDeleteBookMarksWithType(
      requestType, markIdString(),
      [weak, chosen, pass](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                           const std::optional<base::Error>& error) {
        // The pass is given back first, whatever the outcome, so a new delete can be asked for.
        pass.release();
        auto self = weak.lock();
        if (!self) return;
        if (result && result->succeed) {
          UIViewControllerAdditions::showHUDInWindow("删除成功");
          for (const auto& model : chosen) self->removeItem(model.get());
          self->tableView()->reloadData();
        } else {
          // Refused or not sent: every row stays.
          UIViewControllerAdditions::showHUDInWindow(failureText(error, "", "请求失败"));
        }
        // The delete ends the choice it was asked with; rows chosen since stay chosen (and the
        // page stays in editing mode for them).
        auto& selected = self->selected_;
        for (const auto& model : chosen) selected.erase(std::remove(selected.begin(), selected.end(), model), selected.end());
        if (selected.empty()) self->setShouldChooseItem(false);
        self->tableView()->reloadData();
        // A delete that empties the list shows the blank view.
        if (self->dataSource_.empty()) UIViewControllerAdditions::showBlankView(*self);
        // The pager listens for this notification to set its button title.
        base::NotificationCenter::defaultCenter().post(kMyCollectionsDeleteOperationNotification);
      });
}

// ---- The channel page ------------------------------------------------------------------------

TVQGamePersonalMyChannelCollectionsTableViewController::TVQGamePersonalMyChannelCollectionsTableViewController() {
  loadMoreRefreshed = true;
  // Type "1" stands for channel bookmarks in both the list request and the delete, and is the
  // prefix of their SharedChange keys.
  requestType = "1";
}

ui::TableViewCellPtr TVQGamePersonalMyChannelCollectionsTableViewController::makeCell() const {
  return std::make_shared<TVQGamePersonalMyChannelCollectionsCell>();
}

void TVQGamePersonalMyChannelCollectionsTableViewController::viewDidLoad() {
  Editable::viewDidLoad();
  auto table = tableView();
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
  // 70-point rows fit the 50-point avatar with 10 points above and below it.
  table->setRowHeight(70);
}

// Channel pages ask for 20 rows at a time.
void TVQGamePersonalMyChannelCollectionsTableViewController::loadDataSource() { loadBookmarks(20); }

std::string TVQGamePersonalMyChannelCollectionsTableViewController::markIdOf(const JSONModel& model) const {
  const auto* channel = dynamic_cast<const TVQGameChannelItem*>(&model);
  // The id used for requests and change keys is channelID; a nil value or another model gives an
  // empty id.
  return channel ? collectionText(channel->channelID) : std::string();
}

void TVQGamePersonalMyChannelCollectionsTableViewController::didSelectRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& indexPath) {
  Editable::didSelectRowAtIndexPath(table, indexPath);
  // While choosing, a tap only toggles the row.
  if (shouldChooseItem()) return;
  auto channel = std::dynamic_pointer_cast<TVQGameChannelItem>(itemAt(indexPath.row));
  if (!channel) return;
  auto page = TVQGameChannelDetailTableViewController::initWithChannelItem(channel);
  if (!page) return;
  // The detail page reports back through didUnmarkChannelItem when the channel's bookmark is
  // removed there.
  page->delegate = std::dynamic_pointer_cast<TVQGameChannelDetailTableViewControllerDelegate>(shared_from_this());
  pushNewController(page);
}

void TVQGamePersonalMyChannelCollectionsTableViewController::didUnmarkChannelItem(const std::shared_ptr<TVQGameChannelItem>& item) {
  // Removes the very item the detail page handed back, then redraws.
  removeItem(item.get());
  tableView()->reloadData();
}

// ---- The post page ---------------------------------------------------------------------------

TVQGamePersonalMyTweetCollectionsTableViewController::TVQGamePersonalMyTweetCollectionsTableViewController() {
  loadMoreRefreshed = true;
  // Type "2" stands for post bookmarks; it is also the page that drops deleted posts.
  requestType = "2";
}

ui::TableViewCellPtr TVQGamePersonalMyTweetCollectionsTableViewController::makeCell() const {
  // Post cells come from the tweet cell's factory under this list's identifier.
  return TVQGameChannelTweetTableViewCell::create<TVQGamePersonalMyTweetCollectionsCell>(kCellIdentifier);
}

void TVQGamePersonalMyTweetCollectionsTableViewController::prepareCell(ui::TableViewCell& cell) {
  if (auto post = dynamic_cast<TVQGameChannelTweetTableViewCell*>(&cell)) {
    // Each cell reports its avatar, tag and photo taps to this page.
    post->delegate = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCellDelegate>(shared_from_this());
  }
}

void TVQGamePersonalMyTweetCollectionsTableViewController::viewDidLoad() {
  Editable::viewDidLoad();
  tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView()->setBackgroundColor(Configuration::mainBackgroundColor());
}

// Post pages ask for 15 rows at a time.
void TVQGamePersonalMyTweetCollectionsTableViewController::loadDataSource() { loadBookmarks(15); }

std::string TVQGamePersonalMyTweetCollectionsTableViewController::markIdOf(const JSONModel& model) const {
  const auto* post = dynamic_cast<const TVQGameFeedItem*>(&model);
  return post ? collectionText(post->feedID) : std::string();
}

std::optional<double> TVQGamePersonalMyTweetCollectionsTableViewController::heightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
  // In edit mode the row lays the post out beside its mark, taller where its text wraps more.
  auto post = std::dynamic_pointer_cast<TVQGameFeedItem>(itemAt(indexPath.row));
  // A row without a post gets zero height.
  if (!post) return 0.0;
  return TVQGameChannelTweetTableViewCell::rowHeightForFeedItem(
      *post, shouldChooseItem() ? TVQGamePersonalCollectionsSelection::kMarkRoom : 0);
}

void TVQGamePersonalMyTweetCollectionsTableViewController::didSelectRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath) {
  Editable::didSelectRowAtIndexPath(table, indexPath);
  if (shouldChooseItem()) return;
  auto post = std::dynamic_pointer_cast<TVQGameFeedItem>(itemAt(indexPath.row));
  if (!post) return;
  // The post page gets this list as its delegate, so it can call didUnmarkFeedItem.
  pushNewController(makePostPage(post, std::dynamic_pointer_cast<TVQGameTweetDetailTableViewControllerDelegate>(shared_from_this())));
}

void TVQGamePersonalMyTweetCollectionsTableViewController::didUnmarkFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) {
  removeItem(item.get());
  tableView()->reloadData();
}

void TVQGamePersonalMyTweetCollectionsTableViewController::didClickAvatarImageViewInCell(TVQGameChannelTweetTableViewCell& cell) {
  // An avatar tap opens the post's author through the shared post-cell actions.
  TVQGamePostCellActions::openAuthor(*this, cell);
}

void TVQGamePersonalMyTweetCollectionsTableViewController::didClickTagsButtonInCell(TVQGameChannelTweetTableViewCell& cell) {
  // A tag tap opens the post's channel.
  TVQGamePostCellActions::openChannel(*this, cell);
}

void TVQGamePersonalMyTweetCollectionsTableViewController::didClickPhotoInCell(TVQGameChannelTweetTableViewCell& cell,
                                                                              long photoIndex) {
  // A photo tap opens the post's pictures at the tapped index.
  TVQGamePostCellActions::openPhotos(*this, cell, photoIndex);
}

// ---- The pager -------------------------------------------------------------------------------

namespace {

struct CollectionsTab {
  const char* title;
  const char* className;
  const char* event;
};

// The pages of "我的收藏".
const std::vector<CollectionsTab>& collectionsTabs() {
  // The order here sets the page order. Each entry names the tab, the class its page is made from,
  // and the statistics event sent when it is selected.
  static const std::vector<CollectionsTab> tabs = {
      {"频道", page_names::kCollectedChannels, "CHN_BOOKMARK_COUNT"},
      {"帖子", page_names::kCollectedPosts, "Topic_BOOKMARK_COUNT"},
      {"视频", page_names::kCollectedVideos, "VIDEO_BOOKMARK_COUNT"},
  };
  return tabs;
}

}  // namespace

TVQGamePersonalMyCollectionsPagerController::TVQGamePersonalMyCollectionsPagerController() {
  setTitle("我的收藏");
  auto item = tabBarItem();
  item->setImage(UIViewAdditions::skinTabBarImage("tabbar_find_nor"));
  item->setSelectedImage(UIViewAdditions::skinTabBarImage("tabbar_find_selected"));
  // The button's action is set in viewDidLoad, once the pager can be held weakly.
  right_ = ui::BarButtonItem::withTitle("编辑", ui::BarButtonItemStyle::Done, nullptr);
}

TVQGamePersonalMyCollectionsPagerController::~TVQGamePersonalMyCollectionsPagerController() {
  // Removes the delete notification observer added in viewDidLoad.
  base::NotificationCenter::defaultCenter().removeObserver(this);
}

void TVQGamePersonalMyCollectionsPagerController::viewDidLoad() {
  TVQBasePagerTabViewController::viewDidLoad();
  std::weak_ptr<TVQGamePersonalMyCollectionsPagerController> weak =
      std::static_pointer_cast<TVQGamePersonalMyCollectionsPagerController>(shared_from_this());
  right_->setAction([weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->rightBarButtonClicked();
  });
  navigationItem()->setRightBarButtonItem(right_);
  observeRecordPageIndex();
  base::NotificationCenter::defaultCenter().addObserver(this, kMyCollectionsDeleteOperationNotification, nullptr,
                                                        [weak](const base::Notification&) {
                                                          if (auto self = weak.lock()) self->subControllerDidDeleteOperation();
                                                        });
  auto navigation = navigationController();
  // A default back item is set only when this pager is not the root of the navigation stack.
  if (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() != this) {
    UIViewControllerBackBarItem::setDefaultBackBarItem(*this);
  }
  PageIndexChangedBlock = [weak](size_t index) {
    if (auto self = weak.lock()) self->selectedIndexChanged(index);
  };
}

void TVQGamePersonalMyCollectionsPagerController::viewWillAppear(bool animated) {
  // The bar is shown before the base class runs its own appearance work.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  TVQBasePagerTabViewController::viewWillAppear(animated);
  // Returns to the recorded page, if one was recorded.
  if (auto index = restoreRecordedPage()) updateSelectedIndex(*index);
}

std::vector<ui::ViewControllerPtr> TVQGamePersonalMyCollectionsPagerController::childViewControllersForPagerTabStrip(
    ui::PagerTabStripViewController&) {
  std::vector<std::shared_ptr<TabItem>> tabItems;
  std::vector<ui::ViewControllerPtr> pages;
  // Each tab makes one tab item and one page, in collectionsTabs order, and the menu is rebuilt
  // from the items.
  for (const auto& tab : collectionsTabs()) setupTabItems(tabItems, pages, {{"title", tab.title}, {"className", tab.className}});
  auto menu = tabScrollMenu();
  menu->menus = tabItems;
  menu->reloadData();
  return pages;
}

std::shared_ptr<TVQGamePersonalMyCollectionsTableViewController> TVQGamePersonalMyCollectionsPagerController::pageAt(
    size_t index) const {
  const auto& pages = pagerTabStripChildViewControllers();
  // Returns null for an index past the pages or for a page of another class.
  return index < pages.size() ? std::dynamic_pointer_cast<TVQGamePersonalMyCollectionsTableViewController>(pages[index])
                              : nullptr;
}

void TVQGamePersonalMyCollectionsPagerController::updateIndicatorToViewController(ui::PagerTabStripViewController& pager,
                                                                                  const ui::ViewControllerPtr& to,
                                                                                  const ui::ViewControllerPtr& from) {
  TVQBasePagerTabViewController::updateIndicatorToViewController(pager, to, from);
  // Leaving a page ends its choosing; with no previous page, or the same page again, nothing
  // changes here.
  if (!from || from == to) return;
  if (auto left = std::dynamic_pointer_cast<TVQGamePersonalMyCollectionsTableViewController>(from)) left->setShouldChooseItem(false);
  right_->setTitle("编辑");
}

void TVQGamePersonalMyCollectionsPagerController::rightBarButtonClicked() {
  // Flips the title between "编辑" and "完成" along with the shown page's choosing; tapping "编辑" shows
  // "完成" and the page starts choosing.
  right_->setTitle(right_->title().value_or("") == "编辑" ? "完成" : "编辑");
  if (auto page = pageAt(currentIndex())) page->setShouldChooseItem(!page->shouldChooseItem());
}

void TVQGamePersonalMyCollectionsPagerController::subControllerDidDeleteOperation() {
  // The button tells the page shown, which need not be the page whose delete ended.
  auto page = pageAt(currentIndex());
  // When a delete ends with rows still chosen on the shown page, "完成" stays.
  right_->setTitle(page && page->shouldChooseItem() ? "完成" : "编辑");
}

void TVQGamePersonalMyCollectionsPagerController::selectedIndexChanged(size_t index) {
  // Sends the selected tab's statistics event, so index 1 sends "Topic_BOOKMARK_COUNT"; an index
  // past the tabs sends nothing.
  if (index < collectionsTabs().size()) TVQGameStaticsManager::sharedManager()->event(collectionsTabs()[index].event);
}
