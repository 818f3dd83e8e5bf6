/*
 * Records by timing rather than capturing: while recording, only the elapsed time across pauses is
 * kept, and stop() renders that many frames from the microphone sample source into a WAVE file.
 * prepareToRecord writes a header-only file, and start may arm a limit timer that calls stop. stop
 * resets the state, writes the file through a side file and tells the delegate on a later
 * main-loop turn. Meters change only when updateMeters is called.
 */
#include "platform/media/audio/audio_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/media/audio/audio_session.h"
#include "platform/media/audio/sample_source.h"

namespace media {
namespace {

// Levels at or below 1e-8 give the -160 dB floor; others give 20·log10 clamped to [-160, 0], e.g.
// 0.5 gives about -6 dB.
float decibels(double level) {
  if (level <= 1e-8) return -160.0f;
  return static_cast<float>(std::clamp(20.0 * std::log10(level), -160.0, 0.0));
}

}  // namespace

base::Result<std::shared_ptr<AudioRecorder>> AudioRecorder::create(const std::string& path,
                                                                   const AudioRecorderSettings& settings) {
  using R = base::Result<std::shared_ptr<AudioRecorder>>;
  std::string problem = settings.format.problem();
  if (problem.empty() && settings.bigEndian) problem = "WAVE files are little-endian";
  if (problem.empty() && path.empty()) problem = "no file";
  if (!problem.empty()) return R::failure(base::Error(kAudioErrorDomain, kAudioErrorUnsupportedFormat, problem));
  return R::success(std::shared_ptr<AudioRecorder>(new AudioRecorder(path, settings)));
}

AudioRecorder::AudioRecorder(std::string path, AudioRecorderSettings settings)
    : path_(std::move(path)), settings_(settings) {
  average_.assign(static_cast<size_t>(settings_.format.channels), -160.0f);
  peak_ = average_;
}

AudioRecorder::~AudioRecorder() {
  if (limitTimer_) limitTimer_->invalidate();
}

bool AudioRecorder::prepareToRecord() {
  if (started_) return true;
  // Once started, the file is left alone; otherwise it becomes a header with zero data bytes.
  prepared_ = base::files::writeAtomic(path_, wavHeader(settings_.format, 0));
  return prepared_;
}

bool AudioRecorder::record() { return start(0); }

bool AudioRecorder::recordForDuration(double seconds) {
  // Written as !(seconds > 0) so that NaN is refused along with zero and negatives.
  if (!(seconds > 0)) return false;
  return start(seconds);
}

bool AudioRecorder::start(double limit) {
  if (recording_) return true;
  if (!AudioSession::sharedInstance()->canRecord()) return false;
  if (!started_) {
    if (!prepared_ && !prepareToRecord()) return false;
    accumulated_ = 0;
    limit_ = limit;
    started_ = true;
  } else if (limit > 0) {
    limit_ = limit;
  }
  recording_ = true;
  resumedAt_ = base::Clock::monotonic();
  if (limit_ > 0) {
    std::weak_ptr<AudioRecorder> weak = weak_from_this();
    if (limitTimer_) limitTimer_->invalidate();
    // Fires after what is left of the limit, e.g. a 10 s limit with 4 s recorded fires in 6 s.
    limitTimer_ = base::Timer::scheduled(std::max(0.0, limit_ - accumulated_), false, [weak](base::Timer&) {
      if (auto self = weak.lock()) self->stop();
    });
  }
  return true;
}

void AudioRecorder::pause() {
  if (!recording_) return;
  accumulated_ = currentTime();
  recording_ = false;
  if (limitTimer_) {
    limitTimer_->invalidate();
    limitTimer_.reset();
  }
}

double AudioRecorder::currentTime() const {
  if (!started_) return 0;
  double t = accumulated_ + (recording_ ? base::Clock::monotonic() - resumedAt_ : 0);
  // Capped at the limit, so a late timer adds no frames beyond it.
  return limit_ > 0 ? std::min(t, limit_) : t;
}

std::int64_t AudioRecorder::framesSoFar() const {
  return static_cast<std::int64_t>(std::llround(currentTime() * settings_.format.sampleRate));
}

void AudioRecorder::stop() {
  if (!started_) return;
  std::int64_t frames = framesSoFar();
  recording_ = false;
  started_ = false;
  prepared_ = false;
  accumulated_ = 0;
  if (limitTimer_) {
    limitTimer_->invalidate();
    limitTimer_.reset();
  }

  // The samples are rendered and written a second at a time, so a long recording never
  // sits in memory whole.
  const PCMFormat& format = settings_.format;
  std::uint64_t dataBytes = static_cast<std::uint64_t>(frames) * format.bytesPerFrame();
  std::optional<base::Error> error;
  // The RIFF size field is 32 bits and holds 36 header bytes plus the data, so more data than
  // 0xFFFFFFFF - 36 bytes cannot be stored.
  if (dataBytes > 0xFFFFFFFFull - 36) {
    error = base::Error(kAudioErrorDomain, kAudioErrorFile, "recording too long for a WAVE file");
  } else {
    // The side file is moved over path_ only after everything is written, and it is removed on any
    // failure.
    std::string tmp = path_ + ".part";
    std::FILE* file = std::fopen(tmp.c_str(), "wb");
    bool ok = file != nullptr;
    if (ok) {
      std::string header = wavHeader(format, static_cast<std::uint32_t>(dataBytes));
      ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
      auto source = Microphone::source();
      std::vector<float> chunk;
      // Chunks are one second of frames (at least 1), e.g. 44100 at 44100 Hz; the last chunk takes
      // what remains.
      auto step = static_cast<std::int64_t>(std::max(1.0, format.sampleRate));
      for (std::int64_t at = 0; ok && at < frames; at += step) {
        std::int64_t n = std::min(step, frames - at);
        source->render(at, n, format.sampleRate, format.channels, chunk);
        chunk.resize(static_cast<size_t>(n * format.channels));
        std::string bytes = encodePCM(format, chunk.data(), chunk.size());
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
      }
      // fclose runs even after a failed write, and its own failure fails the recording too.
      ok = std::fclose(file) == 0 && ok;
    }
    if (ok) ok = base::files::move(tmp, path_);
    if (!ok) {
      base::files::remove(tmp);
      error = base::Error(kAudioErrorDomain, kAudioErrorFile, "cannot write " + path_);
    }
  }

  std::weak_ptr<AudioRecorder> weak = weak_from_this();
  // Nothing is reported if the recorder or its delegate is gone; an error comes before the finish
  // call, which then gets false.
  base::RunLoop::main().async([weak, error] {
    auto self = weak.lock();
    if (!self) return;
    auto delegate = self->delegate();
    if (!delegate) return;
    if (error) delegate->audioRecorderEncodeErrorDidOccur(*self, *error);
    delegate->audioRecorderDidFinishRecording(*self, !error);
  });
}

bool AudioRecorder::deleteRecording() {
  if (recording_) return false;
  return base::files::remove(path_);
}

void AudioRecorder::updateMeters() {
  if (!metering_) return;
  const PCMFormat& format = settings_.format;
  // A tenth of a second of frames, at least 1, ending at the current frame.
  std::int64_t window = std::max<std::int64_t>(1, static_cast<std::int64_t>(format.sampleRate / 10));
  std::int64_t end = framesSoFar();
  std::int64_t first = std::max<std::int64_t>(0, end - window);
  std::int64_t n = end - first;
  std::fill(average_.begin(), average_.end(), -160.0f);
  std::fill(peak_.begin(), peak_.end(), -160.0f);
  // Meters are reset to the floor first, so they read -160 while paused or stopped.
  if (n <= 0 || !recording_) return;
  std::vector<float> samples;
  Microphone::source()->render(first, n, format.sampleRate, format.channels, samples);
  for (int c = 0; c < format.channels; ++c) {
    double sum = 0, peak = 0;
    for (std::int64_t i = 0; i < n; ++i) {
      double s = samples[static_cast<size_t>(i * format.channels + c)];
      sum += s * s;
      peak = std::max(peak, std::abs(s));
    }
    // Average is the RMS of the window and peak the largest magnitude, taken per channel from
    // interleaved samples.
    average_[static_cast<size_t>(c)] = decibels(std::sqrt(sum / static_cast<double>(n)));
    peak_[static_cast<size_t>(c)] = decibels(peak);
  }
}

float AudioRecorder::averagePowerForChannel(int channel) const {
  // Channels out of range read the -160 dB floor.
  return channel >= 0 && channel < static_cast<int>(average_.size()) ? average_[static_cast<size_t>(channel)] : -160.0f;
}

float AudioRecorder::peakPowerForChannel(int channel) const {
  return channel >= 0 && channel < static_cast<int>(peak_.size()) ? peak_[static_cast<size_t>(channel)] : -160.0f;
}

}  // namespace media
