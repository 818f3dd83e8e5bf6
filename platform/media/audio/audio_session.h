#pragma once
// The process's audio session: its category, whether it is active, the microphone permission
// and the output route (loudspeaker or earpiece).
//
// Tests decide what the user answers to the permission prompt and may make the next change
// of category or activation fail, as a busy audio system does. Interruptions (a call) are
// injected and posted as notifications.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/error.h"

namespace media {

enum class AudioCategory { Ambient, SoloAmbient, Playback, Record, PlayAndRecord };
enum class RecordPermission { Undetermined, Denied, Granted };
enum class AudioPortOverride { None, Speaker };
enum class AudioOutput { Speaker, Receiver };

// Posted on the main thread with the session as object and user info
// kAudioSessionInterruptionTypeKey (bool: true when the interruption began).
inline constexpr const char* kAudioSessionInterruptionNotification = "AudioSessionInterruptionNotification";
inline constexpr const char* kAudioSessionInterruptionTypeKey = "began";
// Posted when the output route changes, with the session as object.
inline constexpr const char* kAudioSessionRouteChangeNotification = "AudioSessionRouteChangeNotification";

class AudioSession : public std::enable_shared_from_this<AudioSession> {
 public:
  static std::shared_ptr<AudioSession> sharedInstance();

  // A change of category drops a loudspeaker override. Errors are values: nullopt on success.
  std::optional<base::Error> setCategory(AudioCategory category);
  AudioCategory category() const;
  std::optional<base::Error> setActive(bool active);
  bool isActive() const;

  // Asks the user once; later calls answer what was decided. The answer comes on a
  // background thread, as the platform's does, never inside this call.
  void requestRecordPermission(std::function<void(bool granted)> response);
  RecordPermission recordPermission() const;

  std::optional<base::Error> overrideOutputAudioPort(AudioPortOverride port);
  AudioPortOverride outputOverride() const;
  // Where sound goes now: the earpiece in play-and-record without a loudspeaker override,
  // else the loudspeaker.
  AudioOutput currentOutput() const;

  // Whether the session lets sound play (not while in the record category).
  bool canPlay() const;
  // Whether the session lets the microphone record (record or play-and-record, granted).
  bool canRecord() const;

  // ---- Test controls ----------------------------------------------------------------------
  // What the user answers when asked (granted by default).
  void setUserAnswer(bool grant);
  // Decides the permission without asking (as if asked before).
  void setRecordPermission(RecordPermission permission);
  // The next setCategory (or setActive) fails with this error.
  void failNextCategoryChange(base::Error error);
  void failNextActivation(base::Error error);
  // Posts an interruption (true: began, false: ended) on the main thread.
  void simulateInterruption(bool began);
  // Every category set, in order.
  std::vector<AudioCategory> categoryHistory() const;

 private:
  mutable std::mutex mutex_;
  AudioCategory category_ = AudioCategory::SoloAmbient;
  bool active_ = false;
  RecordPermission permission_ = RecordPermission::Undetermined;
  bool userGrants_ = true;
  AudioPortOverride override_ = AudioPortOverride::None;
  std::optional<base::Error> categoryFailure_;
  std::optional<base::Error> activationFailure_;
  std::vector<AudioCategory> history_;
};

}  // namespace media
