/*
 * Runs a two-stage first-run sheet: a card over a dimmed view whose collection view lists games
 * first and then people to follow, switched by currentCellType_ (0 for games, 1 for people).
 * Picking a game stores its id in user defaults and moves to the people stage. Each people page is
 * fetched with a process-wide page counter; every person shown starts ticked, and unselected_
 * holds the indexes the player unticks. Following saves the remaining uids as one comma-joined
 * string, which handlePreferencedata later sends as a single follow request once somebody is
 * logged in, behind a shared single-flight. Load failures go through showLoadFailure, which puts
 * the retry view where the list stands and, for games, shows skip.
 */
#include "kestrel/shell/preference/tvq_user_preference_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/data/tvq_community_hot_data_manager.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/helpers/single_flight.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/games/data/tvq_game_tool_data_source.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/views/alert_views.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/collection/collection_view_layout.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/screen.h"

namespace {

// People fetched per request, sent as "count"; gPage * kPageSize is compared with the server's
// total to decide whether a next page exists.
constexpr long kPageSize = 9;
// Shared by every sheet in the process and never reset here, so a reopened sheet or "change batch"
// continues from where the last request left off.
long gPage = 1;
using UserPtr = std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>;

// A nil model value becomes an empty string instead of its description, so missing fields show and
// store as nothing.
std::string preferenceText(const ModelValue& value) { return value.isNil() ? std::string() : value.description(); }

// The ids of a stored choice ("," between them) but the current user's.
std::string withoutCurrentUser(const std::string& ids) {
  // With nobody logged in, own is empty; empty segments are dropped anyway, so then only empty
  // segments are removed.
  auto me = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  const std::string own = me ? preferenceText(me->uid) : std::string();
  std::string out;
  size_t start = 0;
  // Using <= lets the segment after the last comma run too: for "12,7" with own "7", "12" is kept,
  // then "7" (end clamped to size 4) is skipped, and start becomes 5, ending the loop with "12".
  // An empty input runs once with an empty id and returns "".
  while (start <= ids.size()) {
    const size_t end = std::min(ids.find(',', start), ids.size());
    const std::string id = ids.substr(start, end - start);
    if (!id.empty() && id != own) out += (out.empty() ? "" : ",") + id;
    start = end + 1;
  }
  return out;
}

std::shared_ptr<ui::Button> textButton(const std::string& title, double fontSize, const ui::Color& colour) {
  auto button = ui::Button::make(ui::ButtonType::Custom);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(colour, ui::ControlState::Normal);
  button->titleLabel()->setFont(ui::Font::system(fontSize));
  return button;
}

// The chosen follows' one post: the sheet and the login screen both hand them over after a
// login, and the second call joins the post already out.
SingleFlight<bool>& preferenceFollowsPost() {
  // Every call returns the same SingleFlight, so the sheet's and the login screen's calls to
  // handlePreferencedata see one shared post.
  static base::SingletonSlot<SingleFlight<bool>> slot;
  return *slot.get([] { return std::make_shared<SingleFlight<bool>>(); });
}

}  // namespace

// ---- Icon and cell ----

TVQUserPreferenceCellIconImageView::TVQUserPreferenceCellIconImageView(const ui::Rect& frame) : ui::ImageView(frame) {
  // The mask starts at the initial bounds, which is an empty rect for the default frame;
  // layoutSubviews keeps it sized to the image.
  setContentMode(ui::ContentMode::ScaleAspectFill);
  mask_ = std::make_shared<ui::View>(bounds());
  // A 30% black overlay that darkens the icon while selected.
  mask_->setBackgroundColor(ui::Color(0, 0, 0, 0.3));
  mask_->setHidden(true);
  addSubview(mask_);
}

void TVQUserPreferenceCellIconImageView::setSelected(bool selected) {
  selected_ = selected;
  mask_->setHidden(!selected);
}

void TVQUserPreferenceCellIconImageView::layoutSubviews() {
  ui::ImageView::layoutSubviews();
  // Follows every resize so the overlay always covers the whole icon.
  mask_->setFrame(bounds());
}

