/*
 * Collects audio between startListening and stopListening, then obtains the recognised text from
 * the installed AnswerProvider. Without a provider, it reads a fixture file keyed by the audio's
 * SHA-256 hex. The answer is delivered to the delegate on the main queue as two result batches and
 * a completion. session_ is bumped by every start and cancel, so an answer still queued from an
 * older session is dropped. The engine's app id and provider are process-wide, behind engineMutex,
 * while parameters and audio belong to each recognizer.
 */
#include "platform/base/codec.h"
#include "platform/sdk/speech_recognizer.h"

#include <openssl/evp.h>

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"

namespace sdk {
namespace {

struct Engine {
  std::string appId;
  SpeechRecognizer::AnswerProvider provider;
};
std::mutex engineMutex;
std::shared_ptr<Engine> engine() {
  static base::SingletonSlot<Engine> slot;
  return slot.get();
}

std::string sha256Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
  return base::codec::hexEncode(std::string_view(reinterpret_cast<const char*>(digest), size));
}

base::Result<std::string> fromFixture(const std::string& audio) {
  using R = base::Result<std::string>;
  std::string path = base::Config::get("speech.fixture", "");
  // With no fixture configured, every recognition succeeds with empty text.
  if (path.empty()) return R::success("");
  auto text = base::files::read(path);
  auto fixture = text ? base::JSON::parse(*text) : std::nullopt;
  if (!fixture || !fixture->is_object()) {
    return R::failure(base::Error(kSpeechErrorDomain, 20001, "the speech fixture cannot be read"));
  }
  const nlohmann::json* entry = nullptr;
  // An entry keyed by the audio's hash wins; "*" is the fallback for any audio.
  if (auto it = fixture->find(sha256Hex(audio)); it != fixture->end()) entry = &*it;
  else if (auto any = fixture->find("*"); any != fixture->end()) entry = &*any;
  if (!entry) return R::success("");
  // An object entry is a failure, with its "error" code or 10118 when that is absent.
  if (entry->is_object()) {
    return R::failure(base::Error(kSpeechErrorDomain, base::JSON::integer(*entry, "error", 10118), "recognition failed"));
  }
  return R::success(base::JSON::asString(*entry));
}

SpeechResultBatch batchOf(const std::string& text, bool last) {
  nlohmann::json ws = nlohmann::json::array();
  // Empty text gives an empty "ws" array, which is how the final batch carries no words.
  if (!text.empty()) ws.push_back({{"bg", 0}, {"cw", {{{"w", text}, {"sc", 0}}}}});
  nlohmann::json result = {{"sn", 1}, {"ls", last}, {"bg", 0}, {"ed", 0}, {"ws", ws}};
  return {{{base::JSON::stringify(result), "100"}}};
}

}  // namespace

std::shared_ptr<SpeechRecognizer> SpeechRecognizer::sharedInstance() {
  static base::SingletonSlot<SpeechRecognizer> slot;
  return slot.get();
}

void SpeechRecognizer::createUtility(const std::string& appId) {
  std::lock_guard lock(engineMutex);
  engine()->appId = appId;
}

std::string SpeechRecognizer::appId() {
  std::lock_guard lock(engineMutex);
  return engine()->appId;
}

void SpeechRecognizer::setAnswerProvider(AnswerProvider provider) {
  std::lock_guard lock(engineMutex);
  engine()->provider = std::move(provider);
}

bool SpeechRecognizer::setParameter(const std::string& value, const std::string& key) {
  if (key == kSpeechParameterAll) {
    // Clearing with an empty value resets every parameter. A non-empty value under this key is
    // accepted but changes nothing.
    if (value.empty()) parameters_.clear();
    return true;
  }
  if (key.empty()) return false;
  parameters_[key] = value;
  return true;
}

std::string SpeechRecognizer::parameter(const std::string& key) const {
  auto it = parameters_.find(key);
  return it == parameters_.end() ? std::string() : it->second;
}

bool SpeechRecognizer::startListening() {
  if (listening_) return false;
  listening_ = true;
  audio_.clear();
  // A new session makes any answer still queued from a previous stopListening stale.
  ++session_;
  if (auto delegate = delegate_.lock()) delegate->onBeginOfSpeech();
  return true;
}

bool SpeechRecognizer::writeAudio(const std::string& data) {
  if (!listening_) return false;
  audio_ += data;
  return true;
}

void SpeechRecognizer::stopListening() {
  if (!listening_) return;
  listening_ = false;
  if (auto delegate = delegate_.lock()) delegate->onEndOfSpeech();
  AnswerProvider provider;
  {
    std::lock_guard lock(engineMutex);
    // The provider is copied out so that it runs without engineMutex held, since it may call back
    // into the engine's static methods.
    provider = engine()->provider;
  }
  auto answer = provider ? provider(audio_, parameters_) : fromFixture(audio_);
  audio_.clear();
  auto self = shared_from_this();
  int session = session_;
  base::RunLoop::main().async([self, session, answer] {
    // The session is compared on the main queue, so a cancel or restart that happens before
    // delivery suppresses every callback.
    if (self->session_ != session) return;  // cancelled or restarted meanwhile
    auto delegate = self->delegate_.lock();
    if (!delegate) return;
    if (!answer) {
      delegate->onCompleted(answer.error);
      return;
    }
    // Delegates always get the text as a non-final batch first, then an empty final batch, then a
    // completion without error.
    delegate->onResults(batchOf(*answer.value, false), false);
    delegate->onResults(batchOf("", true), true);
    delegate->onCompleted(std::nullopt);
  });
}

void SpeechRecognizer::cancel() {
  bool was = listening_;
  listening_ = false;
  audio_.clear();
  ++session_;
  // onCancel is sent only when listening was in progress. A cancel after stopListening still bumps
  // the session, which drops the pending answer silently.
  if (auto delegate = delegate_.lock(); delegate && was) delegate->onCancel();
}

}  // namespace sdk
