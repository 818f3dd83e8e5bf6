#pragma once
// The voice recorder of the input panel's voice panel: one clip at a time, 16 kHz mono
// 16-bit linear PCM in a WAVE file, at most 60 seconds, with the seconds recorded reported
// every 0.1 seconds.
//
// Each recorder records into a temporary file of its own ("MySound-<uuid>.wav" in the
// sandbox's tmp folder), so that two panels alive at once (the composer and the comment bar)
// never overwrite or delete each other's clip; the file goes away with the recorder, which
// its panel owns. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/media/audio/audio_recorder.h"

namespace base {
class Timer;
}

class BHAudioRecorderDelegate {
 public:
  virtual ~BHAudioRecorderDelegate() = default;
  // Seconds recorded so far, every 0.1 seconds while recording.
  virtual void audioRecordStateChanged(float seconds) = 0;
  // The seconds recorded when the recording ended.
  virtual void audioRecordFinish(float seconds) = 0;
};

class BHAudioRecorder : public media::AudioRecorderDelegate, public std::enable_shared_from_this<BHAudioRecorder> {
 public:
  static constexpr double kMaxRecordSeconds = 60;
  static constexpr double kTickInterval = 0.1;

  // Picks the recorder's own file and asks for the microphone (initRecorder).
  static std::shared_ptr<BHAudioRecorder> create();
  // Stops a recording still running and removes the recorder's file.
  ~BHAudioRecorder() override;

  // Sets up the audio session and asks for the microphone; the platform recorder is made
  // (on the main queue) once the user allows it.
  void initRecorder();
  // Starts a recording into the recorder's own file, which `path` must name (a panel passes
  // recordPath()); false when it did not start (another file, or the session refused).
  bool startRecordWithPath(const std::string& path);
  // cancelled, then the block on the main queue.
  void stopRecordWithCompletionBlock(std::function<void()> completion);
  // Stops the progress ticks and the recording.
  void cancelled();
  void cancelRecording();
  void resetTimer();
  // One progress tick.
  void updateMeters();
  // Play-and-record, activated; a refusal shows the session notice.
  bool prepareToRecord();
  // Ambient, deactivated: what the input panel leaves behind when it goes away.
  static void setUpNormalSetting();

  const std::string& recordPath() const { return recordPath_; }
  float recordTime() const { return recordTime_; }
  bool isRecording() const;
  // Whether the platform recorder exists (the microphone was allowed).
  bool hasRecorder() const { return recorder_ != nullptr; }

  std::shared_ptr<BHAudioRecorderDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHAudioRecorderDelegate> delegate) { delegate_ = std::move(delegate); }

  // media::AudioRecorderDelegate
  void audioRecorderDidFinishRecording(media::AudioRecorder& recorder, bool successfully) override;
  void audioRecorderEncodeErrorDidOccur(media::AudioRecorder& recorder, const base::Error& error) override;

 private:
  BHAudioRecorder();
  void makeRecorder();
  void onTick(base::Timer&);

  std::string recordPath_;
  float recordTime_ = 0;
  std::shared_ptr<media::AudioRecorder> recorder_;
  std::shared_ptr<base::Timer> timer_;
  std::weak_ptr<BHAudioRecorderDelegate> delegate_;
};
