/*
 * Sets the shared audio session back to the ambient category and deactivates it. A failure in
 * either step is only logged as a warning, and deactivation runs even if setting the category
 * failed.
 */
#include "kestrel/media/audio/bh_audio_recorder.h"

#include "platform/base/log.h"
#include "platform/media/audio/audio_session.h"

void BHAudioRecorder::setUpNormalSetting() {
  auto session = media::AudioSession::sharedInstance();
  if (auto error = session->setCategory(media::AudioCategory::Ambient))
    base::log::warning("BHAudioRecorder", "audio session category: " + error->localizedDescription);
  if (auto error = session->setActive(false)) base::log::warning("BHAudioRecorder", "audio session deactivation: " + error->localizedDescription);
}
