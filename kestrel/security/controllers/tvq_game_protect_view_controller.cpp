/*
 * Lets a player bind a passport token to the account, choose which games it guards, and switch a
 * trade lock and an account lock. viewDidLoad builds a fixed header strip with the bind switch, a
 * table, and a guide view that covers the table while the account is not bound. initStatus reads
 * the account status, then loadDataSource loads the game list and moves one game to the front, and
 * getBindedGames marks each game's link before the table redraws. Every change first passes the
 * session gate (validationSesstionIDCompletion) and then calls the token manager; status and link
 * answers are applied only while statusChanges_ still equals the value captured when they were
 * asked. While a change is out, its row is held under a ControlRequest key, so the row shows a
 * spinner and further taps are refused.
 */
#include "kestrel/security/controllers/tvq_game_protect_view_controller.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/helpers/fetch_again.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/views/table_additions.h"
#include "kestrel/security/views/security_notices.h"
#include "kestrel/security/controllers/tvq_passport_session_gate.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/run_loop.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/window/screen.h"

namespace {

// A third of full white, a dark grey used for the labels (about 0.333 on each channel).
const ui::Color kGrey = ui::Color::white(1.0 / 3);
const ui::Color kLineGrey = ui::Color::white(238 / 255.0);
// Seconds taken by the guide's slide in moveGuideTo.
constexpr double kGuideAnimation = 0.25;
// The keys of the two passport locks' toggles on the table (the games' rows go by game code).
constexpr const char* kTradeLockKey = "trade lock";
constexpr const char* kAccountLockKey = "account lock";

// Each call asks sharedManager afresh; the page keeps no manager of its own.
std::shared_ptr<TVQAuthTokenManager> manager() { return TVQAuthTokenManager::sharedManager(); }

// The hold of a switch's change (HeldSwitch), whose end, however it comes (answered, refused,
// dropped on its way), frees the row and draws the table again on the next turn: the row's spinner
// makes way for the switch, showing what the server then holds, and the page's own reloads may all
// come before the end.
struct SwitchChange {
  // The row's hold. answered() releases it early; the deleter of ended releases it in any case.
  RequestGate::Pass pass;
  // Points at nothing and exists only for its deleter. Each callback that captures this
  // SwitchChange holds a copy, and the deleter runs when the last copy is destroyed.
  std::shared_ptr<void> ended;
  // The change answered: the row is free before the page draws the answer.
  void answered() const { pass.release(); }
};

// The deleter runs exactly once, when the last copy of the returned change goes, whether or not an
// answer ever came. A request dropped unanswered therefore still frees the row. The redraw is
// posted to the main run loop rather than run inside the destructor.
SwitchChange heldUntilEnd(RequestGate::Pass pass, std::function<void()> redraw) {
  auto ended = std::shared_ptr<void>(nullptr, [pass, redraw = std::move(redraw)](void*) {
    pass.release();
    base::RunLoop::main().async(redraw);
  });
  return {std::move(pass), std::move(ended)};
}

// The cell's held switch, set as its accessory; each change goes to the cell's switchChanged().
template <class Cell>
std::shared_ptr<HeldSwitch> makeSwitch(const std::shared_ptr<Cell>& cell) {
  // A fixed 52 by 31 frame, the size the switch is laid out at in its row.
  auto held = std::make_shared<HeldSwitch>(ui::Rect(0, 0, 52, 31));
  // The cell owns the switch as its accessory and the switch owns this target. A strong capture of
  // the cell here would keep both alive for ever.
  std::weak_ptr<Cell> weak = cell;
  held->control()->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        // A null result (the cell is gone) drops the change.
        if (auto self = ReplyPage::forReply(weak)) self->switchChanged();
      },
      ui::ControlEvent::ValueChanged);
  cell->setAccessoryView(held);
  return held;
}

}  // namespace

// ---- Cells ------------------------------------------------------------------------------------------------

std::shared_ptr<GameProtectTitleCell> GameProtectTitleCell::make() {
  auto cell = std::make_shared<GameProtectTitleCell>();
  // A switch row: its switch is what takes the tap, the row does not light up.
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // Built before the labels; makeSwitch also sets the switch as the cell's accessory.
  cell->heldSwitch_ = makeSwitch(cell);
  cell->titleLabel_ = ui::Label::make(ui::Rect(12, 30, 300, 20));
  cell->titleLabel_->setFont(ui::Font::boldSystem(16));
  cell->titleLabel_->setTextColor(kGrey);
  cell->titleLabel_->setText(" ");
  cell->contentView()->addSubview(cell->titleLabel_);
  return cell;
}

// Passes the switch's new on state to the block. cellForRowAtIndexPath sets a fresh block each
// time the cell is reused, so the block always speaks for the row's current game.
void GameProtectTitleCell::switchChanged() {
  if (SwichBlock_) SwichBlock_(switchView()->isOn());
}