TVQUserPreferenceCell::TVQUserPreferenceCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  // Created without a frame; layoutSubviews places it once the cell has its item size.
  icon_ = std::make_shared<TVQUserPreferenceCellIconImageView>();
  titleLabel_ = ui::Label::make();
  titleLabel_->setFont(ui::Font::system(14));
  titleLabel_->setTextColor(ui::Color::rgb255(85, 85, 85));
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  tick_ = std::make_shared<ui::ImageView>(ui::Image::named("user_selected"));
  tick_->setHidden(true);
  contentView()->addSubview(icon_);
  contentView()->addSubview(titleLabel_);
  contentView()->addSubview(tick_);
}

// Type 0 (games) gets 100x94 items, any other type (people) 75x73; the controller feeds this size
// to the flow layout when it changes stage.
ui::Size TVQUserPreferenceCell::cellSizeWithtype(unsigned long type) {
  return type == 0 ? ui::Size(100, 94) : ui::Size(75, 73);
}

void TVQUserPreferenceCell::setIconImageURLString(const std::string& url) {
  UIImageViewAdditions::setImageWithURLString(icon_, ModelValue(url),
                                              UIViewAdditions::skinImageWithImageName("photo_placeholder"));
}

void TVQUserPreferenceCell::setTitle(const std::string& title) { titleLabel_->setText(title); }

void TVQUserPreferenceCell::setCellType(unsigned long type) {
  cellType_ = type;
  // Game cells have square icons and never show the tick; people cells round and clip their icons.
  if (type == 0) {
    icon_->layer()->setCornerRadius(0);
    tick_->setHidden(true);
  } else {
    icon_->layer()->setCornerRadius(5);
    icon_->setClipsToBounds(true);
  }
  setNeedsLayout();
}

// Laid out for the cell's type once it has its item's size.
void TVQUserPreferenceCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  auto bounds = contentView()->bounds();
  // A 100x94 game cell gives an icon of (0, 16, 100, 50) and a title at y 78, 16 tall. A 75x73
  // person cell gives a 45x45 icon at x 15 and a title at y 57, also 16 tall. The max(0) keeps a
  // short cell from getting a negative height.
  ui::Rect icon = cellType_ == 0 ? ui::Rect(0, 16, bounds.width(), bounds.width() / 2)
                                 : ui::Rect((bounds.width() - 45) / 2, 0, 45, 45);
  icon_->setFrame(icon);
  // The 18x18 tick is centred on the icon's bottom-right corner.
  tick_->setFrame(ui::Rect(icon.maxX() - 9, icon.maxY() - 9, 18, 18));
  titleLabel_->setFrame(ui::Rect(0, icon.maxY() + 12, bounds.width(), std::max(0.0, bounds.height() - icon.maxY() - 12)));
}

void TVQUserPreferenceCell::setChecked(bool checked) {
  // Checked both darkens the icon and shows the tick; for people, checked means "will be
  // followed".
  checked_ = checked;
  icon_->setSelected(checked);
  tick_->setHidden(!checked);
}

// ---- Sheet ----

long TVQUserPreferenceController::currentPage() { return gPage; }

