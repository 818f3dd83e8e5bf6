/*
 * Runs a landscape video screen: it creates a video player for the address, stacks the danmaku
 * overlay, the top and bottom bars, the hidden danmaku input and the shake logo over the picture,
 * and acts as delegate for all of them. viewDidLoad starts playback, subscribes to the player's
 * notifications, opens the live danmaku channel and requests the stored danmaku list. Both sources
 * feed one array, danmakuDataArray_, and movieDidPlayToTimePoint reads it against the play
 * position. The bars and overlays are made lazily by their getters, which read the shouldShow
 * flags at creation. Every asynchronous reply holds only a weak pointer to the screen, so a reply
 * that arrives after the screen is gone does nothing.
 */
#include "kestrel/media/player/movie_container_viewer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/orientations.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/text_notice.h"
#include "kestrel/media/data/tvq_danmaku_manager.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "platform/base/log.h"
#include "platform/media/video/video_player.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace {

const char* const kPlayerLogTag = "player";

// Sends one named usage event to the shared statistics manager; every event this screen reports
// goes through here.
void playerEvent(const char* name) { TVQGameStaticsManager::sharedManager()->event(name); }

}  // namespace

std::shared_ptr<MovieContainerViewer> MovieContainerViewer::movieViewControllerWithContentPath(
    const std::string& contentPath, const std::map<std::string, std::string>& /*parameters*/) {
  // The screen must be owned by a shared_ptr, because self() and weakSelf() rely on
  // shared_from_this.
  return std::make_shared<MovieContainerViewer>(contentPath);
}

MovieContainerViewer::MovieContainerViewer(std::string url) : url_(std::move(url)) { setAllowAllOrientations(true); }

MovieContainerViewer::~MovieContainerViewer() {
  // Only the channel this screen opened: the next player may have opened its own already.
  TVQDanmakuManager::closeSocketIfCurrent(liveChannel_.lock());
  if (player_) player_->shutdown();
  for (auto& token : observers_) base::NotificationCenter::defaultCenter().removeObserver(token);
  if (bottomBar_) bottomBar_->cancelUpdateControl();
  if (autoHideHUDTimer_) autoHideHUDTimer_->invalidate();
  if (spinner_) spinner_->removeFromSuperview();
  setAllowAllOrientations(false);
}

std::shared_ptr<MovieContainerViewer> MovieContainerViewer::self() {
  // Valid only once a shared_ptr owns the screen; the delegate setups and the weak captures in the
  // callbacks all start here.
  return std::dynamic_pointer_cast<MovieContainerViewer>(shared_from_this());
}

std::weak_ptr<MovieContainerViewer> MovieContainerViewer::weakSelf() { return self(); }

void MovieContainerViewer::setDelegate(std::weak_ptr<MovieContainerViewerDelegate> delegate) {
  delegate_ = std::move(delegate);
}

// ---- Views ---------------------------------------------------------------------------------

const std::shared_ptr<MoviePlayerTopBarView>& MovieContainerViewer::moviePlaerTopBarView() {
  if (!topBar_) {
    double w = view()->bounds().size.width;
    // The top bar copies the shouldShow flags when it is first built, so flags changed later do
    // not reach it; viewDidLoad sets them before it calls this getter.
    topBar_ = MoviePlayerTopBarView::make(ui::Rect(0, 0, w, MoviePlayerTopBarView::kHeight), title().value_or(""));
    topBar_->shouldShowMoviceList = shouldShowMoviceList;
    topBar_->shouldShowSetting = shouldShowSetting;
    topBar_->delegate = std::static_pointer_cast<MoviePlaerTopBarViewDelegate>(self());
  }
  return topBar_;
}

