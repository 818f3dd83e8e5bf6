#pragma once
// What the microphone hears. A source renders samples for any frame range of a recording, so
// a recording of N seconds holds exactly what the source gives for those N seconds.
// Tests install a source (silence by default, a tone, or the samples of a WAVE file).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/media/audio/wav.h"

namespace media {

class SampleSource {
 public:
  virtual ~SampleSource() = default;
  // Fills `out` with `frames` interleaved frames starting at frame `first` of the recording,
  // at the given rate and channel count, each sample in [-1, 1].
  virtual void render(std::int64_t first, std::int64_t frames, double sampleRate, int channels,
                      std::vector<float>& out) = 0;

  static std::shared_ptr<SampleSource> silence();
  // A sine wave at `frequency` hertz with a peak of `amplitude` (0 to 1).
  static std::shared_ptr<SampleSource> tone(double frequency, double amplitude = 0.5);
  // The samples of a WAVE file (mixed to mono, resampled by nearest sample), then silence.
  static base::Result<std::shared_ptr<SampleSource>> wavFile(const std::string& path);
  static std::shared_ptr<SampleSource> buffer(PCMBuffer buffer);
};

// The device's microphone: the source that recorders read.
class Microphone {
 public:
  static std::shared_ptr<SampleSource> source();
  static void setSource(std::shared_ptr<SampleSource> source);
};

}  // namespace media