void TVQUserPreferenceController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // 60% black behind the white card, so the sheet reads as a modal over the screen below.
  view()->setBackgroundColor(ui::Color(0, 0, 0, 0.6));
  containerView_ = std::make_shared<ui::View>();
  containerView_->setBackgroundColor(ui::Color::white());
  containerView_->layer()->setCornerRadius(8);
  containerView_->setClipsToBounds(true);
  view()->addSubview(containerView_);

  titleLabel_ = ui::Label::make();
  titleLabel_->setFont(ui::Font::system(14));
  titleLabel_->setTextColor(ui::Color::rgb255(136, 136, 136));
  skipButton_ = textButton("跳过 >", 14, Configuration::mainTintColor());
  separator_ = std::make_shared<ui::View>();
  separator_->setBackgroundColor(ui::Color::rgb255(238, 238, 238));
  flowLayout_ = ui::CollectionViewFlowLayout::make();
  // Starts with game-sized items; setCurrentCellType(1) switches to the people size.
  flowLayout_->setItemSize(TVQUserPreferenceCell::cellSizeWithtype(0));
  flowLayout_->setMinimumLineSpacing(10);
  flowLayout_->setMinimumInteritemSpacing(10);
  collectionView_ = std::make_shared<ui::CollectionView>(ui::Rect(), flowLayout_);
  collectionView_->setBackgroundColor(ui::Color::white());
  // The margins are the layout's section inset, so that lines fit inside them.
  flowLayout_->setSectionInset(ui::EdgeInsets(0, 30, 0, 30));
  collectionView_->registerClass<TVQUserPreferenceCell>("TVQUserPreferenceCell");
  // shared_from_this requires the controller to be owned by a shared_ptr before viewDidLoad runs;
  // the same object serves as data source and delegate.
  auto self = std::static_pointer_cast<TVQUserPreferenceController>(shared_from_this());
  collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
  followButton_ = textButton("关注", 14, ui::Color::white());
  followButton_->setBackgroundColor(Configuration::mainTintColor());
  followButton_->layer()->setCornerRadius(5);
  followButton_->setClipsToBounds(true);
  changeDataButton_ = textButton("换一批", 12, Configuration::mainTintColor());
  changeDataButton_->setImage(ui::Image::named("preference_refresh"), ui::ControlState::Normal);
  changeDataButton_->setTitleEdgeInsets(ui::EdgeInsets(0, 5, 0, 0));
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{titleLabel_, skipButton_, separator_, collectionView_,
                                                          followButton_, changeDataButton_}) {
    containerView_->addSubview(part);
  }
  // Only the people stage (or a failed game list, for skip) shows these three buttons.
  skipButton_->setHidden(true);
  followButton_->setHidden(true);
  changeDataButton_->setHidden(true);
  // Buttons keep their target closures, and the controller keeps its buttons, so the closures hold
  // only a weak reference and do nothing once the controller is gone.
  std::weak_ptr<TVQUserPreferenceController> weak = self;
  auto on = [weak](const std::shared_ptr<ui::Button>& button, void (TVQUserPreferenceController::*action)()) {
    button->addTarget([weak, action](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) ((*s).*action)();
    }, ui::ControlEvent::TouchUpInside);
  };
  on(skipButton_, &TVQUserPreferenceController::skipButtonClicked);
  on(followButton_, &TVQUserPreferenceController::followButtonClicked);
  // On the people stage a tap fetches the next page at gPage.
  on(changeDataButton_, &TVQUserPreferenceController::loadData);
  // Must come after every subview exists, because it sets the title, toggles skip and lays out the
  // card before the first load starts.
  setCurrentCellType(0);
  loadData();
}

void TVQUserPreferenceController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  layoutCard();
}

void TVQUserPreferenceController::layoutCard() {
  // Nothing to lay out until viewDidLoad has built the card.
  if (!containerView_) return;
  auto bounds = view()->bounds();
  // Games take 70% of the view's height. People take 415 points scaled by the view-to-screen
  // height ratio, which is exactly 415 when the view fills the screen.
  double height = currentCellType_ == 0 ? bounds.height() * 0.7
                                        : 415 / ui::Screen::main().bounds().height() * bounds.height();
  containerView_->setFrame(ui::Rect((bounds.width() - 300) / 2, (bounds.height() - height) / 2, 300, height));
  const double width = 300;
  titleLabel_->sizeToFit();
  // Capped at 200 points so the title stops short of the skip button at x 235.
  titleLabel_->setFrame(ui::Rect(15, 0, std::min(200.0, titleLabel_->frame().width()), 45));
  skipButton_->setFrame(ui::Rect(width - 15 - 50, 0, 50, 45));
  separator_->setFrame(ui::Rect(0, 46, width, 1));
  // The people stage keeps 100 points under the list for its two buttons. With a height of 415,
  // the list runs from 47 to 315, follow from 325 to 365, and change batch from 371 to 411. On the
  // games stage both buttons fall below the card and are hidden anyway.
  double bottom = currentCellType_ == 0 ? height : height - 100;
  collectionView_->setFrame(ui::Rect(0, 47, width, bottom - 47));
  followButton_->setFrame(ui::Rect(31, bottom + 10, width - 62, 40));
  changeDataButton_->setFrame(ui::Rect((width - 105) / 2, bottom + 56, 105, 40));
  // The network-failure view stands in the card, in the list's place (the card's corners clip it).
  if (auto failed = UIViewControllerAdditions::netFailedView(*this)) {
    // Moved into the card only once; later layouts just refit it over the list.
    if (failed->superview() != containerView_) containerView_->addSubview(failed);
    failed->setFrame(collectionView_->frame());
  }
}