const std::shared_ptr<MoviePlayerBottomBarView>& MovieContainerViewer::moviePlayerBottomBarView() {
  if (!bottomBar_) {
    auto b = view()->bounds();
    // Pinned to the bottom edge: with a 375-point-high view and kHeight 50, for example, the bar
    // starts at y = 325.
    bottomBar_ = MoviePlayerBottomBarView::make(
        ui::Rect(0, b.size.height - MoviePlayerBottomBarView::kHeight, b.size.width, MoviePlayerBottomBarView::kHeight));
    bottomBar_->shouldShowAvatar = shouldShowAvatar;
    bottomBar_->shouldShowProgress = shouldShowProgress;
    bottomBar_->shouldShowBarrage = shouldShowBarrage;
    bottomBar_->shouldShowFavorites = shouldShowFavorites;
    bottomBar_->shouldShowGift = shouldShowGift;
    // The bar is given the player as it exists now; calling this before viewDidLoad creates the
    // player would leave the bar with a null player.
    bottomBar_->delegatePlayer = player_;
    bottomBar_->delegate = std::static_pointer_cast<MoviePlayerBottomBarViewDelegate>(self());
  }
  return bottomBar_;
}

const std::shared_ptr<MoviePlayerBarrageInputView>& MovieContainerViewer::moviePlayerBarrageInputView() {
  if (!inputBar_) {
    double w = view()->bounds().size.width;
    inputBar_ = MoviePlayerBarrageInputView::make(
        ui::Rect(0, -MoviePlayerBarrageInputView::kHeight, w, MoviePlayerBarrageInputView::kHeight));
    inputBar_->setHidden(true);
    inputBar_->delegate = std::static_pointer_cast<MoviePlayerBarrageInputViewDelegate>(self());
  }
  return inputBar_;
}

const std::shared_ptr<MoviePlayerBarrageView>& MovieContainerViewer::moviePlayerBarrageView() {
  if (!barrageView_) {
    // Between the bars: the items keep off the status bar, the close and heart buttons above
    // and the play controls below.
    auto b = view()->bounds();
    double top = MoviePlayerTopBarView::kHeight, bottom = MoviePlayerBottomBarView::kHeight;
    // The height is clamped at zero so that a view shorter than the two bars together never gets a
    // negative frame.
    barrageView_ = MoviePlayerBarrageView::make(ui::Rect(0, top, b.size.width, std::max(0.0, b.size.height - top - bottom)));
  }
  return barrageView_;
}

// ---- Loading -------------------------------------------------------------------------------

void MovieContainerViewer::viewDidLoad() {
  TVQLotteryViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(ui::Color(0, 0, 0, 1));
  // The navigation bar is hidden before anything else so the picture can fill the whole view.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  interfaceOrentation_ = ui::OrientationMask::LandscapeRight;

  player_ = media::VideoPlayer::create(url_);
  auto picture = player_->view();
  picture->setFrame(root->bounds());
  picture->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  root->addSubview(picture);
  player_->setScalingMode(media::VideoScalingMode::AspectFit);
  // The observers are added before prepareToPlay and play, so even the first state and error
  // notifications reach this screen.
  observePlayer();
  player_->prepareToPlay();
  player_->play();

  // These flags must be set before the bars are built below, because each bar copies them once
  // when it is created.
  hiddenHUD_ = false;
  autoHideHUDTimeInterval = 3;
  shouldShowFavorites = true;
  shouldShowBarrage = true;
  shouldShowProgress = true;
  shouldShowAvatar = false;
  shouldShowMoviceList = false;
  shouldShowSetting = true;

  auto weak = weakSelf();
  doubleTap_ = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& r) {
    if (auto self = weak.lock()) self->handleTap(r);
  });
  doubleTap_->setNumberOfTapsRequired(2);
  tap_ = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& r) {
    if (auto self = weak.lock()) self->handleTap(r);
  });
  // A single tap waits for the double tap to fail. handleTap ignores the double tap, so a double
  // tap is swallowed and does not toggle the HUD twice.
  tap_->requireToFail(doubleTap_);
  tap_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
  doubleTap_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
  pan_ = std::make_shared<ui::PanGestureRecognizer>();
  pan_->setEnabled(false);
  root->addGestureRecognizer(tap_);
  root->addGestureRecognizer(doubleTap_);
  root->addGestureRecognizer(pan_);

  // The danmaku overlay is added first so that it lies beneath the bars and the input view, which
  // can then still be touched.
  if (shouldShowBarrage) root->addSubview(moviePlayerBarrageView());
  root->addSubview(moviePlaerTopBarView());
  root->addSubview(moviePlayerBottomBarView());
  root->addSubview(moviePlayerBarrageInputView());
  root->addSubview(shakeLogoImageView());

  openLiveChannel();
  requestDanmakuList();
  showBookmarkedState();
  playerEvent("VIDEOWIN");

  // These are the lottery base's callbacks. They hold the screen only weakly, so the base never
  // keeps a closed screen alive.
  didLotteryCloseBlock = [weak] {
    if (auto self = weak.lock()) self->didLotteryClose();
  };
  didLotteryStatusChangedBlock = [weak](const std::shared_ptr<TVQGameShakeLotteryInfoItem>& item, long flag) {
    if (auto self = weak.lock()) self->didLotteryStatusChanged(item, flag);
  };
}

