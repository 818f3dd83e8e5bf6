// A voice clip as the post page receives it: the download's check that the whole clip came
// (the RIFF length), then the clip player loading it (the WAVE header and its samples) and
// playing it to the end on the virtual clock.
#include <string>

#include "fuzz/fuzz_target.h"
#include "kestrel/core/audio/bh_audio_player.h"
#include "kestrel/media/data/tvq_game_audio_cache_manager.h"
#include "platform/base/run_loop.h"

KESTREL_FUZZ_TARGET(voice_clip) {
  fuzz::environment();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!TVQGameAudioCacheManager::isWholeClip(bytes)) return 0;
  auto player = BHAudioPlayer::create();
  player->playWithContenData(bytes, std::string("clip.wav"));
  // The clip plays to its end, however long it says it is.
  base::RunLoop::main().advance(3600);
  player->stop();
  fuzz::settle();
  return 0;
}