void TVQUserPreferenceController::setCurrentCellType(unsigned long type) {
  currentCellType_ = type;
  if (type == 0) {
    titleLabel_->setText("选择最喜欢的游戏");
    // On games, skip is offered only while the game list has failed.
    skipButton_->setHidden(!gameListFailed_);
  } else {
    titleLabel_->setText("可能感兴趣的人");
    skipButton_->setHidden(false);
    // A failure view left from the game stage would cover the people list.
    UIViewControllerAdditions::hideNetFailedView(*this);
    flowLayout_->setItemSize(TVQUserPreferenceCell::cellSizeWithtype(1));
    // The new item size takes effect only after the layout is invalidated.
    flowLayout_->invalidateLayout();
    flowLayout_->setSectionInset(ui::EdgeInsets(20, 20, 20, 20));
    changeDataButton_->setHidden(false);
    followButton_->setHidden(false);
  }
  layoutCard();
}

void TVQUserPreferenceController::showLoadFailure(bool failed) {
  // A list that failed with nothing to show has the network-failure view over it, in the card: a
  // tap loads it again. The games also offer a way on without a game.
  const bool nothingShown = currentCellType_ == 0 ? games_.empty() : users_.empty();
  std::weak_ptr<TVQUserPreferenceController> weak =
      std::static_pointer_cast<TVQUserPreferenceController>(shared_from_this());
  UIViewControllerAdditions::showLoadState(*this, nothingShown, failed, [weak] {
    if (auto self = weak.lock()) self->loadData();
  });
  layoutCard();
  // People keep skip visible regardless of the result, so only the game stage records the failure
  // and toggles skip.
  if (currentCellType_ != 0) return;
  gameListFailed_ = failed;
  skipButton_->setHidden(!failed);
}

void TVQUserPreferenceController::loadData() {
  // The HUD is stopped in each callback, and only if the controller still exists.
  UIViewControllerAdditions::startLoadingHUDInWindow(*this, false);
  std::weak_ptr<TVQUserPreferenceController> weak =
      std::static_pointer_cast<TVQUserPreferenceController>(shared_from_this());
  if (currentCellType_ == 0) {
    TVQGameToolDataSource::shared()->requestGameToolSwitchGameListCompletion(
        [weak](const std::optional<std::vector<std::shared_ptr<TVQGameToolGameInfoItem>>>& list,
               const std::optional<base::Error>& error) {
          auto self = weak.lock();
          if (!self) return;
          if (list) {
            self->games_ = *list;
            // games_ is replaced at once, so numberOfItemsInSection reads the new list when the
            // queued reload runs on the main run loop.
            base::RunLoop::main().async([weak] {
              if (auto s = weak.lock()) s->collectionView_->reloadData();
            });
          }
          if (error) UIViewControllerAdditions::showHUDInWindow(failureText(*error));
          // Failure here means no list came back; an error that came with a list shows its HUD
          // text but leaves the list up.
          self->showLoadFailure(!list);
          UIViewControllerAdditions::stopLoadingHUD(*self);
        });
    return;
  }
  nlohmann::json parameters = {{"page", gPage}, {"count", kPageSize}};
  TVQCommunityHotDataManager::requestDataListWithParameters(
      parameters,
      [weak](const std::shared_ptr<TVQGameListHttpResponseResult>& result, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        UIViewControllerAdditions::stopLoadingHUD(*self);
        if (result && result->succeed) {
          // Yields null when the parsed object is not a list of user models, and then the shown
          // people stay.
          const auto* users = std::any_cast<std::vector<UserPtr>>(&result->parseResponseObject);
          if (users && !users->empty()) {
            // The old ticks are indexes into the old list and would mark the wrong people in the
            // new one.
            self->unselected_.clear();
            self->users_ = *users;
            base::RunLoop::main().async([weak] {
              if (auto s = weak.lock()) {
                s->flowLayout_->invalidateLayout();
                s->collectionView_->reloadData();
              }
            });
          }
          // Wraps to page 1 once the pages would pass the total. With a total of 20, page 1 (9 <
          // 20) goes to 2, page 2 (18 < 20) goes to 3, and page 3 (27) goes back to 1. An empty
          // page advances the counter too.
          gPage = gPage * kPageSize < result->totalCount ? gPage + 1 : 1;
        } else {
          // Refused or not sent: the people shown stay, and the player reads why.
          UIViewControllerAdditions::showHUDInWindow(failureText(error, result ? result->message.description() : ""));
        }
        self->showLoadFailure(!(result && result->succeed));
      });
}