void MovieContainerViewer::viewDidAppear(bool animated) {
  TVQLotteryViewController::viewDidAppear(animated);
  // Each appearance allows a fresh run of reconnect attempts, then reopens the channel if it has
  // dropped while the screen was away.
  liveRetries_ = 0;
  checkLiveChannel();
}

void MovieContainerViewer::showBookmarkedState() {
  // The video of a list is known by its article id, the danmaku source: its heart shows
  // whether it is bookmarked, and follows every tap once the server has answered it.
  if (sourceId.empty()) return;
  auto weak = weakSelf();
  TVQGameChannelDataSource::isVideoBookmarked(sourceId, [weak](bool bookmarked) {
    // The first answer sets the heart. After that, the notification below keeps it in step, but
    // only for notifications carrying this screen's source id.
    if (auto self = weak.lock()) self->moviePlaerTopBarView()->favoritesButton()->setSelected(bookmarked);
  });
  observers_.push_back(base::NotificationCenter::defaultCenter().addObserver(
      TVQGameChannelDataSource::kVideoBookmarkDidChangeNotification, nullptr, [weak](const base::Notification& n) {
        auto self = weak.lock();
        if (!self || n.value<std::string>(TVQGameChannelDataSource::kBookmarkAidKey, "") != self->sourceId) return;
        self->moviePlaerTopBarView()->favoritesButton()->setSelected(
            n.value<bool>(TVQGameChannelDataSource::kBookmarkedKey, false));
      }));
}

void MovieContainerViewer::observePlayer() {
  auto& center = base::NotificationCenter::defaultCenter();
  auto weak = weakSelf();
  // Observers are filtered by this player as sender, so notifications from any other player in the
  // app are ignored.
  const void* sender = player_.get();
  observers_.push_back(center.addObserver(media::kVideoPlayerPlaybackDidFinishNotification, sender,
                                          [weak](const base::Notification& n) {
                                            if (auto self = weak.lock()) self->playbackFinished(n);
                                          }));
  observers_.push_back(center.addObserver(media::kVideoPlayerPlaybackStateDidChangeNotification, sender,
                                          [weak](const base::Notification&) {
                                            if (auto self = weak.lock()) self->playbackStateChanged();
                                          }));
  observers_.push_back(
      center.addObserver(media::kVideoPlayerLoadStateDidChangeNotification, sender, [](const base::Notification&) {}));
  observers_.push_back(center.addObserver(media::kVideoPlayerPreparedToPlayDidChangeNotification, sender,
                                          [](const base::Notification&) {}));
}

void MovieContainerViewer::playbackFinished(const base::Notification& n) {
  // A notification without a reason key reads as 0. Only the playback-error reason is handled; a
  // normal end or a user exit leaves the screen as it is.
  int reason = n.value<int>(media::kVideoPlayerPlaybackDidFinishReasonKey, 0);
  if (reason != static_cast<int>(media::VideoFinishReason::PlaybackError)) return;
  showTextNotice(view(), kPlaybackErrorText);
  // The picture that could not play gives way to the network-failure view, under the bars (the
  // player can still be left); a tap opens the video again.
  auto weak = weakSelf();
  UIViewControllerAdditions::showLoadState(*this, true, true, [weak] {
    auto self = weak.lock();
    if (!self || !self->player_) return;
    self->player_->prepareToPlay();
    self->player_->play();
  });
  if (auto failed = UIViewControllerAdditions::netFailedView(*this); failed && player_) {
    // Inserting just above the picture keeps the failure view beneath the bars and the overlays,
    // so the close button still works.
    view()->insertSubviewAbove(failed, player_->view());
  }
}