std::shared_ptr<GameDynamicSubTitleCell> GameDynamicSubTitleCell::make() {
  auto cell = std::make_shared<GameDynamicSubTitleCell>();
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);  // a switch row, as above
  cell->heldSwitch_ = makeSwitch(cell);
  cell->avatarImageView_ = std::make_shared<ui::ImageView>(ui::Rect(12, 24, 32, 32));
  // The labels and icon set here are defaults; cellForRowAtIndexPath sets them again for the trade
  // and lock rows.
  cell->avatarImageView_->setImage(ui::Image::named("icon_game_lock"));
  cell->titleLabel_ = ui::Label::make(ui::Rect(58, 22, 300, 20));
  cell->titleLabel_->setFont(ui::Font::system(16));
  cell->titleLabel_->setTextColor(kGrey);
  cell->titleLabel_->setText("动态交易密码");
  // 17 points high: 14 would cut the 12-point line.
  cell->subLabel_ = ui::Label::make(ui::Rect(58, 42, 300, 17));
  cell->subLabel_->setFont(ui::Font::system(12));
  cell->subLabel_->setTextColor(kGrey);
  cell->subLabel_->setText("交易时，使用动态交易密码");
  cell->contentView()->addSubview(cell->avatarImageView_);
  cell->contentView()->addSubview(cell->titleLabel_);
  cell->contentView()->addSubview(cell->subLabel_);
  // A 1-point separator at y 79, as wide as the content view is when the cell is built.
  auto line = ui::View::make(ui::Rect(0, 79, cell->contentView()->bounds().size.width, 1));
  line->setBackgroundColor(kLineGrey);
  cell->contentView()->addSubview(line);
  return cell;
}

// Keeps the value and shows it; with waiting true the held switch shows its spinner in place of
// the switch.
void GameDynamicSubTitleCell::setSwitched(bool switched, bool waiting) {
  switched_ = switched;
  heldSwitch_->show(switched, waiting);
}

void GameDynamicSubTitleCell::switchChanged() {
  if (SwichBlock_) SwichBlock_(switchView()->isOn());
}

// ---- Building the page ----------------------------------------------------------------------------------

void TVQGameProtectViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle(std::string("游戏保护"));
  ui::Rect bounds = view()->bounds();
  // The table starts kHeaderHeight down, below the fixed bind strip added just after it.
  tableView_ = ui::TableView::make(ui::Rect(0, kHeaderHeight, bounds.size.width, bounds.size.height),
                                   ui::TableViewStyle::Plain);
  auto self = sharedAs<TVQGameProtectViewController>();
  // The page is both data source and delegate, handed over as shared pointers to itself.
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView_->setContentInset(ui::EdgeInsets(0, 0, 120, 0));
  tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  view()->addSubview(tableView_);
  // Added after the table so the strip lies above it.
  view()->addSubview(createBindHeaderView());
  tableView_->setTableHeaderView(createAreaHeaderView());
  tableView_->setBackgroundColor(ui::Color::white());
  tableView_->setTableFooterView(ui::View::make());
  UITableViewAdditions::configuraTableViewNormalSeparatorInset(*tableView_);
  tableView_->registerCellBuilder(GameProtectTitleCell::kIdentifier, [] { return GameProtectTitleCell::make(); });
  tableView_->registerCellBuilder(GameDynamicSubTitleCell::kIdentifier, [] { return GameDynamicSubTitleCell::make(); });
  // The token check and the status read both start here; the status answer then starts the game
  // list load.
  checkToken();
  initStatus();
  // Added last so it lies above the table. Placed at once at kHeaderHeight, it covers the table
  // until a bound status moves it off.
  view()->addSubview(guideView());
  showBindAccountGuideViewAnimaton(false);
  showSwitchLook();  // nothing known until the status is read
  // The page asked without a token (its download failed): once one comes, it asks again, now
  // when it is shown, else when the player comes back to it. A status out or had needs nothing
  // (the page's own first ask downloads the token, and then goes on by itself).
  auto weak = weakSelf();
  // The observer holds the page only weakly; a page that is gone ignores the token fetch.
  FetchAgain::observe(sharedAs<TVQGameProtectViewController>(), TVQAuthTokenManager::kTokenFetch, [weak] {
    auto self = weak.lock();
    if (!self || self->statusOut_ || self->statusHad_) return;
    if (ReplyPage::isVisibleTop(*self)) {
      self->initStatus();
    } else {
      self->askWhenShown_ = true;
    }
  });
}

