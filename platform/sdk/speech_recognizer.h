#pragma once
// Speech recognition: the interface the app drives (parameters, start listening, write the
// audio, stop listening, results and completion on the main queue) and a stand-in engine
// that answers what a test gives (setAnswerProvider) or what a fixture file holds.
//
// Fixture (a JSON object, path from the setting "speech.fixture"): keys are the SHA-256 of
// the audio written (lower-case hex) or "*" for any audio; values are the recognised text,
// or {"error": code} for a failure.
//
// Results come as batches in the engine's form: each batch is a list of dictionaries whose
// first dictionary's key is the JSON text {"ws": [{"cw": [{"w": word}]}, ...]}.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"

namespace sdk {

inline constexpr const char* kSpeechErrorDomain = "sdk.speech";
inline constexpr const char* kSpeechParameterDomain = "domain";
inline constexpr const char* kSpeechParameterResultType = "result_type";
inline constexpr const char* kSpeechParameterAudioSource = "audio_source";
inline constexpr const char* kSpeechParameterLanguage = "language";
inline constexpr const char* kSpeechParameterAccent = "accent";
inline constexpr const char* kSpeechParameterSampleRate = "sample_rate";
inline constexpr const char* kSpeechParameterSpeechTimeout = "speech_timeout";
inline constexpr const char* kSpeechParameterVadBos = "vad_bos";
inline constexpr const char* kSpeechParameterVadEos = "vad_eos";
inline constexpr const char* kSpeechParameterPunctuation = "asr_ptt";
// Setting the empty text under this key clears every parameter.
inline constexpr const char* kSpeechParameterAll = "params";

using SpeechResultBatch = std::vector<std::map<std::string, std::string>>;

class SpeechRecognizerDelegate {
 public:
  virtual ~SpeechRecognizerDelegate() = default;
  virtual void onResults(const SpeechResultBatch& results, bool isLast) = 0;
  virtual void onCompleted(const std::optional<base::Error>& error) = 0;
  virtual void onBeginOfSpeech() {}
  virtual void onEndOfSpeech() {}
  virtual void onCancel() {}
};

class SpeechRecognizer : public std::enable_shared_from_this<SpeechRecognizer> {
 public:
  using AnswerProvider = std::function<base::Result<std::string>(const std::string& audio,
                                                                 const std::map<std::string, std::string>& parameters)>;

  static std::shared_ptr<SpeechRecognizer> sharedInstance();
  // The engine's start with the application's id (recorded).
  static void createUtility(const std::string& appId);
  static std::string appId();
  // What the engine answers; null falls back to the fixture file.
  static void setAnswerProvider(AnswerProvider provider);

  bool setParameter(const std::string& value, const std::string& key);
  std::string parameter(const std::string& key) const;
  void setDelegate(std::weak_ptr<SpeechRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

  // False while already listening.
  bool startListening();
  bool isListening() const { return listening_; }
  // Audio written by the app (when "audio_source" is "-1"); false when not listening.
  bool writeAudio(const std::string& data);
  // Ends the speech: the results and then the completion follow on the main queue.
  void stopListening();
  // Drops the session; the delegate hears onCancel and nothing more of it.
  void cancel();

 private:
  std::map<std::string, std::string> parameters_;
  std::weak_ptr<SpeechRecognizerDelegate> delegate_;
  bool listening_ = false;
  std::string audio_;
  int session_ = 0;
};

}  // namespace sdk