void MovieContainerViewer::playbackStateChanged() {
  // Once playback resumes, the failure view goes away by itself, whether the retry came from its
  // own tap or from the play button.
  if (player_->isPlaying()) UIViewControllerAdditions::hideNetFailedView(*this);
  int state = static_cast<int>(player_->playbackState());
  moviePlayerBottomBarView()->playStateChanged(state);
  moviePlaerTopBarView()->playStateChanged(state);
}

// ---- Playing -------------------------------------------------------------------------------

void MovieContainerViewer::play() {
  // Both guards make the danmaku overlay pause and resume only when playback really changes, so
  // repeated calls do not double-toggle it.
  if (!player_ || player_->isPlaying()) return;
  if (barrageView_) barrageView_->resume();
  player_->play();
}

void MovieContainerViewer::pause() {
  if (!player_ || !player_->isPlaying()) return;
  player_->pause();
  if (barrageView_) barrageView_->pause();
}

// With no player yet, the screen counts as live, so sendBarrageDidSelected does not try to pause.
bool MovieContainerViewer::isLive() const { return !player_ || isLiveDuration(player_->duration()); }

void MovieContainerViewer::doneDidTouch() {
  // The position is taken before stopping, which goes back to the start.
  double position = player_ ? player_->currentPlaybackTime() : 0;
  if (player_) player_->stop();
  interfaceOrentation_ = ui::OrientationMask::Portrait;
  // The delegate learns of the close, and of the position read before stop(), only in the dismiss
  // branches; a navigation pop does not run this completion.
  auto dismiss = [this, position] {
    backClicked_ = true;
    auto weak = weakSelf();
    dismissViewController(true, [weak, position] {
      auto self = weak.lock();
      if (!self) return;
      if (auto d = self->delegate()) {
        d->didDismissMovieContainerViewer(*self);
        d->didDismissMovieContainerViewerReadDuration(*self, position);
      }
    });
  };
  if (presentingViewController()) {
    dismiss();
  } else if (auto navigation = navigationController()) {
    navigation->popViewController(true);
  } else {
    dismiss();
  }
}

void MovieContainerViewer::stopAutoHideTimer() {
  if (autoHideHUDTimer_) autoHideHUDTimer_->invalidate();
  autoHideHUDTimer_.reset();
}

void MovieContainerViewer::showHUD(bool show) {
  hiddenHUD_ = !show;
  if (show) {
    // A timer is created only when none is still valid, so showing the HUD again while it is
    // already shown does not reset the countdown.
    if (!autoHideHUDTimer_ || !autoHideHUDTimer_->isValid()) {
      auto weak = weakSelf();
      autoHideHUDTimer_ = base::Timer::scheduled(autoHideHUDTimeInterval, true, [weak](base::Timer&) {
        auto self = weak.lock();
        // If the HUD was hidden in the meantime (for example by a tap), the tick does nothing;
        // otherwise it hides the bars and flips the shake logo just as a tap does.
        if (!self || self->hiddenHUD_) return;
        self->showHUD(false);
        self->setPlayerLotteryViewVisible();
      });
    }
  } else {
    stopAutoHideTimer();
  }
  double alpha = show ? 1 : 0;
  auto top = moviePlaerTopBarView();
  auto bottom = moviePlayerBottomBarView();
  // The animation changes only alpha, so hidden bars stay in place and keep their frames; the
  // status bar follows hiddenHUD_ through prefersStatusBarHidden.
  ui::ViewAnimation::animate(0.2, 0, 0, [&] {
    top->setAlpha(alpha);
    bottom->setAlpha(alpha);
  });
  setNeedsStatusBarAppearanceUpdate();
}

bool MovieContainerViewer::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
  // Walks from the touched view up to the root. Any button on the way refuses the touch, so a bar
  // button's tap never also toggles the HUD.
  for (auto v = touch.view(); v; v = v->superview()) {
    if (std::dynamic_pointer_cast<ui::Button>(v)) return false;
    if (v == view()) break;
  }
  return true;
}

