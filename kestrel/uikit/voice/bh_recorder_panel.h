#pragma once
// The voice panel of the input panel (index 2): hold the big button to record a clip of up
// to 60 seconds, release to keep it, then play, pause or delete it. Reports to its delegate
// (the host screen) whether a clip is held and when playback begins.
//
// The clip is the panel's recorder's own temporary file (recordPath() while a clip is held);
// it is removed with the panel, so two panels never share or delete each other's clip.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/view.h"

namespace ui {
class Button;
class ImageView;
class Label;
class BasicAnimation;
}  // namespace ui

class BHAudioRecorder;
class BHAudioPlayer;

class BHRecorderPanelDelegate {
 public:
  virtual ~BHRecorderPanelDelegate() = default;
  // true when a clip has been recorded, false when it was removed.
  virtual void didRecordAudioData(bool /*recorded*/) {}
  virtual void didRecorderBeginPlay() {}
  // Declared for hosts; the panel does not send it.
  virtual void didClickedDeleteRecordDataButton() {}
};

class BHRecorderPanel : public ui::View {
 public:
  // What the panel shows.
  enum Status : unsigned { kIdle = 0, kRecording = 1, kPlaying = 2, kPaused = 3, kClipReady = 4 };
  static constexpr double kHeight = 214;
  static constexpr double kMaxRecordSeconds = 60;
  static constexpr double kMinRecordSeconds = 1;

  // A panel of the screen's width and the input panel's height, or of a given frame.
  static std::shared_ptr<BHRecorderPanel> recorderView();
  static std::shared_ptr<BHRecorderPanel> recorderViewWithFrame(const ui::Rect& frame);
  ~BHRecorderPanel() override;

  std::shared_ptr<BHRecorderPanelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHRecorderPanelDelegate> delegate) { delegate_ = std::move(delegate); }

  unsigned status() const { return status_; }
  // Stops playback; the state is kept.
  virtual void stopPlayingAudio();
  // Removes the clip (as the delete button does).
  virtual void clearAllVoiceSource();
  // A clip handed in by the host (a reopened draft), ready to play; none clears it.
  virtual void setRecordData(const std::optional<std::string>& data);
  const std::optional<std::string>& recordData() const { return recordData_; }
  // The recorded clip's file; empty while there is none.
  const std::string& recordPath() const { return recordPath_; }

  // The buttons' actions.
  void beginRecordAudio();
  void endRecordAudio();
  void cancelRecord();
  void deleteRecordedAudio();
  void playRecordedAudio();
  void pausePlayingAudio();

  // From the recorder and the player.
  void audioRecordStateChanged(float seconds);
  void audioRecordFinish(float seconds);
  void audioPlayStateChanged(double seconds);
  void audioPlayerDidFinishPlayingWithUrl(const std::optional<std::string>& url);

  // "mm:ss" of whole seconds (65.3 → "01:05").
  static std::string timeText(double seconds);

  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Label>& desLabel() const { return desLabel_; }
  const std::shared_ptr<ui::Button>& recordButton() const { return recordButton_; }
  const std::shared_ptr<ui::Button>& playButton() const { return playButton_; }
  const std::shared_ptr<ui::Button>& pauseButton() const { return pauseButton_; }
  const std::shared_ptr<ui::Button>& deleteRecordButton() const { return deleteRecordButton_; }
  const std::shared_ptr<ui::ImageView>& recordCircleNormal() const { return recordCircleNormal_; }
  const std::shared_ptr<ui::ImageView>& recordCircleRotate() const { return recordCircleRotate_; }
  const std::shared_ptr<BHAudioRecorder>& recorder() const { return recorder_; }
  // Made on first use.
  const std::shared_ptr<BHAudioPlayer>& player();

 private:
  class Listener;
  explicit BHRecorderPanel(const ui::Rect& frame);
  void build();
  void setStatus(unsigned status);
  void permissionAnswered(bool granted);
  void tellRecorded(bool recorded);

  unsigned status_ = kIdle;
  std::string recordPath_;
  std::optional<std::string> recordData_;
  std::weak_ptr<BHRecorderPanelDelegate> delegate_;
  std::shared_ptr<Listener> listener_;
  std::shared_ptr<BHAudioRecorder> recorder_;
  std::shared_ptr<BHAudioPlayer> player_;
  // A press waiting for the microphone's answer, and whether it has been released since.
  bool awaitingPermission_ = false;
  bool releasedEarly_ = false;

  std::shared_ptr<ui::Label> timeLabel_, desLabel_;
  std::shared_ptr<ui::Button> recordButton_, playButton_, pauseButton_, deleteRecordButton_;
  std::shared_ptr<ui::ImageView> recordCircleNormal_, recordCircleRotate_;
  std::shared_ptr<ui::BasicAnimation> rotaAnimation_;
};
