#pragma once
// The voice recorder of the composer and the comment bar. So far it holds what the input
// panel needs of it when it goes away: putting the audio session back to normal.
class BHAudioRecorder {
 public:
  // The ambient category, session deactivated.
  static void setUpNormalSetting();
};