void MovieContainerViewer::handleTap(ui::GestureRecognizer& recognizer) {
  // Both recognizers call this method, but only the single tap's Ended state gets through.
  if (&recognizer != tap_.get() || recognizer.state() != ui::GestureState::Ended) return;
  // While the danmaku input is up, a tap on the picture only closes the input and resumes
  // playback; the HUD stays as it is.
  if (showBarrageInputed_) {
    closeInput();
    return;
  }
  showHUD(hiddenHUD_);
  setPlayerLotteryViewVisible();
}

void MovieContainerViewer::closeInput() {
  play();
  showBarrageInputed_ = false;
  moviePlayerBarrageInputView()->resignFirstResponderForInputTextField();
}

void MovieContainerViewer::fullscreenMode(bool fullscreen) {
  fullscreen_ = fullscreen;
  // Only the flag and the status bar change here; the bars' alpha and the auto-hide timer are left
  // as they are.
  hiddenHUD_ = true;
  setNeedsStatusBarAppearanceUpdate();
}

void MovieContainerViewer::updateFavorited(bool favorited) { moviePlayerBottomBarView()->updateFavorited(favorited); }

void MovieContainerViewer::addBarrageWithContent(const std::string& content, bool highlighted) {
  if (shouldShowBarrage) moviePlayerBarrageView()->addBarrageWithContent(content, highlighted);
}

void MovieContainerViewer::finishSendBarrage() { didFinishInputBarrage(); }

void MovieContainerViewer::didFinishInputBarrage() {
  play();
  moviePlayerBarrageInputView()->finishSend();
}

// ---- Danmaku -------------------------------------------------------------------------------

void MovieContainerViewer::requestDanmakuList() {
  // Requested at most once per screen, and only for a video that has a danmaku source id.
  if (sourceId.empty() || listRequested_) return;
  listRequested_ = true;
  // A screen closed before the reply has nothing to show it on: the handlers never keep it.
  auto weak = weakSelf();
  TVQDanmakuManager::requestDanmakuWithParameters(
      {{"res_id", sourceId}},
      [weak](const std::vector<BarrageItemPtr>& items) {
        auto screen = weak.lock();
        if (!screen || items.empty()) return;
        // Live items that came before the list stay, unless the list has them too.
        std::set<std::string> listed;
        for (const auto& item : items) {
          if (!item->barrageId.empty()) listed.insert(item->barrageId);
        }
        std::vector<BarrageItemPtr> merged = items;
        for (const auto& known : screen->danmakuDataArray_) {
          if (known->barrageId.empty() || !listed.count(known->barrageId)) merged.push_back(known);
        }
        screen->danmakuDataArray_ = std::move(merged);
      },
      [](const base::Error& error) { base::log::info(kPlayerLogTag, "danmaku list failed: " + error.debugDescription()); });
  // The overlay is cleared right away, before the reply comes, so items already flying do not mix
  // with the fetched list.
  moviePlayerBarrageView()->removeAllBarrage();
}

void MovieContainerViewer::openLiveChannel() {
  // A video without a danmaku source (a news article's video) has no live channel.
  if (sourceId.empty()) return;
  auto manager = TVQDanmakuManager::sharedManager();
  auto weak = weakSelf();
  manager->setupDanmakuSessionWithSourceId(sourceId, [weak](const std::vector<BarrageItemPtr>& items) {
    if (auto self = weak.lock()) self->receiveLiveItems(items);
  });
  // Kept weakly so the destructor can close this exact socket, even though the danmaku manager
  // owns it.
  liveChannel_ = manager->danmakuSocket();
  // Every opening keeps a failure handler: a failure shows the notice and checks the channel
  // 3 seconds later, at most kLiveChannelMostRetries times in a row.
  manager->setSocketFailedBlock([weak](const base::Error&) {
    auto self = weak.lock();
    // With kLiveChannelMostRetries at 5, the sixth failure in a row does nothing. The count goes
    // back to 0 when live items arrive or the screen appears again.
    if (!self || self->liveRetries_ >= kLiveChannelMostRetries) return;
    ++self->liveRetries_;
    UIViewControllerAdditions::showHUDInWindow(kLiveChannelLostText);
    base::RunLoop::main().after(kLiveChannelRetryDelay, [weak] {
      if (auto screen = weak.lock()) screen->checkLiveChannel();
    });
  });
}

