// The post page's speech-to-text of its voice clip: the cached clip goes to the speech
// recogniser and the words come back into the clip's bubble.
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_parts.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/community_models.h"
#include "kestrel/media/data/iat_config.h"
#include "kestrel/media/data/tvq_game_audio_cache_manager.h"
#include "kestrel/media/views/tvq_game_voice_view.h"
#include "platform/base/run_loop.h"

namespace {

using PostPage = TVQGameTweetDetailTableViewController;

}  // namespace

// The clip's URL keys the audio cache, and the cache's bytes are handed to recogniseClip on the
// main queue; the words arrive later in onResults. This runs after each reloadFeedInfo and on
// kVoiceClipReadyForDictationNotification.
void PostPage::fanyiAction() {
  auto sound = feedDetailItem_ && feedDetailItem_->attachResourceItem ? feedDetailItem_->attachResourceItem->soundItem
                                                                       : nullptr;
  if (!sound) return;
  // An empty text stays as it is; a missing or non-empty one is recognised (again).
  if (sound->soundContent.isText() && sound->soundContent.string().empty()) {
    if (header_) header_->voiceView()->reloadData();
    return;
  }
  const std::string url = sound->url.description();
  auto cache = TVQGameAudioCacheManager::shareAudioCacheManager()->audioCache();
  // With no URL or no cache, nothing is asked.
  if (url.empty() || !cache) return;
  // onResults appends to resultString_, so it starts empty for each clip asked.
  resultString_.clear();
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  // The cache answers on its own queue; the recogniser is driven from the main queue.
  cache->objectForKey(url, [weak, sound](const std::string&, std::optional<std::string> bytes) {
    // A cache miss ends the run with nothing recognised.
    if (!bytes) return;
    base::RunLoop::main().async([weak, sound, bytes = std::move(*bytes)] {
      if (auto self = weak.lock()) self->recogniseClip(sound, bytes);
    });
  });
}

// The recogniser is configured once, when first taken. Each run then sets the delegate, the result
// type and the audio source again, because viewWillDisappear clears the delegate and resets all
// parameters.
void PostPage::recogniseClip(const std::shared_ptr<TVQGameSoundItem>& sound, const std::string& bytes) {
  auto config = IATConfig::sharedInstance();
  if (config->haveView) return;
  if (!speechRecognizer_) {
    speechRecognizer_ = sdk::SpeechRecognizer::sharedInstance();
    speechRecognizer_->setParameter("", sdk::kSpeechParameterAll);
    speechRecognizer_->setParameter("iat", sdk::kSpeechParameterDomain);
    speechRecognizer_->setParameter(config->speechTimeout, sdk::kSpeechParameterSpeechTimeout);
    speechRecognizer_->setParameter(config->vadEos, sdk::kSpeechParameterVadEos);
    speechRecognizer_->setParameter(config->vadBos, sdk::kSpeechParameterVadBos);
    speechRecognizer_->setParameter(config->sampleRate, sdk::kSpeechParameterSampleRate);
    // Chinese also sets the accent and English only the language; any other language sets neither.
    if (config->language == IATConfig::chinese()) {
      speechRecognizer_->setParameter(config->language, sdk::kSpeechParameterLanguage);
      speechRecognizer_->setParameter(config->accent, sdk::kSpeechParameterAccent);
    } else if (config->language == IATConfig::english()) {
      speechRecognizer_->setParameter(config->language, sdk::kSpeechParameterLanguage);
    }
    speechRecognizer_->setParameter(config->dot, sdk::kSpeechParameterPunctuation);
  }
  // A recogniser still listening to an earlier clip drops this one.
  if (speechRecognizer_->isListening()) return;
  speechRecognizer_->setDelegate(std::dynamic_pointer_cast<sdk::SpeechRecognizerDelegate>(shared_from_this()));
  speechRecognizer_->setParameter("json", sdk::kSpeechParameterResultType);
  speechRecognizer_->setParameter("-1", sdk::kSpeechParameterAudioSource);
  recognisedSound_ = sound;
  // The whole clip is written in one call and listening stops at once; the results come back
  // through onResults.
  if (speechRecognizer_->startListening()) {
    speechRecognizer_->writeAudio(bytes);
    speechRecognizer_->stopListening();
  }
}

// Concatenates every "w" of every candidate in "cw" of every segment of "ws", skipping parts of
// the wrong shape. Text that does not parse throws nothing and gives an empty string. Example:
// {"ws":[{"cw":[{"w":"你"}]},{"cw":[{"w":"好"}]}]} gives 你好.
std::string PostPage::stringFromJson(const std::string& text) {
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  std::string words;
  if (!parsed.is_object() || !parsed.contains("ws") || !parsed["ws"].is_array()) return words;
  for (const auto& segment : parsed["ws"]) {
    if (!segment.is_object() || !segment.contains("cw") || !segment["cw"].is_array()) continue;
    for (const auto& candidate : segment["cw"]) {
      if (candidate.is_object() && candidate.contains("w") && candidate["w"].is_string()) {
        words += candidate["w"].get<std::string>();
      }
    }
  }
  return words;
}

// The JSON text is the concatenation of the first result map's keys, parsed on the calling thread.
// The words are added on the main queue, and only the last batch writes the whole text into the
// clip and reloads the bubble.
void PostPage::onResults(const sdk::SpeechResultBatch& results, bool isLast) {
  std::string text;
  if (!results.empty()) {
    for (const auto& [key, value] : results.front()) text += key;
  }
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  base::RunLoop::main().async([weak, words = stringFromJson(text), isLast] {
    auto self = weak.lock();
    if (!self) return;
    self->resultString_ += words;
    if (!isLast || !self->recognisedSound_) return;
    self->recognisedSound_->soundContent = self->resultString_;
    if (self->header_) self->header_->voiceView()->reloadData();
  });
}
