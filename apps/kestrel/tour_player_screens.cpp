// The tour's video player stops: the phone turned on its side as the player asks, the seeded
// sample video playing with its danmaku flying below the top bar and the bars shown, then the
// danmaku input opened over it. The screen and the window are portrait again afterwards.
#include <cstdio>

#include "apps/kestrel/kestrel_program.h"
#include "kestrel/core/common/orientations.h"
#include "kestrel/media/player/movie_container_viewer.h"
#include "kestrel/media/player/movie_player_bars.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/config.h"
#include "platform/base/run_loop.h"
#include "platform/media/video/video_player.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace kestrel_program {

namespace {

// Turns the screen and the key window to the size given, as a phone turned on its side.
void turnTourScreen(const ui::Size& size) {
  double scale = ui::Screen::main().scale();
  ui::Screen::setMain(size, scale);
  if (auto window = ui::Application::shared()->keyWindow()) {
    window->setFrame(ui::Rect(0, 0, size.width, size.height));
    window->layoutIfNeeded();
  }
}

}  // namespace

bool tourPlayerScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  if (!tabs) return false;
  const ui::Size portrait = ui::Screen::main().bounds().size;
  turnTourScreen(ui::Size(portrait.height, portrait.width));

  auto player = MovieContainerViewer::movieViewControllerWithContentPath(
      base::Config::serviceAddress("media") + "media/video-1.mp4", {});
  bool ok = player != nullptr;
  if (player) {
    player->sourceId = "20038";
    player->setTitle("高光时刻第一期");
    setAllowAllOrientations(true);
    tabs->presentViewController(player, false);
    ok = tourWait("player-danmaku", [&] { return player->player()->isPlaying() && !player->danmakuDataArray().empty(); }, 20) && ok;
    if (!player->player()->isPlaying()) {
      std::fprintf(stderr, "kestrel: the tour's sample video does not play\n");
      ok = false;
    }
    // Two seconds of playing: the danmaku of the first seconds are on their way across.
    settle(2.5);
    player->showHUD(true);
    ok = shootLoggedIn(app, shoot, "player-danmaku") && ok;

    // The danmaku input over the paused video.
    auto send = ui::Button::make(ui::ButtonType::Custom);
    player->sendBarrageDidSelected(*send);
    settle(0.5);
    if (auto field = player->moviePlayerBarrageInputView()->inputTextField()) field->setText("这一段太燃了");
    settle(0.3);
    ok = shoot("player-danmaku-input") && ok;
    player->doneDidTouch();
    settle(0.5);
  }
  turnTourScreen(portrait);
  settle(0.3);
  return ok;
}

}  // namespace kestrel_program
