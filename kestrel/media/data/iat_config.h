#pragma once
// The dictation settings the post page hands to the speech recogniser when it transcribes a
// voice clip. Settings only: nothing here starts recognition. One instance for the process.
#include <memory>
#include <string>
#include <vector>

class IATConfig {
 public:
  static std::shared_ptr<IATConfig> sharedInstance();
  IATConfig() { defaultSetting(); }

  std::string speechTimeout;  // longest speech, milliseconds
  std::string vadEos;         // silence that ends the speech, milliseconds
  std::string vadBos;         // silence allowed before the speech, milliseconds
  std::string dot;            // punctuation in the result: "1" on, "0" off
  std::string sampleRate;
  std::string language;
  std::string accent;         // used with the Chinese language only
  bool haveView = false;      // the post page transcribes a clip only while this is false
  std::vector<std::string> accentNickName;
  std::vector<std::string> accentIdentifer;

  void defaultSetting();

  static std::string mandarin() { return "mandarin"; }
  static std::string cantonese() { return "cantonese"; }
  static std::string henanese() { return "henanese"; }
  static std::string chinese() { return "zh_cn"; }
  static std::string english() { return "en_us"; }
  static std::string lowSampleRate() { return "8000"; }
  static std::string highSampleRate() { return "16000"; }
  static std::string isDot() { return "1"; }
  static std::string noDot() { return "0"; }
};