// Runs a status read that was put off while the page was not on top.
void TVQGameProtectViewController::viewWillAppear(bool animated) {
  TVQBaseViewController::viewWillAppear(animated);
  // The flag is cleared before initStatus, so a token fetch during that read can set it again.
  if (askWhenShown_) {
    askWhenShown_ = false;
    initStatus();
  }
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

// Called when the account changes. The old account's answers are fenced off only by what is
// redrawn here and by the fresh status read that follows.
void TVQGameProtectViewController::reloadForAccount() {
  // A spinner of the former account's answers, which change nothing now, goes with them.
  UIViewControllerAdditions::stopLoadingHUD(*this);
  // Nothing of the former account's token and guarded games stays to be switched from while the
  // new account's load: what was last read for the new one, or nothing known.
  showLastRead();
  // The cleared flags also carry over: loadDataSource copies each game's flag into its linked map,
  // so every game shows unlinked until the new account's linked games answer.
  for (const auto& game : dataSource_) {
    if (game) game->binded = false;
  }
  if (tableView_) tableView_->reloadData();
  checkToken();
  initStatus();
}

ui::ViewPtr TVQGameProtectViewController::createBindHeaderView() {
  double width = ui::Screen::main().bounds().size.width;
  auto strip = ui::View::make(ui::Rect(0, 0, width, kHeaderHeight));
  // A teal strip: red 0.2, green and blue about 0.76 and 0.74.
  strip->setBackgroundColor(ui::Color(0.2, 195 / 255.0, 189 / 255.0));
  // Tall enough for the 16-point line (17 points would cut its lower part).
  auto label = ui::Label::make(ui::Rect(13, 19, 180, 22));
  label->setText("绑定/解绑手机令牌");
  label->setFont(ui::Font::system(16));
  label->setTextColor(ui::Color::white());
  label->setCenter(ui::Point(label->center().x, kHeaderHeight / 2));
  strip->addSubview(label);
  // 50 points wide at width minus 51, leaving a 1-point right margin. It is centred vertically on
  // the strip just below.
  switchBtn_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 51, 20, 50, 40));
  switchBtn_->setImage(ui::Image::named("icon_gameprotect_off"), ui::ControlState::Normal);
  switchBtn_->setImage(ui::Image::named("icon_gameprotect_on"), ui::ControlState::Selected);
  switchBtn_->setCenter(ui::Point(switchBtn_->center().x, kHeaderHeight / 2));
  auto weak = weakSelf();
  switchBtn_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        // The tap goes through bindSwitch, which holds the button until the bind or unbind ends.
        if (auto self = ReplyPage::forReply(weak)) self->bindSwitch();
      },
      ui::ControlEvent::TouchUpInside);
  strip->addSubview(switchBtn_);
  return strip;
}

ui::ViewPtr TVQGameProtectViewController::createAreaHeaderView() {
  double width = ui::Screen::main().bounds().size.width;
  // Shown as the table's header, so it scrolls with the rows; only the fixed strip above it stays
  // put.
  auto header = ui::View::make(ui::Rect(0, kHeaderHeight, width, 30));
  header->setBackgroundColor(ui::Color(1, 254 / 255.0, 219 / 255.0));
  auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(10, 0, 180, 30));
  button->setTitle("设置动态口令保护的游戏范围", ui::ControlState::Normal);
  button->setTitleColor(ui::Color::white(0.6), ui::ControlState::Normal);
  button->titleLabel()->setFont(ui::Font::system(12));
  button->setImage(ui::Image::named("icon_gameprotect_tips"), ui::ControlState::Normal);
  button->setUserInteractionEnabled(false);  // a tip with its icon: it has no action
  header->addSubview(button);
  return header;
}

// Built once, on first use. It starts at the view's bottom edge (out of sight) and is as tall as
// the screen less the strip.
const ui::ViewPtr& TVQGameProtectViewController::guideView() {
  if (!bindAcountGuideView_) {
    auto screen = ui::Screen::main().bounds().size;
    bindAcountGuideView_ = ui::View::make(ui::Rect(0, view()->bounds().maxY(), screen.width, screen.height - kHeaderHeight));
    bindAcountGuideView_->setBackgroundColor(kLineGrey);
    // The picture fits the guide's width (reaching 20 points past its edge, it would be cut).
    auto image = std::make_shared<ui::ImageView>(ui::Rect(0, 30, screen.width, screen.width / 2.2));
    image->setImage(ui::Image::named("icon_gameprotect_guide"));
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    bindAcountGuideView_->addSubview(image);
  }
  return bindAcountGuideView_;
}

void TVQGameProtectViewController::showBindAccountGuideViewAnimaton(bool animated) {
  // At kHeaderHeight the guide covers the whole table but leaves the bind strip and its switch
  // usable.
  moveGuideTo(kHeaderHeight, animated);
}

void TVQGameProtectViewController::hideBindAccountGuideViewAnimaton(bool animated) {
  // The view's bottom edge puts the guide just out of sight.
  moveGuideTo(view()->bounds().maxY(), animated);
}

// Only the frame's y changes, so width and height stay as guideView built them. Animated, the
// slide takes kGuideAnimation seconds.
void TVQGameProtectViewController::moveGuideTo(double top, bool animated) {
  auto guide = guideView();
  // Captures its own shared pointer to the guide, so the animation block keeps the guide while it
  // runs.
  auto move = [guide, top] {
    ui::Rect frame = guide->frame();
    frame.origin.y = top;
    guide->setFrame(frame);
  };
  if (animated) {
    ui::View::animate(kGuideAnimation, move);
  } else {
    move();
  }
}

// Three looks. Unknown shows the unknown image, unselected. Known and bound shows the selected
// (on) image. Known and unbound shows the off image, unselected.
void TVQGameProtectViewController::showSwitchLook() {
  if (!switchBtn_) return;
  // A binding not known shows the switch with its knob in the middle, neither on nor off.
  switchBtn_->setImage(ui::Image::named(bindKnown_ ? "icon_gameprotect_off" : "icon_gameprotect_unknown"),
                       ui::ControlState::Normal);
  switchBtn_->setSelected(bindKnown_ && bindStatus_);
}

void TVQGameProtectViewController::showLastRead() {
  // The last status read for the current account, if the manager has one.
  if (auto read = manager()->lastReadStatus()) {
    applyStatus(read->bound, read->tradeProtected, read->locked, read->lockEnabled);
  } else {
    // applyStatus marks the binding known; it is set back to unknown just after. lockEnable_ keeps
    // its current value because nothing else is known of it.
    applyStatus(false, false, false, lockEnable_);
    bindKnown_ = false;
    showSwitchLook();
  }
  // No animation, since this restores a state rather than showing a change the player made.
  showBoundLook(false);
}

