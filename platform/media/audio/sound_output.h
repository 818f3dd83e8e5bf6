#pragma once
// The loudspeaker: every sound played is recorded here for tests to read. When the
// environment sets KESTREL_SOUND=1 and SDL2 finds an audio device, sounds are heard too.
#include <memory>
#include <string>
#include <vector>

#include "platform/media/audio/audio_session.h"
#include "platform/media/audio/wav.h"

namespace media {

struct PlayedSound {
  std::string source;    // the file or URL played, or "data" for bytes
  double startedAt = 0;  // wall time
  double from = 0;       // position in the sound, seconds
  double to = -1;        // position where it stopped; -1 while it plays
  float volume = 1;
  AudioOutput output = AudioOutput::Speaker;
};

class SoundOutput {
 public:
  // Records the start of a sound and returns its index in played().
  static size_t begin(const std::string& source, double from, float volume, const PCMBuffer* samples);
  // Records where it stopped.
  static void end(size_t index, double to);
  static std::vector<PlayedSound> played();
  static void clear();
};

// The source recorded for the keyboard's input click.
inline constexpr const char* kInputClickSource = "system:input-click";
// Makes the keyboard's input click (ui::Keyboard::playInputClick) a short tick played here.
// The program calls it once at start; the test fixture's reset removes it.
void installInputClickSound();

}  // namespace media
