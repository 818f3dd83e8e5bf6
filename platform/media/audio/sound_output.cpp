/*
 * Keeps a log of every sound started and stopped and, optionally, plays the samples through SDL.
 * begin logs the start with the clock time and the session's current output, then returns an
 * index; end fills in the stop position for that index. The log sits under outputMutex, and clear
 * empties it. installInputClickSound wires the keyboard's click to a short synthesized tick that
 * goes through the same begin and end path.
 */
#include "platform/media/audio/sound_output.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/base/clock.h"
#include "platform/base/process_state.h"
#include "platform/ui/window/keyboard.h"

namespace media {
namespace {

struct OutputState {
  std::vector<PlayedSound> played;
};
base::SingletonSlot<OutputState>& outputState() {
  static base::SingletonSlot<OutputState> slot;
  return slot;
}
std::mutex outputMutex;

// Hands the samples to an SDL audio device when sound is wanted and a device exists.
void hear(const PCMBuffer& buffer, double from, float volume) {
  // Set up once per process: tried stays set even when SDL init or the device open fails, so a
  // missing device is not retried for each sound.
  static SDL_AudioDeviceID device = 0;
  static bool tried = false;
  const char* want = std::getenv("KESTREL_SOUND");
  // Silent unless the environment variable is exactly "1", and silent on a virtual clock, where
  // sounds are only logged.
  if (!want || std::string(want) != "1" || base::Clock::isVirtual()) return;
  if (!tried) {
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    // Fixed device format of 44100 Hz, mono, native-endian 32-bit floats, matching what the loop
    // below produces.
    wanted.freq = 44100;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device) SDL_PauseAudioDevice(device, 0);
  }
  if (!device) return;
  // Drops whatever is still queued, so a new sound cuts off the previous one instead of waiting
  // behind it.
  SDL_ClearQueuedAudio(device);
  std::vector<float> out;
  const int ch = buffer.format.channels;
  double ratio = buffer.format.sampleRate / 44100.0;
  // Starts at `from` seconds and resamples by nearest earlier frame while mixing to mono. For
  // example, a 22050 Hz buffer with from = 1 starts at output sample 44100, which reads buffer
  // frame 22050.
  for (auto i = static_cast<std::int64_t>(from * 44100);; ++i) {
    auto at = static_cast<std::int64_t>(static_cast<double>(i) * ratio);
    if (at >= buffer.frames()) break;
    float sum = 0;
    for (int c = 0; c < ch; ++c) sum += buffer.samples[static_cast<size_t>(at * ch + c)];
    out.push_back(sum / static_cast<float>(ch) * volume);
  }
  SDL_QueueAudio(device, out.data(), static_cast<Uint32>(out.size() * sizeof(float)));
}

}  // namespace

size_t SoundOutput::begin(const std::string& source, double from, float volume, const PCMBuffer* samples) {
  if (samples) hear(*samples, from, volume);
  PlayedSound sound;
  sound.source = source;
  sound.startedAt = base::Clock::now();
  sound.from = from;
  sound.volume = volume;
  // The session is asked at the start, so the log shows earpiece or loudspeaker as it was when the
  // sound began.
  sound.output = AudioSession::sharedInstance()->currentOutput();
  std::lock_guard lock(outputMutex);
  auto s = outputState().get();
  s->played.push_back(sound);
  // Index into played(), valid until clear().
  return s->played.size() - 1;
}

void SoundOutput::end(size_t index, double to) {
  std::lock_guard lock(outputMutex);
  auto s = outputState().get();
  // An index from before a clear() is ignored rather than written.
  if (index < s->played.size()) s->played[index].to = to;
}

std::vector<PlayedSound> SoundOutput::played() {
  std::lock_guard lock(outputMutex);
  return outputState().get()->played;
}

void SoundOutput::clear() {
  std::lock_guard lock(outputMutex);
  outputState().get()->played.clear();
}

void installInputClickSound() {
  ui::Keyboard::setInputClickSound([] {
    // A 6 ms tick: a decaying 2 kHz burst.
    static const PCMBuffer tick = [] {
      PCMBuffer b;
      b.format.sampleRate = 44100;
      b.format.channels = 1;
      // 265 frames at 44100 Hz is about 6 ms; by then exp(-800 t) has fallen to about 0.008 of its
      // start.
      size_t n = 265;
      for (size_t i = 0; i < n; ++i) {
        double t = double(i) / b.format.sampleRate;
        b.samples.push_back(float(0.3 * std::exp(-t * 800) * std::sin(2 * M_PI * 2000 * t)));
      }
      return b;
    }();
    size_t index = SoundOutput::begin(kInputClickSource, 0, 1, &tick);
    // Logged as finished at once, with `to` set to the tick's length.
    SoundOutput::end(index, tick.duration());
  });
}

}  // namespace media