long TVQUserPreferenceController::numberOfItemsInSection(ui::CollectionView&, long) {
  // Only the current stage's list counts; jumpToUserList empties both lists when the stage
  // changes.
  return static_cast<long>(currentCellType_ == 0 ? games_.size() : users_.size());
}

ui::CollectionViewCellPtr TVQUserPreferenceController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                             const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQUserPreferenceCell>(view.dequeueReusableCell("TVQUserPreferenceCell", indexPath));
  if (!cell) return nullptr;
  long item = indexPath.item();
  // A person is shown ticked unless their index is in unselected_, so every fresh page starts
  // fully ticked.
  if (currentCellType_ != 0 && item < static_cast<long>(users_.size())) {
    cell->setIconImageURLString(preferenceText(users_[item]->avatar_middle));
    cell->setTitle(preferenceText(users_[item]->uname));
    cell->setChecked(std::find(unselected_.begin(), unselected_.end(), item) == unselected_.end());
  } else if (currentCellType_ == 0 && item < static_cast<long>(games_.size())) {
    cell->setIconImageURLString(preferenceText(games_[item]->gameIcon));
    cell->setTitle(preferenceText(games_[item]->gameName));
  }
  // Called on every reuse so a recycled cell takes this stage's shape and tick rules.
  cell->setCellType(currentCellType_);
  return cell;
}

void TVQUserPreferenceController::didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) {
  long item = indexPath.item();
  if (currentCellType_ == 0) {
    if (item >= static_cast<long>(games_.size())) return;
    // The chosen game id is written and flushed at once, before the sheet moves on, so it is
    // stored even if the sheet is closed at the people stage.
    auto defaults = base::UserDefaults::standard();
    defaults->setString(kGameCodeKey, preferenceText(games_[item]->gameId()));
    defaults->synchronize();
    jumpToUserList();
    return;
  }
  // Toggles membership, which keeps each index in unselected_ at most once. An index found there
  // is removed and ticked again; a new one is added and unticked.
  auto it = std::find(unselected_.begin(), unselected_.end(), item);
  bool tick = it != unselected_.end();
  if (tick) {
    unselected_.erase(it);
  } else {
    unselected_.push_back(item);
  }
  // Only the visible cell is updated, with no reload, so the scroll position stays put.
  if (auto cell = std::dynamic_pointer_cast<TVQUserPreferenceCell>(view.cellForItemAtIndexPath(indexPath))) {
    cell->setChecked(tick);
  }
}

void TVQUserPreferenceController::jumpToUserList() {
  // The stage changes first so that numberOfItemsInSection reads users_; both lists are emptied so
  // the reload shows nothing until the people arrive.
  setCurrentCellType(1);
  games_.clear();
  users_.clear();
  collectionView_->reloadData();
  loadData();
}

void TVQUserPreferenceController::skipButtonClicked() {
  if (currentCellType_ == 0) {
    jumpToUserList();
    return;
  }
  auto defaults = base::UserDefaults::standard();
  // Skipping the people stores the string "0" instead of a uid list.
  defaults->setString(kPreferenceDataKey, "0");
  defaults->synchronize();
  dismissSheet(true);
}

