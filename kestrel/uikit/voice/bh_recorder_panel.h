#pragma once
// The voice panel of the input panel (index 2): records one short clip and plays it back,
// reporting to its delegate (the host screen). This declares what the input panel and its
// hosts call; the recording screen itself (record button, timer, playback) is built with
// the voice recorder, and until then the panel is a blank page of the input panel's size
// that holds no clip.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/view.h"

class BHRecorderPanelDelegate {
 public:
  virtual ~BHRecorderPanelDelegate() = default;
  // YES when a clip has been recorded, NO when it was removed.
  virtual void didRecordAudioData(bool /*recorded*/) {}
  virtual void didRecorderBeginPlay() {}
  virtual void didClickedDeleteRecordDataButton() {}
};

class BHRecorderPanel : public ui::View {
 public:
  static constexpr double kHeight = 214;

  // A panel of the screen's width and the input panel's height.
  static std::shared_ptr<BHRecorderPanel> recorderView();
  explicit BHRecorderPanel(const ui::Rect& frame);

  std::shared_ptr<BHRecorderPanelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHRecorderPanelDelegate> delegate) { delegate_ = std::move(delegate); }

  // Stops playback; the clip stays.
  virtual void stopPlayingAudio();
  // Removes the clip (as the delete button does).
  virtual void clearAllVoiceSource();
  // A clip handed in by the host (a reopened draft), ready to play.
  virtual void setRecordData(const std::optional<std::string>& data);
  const std::optional<std::string>& recordData() const { return recordData_; }
  // The clip's file; empty while there is none.
  const std::string& recordPath() const { return recordPath_; }

 protected:
  std::weak_ptr<BHRecorderPanelDelegate> delegate_;
  std::optional<std::string> recordData_;
  std::string recordPath_;
};
