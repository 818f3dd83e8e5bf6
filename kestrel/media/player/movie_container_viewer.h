#pragma once
// The full-screen video player: plays the video over FFmpeg, lays the danmaku overlay over
// the picture with the video's danmaku list and its live channel, shows the top and bottom
// bars and the danmaku input, and lets a logged-in player send danmaku (one at a time: while
// one is out, the send key sends nothing). The router presents it modally for a video item
// (with the item's id as the danmaku source) or a news article with a video address; the
// opening list hears the bar buttons and the dismissal through MovieContainerViewerDelegate
// (kestrel/media/views/movie_player_delegates.h).
//
// The screen stands on the lottery screen base: it inherits the one-second lottery poll and
// shake-to-draw, shows a shake logo at its right edge and pops the lottery overlay up once
// the player has tapped that logo. Shaking is enabled only while the overlay is shown and the
// lottery can take a draw (or has not opened yet, so a shake gets the not-open notice).
//
// Danmaku are shown against the play position: the bottom bar samples it every 0.5 s and the
// items whose time lies in (last position, position] go to the overlay; a jump of more than
// a second (a seek) shows nothing and starts the window again there.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/media/data/barrage_item_model.h"
#include "kestrel/media/player/movie_player_bars.h"
#include "kestrel/media/player/movie_player_barrage_view.h"
#include "kestrel/media/views/movie_player_delegates.h"
#include "kestrel/games/base/tvq_lottery_view_controller.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/gestures/recognizers.h"

namespace media {
class VideoPlayer;
}
namespace net {
class WebSocket;
}

class MovieContainerViewer;

