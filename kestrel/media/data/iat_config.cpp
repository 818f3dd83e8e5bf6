/*
 * Creates the process's single dictation settings object on first use, with defaults: a 30 s
 * speech limit, 3 s silence limits, punctuation on, a 16000 sample rate, and Chinese language and
 * accent.
 */
#include "kestrel/media/data/iat_config.h"

#include "platform/base/process_state.h"

std::shared_ptr<IATConfig> IATConfig::sharedInstance() {
  static base::SingletonSlot<IATConfig> slot;
  return slot.get([] { return std::make_shared<IATConfig>(); });
}

void IATConfig::defaultSetting() {
  speechTimeout = "30000";
  vadEos = "3000";
  vadBos = "3000";
  dot = isDot();
  sampleRate = highSampleRate();
  language = chinese();
  accent = chinese();
  haveView = false;
  accentNickName = {"粤语", "普通话", "河南话", "英文"};
  accentIdentifer.clear();
}