// The guide follows bindStatus_. An unknown binding leaves bindStatus_ false after showLastRead,
// so the guide stays shown.
void TVQGameProtectViewController::showBoundLook(bool animated) {
  showSwitchLook();
  if (bindStatus_) {
    hideBindAccountGuideViewAnimaton(animated);
  } else {
    showBindAccountGuideViewAnimaton(animated);
  }
}

void TVQGameProtectViewController::reload() { tableView_->reloadData(); }

// ---- Status and the game list ------------------------------------------------------------------------------

void TVQGameProtectViewController::checkToken() {
  // Asked with no completion: nothing on this page waits on its answer.
  TVQGameCommunityDataSourceManager::requestUserInfoRequestCompletion(nullptr);
}

// The single place, besides the bind and unbind answers, where the binding becomes known; the
// switch redraws at once.
void TVQGameProtectViewController::applyStatus(bool bound, bool trade, bool locked, bool lockEnabled) {
  bindStatus_ = bound;
  tradeStatus_ = trade;
  lockStatus_ = locked;
  lockEnable_ = lockEnabled;
  bindKnown_ = true;
  showSwitchLook();
}

void TVQGameProtectViewController::initStatus() {
  // Shown in the window, so it covers the whole screen while the status is out.
  UIViewControllerAdditions::startLoadingHUDInWindow(*this, true);
  auto weak = weakSelf();
  // The change count at the time of asking; a change answered before this reply comes makes the
  // reply's status stale.
  auto asked = statusChanges_;
  // statusOut_ stops bindSwitch from starting a second read while this one is out.
  statusOut_ = true;
  manager()->checkAccountStatus([weak, asked](bool bound, bool trade, bool locked, bool lockEnabled, std::int32_t status,
                                              const TVQAuthTokenManager::Message& message) {
    auto self = ReplyPage::forReply(weak);
    if (!self) return;
    self->statusOut_ = false;
    // statusHad_ records only success; the token fetch observer stops asking once it is true.
    self->statusHad_ = status == 0;
    UIViewControllerAdditions::stopLoadingHUD(*self);
    // The game list loads after every status answer, success or not, and starts its own spinner.
    self->loadDataSource();
    if (status == 0) {
      // A stale status is dropped whole: neither the flags nor the guide change, though the list
      // still reloads.
      if (self->statusChanges_ != asked) return;
      self->applyStatus(bound, trade, locked, lockEnabled);
      self->showBoundLook(false);
    } else if (message == SecurityNotices::kClockError) {
      // The clock-correction notice stays until getNetTimeAndFix answers, then shows success or
      // the server's message, or empty text when there is none.
      auto hud = SecurityNotices::showClockCorrection(self->view());
      manager()->getNetTimeAndFix([hud](std::int32_t status, const TVQAuthTokenManager::Message& message) {
        SecurityNotices::finishClockCorrection(hud, status == 0 ? "校准成功" : message.value_or(""));
      });
    } else {
      UIViewControllerAdditions::stopLoadingHUD(*self);
      SecurityNotices::showTimedNotice(self->view(), message);
      // A status not read says nothing of the binding: the page keeps what it knew, else shows
      // what was last read for this account, or that nothing is known.
      if (!self->bindKnown_) self->showLastRead();
    }
  });
}

// Reads the status again, applies it when nothing changed since the ask, and always calls block on
// the next main-loop turn. The block gets the page's own tradeStatus_ if a change came in between,
// else the answered trade flag (false on any failure).
void TVQGameProtectViewController::checkStatus(std::function<void(bool)> block) {
  auto weak = weakSelf();
  auto asked = statusChanges_;
  manager()->checkAccountStatus([weak, block, asked](bool bound, bool trade, bool locked, bool lockEnabled,
                                                     std::int32_t status, const TVQAuthTokenManager::Message&) {
    auto self = ReplyPage::forReply(weak);
    if (self && status == 0 && self->statusChanges_ == asked) self->applyStatus(bound, trade, locked, lockEnabled);
    // For example, status 3 with trade true still gives false.
    bool tradeProtected = status == 0 && trade;
    base::RunLoop::main().async([weak, block, asked, tradeProtected] {
      // An answer overtaken by a later change of the page's (answered before it, or before this
      // turn) tells what that change set.
      auto self = weak.lock();
      if (block) block(self && self->statusChanges_ != asked ? self->tradeStatus_ : tradeProtected);
    });
  });
}

