#include "kestrel/uikit/voice/bh_recorder_panel.h"

#include "platform/ui/window/screen.h"

std::shared_ptr<BHRecorderPanel> BHRecorderPanel::recorderView() {
  return std::make_shared<BHRecorderPanel>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight));
}

BHRecorderPanel::BHRecorderPanel(const ui::Rect& frame) : ui::View(frame) { setBackgroundColor(ui::Color::white()); }

void BHRecorderPanel::stopPlayingAudio() {}

void BHRecorderPanel::clearAllVoiceSource() {
  bool had = recordData_.has_value() || !recordPath_.empty();
  recordData_.reset();
  recordPath_.clear();
  if (had)
    if (auto delegate = delegate_.lock()) delegate->didRecordAudioData(false);
}

void BHRecorderPanel::setRecordData(const std::optional<std::string>& data) { recordData_ = data; }