void MovieContainerViewer::checkLiveChannel() {
  if (sourceId.empty()) return;
  auto socket = TVQDanmakuManager::sharedManager()->danmakuSocket();
  // The channel is reopened only when there is no socket or it is closed; a socket still
  // connecting is left alone. Reopening installs a fresh failure handler.
  if (!socket || socket->readyState() == net::WebSocket::Closed) openLiveChannel();
}

void MovieContainerViewer::receiveLiveItems(const std::vector<BarrageItemPtr>& items) {
  liveRetries_ = 0;
  if (items.empty()) return;
  auto account = AccountSession::currentAccountName();
  for (const auto& item : items) {
    // Items written by the logged-in account are marked as shown already; with no account, or an
    // empty account name, no item is marked.
    if (account && !account->empty() && item->autherId == *account) item->hasShowed = true;
  }
  std::vector<BarrageItemPtr> merged = items;
  // New live items go before the items already held; the order does not matter for display, which
  // picks items by time.
  merged.insert(merged.end(), danmakuDataArray_.begin(), danmakuDataArray_.end());
  danmakuDataArray_ = std::move(merged);
}

void MovieContainerViewer::movieDidPlayToTimePoint(double seconds) {
  if (!std::isfinite(seconds)) return;
  // With kSeekThreshold at 1, a step from 10.0 to 10.5 shows the items timed in (10.0, 10.5]. A
  // step from 10.0 to 40.0 counts as a seek: it shows nothing and only moves the window start to
  // 40.0.
  if (std::fabs(lastTimePoint_ - seconds) > kSeekThreshold) {
    lastTimePoint_ = seconds;
    return;
  }
  std::vector<BarrageItemPtr> due;
  for (const auto& item : danmakuDataArray_) {
    if (item->time > lastTimePoint_ && item->time <= seconds) due.push_back(item);
  }
  if (!due.empty()) moviePlayerBarrageView()->performBarrageAnimationWithBarragesModelArray(due);
  lastTimePoint_ = seconds;
}

void MovieContainerViewer::sendBarrageDidSelected(ui::Button&) {
  playerEvent("VIDEO_WORDS_BTN");
  // A recorded video pauses while the player types; a live stream keeps playing.
  if (!isLive()) pause();
  auto weak = weakSelf();
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        auto self = weak.lock();
        if (!self) return;
        if (loggedIn) {
          self->showBarrageInputed_ = true;
          self->moviePlayerBarrageInputView()->becomeFirstResponderForInputTextField();
        } else {
          self->closeInput();
        }
      },
      self());
}

