#pragma once
// Records linear PCM from the microphone (Microphone::source) into a WAVE file.
//
// Time is the run loop's clock: a recording of 3 seconds holds exactly 3 seconds of the
// source's samples, whether the clock is real or virtual. The samples are written when the
// recording stops. Delegate calls run on the main queue.
#include <memory>
#include <string>

#include "platform/base/error.h"
#include "platform/base/run_loop.h"
#include "platform/media/audio/wav.h"

namespace media {

class AudioRecorder;

class AudioRecorderDelegate {
 public:
  virtual ~AudioRecorderDelegate() = default;
  // After stop() or the end of recordForDuration; false when the file could not be written.
  virtual void audioRecorderDidFinishRecording(AudioRecorder&, bool /*successfully*/) {}
  virtual void audioRecorderEncodeErrorDidOccur(AudioRecorder&, const base::Error&) {}
};

struct AudioRecorderSettings {
  PCMFormat format{16000, 1, 16, false};
  bool bigEndian = false;  // WAVE files are little-endian: true is refused
  int encoderQuality = 64;  // kept; linear PCM has nothing to tune
};

class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
 public:
  // Fails for a format a WAVE file cannot hold.
  static base::Result<std::shared_ptr<AudioRecorder>> create(const std::string& path,
                                                             const AudioRecorderSettings& settings);
  ~AudioRecorder();

  // Creates the file (an empty WAVE file). False when it cannot be created.
  bool prepareToRecord();
  // Starts or resumes. False when the audio session does not allow recording (category or
  // permission) or the file cannot be created.
  bool record();
  // Records for at most `seconds`, then stops by itself.
  bool recordForDuration(double seconds);
  void pause();
  // Ends the recording and writes the file.
  void stop();
  bool deleteRecording();

  bool isRecording() const { return recording_; }
  // Seconds recorded so far; 0 once stopped.
  double currentTime() const;
  const std::string& path() const { return path_; }
  const AudioRecorderSettings& settings() const { return settings_; }

  bool isMeteringEnabled() const { return metering_; }
  void setMeteringEnabled(bool on) { metering_ = on; }
  // Measures the last 0.1 seconds of input.
  void updateMeters();
  // Decibels from -160 (silence) to 0 (full scale).
  float averagePowerForChannel(int channel) const;
  float peakPowerForChannel(int channel) const;

  std::shared_ptr<AudioRecorderDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  AudioRecorder(std::string path, AudioRecorderSettings settings);
  bool start(double limit);
  void finish();
  std::int64_t framesSoFar() const;

  std::string path_;
  AudioRecorderSettings settings_;
  std::weak_ptr<AudioRecorderDelegate> delegate_;
  bool prepared_ = false;
  bool recording_ = false;
  bool started_ = false;  // a recording is open (running or paused)
  double accumulated_ = 0;
  double resumedAt_ = 0;
  double limit_ = 0;  // 0: none
  std::shared_ptr<base::Timer> limitTimer_;
  bool metering_ = false;
  std::vector<float> average_;
  std::vector<float> peak_;
};

}  // namespace media
