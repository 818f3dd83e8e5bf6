/*
 * Shows a voice clip as a bubble and plays it on tap. The clip comes from soundItem_, and
 * reloadData turns it into the length label and the scrolling text. A tap goes through handleTap
 * to donwloadAudioPlayered, which plays from the shared audio cache or downloads once under a
 * ControlRequest hold and caches the result. The shared player's begin, finish and cancel
 * notifications start and stop the speaker animation, and the view drops these observers in its
 * destructor. Subviews exist only after build, so instances come from create rather than the bare
 * constructor.
 */
#include "kestrel/media/views/tvq_game_voice_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/core/audio/bh_audio_player_manager.h"
#include "kestrel/media/data/tvq_game_audio_cache_manager.h"
#include "kestrel/uikit/controls/control_request.h"
#include "platform/base/notification_center.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/image/image.h"

namespace {

// A missing sound, a missing address and an empty address all count as no clip, so a tap on such a
// bubble does nothing.
std::optional<std::string> voiceClipUrl(const TVQGameSoundItem* sound) {
  if (!sound) return std::nullopt;
  auto url = sound->url.text();
  if (!url || url->empty()) return std::nullopt;
  return url;
}

}  // namespace

TVQGameVoiceView::TVQGameVoiceView(const ui::Rect& frame) : ui::View(frame) {}

TVQGameVoiceView::~TVQGameVoiceView() { base::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<TVQGameVoiceView> TVQGameVoiceView::create(const ui::Rect& frame) {
  auto view = std::make_shared<TVQGameVoiceView>(frame);
  view->build();
  return view;
}

// Grows linearly from 80 at one second to 240 at sixty seconds. For example, 30 s gives 80 + 29 ×
// 160 / 59 ≈ 158.6, and 61 s works out to about 242.7, which the cap brings back to 240.
double TVQGameVoiceView::widthForSoundTime(const TVQGameSoundItem* sound) {
  if (!sound || sound->soundTime.isNil()) return 80;
  long long seconds = sound->soundTime.longLongValue();
  if (seconds < 2) return 80;
  return std::min(240.0, 80 + static_cast<double>(seconds - 1) * 160 / 59);
}

void TVQGameVoiceView::build() {
  // The tap and notification handlers hold the view weakly and do nothing once it is gone.
  std::weak_ptr<TVQGameVoiceView> weak = sharedAs<TVQGameVoiceView>();
  addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->handleTap();
  }));

  background_ = ui::ImageView::make(bounds());
  background_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  // Only the 7-point caps of the bubble image stay fixed; the middle stretches to any width the
  // list gives the bubble.
  if (auto bubble = ui::Image::named("voive_insize")) background_->setImage(bubble->resizable(ui::EdgeInsets(7, 7, 7, 7), ui::ImageResizingMode::Stretch));
  addSubview(background_);

  speaker_ = ui::ImageView::make(ui::Rect(0, 0, 16, 16));
  speaker_->setImage(ui::Image::named("voice_3"));
  // The three speaker frames loop once per second while playing, and any frame image that fails to
  // load is skipped. At rest the speaker shows the last frame.
  std::vector<ui::ImagePtr> frames;
  for (int i = 1; i <= 3; ++i) {
    if (auto image = ui::Image::named("voice_" + std::to_string(i))) frames.push_back(image);
  }
  speaker_->setAnimationImages(frames);
  speaker_->setAnimationDuration(1);
  addSubview(speaker_);

  timeLabel_ = ui::Label::make();
  timeLabel_->setTextColor(Configuration::mainTintColor());
  timeLabel_->setFont(ui::Font::system(13));
  timeLabel_->setBackgroundColor(ui::Color::clear());
  timeLabel_->setTextAlignment(ui::TextAlignment::Center);
  addSubview(timeLabel_);

  indicator_ = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::Gray);
  indicator_->setUserInteractionEnabled(false);
  addSubview(indicator_);

  addSubview(contentScrollView());

  auto& center = base::NotificationCenter::defaultCenter();
  // Finishing and cancelling share one handler, so either one stops the speaker.
  auto finished = [weak](const base::Notification& n) {
    if (auto self = weak.lock()) self->audioPlayerDidFinishPlaying(n);
  };
  center.addObserver(this, kAudioPlayerDidFinishPlayingNotification, nullptr, finished);
  center.addObserver(this, kAudioPlayerDidCancelNotification, nullptr, finished);
  center.addObserver(this, kAudioPlayerDidBeginNotification, nullptr, [weak](const base::Notification& n) {
    if (auto self = weak.lock()) self->audioPlayerDidBegin(n);
  });
  setNeedsLayout();
}

std::shared_ptr<ui::MarqueeLabel> TVQGameVoiceView::contentScrollView() {
  if (!scroll_) {
    scroll_ = ui::MarqueeLabel::make(ui::Rect(), 3);
    scroll_->setFont(ui::Font::system(14));
    scroll_->setTextColor(ui::Color::white(0.459));
    scroll_->setMarqueeType(ui::MarqueeType::Continuous);
    scroll_->setAnimationCurve(ui::AnimationCurve::Linear);
    scroll_->setAnimationDelay(0);
    scroll_->setLeadingBuffer(0);
    scroll_->setTrailingBuffer(0);
    scroll_->setUserInteractionEnabled(false);
  }
  return scroll_;
}