// Loads the game list and then the linked games, and redraws once both have answered.
void TVQGameProtectViewController::loadDataSource() {
  UIViewControllerAdditions::startLoadingHUD(*this, true);
  auto weak = weakSelf();
  manager()->getGameListCompletion([weak](const nlohmann::json& reply, const std::optional<base::Error>& error) {
    // The list answers on the passport client's queue.
    base::RunLoop::main().async([weak, reply, error] {
      auto self = ReplyPage::forReply(weak);
      if (!self) return;
      // A reply that is not a JSON object counts as a failure, the same as an error.
      if (error || !reply.is_object()) {
        UIViewControllerAdditions::stopLoadingHUD(*self);
        // Said, the games shown stay; with none the network-failure view asks for them again.
        UIViewControllerAdditions::showHUDInWindow(error ? failureText(*error) : std::string(kNetworkFailureText));
        // The failure view is shown only when no games are shown; its retry calls loadDataSource
        // again.
        UIViewControllerAdditions::showLoadState(*self, self->dataSource_.empty(), true, [weak] {
          if (auto again = weak.lock()) again->loadDataSource();
        });
        return;
      }
      UIViewControllerAdditions::hideNetFailedView(*self);
      // What the page knew of each game's link stays until the linked games answer.
      std::map<std::string, bool> linked;
      for (const auto& game : self->dataSource_) {
        if (game) linked[game->gamecode().description()] = game->binded;
      }
      self->dataSource_.clear();
      self->rk7Index_ = 0;
      bool hasRk7 = false;
      // The reply maps game names to game objects. Values that are not objects, and entries the
      // translator cannot read, are skipped.
      for (auto it = reply.begin(); it != reply.end(); ++it) {
        if (!it.value().is_object()) continue;
        auto game = TranslatorHelper::translateModelFromJSON<TVQGameToolGameInfoItem>(it.value(), "TVQGameToolGameInfoItem");
        if (!game) continue;
        // The JSON key, not a field of the item, becomes the game's shown name.
        game->gameName = it.key();
        if (auto known = linked.find(game->gamecode().description()); known != linked.end()) game->binded = known->second;
        self->dataSource_.push_back(game);
        // If the code appears more than once, the last match wins.
        if (game->gamecode().description() == kRk7Code) {
          self->rk7Index_ = static_cast<long>(self->dataSource_.size()) - 1;
          hasRk7 = true;
        }
      }
      // The rk7 game moves to the front, the row section 0 shows. For example [A, B, rk7] becomes
      // [rk7, B, A]. With no rk7 game, the list's first game stays in front.
      if (hasRk7) std::swap(self->dataSource_[0], self->dataSource_[static_cast<size_t>(self->rk7Index_)]);
      // The table redraws only after the linked games answer, so the new list is never shown with
      // flags not yet read.
      self->getBindedGames([weak] {
        if (auto self = ReplyPage::forReply(weak)) {
          self->reload();
          UIViewControllerAdditions::stopLoadingHUD(*self);
        }
      });
    });
  });
}

// On a good, current reply, each game's flag is set exactly by its code's presence in the
// bindgames array. Codes that are not strings are ignored. Any error, a non-object reply or a
// stale ask leaves the flags as they are. block runs in every case, even when the page is gone.
void TVQGameProtectViewController::getBindedGames(std::function<void()> block) {
  auto weak = weakSelf();
  auto asked = statusChanges_;
  manager()->getBindedGamesCompletion([weak, block, asked](const nlohmann::json& reply,
                                                           const TVQAuthTokenManager::Message& message) {
    auto self = ReplyPage::forReply(weak);
    // Linked games asked before a later change of the page's tell nothing of that change.
    if (self && !message && reply.is_object() && self->statusChanges_ == asked) {
      auto codes = reply.find("bindgames");
      if (codes != reply.end() && codes->is_array()) {
        std::set<std::string> linked;
        for (auto& code : *codes) {
          if (code.is_string()) linked.insert(code.get<std::string>());
        }
        for (const auto& game : self->dataSource_) {
          if (game) game->binded = linked.count(game->gamecode().description()) > 0;
        }
      }
    }
    if (block) block();
  });
}

// A null game (the whole-account unbind) changes nothing.
void TVQGameProtectViewController::setGameLinked(const TVQGameInfoPtr& game, bool linked) {
  if (!game) return;
  game->binded = linked;
  // The list may have been loaded again while the change was out: the game shown now hears it.
  if (auto shown = findGameWithGameCode(game->gamecode().description())) shown->binded = linked;
}

// First game whose code matches, or null when none does.
TVQGameInfoPtr TVQGameProtectViewController::findGameWithGameCode(const std::string& gameCode) const {
  for (auto& game : dataSource_) {
    if (game && game->gamecode().description() == gameCode) return game;
  }
  return nullptr;
}

// Index of the last game whose code is rk7, or 0 when there is none, which is the same row as the
// front game.
long TVQGameProtectViewController::findRK7Index() const {
  long found = 0;
  for (size_t i = 0; i < dataSource_.size(); ++i) {
    if (dataSource_[i]->gamecode().description() == kRk7Code) found = static_cast<long>(i);
  }
  return found;
}

// Counts the entries of the bindgames array. A non-object reply or a missing array gives 0. On a
// server message block is never called.
void TVQGameProtectViewController::numberOfBindGames(std::function<void(long)> block) {
  manager()->getBindedGamesCompletion([block](const nlohmann::json& reply, const TVQAuthTokenManager::Message& message) {
    if (message) return;
    long count = 0;
    if (reply.is_object()) {
      auto codes = reply.find("bindgames");
      if (codes != reply.end() && codes->is_array()) count = static_cast<long>(codes->size());
    }
    if (block) block(count);
  });
}

// ---- Session gate and actions --------------------------------------------------------------------------------

