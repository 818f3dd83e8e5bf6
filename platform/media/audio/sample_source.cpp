/*
 * Implements the three kinds of sample source and the process-wide microphone slot. Each source's
 * render depends only on the absolute frame range, rate and channel count, so a recorder can ask
 * for any stretch, in any chunking, and get the same samples. Microphone keeps the current source
 * under microphoneMutex. Setting null restores silence, so source() hands back a usable object.
 */
#include "platform/media/audio/sample_source.h"

#include <cmath>
#include <numbers>

#include "platform/base/files.h"
#include "platform/base/process_state.h"

namespace media {
namespace {

class Silence : public SampleSource {
 public:
  void render(std::int64_t, std::int64_t frames, double, int channels, std::vector<float>& out) override {
    // assign both resizes and zeroes, so out holds exactly frames × channels samples whatever it
    // held before.
    out.assign(static_cast<size_t>(frames * channels), 0.0f);
  }
};

class Tone : public SampleSource {
 public:
  Tone(double frequency, double amplitude) : frequency_(frequency), amplitude_(amplitude) {}
  void render(std::int64_t first, std::int64_t frames, double rate, int channels, std::vector<float>& out) override {
    out.resize(static_cast<size_t>(frames * channels));
    for (std::int64_t i = 0; i < frames; ++i) {
      // Time comes from the absolute frame index, not a running phase, so separately rendered
      // chunks join without a jump: frame 16000 at 16000 Hz is t = 1 s whichever call renders it.
      double t = static_cast<double>(first + i) / rate;
      auto v = static_cast<float>(amplitude_ * std::sin(2 * std::numbers::pi * frequency_ * t));
      // Every channel gets the same value.
      for (int c = 0; c < channels; ++c) out[static_cast<size_t>(i * channels + c)] = v;
    }
  }

 private:
  double frequency_;
  double amplitude_;
};

class BufferSource : public SampleSource {
 public:
  explicit BufferSource(PCMBuffer buffer) : buffer_(std::move(buffer)) {
    // Mixed down to mono once.
    int ch = buffer_.format.channels;
    // frames() is 0 when the format has no channels, which leaves mono_ empty and the source
    // silent.
    mono_.resize(static_cast<size_t>(buffer_.frames()));
    for (size_t f = 0; f < mono_.size(); ++f) {
      float sum = 0;
      for (int c = 0; c < ch; ++c) sum += buffer_.samples[f * ch + c];
      // Averaging rather than summing keeps the mix within [-1, 1]: left 1 and right -1 give 0.
      mono_[f] = sum / static_cast<float>(ch);
    }
  }
  void render(std::int64_t first, std::int64_t frames, double rate, int channels, std::vector<float>& out) override {
    out.assign(static_cast<size_t>(frames * channels), 0.0f);
    // Nearest-earlier-sample resampling: with an 8000 Hz buffer read at 16000 Hz, ratio is 0.5,
    // and recording frames 2 and 3 both take buffer frame 1.
    double ratio = buffer_.format.sampleRate / rate;
    for (std::int64_t i = 0; i < frames; ++i) {
      auto at = static_cast<std::int64_t>(static_cast<double>(first + i) * ratio);
      // Frames past the buffer's end stay zero, which is the silence that follows the file.
      if (at < 0 || at >= static_cast<std::int64_t>(mono_.size())) continue;
      for (int c = 0; c < channels; ++c) out[static_cast<size_t>(i * channels + c)] = mono_[static_cast<size_t>(at)];
    }
  }

 private:
  PCMBuffer buffer_;
  std::vector<float> mono_;
};

struct MicrophoneState {
  std::shared_ptr<SampleSource> source = SampleSource::silence();
};
base::SingletonSlot<MicrophoneState>& microphone() {
  static base::SingletonSlot<MicrophoneState> slot;
  return slot;
}
// Guards every read and replacement of the microphone's source.
std::mutex microphoneMutex;

}  // namespace

std::shared_ptr<SampleSource> SampleSource::silence() { return std::make_shared<Silence>(); }
std::shared_ptr<SampleSource> SampleSource::tone(double frequency, double amplitude) {
  return std::make_shared<Tone>(frequency, amplitude);
}
std::shared_ptr<SampleSource> SampleSource::buffer(PCMBuffer buffer) {
  return std::make_shared<BufferSource>(std::move(buffer));
}
base::Result<std::shared_ptr<SampleSource>> SampleSource::wavFile(const std::string& path) {
  using R = base::Result<std::shared_ptr<SampleSource>>;
  auto data = base::files::read(path);
  // A read failure becomes kAudioErrorFile; decode failures pass through with decodeWAV's own
  // code.
  if (!data) return R::failure(base::Error(kAudioErrorDomain, kAudioErrorFile, "cannot read " + path));
  auto pcm = decodeWAV(*data);
  if (!pcm) return R::failure(*pcm.error);
  return R::success(buffer(std::move(*pcm.value)));
}

std::shared_ptr<SampleSource> Microphone::source() {
  std::lock_guard lock(microphoneMutex);
  return microphone().get()->source;
}
void Microphone::setSource(std::shared_ptr<SampleSource> source) {
  std::lock_guard lock(microphoneMutex);
  // Null means silence, so readers never get an empty pointer.
  microphone().get()->source = source ? std::move(source) : SampleSource::silence();
}

}  // namespace media
