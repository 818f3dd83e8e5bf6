// A message of a video's live danmaku channel as the player receives it: the manager's reading
// of the websocket message (code, data, the items), then the items flying over the player's
// danmaku overlay until they have left it.
#include <memory>
#include <string>

#include "fuzz/fuzz_target.h"
#include "kestrel/media/data/tvq_danmaku_manager.h"
#include "kestrel/media/player/movie_player_barrage_view.h"
#include "kestrel/core/models/model_registration.h"
#include "platform/base/run_loop.h"

namespace fuzz_danmaku_live {

std::shared_ptr<MoviePlayerBarrageView>& overlay() {
  static auto view = MoviePlayerBarrageView::make(ui::Rect(0, 0, 667, 375));
  return view;
}

}  // namespace fuzz_danmaku_live

KESTREL_FUZZ_TARGET(danmaku_live) {
  static const bool ready = [] {
    fuzz::environment();
    registerCoreModels();
    fuzz_danmaku_live::overlay()->start();
    // The channel's socket never opens here; its receiving is what is fed below.
    TVQDanmakuManager::sharedManager()->setupDanmakuSessionWithSourceId(
        "1", [](const std::vector<BarrageItemPtr>& items) {
          fuzz_danmaku_live::overlay()->performBarrageAnimationWithBarragesModelArray(items);
        });
    return true;
  }();
  (void)ready;
  TVQDanmakuManager::sharedManager()->receiveMessage(std::string(reinterpret_cast<const char*>(data), size), false);
  // Every item has flown across and left.
  base::RunLoop::main().advance(MoviePlayerBarrageView::kStandDuration + VRBarrageView::kScrollDuration + 1);
  fuzz_danmaku_live::overlay()->removeAllBarrage();
  return 0;
}