void TVQUserPreferenceController::saveData() {
  // Erasing in descending order keeps the lower indexes valid. With 5 people and {1, 3} unticked,
  // 3 is erased first, then 1, leaving the people at 0, 2 and 4. Indexes out of range are ignored.
  std::vector<long> removed = unselected_;
  std::sort(removed.begin(), removed.end(), std::greater<>());
  for (long index : removed) {
    if (index >= 0 && index < static_cast<long>(users_.size())) users_.erase(users_.begin() + index);
  }
  unselected_.clear();
  std::string ids;
  // The remaining uids are joined with commas, with none after the last, e.g. "a,b,c";
  // withoutCurrentUser later splits on the same separator.
  for (size_t i = 0; i < users_.size(); ++i) {
    ids += preferenceText(users_[i]->uid);
    if (i + 1 < users_.size()) ids += ",";
  }
  auto defaults = base::UserDefaults::standard();
  defaults->setString(kPreferenceDataKey, ids);
  defaults->synchronize();
}

void TVQUserPreferenceController::followButtonClicked() {
  // Hides the card but not the dim, so the alert that follows stands over an empty backdrop.
  containerView_->setHidden(true);
  // Every person unticked (or no people at all) stores an empty choice, which handlePreferencedata
  // later marks as handled without posting.
  if (unselected_.size() == users_.size()) {
    auto defaults = base::UserDefaults::standard();
    defaults->setString(kPreferenceDataKey, "");
    defaults->synchronize();
    dismissSheet(true);
    return;
  }
  // saveData also prunes users_ to the ticked people.
  saveData();
  std::weak_ptr<TVQUserPreferenceController> weak =
      std::static_pointer_cast<TVQUserPreferenceController>(shared_from_this());
  auto alert = TVQAlertView::initWithMessage("关注成功！是否马上登录？", "晚点再说", "登录", [weak](bool sure) {
    auto self = weak.lock();
    if (!self) return;
    // Declining keeps the saved choice in defaults, so a later login can still send it through
    // handlePreferencedata.
    if (!sure) return self->dismissSheet(true);
    TVQGameCommon::checkLoginStatusCompletion(
        [weak](bool logined) {
          if (logined) {
            UIViewControllerAdditions::showHUDInWindow("登录成功");
            // The follow request is posted 0.2 s after a successful login. The sheet is dismissed
            // whatever the login outcome.
            base::RunLoop::main().after(0.2, [] { TVQUserPreferenceController::handlePreferencedata(); });
          }
          if (auto s = weak.lock()) s->dismissSheet(true);
        },
        self);
  });
  alert->show();
}

void TVQUserPreferenceController::dismissSheet(bool animated) {
  // The owner's callback runs before the dismissal starts.
  if (willDismissBlock) willDismissBlock();
  dismissViewController(animated);
}

void TVQUserPreferenceController::handlePreferencedata() {
  auto defaults = base::UserDefaults::standard();
  // Sent at most once per installation: kHandledKey is set after a successful post or when there
  // is nothing to send.
  if (defaults->boolForKey(kHandledKey)) return;
  if (!defaults->contains(kPreferenceDataKey)) return;
  auto stored = defaults->objectForKey(kPreferenceDataKey);
  // The people were chosen before the login: the player may be among them, and follows everyone
  // chosen but themselves.
  const std::string ids = stored.is_string() ? withoutCurrentUser(stored.get<std::string>()) : std::string();
  if (ids.empty()) {
    defaults->setBool(kHandledKey, true);
    defaults->synchronize();
    return;
  }
  // Only the caller for whom join succeeds sends the post; a concurrent call returns here and
  // relies on the post already out.
  if (!preferenceFollowsPost().join(nullptr)) return;
  TVQGameChannelUserProfileViewDataSource::postPreferenceDataWithParameters(
      {{"follow_uids", ids}}, [](bool ok, const std::optional<base::Error>&) {
        // The flight is released whatever the result, but only success sets kHandledKey, so a
        // failed post is retried by the next call.
        preferenceFollowsPost().finish(ok);
        if (!ok) return;
        auto defaults = base::UserDefaults::standard();
        defaults->setBool(kHandledKey, true);
        defaults->synchronize();
      });
}