std::shared_ptr<store::ObjectCache> TVQGameVoiceView::audioCache() const {
  return TVQGameAudioCacheManager::shareAudioCacheManager()->audioCache();
}

void TVQGameVoiceView::setShouldShowContentScroll(bool show) {
  showContentScroll_ = show;
  if (scroll_) scroll_->setHidden(!show);
}

void TVQGameVoiceView::layoutSubviews() {
  const ui::Rect b = bounds();
  // Places the 16-point speaker centred 15 points from the left edge, at mid-height.
  speaker_->setFrame(ui::Rect(15 - 8, b.height() / 2 - 8, 16, 16));
  ui::Size spinner = indicator_->sizeThatFits(ui::Size());
  indicator_->setFrame(ui::Rect(b.midX() - spinner.width / 2, b.midY() - spinner.height / 2, spinner.width, spinner.height));
  ui::Rect time = timeLabel_->frame();
  // The time label keeps the width reloadData measured and sits 3 points from the right edge at
  // full height.
  timeLabel_->setFrame(ui::Rect(b.width() - 3 - time.width(), 0, time.width(), b.height()));
  if (showContentScroll_ && scroll_) {
    // The text line fills the gap between the speaker and the time label, with 5 points on each
    // side, and is never given a negative width.
    double left = speaker_->frame().maxX() + 5;
    scroll_->setFrame(ui::Rect(left, 0, std::max(0.0, timeLabel_->frame().minX() - 5 - left), b.height()));
  }
}

void TVQGameVoiceView::reloadData() {
  // Without a clip the label reads "0''".
  long long seconds = soundItem_ ? soundItem_->soundTime.longLongValue() : 0;
  timeLabel_->setText(std::to_string(seconds) + "''");
  // The label is resized to its text, at most 100 points wide, before layout, because
  // layoutSubviews reads that width back.
  UILabelAdditions::resizablesWithDefaultMaxWidth(*timeLabel_, 100);
  if (showContentScroll_) {
    if (soundItem_) {
      if (auto text = soundItem_->soundContent.text()) contentScrollView()->setText(*text);
    }
  } else if (scroll_) {
    scroll_->setHidden(true);
  }
  setNeedsLayout();
  layoutIfNeeded();
}

void TVQGameVoiceView::stopAutoScrollText() {
  if (scroll_) scroll_->pauseLabel();
}

// A tap while the shared player is busy stops it, whichever clip it plays, and starts nothing new.
void TVQGameVoiceView::handleTap() {
  if (!voiceClipUrl(soundItem_.get())) return;
  auto player = BHAudioPlayerManager::sharedAudioPlayerManager();
  if (player->isPlaying()) {
    player->stop();
    return;
  }
  donwloadAudioPlayered(true);
}

void TVQGameVoiceView::play(const std::string& bytes, const std::string& url) {
  BHAudioPlayerManager::sharedAudioPlayerManager()->playWithContenData(bytes, url);
}

void TVQGameVoiceView::donwloadAudioPlayered(bool playIt) {
  auto url = voiceClipUrl(soundItem_.get());
  if (!url) return;
  auto cache = audioCache();
  // A cached clip plays at once, with no spinner and no request.
  if (auto cached = cache->objectForKey(*url)) {
    if (playIt) play(*cached, *url);
    return;
  }
  // A tap while the clip downloads asks nothing more: one download, played once.
  auto pass = ControlRequest::hold(*this, *url);
  if (!pass) return;
  indicator_->startAnimating();
  std::weak_ptr<TVQGameVoiceView> weak = sharedAs<TVQGameVoiceView>();
  TVQGameAudioCacheManager::downloadClip(*url, [weak, cache, playIt, url = *url, pass](std::optional<std::string> bytes,
                                                                                       std::optional<base::Error>) {
    // The hold is given back first, whatever the outcome, so a later tap can start a new download.
    pass.release();
    auto self = weak.lock();
    if (self) self->indicator_->stopAnimating();
    // A clip that did not arrive whole is neither played nor kept: the next tap asks again.
    if (!bytes || !playIt) return;
    // Played only while the bubble still shows this clip (a list may have reused it).
    if (self && voiceClipUrl(self->soundItem_.get()) == url) {
      // The speaker starts here rather than waiting for the begin notification, so the animation
      // shows as soon as playback is asked for.
      if (!self->speaker_->isAnimating()) self->speaker_->startAnimating();
      self->play(*bytes, url);
    }
    // The clip is cached and announced even when the bubble is gone or shows another clip.
    cache->setObject(*bytes, url);
    base::NotificationCenter::defaultCenter().post(kVoiceClipReadyForDictationNotification);
  });
}

void TVQGameVoiceView::audioPlayerDidBegin(const base::Notification& notification) {
  auto url = audioPlayerNotificationUrl(notification);
  // Only the bubble whose clip address matches the notification's starts animating.
  if (url && url == voiceClipUrl(soundItem_.get()) && !speaker_->isAnimating()) speaker_->startAnimating();
}

void TVQGameVoiceView::audioPlayerDidFinishPlaying(const base::Notification&) {
  if (speaker_->isAnimating()) speaker_->stopAnimating();
}