void TVQGameProtectViewController::validationSesstionIDCompletion(std::function<void(bool)> block) {
  auto weak = weakSelf();
  TVQPassportSessionGate gate;
  // Settled: the gate's wait is over, so the spinner stops and the rows redraw.
  gate.settled = [weak] {
    if (auto self = ReplyPage::forReply(weak)) {
      UIViewControllerAdditions::stopLoadingHUD(*self);
      self->reload();
    }
  };
  gate.failed = [weak] {
    if (auto self = ReplyPage::forReply(weak)) self->reload();
  };
  // Closed: the page drops its reference to the verify alert.
  gate.closed = [weak] {
    if (auto self = ReplyPage::forReply(weak)) {
      self->alert_.reset();
      self->reload();
    }
  };
  // The page keeps a reference to the gate's verify alert until closed clears it.
  gate.keepAlert = [weak](const std::shared_ptr<TVQLoginVerifyAlertView>& alert) {
    if (auto self = ReplyPage::forReply(weak)) self->alert_ = alert;
  };
  gate.validate(sharedAs<TVQGameProtectViewController>(), std::move(block));
}

// Binds the account only when the server says it is not bound yet. A failed status read reports
// false. An already bound account reports true with no login and no SMS check.
void TVQGameProtectViewController::bindAccount(std::function<void(bool)> block) {
  UIViewControllerAdditions::startLoadingHUD(*this, true);
  auto weak = weakSelf();
  manager()->checkAccountStatus([weak, block](bool bound, bool, bool, bool, std::int32_t status,
                                              const TVQAuthTokenManager::Message& message) {
    auto self = ReplyPage::forReply(weak);
    if (!self) return;
    if (status != 0) {
      UIViewControllerAdditions::stopLoadingHUD(*self);
      SecurityNotices::showTimedNotice(self->view(), message);
      self->reload();  // a switch that started this goes back
      if (block) block(false);
      return;
    }
    if (bound) {
      UIViewControllerAdditions::stopLoadingHUD(*self);
      if (block) block(true);
      return;
    }
    // The gate is passed only for an unbound account, so a bound one is never asked to log in
    // again.
    self->validationSesstionIDCompletion([weak, block](bool passed) {
      if (!passed) {
        if (block) block(false);
        return;
      }
      // Posted to the main run loop, so the bind starts after the gate's callback has returned.
      base::RunLoop::main().async([weak, block] {
        auto self = ReplyPage::forReply(weak);
        if (!self) return;
        UIViewControllerAdditions::startLoadingHUD(*self, true);
        manager()->bindAccount([weak, block](bool bound, bool, std::int32_t status, const TVQAuthTokenManager::Message& message) {
          auto self = ReplyPage::forReply(weak);
          if (!self) return;
          UIViewControllerAdditions::stopLoadingHUD(*self);
          bool result = status == 0;
          if (result) {
            self->changeAnswered();
            // The answer's own bound flag is kept, not assumed true.
            self->bindStatus_ = bound;
            self->bindKnown_ = true;
            // Animated: the guide slides away for a bound account.
            self->showBoundLook(true);
          } else {
            SecurityNotices::showTimedNotice(self->view(), message);
          }
          if (block) block(result);
          // Redraws after the caller's block, so a hold the block releases no longer shows a
          // spinner.
          self->reload();
        });
      });
    });
  });
}

// The game may be null, as from bindSwitch. setGameLinked then changes nothing, and only the
// account's flags move.
void TVQGameProtectViewController::unBindAccountWithGameItem(const TVQGameInfoPtr& game, std::function<void(bool)> block) {
  auto weak = weakSelf();
  validationSesstionIDCompletion([weak, game, block](bool passed) {
    auto self = ReplyPage::forReply(weak);
    if (!self) return;
    // A refused gate leaves the spinner untouched and reports false.
    if (!passed) {
      if (block) block(false);
      return;
    }
    UIViewControllerAdditions::startLoadingHUD(*self, true);
    manager()->unBindAccount([weak, game, block](bool stillBound, std::int32_t status, const TVQAuthTokenManager::Message& message) {
      auto self = ReplyPage::forReply(weak);
      if (!self) return;
      UIViewControllerAdditions::stopLoadingHUD(*self);
      bool result = status == 0;
      if (result) {
        self->changeAnswered();
        self->bindStatus_ = stillBound;
        self->bindKnown_ = true;
        // An unbound account has no trade protection, so the flag is cleared without a fresh read.
        self->tradeStatus_ = false;
        self->setGameLinked(game, false);
        self->showBoundLook(true);
      } else {
        SecurityNotices::showTimedNotice(self->view(), message);
      }
      if (block) block(result);
      self->reload();
    });
  });
}

// Links one game. The account is bound first if it is not, and the session is checked again before
// the link. done gets false on any step that fails.
void TVQGameProtectViewController::bindGameWithGameItem(const TVQGameInfoPtr& game, std::function<void(bool)> done) {
  auto weak = weakSelf();
  bindAccount([weak, game, done](bool bound) {
    auto self = ReplyPage::forReply(weak);
    if (!self || !bound) return done(false);
    self->validationSesstionIDCompletion([weak, game, done](bool passed) {
      auto self = ReplyPage::forReply(weak);
      if (!self || !passed) return done(false);
      UIViewControllerAdditions::startLoadingHUD(*self, true);
      manager()->bindGameWithGameCode(game->gamecode().description(),
                                      [weak, game, done](std::int32_t status, const TVQAuthTokenManager::Message& message) {
                                        // done runs before the page is checked, so the row's hold
                                        // ends even when the page is gone.
                                        done(status == 0);
                                        auto self = ReplyPage::forReply(weak);
                                        if (!self) return;
                                        if (status != 0) {
                                          UIViewControllerAdditions::stopLoadingHUD(*self);
                                          SecurityNotices::showWindowNotice(message);
                                          self->reload();  // the switch shows the server's state again
                                          return;
                                        }
                                        self->changeAnswered();
                                        self->setGameLinked(game, true);
                                        // checkStatus is called after changeAnswered, so its own
                                        // answer counts as current and the trade row follows the
                                        // server.
                                        self->checkStatus([weak](bool tradeProtected) {
                                          auto self = ReplyPage::forReply(weak);
                                          if (!self) return;
                                          self->tradeStatus_ = tradeProtected;
                                          self->reload();
                                          UIViewControllerAdditions::stopLoadingHUD(*self);
                                        });
                                      });
    });
  });
}