void MovieContainerViewer::didSendBarrage(const std::string& text) {
  if (text.empty()) return;
  auto parameters = TVQGameParametersManager::initializerVersionParameters();
  // Missing or empty base parameters are treated as not logged in, and nothing is sent.
  if (!parameters.is_object() || parameters.empty()) {
    UIViewControllerAdditions::showHUDInWindow(kLoginFirstText);
    return;
  }
  double time = moviePlayerBottomBarView()->currentMovieTime();
  parameters["content"] = text;
  if (!sourceId.empty()) parameters["res_id"] = sourceId;
  parameters["t"] = time;

  // Only one send can be out at a time: while a hold is active, hold returns nothing and the text
  // is dropped. The hold ends through removeSpinner when either reply comes.
  auto pass = ControlRequest::hold(*this);
  if (!pass) return;

  auto item = std::make_shared<BarrageItemModel>();
  item->time = time;
  item->color = ui::Color::white(1);
  item->isMyOwnDanmaku = true;
  item->content = text;

  // A spinner left over from an earlier send is taken off before the new one is created.
  if (spinner_) spinner_->removeFromSuperview();
  spinner_ = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::WhiteLarge);
  if (auto window = ui::Application::shared()->keyWindow()) {
    spinner_->setCenter(ui::Point(window->bounds().size.width / 2, 110));
    window->addSubview(spinner_);
  }
  spinner_->startAnimating();
  // The spinner sits on the window: it goes when the reply comes, whether the screen is still
  // there or not; the screen itself is not kept for the reply.
  auto weak = weakSelf();
  auto spinner = spinner_;
  auto removeSpinner = [weak, spinner, pass] {
    pass.release();
    base::RunLoop::main().after(0, [weak, spinner] {
      spinner->removeFromSuperview();
      // The field is reset only if it still refers to this send's spinner, so a later send's
      // spinner is left untouched.
      if (auto screen = weak.lock(); screen && screen->spinner_ == spinner) screen->spinner_.reset();
    });
  };
  TVQDanmakuManager::sendDanmakuWithParameters(
      parameters,
      [weak, item, removeSpinner](bool succeeded) {
        removeSpinner();
        auto screen = weak.lock();
        if (!screen) return;
        if (succeeded) {
          screen->view()->endEditing(true);
          screen->play();
          screen->moviePlayerBarrageInputView()->inputTextField()->setText("");
          // The player's own item is shown on the next run-loop turn, after the input is dismissed
          // and playback has resumed; it is never added to danmakuDataArray_.
          base::RunLoop::main().after(0, [weak, item] {
            if (auto shown = weak.lock()) shown->moviePlayerBarrageView()->performBarrageAnimationWithBarragesModelArray({item});
          });
        } else {
          // When the server says no, the notice appears but editing and playback stay as they
          // were. The error path below, by contrast, closes the input and resumes playback.
          UIViewControllerAdditions::showHUDInWindow(kSendFailedText);
        }
      },
      [weak, removeSpinner](const base::Error& error) {
        base::log::info(kPlayerLogTag, "danmaku not sent: " + error.debugDescription());
        removeSpinner();
        auto screen = weak.lock();
        if (!screen) return;
        screen->view()->endEditing(true);
        screen->play();
        UIViewControllerAdditions::showHUDInWindow(kSendFailedText);
      });
}

void MovieContainerViewer::showBarrageDidSelected(ui::Button& button) {
  // A selected button means the danmaku are switched off; that value is what is reported, and
  // shouldShowBarrage is left as its opposite.
  bool off = button.isSelected();
  if (off) {
    moviePlayerBarrageView()->stop();
    playerEvent("VIDEO_WORDS_CLOSEBTN");
  } else {
    moviePlayerBarrageView()->start();
    playerEvent("VIDEO_WORDS_OPENBTN");
  }
  shouldShowBarrage = !off;
  report(kMoviePlayerOperationBarrage, off);
}

// ---- Shake lottery -------------------------------------------------------------------------

const std::shared_ptr<PlayerLotteryView>& MovieContainerViewer::playerLotteryView() {
  if (!lotteryView_) {
    lotteryView_ = PlayerLotteryView::LotteryCloseView();
    lotteryView_->setHidden(true);
    // Centred on the key window's centre point when the overlay is created; if there is no key
    // window, it keeps its default position.
    if (auto window = ui::Application::shared()->keyWindow()) lotteryView_->setCenter(window->center());
    lotteryView_->setDelegate(std::static_pointer_cast<PlayerLotteryViewDelegate>(self()));
    view()->addSubview(lotteryView_);
  }
  return lotteryView_;
}

const std::shared_ptr<ui::ImageView>& MovieContainerViewer::shakeLogoImageView() {
  if (!shakeLogo_) {
    auto bounds = view()->bounds();
    shakeLogo_ = ui::ImageView::make(
        ui::Rect(bounds.size.width - kShakeLogoRightMargin - kShakeLogoSide, (bounds.size.height - kShakeLogoSide) / 2,
                 kShakeLogoSide, kShakeLogoSide));
    shakeLogo_->setImage(ui::Image::named("icon_player_shake_logo.png"));
    shakeLogo_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin |
                                    ui::Autoresizing::FlexibleBottomMargin);
    shakeLogo_->setUserInteractionEnabled(true);
    auto weak = weakSelf();
    shakeLogo_->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& r) {
      if (r.state() != ui::GestureState::Ended) return;
      if (auto self = weak.lock()) self->shakeLogoTapped();
    }));
  }
  return shakeLogo_;
}

