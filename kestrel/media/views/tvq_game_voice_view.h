#pragma once
// The bubble that stands for the voice clip of a post or a comment: the clip's length in whole
// seconds ("12''"), a speaker that animates while the clip plays, a spinner while it
// downloads and, on the post page, a scrolling line of the text recognised from it. A tap
// plays the clip on the shared player, downloading it the first time and taking it from the
// audio cache afterwards, or stops the clip that plays. A downloaded clip is announced as
// ready for speech-to-text ("com.dodaved.fanyi"). Main thread.
#include <memory>

#include "platform/ui/components/marquee_label.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/views/view.h"

class TVQGameSoundItem;
namespace base {
struct Notification;
}
namespace store {
class ObjectCache;
}

inline constexpr const char* kVoiceClipReadyForDictationNotification = "com.dodaved.fanyi";

class TVQGameVoiceView : public ui::View {
 public:
  static constexpr double kHeight = 30;

  explicit TVQGameVoiceView(const ui::Rect& frame = ui::Rect());
  ~TVQGameVoiceView() override;
  static std::shared_ptr<TVQGameVoiceView> create(const ui::Rect& frame = ui::Rect());

  // The bubble's width for a clip: 80 under two seconds (or without a length), then
  // 160/59 more per second, at most 240.
  static double widthForSoundTime(const TVQGameSoundItem* sound);

  const std::shared_ptr<TVQGameSoundItem>& soundItem() const { return soundItem_; }
  // Stores the clip; nothing changes on screen until reloadData.
  void setSoundItem(std::shared_ptr<TVQGameSoundItem> sound) { soundItem_ = std::move(sound); }
  bool shouldShowContentScroll() const { return showContentScroll_; }
  void setShouldShowContentScroll(bool show);

  // Shows the clip's length and, with the text line, its recognised text.
  void reloadData();
  void stopAutoScrollText();

  void handleTap();
  // Plays the clip from the cache or downloads it (and then plays it, with `play`).
  void donwloadAudioPlayered(bool play);
  void audioPlayerDidBegin(const base::Notification& notification);
  void audioPlayerDidFinishPlaying(const base::Notification& notification);

  const std::shared_ptr<ui::ImageView>& backgroundIamgeView() const { return background_; }
  const std::shared_ptr<ui::ImageView>& animationImageView() const { return speaker_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return indicator_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  std::shared_ptr<ui::MarqueeLabel> contentScrollView();
  std::shared_ptr<store::ObjectCache> audioCache() const;

  void layoutSubviews() override;

 private:
  void build();
  void play(const std::string& bytes, const std::string& url);

  std::shared_ptr<TVQGameSoundItem> soundItem_;
  bool showContentScroll_ = true;
  std::shared_ptr<ui::ImageView> background_, speaker_;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::MarqueeLabel> scroll_;
};
