/*
 * Holds the process-wide audio state behind one mutex: category, activation, microphone permission
 * and the output override, plus test switches that shape what those calls return. The setters that
 * can move the output, setCategory and overrideOutputAudioPort, compare currentOutput before and
 * after. When it changed, they post the route-change notification later on the main run loop.
 * Queued failures are one-shot: the next matching call returns the error and clears it. Permission
 * answers and interruptions are delivered asynchronously, never inside the call that caused them.
 */
#include "platform/media/audio/audio_session.h"

#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"

namespace media {

std::shared_ptr<AudioSession> AudioSession::sharedInstance() {
  static base::SingletonSlot<AudioSession> slot;
  return slot.get();
}

std::optional<base::Error> AudioSession::setCategory(AudioCategory category) {
  // Read before taking the lock: currentOutput locks mutex_ itself, and std::mutex is not
  // recursive, so calling it inside the block would deadlock.
  AudioOutput before = currentOutput();
  {
    std::lock_guard lock(mutex_);
    // A queued failure is consumed here and leaves category, override and history untouched, so
    // only this one call fails.
    if (categoryFailure_) {
      auto error = std::move(*categoryFailure_);
      categoryFailure_.reset();
      return error;
    }
    category_ = category;
    // Any category change drops a loudspeaker override. For example, PlayAndRecord with a Speaker
    // override, moved to Playback and back to PlayAndRecord, ends on the earpiece.
    override_ = AudioPortOverride::None;
    history_.push_back(category);
  }
  if (currentOutput() != before) {
    // The lambda holds a shared_ptr, so the session outlives the queued post; observers run on a
    // later main-loop turn, not inside the setter.
    auto self = shared_from_this();
    base::RunLoop::main().async([self] {
      base::NotificationCenter::defaultCenter().post(kAudioSessionRouteChangeNotification, self);
    });
  }
  return std::nullopt;
}

AudioCategory AudioSession::category() const {
  std::lock_guard lock(mutex_);
  return category_;
}

std::optional<base::Error> AudioSession::setActive(bool active) {
  std::lock_guard lock(mutex_);
  if (activationFailure_) {
    auto error = std::move(*activationFailure_);
    activationFailure_.reset();
    return error;
  }
  active_ = active;
  return std::nullopt;
}

bool AudioSession::isActive() const {
  std::lock_guard lock(mutex_);
  return active_;
}

void AudioSession::requestRecordPermission(std::function<void(bool)> response) {
  bool granted;
  {
    std::lock_guard lock(mutex_);
    // Only the first request consults userGrants_; once Granted or Denied, later setUserAnswer
    // calls no longer change the outcome.
    if (permission_ == RecordPermission::Undetermined) {
      permission_ = userGrants_ ? RecordPermission::Granted : RecordPermission::Denied;
    }
    granted = permission_ == RecordPermission::Granted;
  }
  // The permission is decided even when no callback is given.
  if (!response) return;
  // granted is captured by value, as decided under the lock; the global queue keeps the callback
  // from running inside this call.
  base::Queue::global()->async([response = std::move(response), granted] { response(granted); });
}

RecordPermission AudioSession::recordPermission() const {
  std::lock_guard lock(mutex_);
  return permission_;
}

std::optional<base::Error> AudioSession::overrideOutputAudioPort(AudioPortOverride port) {
  // Same reason as in setCategory: currentOutput takes the lock itself.
  AudioOutput before = currentOutput();
  {
    std::lock_guard lock(mutex_);
    override_ = port;
  }
  if (currentOutput() != before) {
    auto self = shared_from_this();
    base::RunLoop::main().async([self] {
      base::NotificationCenter::defaultCenter().post(kAudioSessionRouteChangeNotification, self);
    });
  }
  return std::nullopt;
}

AudioPortOverride AudioSession::outputOverride() const {
  std::lock_guard lock(mutex_);
  return override_;
}

AudioOutput AudioSession::currentOutput() const {
  std::lock_guard lock(mutex_);
  // Earpiece only for PlayAndRecord with no override; every other category, and a Speaker
  // override, gives the loudspeaker.
  return category_ == AudioCategory::PlayAndRecord && override_ != AudioPortOverride::Speaker ? AudioOutput::Receiver
                                                                                                 : AudioOutput::Speaker;
}

bool AudioSession::canPlay() const {
  std::lock_guard lock(mutex_);
  return category_ != AudioCategory::Record;
}

bool AudioSession::canRecord() const {
  std::lock_guard lock(mutex_);
  // Both conditions are needed: a Record category with Denied or Undetermined permission cannot
  // record.
  return (category_ == AudioCategory::Record || category_ == AudioCategory::PlayAndRecord) &&
         permission_ == RecordPermission::Granted;
}

void AudioSession::setUserAnswer(bool grant) {
  std::lock_guard lock(mutex_);
  userGrants_ = grant;
}

void AudioSession::setRecordPermission(RecordPermission permission) {
  std::lock_guard lock(mutex_);
  permission_ = permission;
}

void AudioSession::failNextCategoryChange(base::Error error) {
  std::lock_guard lock(mutex_);
  categoryFailure_ = std::move(error);
}

void AudioSession::failNextActivation(base::Error error) {
  std::lock_guard lock(mutex_);
  activationFailure_ = std::move(error);
}

void AudioSession::simulateInterruption(bool began) {
  auto self = shared_from_this();
  base::RunLoop::main().async([self, began] {
    base::NotificationCenter::defaultCenter().post(kAudioSessionInterruptionNotification, self,
                                                   {{kAudioSessionInterruptionTypeKey, began}});
  });
}

std::vector<AudioCategory> AudioSession::categoryHistory() const {
  std::lock_guard lock(mutex_);
  // Returned by value, so callers read the copy without holding the lock.
  return history_;
}

}  // namespace media