// Unlinks one game after the gate and a linked-games read. A refused gate or a failed read returns
// without calling done; the row is then freed by its SwitchChange once the last callback holding
// it is destroyed.
void TVQGameProtectViewController::unBindGameWithGameItem(const TVQGameInfoPtr& game, std::function<void(bool)> done) {
  auto weak = weakSelf();
  validationSesstionIDCompletion([weak, game, done](bool passed) {
    auto self = ReplyPage::forReply(weak);
    if (!self || !passed) return;
    // The protected games are asked first; when that fails the release ends here.
    manager()->getBindedGamesCompletion([weak, game, done](const nlohmann::json&, const TVQAuthTokenManager::Message& message) {
      auto self = ReplyPage::forReply(weak);
      if (!self) return;
      if (message) {
        self->reload();
        return;
      }
      UIViewControllerAdditions::startLoadingHUD(*self, true);
      manager()->unBindGameWithGameCode(game->gamecode().description(),
                                        [weak, game, done](std::int32_t status, const TVQAuthTokenManager::Message& message) {
                                          // As in the link: done before the page check, so the
                                          // hold always ends on an answer.
                                          done(status == 0);
                                          auto self = ReplyPage::forReply(weak);
                                          if (!self) return;
                                          if (status != 0) {
                                            UIViewControllerAdditions::stopLoadingHUD(*self);
                                            SecurityNotices::showWindowNotice(message);
                                            self->reload();
                                            return;
                                          }
                                          self->changeAnswered();
                                          self->setGameLinked(game, false);
                                          // Only the status refresh matters here; the trade flag
                                          // it passes is not used.
                                          self->checkStatus([weak](bool) {
                                            auto self = ReplyPage::forReply(weak);
                                            if (!self) return;
                                            self->reload();
                                            UIViewControllerAdditions::stopLoadingHUD(*self);
                                          });
                                        });
    });
  });
}

// The trade lock and the account lock share one path, told apart by the flag.
void TVQGameProtectViewController::trade(bool on) { passportSwitch(on, true); }

void TVQGameProtectViewController::lock(bool on) { passportSwitch(on, false); }

void TVQGameProtectViewController::passportSwitch(bool on, bool tradeLock) {
  // One change of the lock out at a time, and none kept for later: the passport takes one change
  // per password period, so a second tap would only be refused.
  const std::string key = tradeLock ? kTradeLockKey : kAccountLockKey;
  // A key already held means a change of that lock is out. The redraw then sets the tapped switch
  // back to the shown state.
  auto pass = ControlRequest::hold(*tableView_, key);
  if (!pass) return reload();
  auto weak = weakSelf();
  // The change travels in every callback below. If the gate or the request drops them, its deleter
  // frees the row and redraws.
  auto change = heldUntilEnd(std::move(pass), [weak] {
    if (auto page = weak.lock()) page->reload();
  });
  reload();  // the spinner takes the switch's place
  // A refused gate ends the change silently; the hold then ends with the callbacks.
  validationSesstionIDCompletion([weak, on, tradeLock, change](bool passed) {
    auto self = ReplyPage::forReply(weak);
    if (!self || !passed) return;
    UIViewControllerAdditions::startLoadingHUD(*self, true);
    auto done = [weak, on, tradeLock, change](std::int32_t status, const TVQAuthTokenManager::Message& message) {
      // Released before the page is checked, so the row is free for the redraw that follows.
      change.answered();
      auto self = ReplyPage::forReply(weak);
      if (!self) return;
      UIViewControllerAdditions::stopLoadingHUD(*self);
      if (status == 0) {
        self->changeAnswered();
        (tradeLock ? self->tradeStatus_ : self->lockStatus_) = on;
      } else {
        SecurityNotices::showWindowNotice(message);
      }
      self->reload();
    };
    if (tradeLock) {
      manager()->setAccountTradeLock(on, done);
    } else {
      manager()->loginLockWithLockStatus(on, done);
    }
  });
}

// Runs on the strip's switch tap.
void TVQGameProtectViewController::bindSwitch() {
  // A binding not known is read again before it is offered to change.
  if (!bindKnown_) {
    // No new read while one is out; the tap does nothing until the binding is known.
    if (!statusOut_) initStatus();
    return;
  }
  // The switch is held from the tap to the end of its passport login, SMS check and bind (or
  // its sheet's cancel): one login, one SMS dialog.
  auto pass = ControlRequest::hold(*switchBtn_);
  if (!pass) return;
  if (!bindStatus_) {
    // The hold ends on any result of the bind, including a refused gate.
    bindAccount([pass](bool) { pass.release(); });
    return;
  }
  auto sheet = ui::ActionSheet::make(std::string("大侠是否确认要解绑密保？"), {}, std::string("还是先算了"),
                                     std::string("马上解绑"));
  auto weak = weakSelf();
  // Only the destructive (unbind) button unbinds. Cancel, any other index or a page that is gone
  // ends the hold.
  sheet->showInView(view(), [weak, pass](ui::AlertPanel& panel, long index) {
    auto self = ReplyPage::forReply(weak);
    if (!self || index != panel.destructiveButtonIndex()) return pass.release();
    self->unBindAccountWithGameItem(nullptr, [pass](bool) { pass.release(); });
  });
}