bool MovieContainerViewer::lotteryAcceptsShake() {
  return lotteryStatus() == 0 || playerLotteryView()->status() == 1;
}

void MovieContainerViewer::didLotteryStatusChanged(const std::shared_ptr<TVQGameShakeLotteryInfoItem>& item,
                                                   long requestStatus) {
  if (!item) return;
  // A negative lottery status is clamped to 0 before the unsigned cast; for example, -3 becomes 0
  // rather than a huge value. A win is checked before the status.
  auto status = static_cast<unsigned long>(std::max(0LL, item->lottery_status.longLongValue()));
  if (item->is_win) {
    showPlayerLotteryViewWithIsWin(true);
  } else if (status == 2) {
    showPlayerLotteryViewWithIsWin(false);
  } else {
    showPlayerLotteryViewWithStatus(status, requestStatus);
  }
}

void MovieContainerViewer::showPlayerLotteryViewWithIsWin(bool isWin) {
  playerLotteryView()->setIsWin(isWin);
  // The result picture is always set, but it only pops up once the shake logo has been tapped;
  // shaking stops in either case.
  if (hasShakeModeEnable) playerLotteryView()->setHidden(false);
  shakeDisable();
}

void MovieContainerViewer::showPlayerLotteryViewWithStatus(unsigned long status, long /*requestStatus*/) {
  playerLotteryView()->setStatus(status);
  // Shaking is turned on only when the status is below 2 and the overlay is showing; otherwise the
  // current shake setting is left unchanged.
  if (status < 2 && !playerLotteryView()->isHidden()) shakeEnable();
}

void MovieContainerViewer::setPlayerLotteryViewVisible() {
  auto logo = shakeLogoImageView();
  // Each call toggles the logo, so the logo's visibility follows the HUD taps and the HUD timer;
  // an overlay already shown is not hidden here.
  logo->setHidden(!logo->isHidden());
  if (playerLotteryView()->isHidden()) {
    shakeDisable();
  } else if (lotteryAcceptsShake()) {
    shakeEnable();
  }
}

void MovieContainerViewer::shakeLogoTapped() {
  // Set before the login check, so a later result may pop up even if this login attempt fails.
  hasShakeModeEnable = true;
  auto weak = weakSelf();
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        auto self = weak.lock();
        if (!self || !loggedIn) return;
        auto overlay = self->playerLotteryView();
        overlay->setHidden(!overlay->isHidden());
        if (!overlay->isHidden() && self->lotteryAcceptsShake()) {
          self->shakeEnable();
        } else {
          self->shakeDisable();
        }
      },
      self());
}

// ---- Bars ----------------------------------------------------------------------------------

void MovieContainerViewer::report(long operation, bool selected) {
  // With no delegate set, or one already released, the operation is dropped silently.
  if (auto d = delegate()) d->didSelectedOperationButton(operation, selected);
}

void MovieContainerViewer::showMoviesList(ui::Button& button) {
  auto overlay = moviePlayerBarrageView();
  auto f = overlay->frame();
  // Each call moves the danmaku overlay down by another 80 points, whatever the button state.
  overlay->setFrame(ui::Rect(f.origin.x, f.origin.y + 80, f.size.width, f.size.height));
  report(kMoviePlayerOperationMovieList, button.isSelected());
}

void MovieContainerViewer::favoritesButtonDidSelected(ui::Button& button) {
  report(kMoviePlayerOperationFavorites, button.isSelected());
  // The event name follows the button's new state: selected reports a bookmark, unselected reports
  // a cancellation.
  playerEvent(button.isSelected() ? "VIDEO_BOOKMARK_BTN" : "VIDEO_BOOKMARK_CANCELBTN");
}

void MovieContainerViewer::playButtonDidSelected(ui::Button&) {
  // Toggles playback. With no player it calls play(), which returns at its own guard.
  if (player_ && player_->isPlaying()) {
    pause();
  } else {
    play();
  }
}

void MovieContainerViewer::giftButtonDidSelected(ui::Button& button) { report(kMoviePlayerOperationGift, button.isSelected()); }

void MovieContainerViewer::avatarDidSelected(ui::Button& button) { report(kMoviePlayerOperationAvatar, button.isSelected()); }