class MovieContainerViewer : public TVQLotteryViewController,
                             public MoviePlaerTopBarViewDelegate,
                             public MoviePlayerBottomBarViewDelegate,
                             public MoviePlayerBarrageInputViewDelegate,
                             public PlayerLotteryViewDelegate,
                             public ui::GestureRecognizerDelegate {
 public:
  static constexpr double kLiveChannelRetryDelay = 3;
  // Reopenings of the live channel after failures, before the next successful opening or the
  // next appearance of the screen.
  static constexpr int kLiveChannelMostRetries = 5;
  static constexpr double kSeekThreshold = 1;
  static constexpr const char* kLiveChannelLostText = "弹幕Socket断开连接，3秒后重连";
  static constexpr const char* kSendFailedText = "弹幕发送失败，请稍后再试";
  static constexpr const char* kLoginFirstText = "请先登录";
  static constexpr const char* kPlaybackErrorText = "视频播放出错";
  static constexpr double kShakeLogoSide = 60;
  static constexpr double kShakeLogoRightMargin = 12;

  // A player for the address (a path or URL); the parameters are not used.
  static std::shared_ptr<MovieContainerViewer> movieViewControllerWithContentPath(
      const std::string& contentPath, const std::map<std::string, std::string>& parameters);
  explicit MovieContainerViewer(std::string url);
  ~MovieContainerViewer() override;

  // ---- What the opener sets ----
  // The player's delegate (hides the shake base's, which the player leaves unset).
  std::shared_ptr<MovieContainerViewerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MovieContainerViewerDelegate> delegate);
  std::weak_ptr<MovieContainerViewerDataSource> dataSource;
  std::string sourceId;
  const std::string& url() const { return url_; }
  double autoHideHUDTimeInterval = 3;

  // ---- What the screen shows ----
  bool shouldShowMoviceList = false, shouldShowSetting = false, shouldShowAvatar = false, shouldShowProgress = false,
       shouldShowBarrage = false, shouldShowFavorites = false, shouldShowGift = false;
  const std::shared_ptr<media::VideoPlayer>& player() const { return player_; }
  const std::shared_ptr<MoviePlayerTopBarView>& moviePlaerTopBarView();
  const std::shared_ptr<MoviePlayerBottomBarView>& moviePlayerBottomBarView();
  const std::shared_ptr<MoviePlayerBarrageInputView>& moviePlayerBarrageInputView();
  const std::shared_ptr<MoviePlayerBarrageView>& moviePlayerBarrageView();
  const std::vector<BarrageItemPtr>& danmakuDataArray() const { return danmakuDataArray_; }
  double lastTimePoint() const { return lastTimePoint_; }
  bool isHUDHidden() const { return hiddenHUD_; }
  bool isBarrageInputShown() const { return showBarrageInputed_; }
  const std::shared_ptr<base::Timer>& autoHideHUDTimer() const { return autoHideHUDTimer_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& tapGestureRecognizer() const { return tap_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& doubleTapGestureRecognizer() const { return doubleTap_; }

  // ---- Controller ----
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  unsigned supportedInterfaceOrientations() const override { return interfaceOrentation_; }
  bool shouldAutorotate() const override { return true; }
  bool prefersStatusBarHidden() const override { return hiddenHUD_; }

  // ---- Playing ----
  void play();
  void pause();
  bool isLive() const;
  // Close: stops the player, back to portrait, and leaves (dismissed or popped).
  void doneDidTouch();
  void showHUD(bool show);
  void handleTap(ui::GestureRecognizer& recognizer);
  void fullscreenMode(bool fullscreen);
  void updateFavorited(bool favorited);
  void addBarrageWithContent(const std::string& content, bool highlighted);
  void finishSendBarrage();
  void didFinishInputBarrage();

  // ---- Shake lottery ----
  // The lottery overlay: hidden, centred on the key window, added to the screen's view.
  const std::shared_ptr<PlayerLotteryView>& playerLotteryView();
  // The 60-point shake logo at the right edge, vertically centred; a tap runs shakeLogoTapped.
  const std::shared_ptr<ui::ImageView>& shakeLogoImageView();
  // Set once the player has tapped the shake logo; until then a result does not pop up.
  bool hasShakeModeEnable = false;
  // The lottery base's state-changed block: a win or an ended lottery shows its picture,
  // otherwise the overlay takes the state.
  void didLotteryStatusChanged(const std::shared_ptr<TVQGameShakeLotteryInfoItem>& item, long requestStatus);
  void showPlayerLotteryViewWithIsWin(bool isWin);
  void showPlayerLotteryViewWithStatus(unsigned long status, long requestStatus);
  // The lottery base's closed-lottery block (a shake before the lottery opened).
  void didLotteryClose() { showPlayerLotteryViewWithStatus(0, 0); }
  // Flips the shake logo; shaking follows the overlay.
  void setPlayerLotteryViewVisible();
  // After the login gate, flips the overlay and sets shaking to suit it.
  void shakeLogoTapped();
  // Closing the overlay changes no shake setting.
  void didCloseClicked() override {}

  // ---- Danmaku ----
  void requestDanmakuList();
  void openLiveChannel();
  // Reopens the live channel when it is closed.
  void checkLiveChannel();
  void receiveLiveItems(const std::vector<BarrageItemPtr>& items);

  // ---- Bars ----
  void closeMovieViewer(ui::Button&) override { doneDidTouch(); }
  void showMoviesList(ui::Button& button) override;
  void favoritesButtonDidSelected(ui::Button& button) override;
  void playButtonDidSelected(ui::Button&) override;
  void sendBarrageDidSelected(ui::Button&) override;
  void showBarrageDidSelected(ui::Button& button) override;
  void giftButtonDidSelected(ui::Button& button) override;
  void avatarDidSelected(ui::Button& button) override;
  void movieDidPlayToTimePoint(double seconds) override;
  void didSendBarrage(const std::string& text) override;

  bool shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override;

 private:
  void observePlayer();
  // The top bar's heart: the video's place among the bookmarked videos, kept up to date.
  void showBookmarkedState();
  void playbackFinished(const base::Notification& n);
  void playbackStateChanged();
  void stopAutoHideTimer();
  void closeInput();
  void report(long operation, bool selected);
  // The overlay is shown and the lottery can take a shake: running, or not open yet.
  bool lotteryAcceptsShake();
  std::shared_ptr<MovieContainerViewer> self();
  std::weak_ptr<MovieContainerViewer> weakSelf();

  std::string url_;
  std::weak_ptr<MovieContainerViewerDelegate> delegate_;
  std::shared_ptr<media::VideoPlayer> player_;
  std::shared_ptr<MoviePlayerTopBarView> topBar_;
  std::shared_ptr<MoviePlayerBottomBarView> bottomBar_;
  std::shared_ptr<MoviePlayerBarrageInputView> inputBar_;
  std::shared_ptr<MoviePlayerBarrageView> barrageView_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  std::shared_ptr<PlayerLotteryView> lotteryView_;
  std::shared_ptr<ui::ImageView> shakeLogo_;
  std::vector<BarrageItemPtr> danmakuDataArray_;
  double lastTimePoint_ = 0;
  unsigned interfaceOrentation_ = ui::OrientationMask::LandscapeRight;
  bool hiddenHUD_ = false;
  bool showBarrageInputed_ = false;
  bool backClicked_ = false;
  bool fullscreen_ = false;
  bool listRequested_ = false;
  int liveRetries_ = 0;
  std::shared_ptr<ui::TapGestureRecognizer> tap_, doubleTap_;
  std::shared_ptr<ui::PanGestureRecognizer> pan_;
  std::shared_ptr<base::Timer> autoHideHUDTimer_;
  std::vector<base::NotificationCenter::Token> observers_;
  // The live channel this screen opened last (the danmaku client owns it).
  std::weak_ptr<net::WebSocket> liveChannel_;
};