// Index 0 unbinds the whole account with no game and no callback; any other index does nothing.
void TVQGameProtectViewController::unbindSheetClickedButtonAtIndex(long index) {
  if (index == 0) unBindAccountWithGameItem(nullptr, nullptr);
}

// ---- Table ---------------------------------------------------------------------------------------------------

long TVQGameProtectViewController::numberOfRowsInSection(ui::TableView&, long section) {
  // Each section is empty while no games are loaded; cellForRowAtIndexPath relies on this before
  // it reads the front game.
  if (dataSource_.empty()) return 0;
  // Section 0 holds the front game and the two lock rows; section 1 holds the other games. With 5
  // games that gives 3 and 4 rows.
  return section == 0 ? 3 : static_cast<long>(dataSource_.size()) - 1;
}

ui::TableViewCellPtr TVQGameProtectViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& indexPath) {
  auto weak = weakSelf();
  // The front game decides whether the lock rows can be used.
  auto first = dataSource_.front();
  bool firstProtected = first->binded;
  if (indexPath.section == 1 || indexPath.row == 0) {
    // Section 1 row r shows game r + 1, since the front game is in section 0. For example row 0
    // shows the second game.
    auto game = indexPath.section == 0 ? first : dataSource_[static_cast<size_t>(indexPath.row) + 1];
    auto cell = std::static_pointer_cast<GameProtectTitleCell>(table.dequeueReusableCell(GameProtectTitleCell::kIdentifier));
    cell->titleLabel()->setText(game->gameName.description());
    const std::string key = game->gamecode().description();
    // On only when the account is bound and the game linked. It shows the spinner while its code's
    // change is held.
    cell->setBinded(bindStatus_ && game->binded, ControlRequest::held(*tableView_, key));
    // A fresh block on every reuse, tied to this row's game and code.
    cell->setSwichBlock([weak, game, key](bool link) {
      auto self = ReplyPage::forReply(weak);
      if (!self) return;
      // One link or unlink out per game, and none kept for later: the passport takes one change
      // per password period.
      auto pass = ControlRequest::hold(*self->tableView_, key);
      // An already held game redraws instead, so the tapped switch returns to its shown state.
      if (!pass) return self->reload();
      auto change = heldUntilEnd(std::move(pass), [weak] {
        if (auto page = weak.lock()) page->reload();
      });
      self->reload();  // the spinner takes the switch's place
      // The answer releases the row at once; the SwitchChange deleter covers a change that never
      // answers.
      auto done = [change](bool) { change.answered(); };
      if (link) {
        self->bindGameWithGameItem(game, done);
      } else {
        self->unBindGameWithGameItem(game, done);
      }
    });
    return cell;
  }
  auto cell = std::static_pointer_cast<GameDynamicSubTitleCell>(table.dequeueReusableCell(GameDynamicSubTitleCell::kIdentifier));
  if (indexPath.row == 1) {
    cell->avatarImageView()->setImage(ui::Image::named("icon_game_lock"));
    cell->titleLabel()->setText("动态交易密码");
    cell->subLabel()->setText("交易时，使用动态交易密码");
    // Shown on only when the front game is linked. The row takes no touches until it is.
    cell->setSwitched(firstProtected && tradeStatus_, ControlRequest::held(*tableView_, kTradeLockKey));
    cell->setUserInteractionEnabled(firstProtected);
    cell->setSwichBlock([weak](bool on) {
      if (auto self = ReplyPage::forReply(weak)) self->trade(on);
    });
  } else {
    cell->avatarImageView()->setImage(ui::Image::named("icon_lock_account"));
    cell->titleLabel()->setText("账号锁定");
    cell->subLabel()->setText("锁定账号后，将无法登录游戏");
    // The account lock needs lockEnable_ both to show on and to take touches, and the front game's
    // link to take touches.
    cell->setSwitched(lockEnable_ && lockStatus_, ControlRequest::held(*tableView_, kAccountLockKey));
    cell->setUserInteractionEnabled(firstProtected && lockEnable_);
    cell->setSwichBlock([weak](bool on) {
      if (auto self = ReplyPage::forReply(weak)) self->lock(on);
    });
  }
  return cell;
}

// A 15-point grey band below section 0 only; section 1 has no footer.
ui::ViewPtr TVQGameProtectViewController::viewForFooterInSection(ui::TableView&, long section) {
  if (section != 0) return nullptr;
  auto footer = ui::View::make(ui::Rect(0, 0, view()->bounds().size.width, 15));
  footer->setBackgroundColor(kLineGrey);
  return footer;
}

void TVQGameProtectViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  // Deselected at once and animated, so a tapped row does not stay lit; rows carry no action of
  // their own.
  table.deselectRowAtIndexPath(indexPath, true);
}
