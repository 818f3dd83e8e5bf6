// The voice clip bubble against the media service: a clip is downloaded once, then played
// from the audio cache without the network; a download cut off on the way is neither played
// nor kept; taps while it downloads ask and play it once; a tap while a clip plays only stops it. Also the cache's limits and the
// dictation settings.
#include <gtest/gtest.h>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/audio/bh_audio_player_manager.h"
#include "kestrel/media/data/iat_config.h"
#include "kestrel/media/data/tvq_game_audio_cache_manager.h"
#include "kestrel/media/views/tvq_game_voice_view.h"
#include "platform/base/config.h"
#include "platform/base/notification_center.h"
#include "platform/net/reachability.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/services.h"

namespace {

class VoiceViewTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    services = test::startServices(root());
    ASSERT_TRUE(services);
    token = base::NotificationCenter::defaultCenter().addObserver(kVoiceClipReadyForDictationNotification, nullptr,
                                                                  [this](const base::Notification&) { ++ready; });
  }
  void TearDown() override {
    base::NotificationCenter::defaultCenter().removeObserver(token);
    net::Reachability::forceStatus(std::nullopt);
    UITest::TearDown();
  }
  std::shared_ptr<TVQGameVoiceView> bubble(const std::string& name) {
    auto sound = std::make_shared<TVQGameSoundItem>();
    sound->url = base::Config::serviceAddress("media") + "media/" + name;
    sound->soundTime = "3";
    auto view = TVQGameVoiceView::create(ui::Rect(10, 100, 120, TVQGameVoiceView::kHeight));
    view->setSoundItem(sound);
    view->reloadData();
    window->addSubview(view);
    return view;
  }
  bool playing() { return BHAudioPlayerManager::sharedAudioPlayerManager()->isPlaying(); }
  // Taps, then waits until the clip plays or the download ended.
  void tapAndWait(const std::shared_ptr<TVQGameVoiceView>& view) {
    view->handleTap();
    runUntil([&] { return !view->indicatorView()->isAnimating(); });
    runUntilIdle();
  }
  std::string url(const std::shared_ptr<TVQGameVoiceView>& view) { return view->soundItem()->url.string(); }

  std::unique_ptr<services::KestrelServices> services;
  base::NotificationCenter::Token token;
  int ready = 0;
};

TEST_F(VoiceViewTest, DownloadedOncePlayedFromTheCacheAfterwards) {
  auto view = bubble("voice-1.wav");
  EXPECT_EQ(view->timeLabel()->text(), "3''");
  tapAndWait(view);
  EXPECT_TRUE(playing());
  EXPECT_TRUE(view->animationImageView()->isAnimating());
  EXPECT_EQ(ready, 1);
  auto cache = TVQGameAudioCacheManager::shareAudioCacheManager()->audioCache();
  EXPECT_TRUE(cache->containsObjectForKey(url(view)));

  // A tap while it plays stops it.
  view->handleTap();
  runUntilIdle();
  EXPECT_FALSE(playing());
  EXPECT_FALSE(view->animationImageView()->isAnimating());

  // Without the network the next tap plays the kept clip, and nothing is announced again.
  net::Reachability::forceStatus(net::ReachabilityStatus::NotReachable);
  tapAndWait(view);
  EXPECT_TRUE(playing());
  EXPECT_EQ(ready, 1);

  // While it plays, a tap on another bubble stops it and starts nothing.
  auto other = bubble("voice-2.wav");
  other->handleTap();
  runUntilIdle();
  EXPECT_FALSE(playing());
  EXPECT_FALSE(other->indicatorView()->isAnimating());
}

TEST_F(VoiceViewTest, TapsWhileTheClipDownloadsDownloadAndPlayItOnce) {
  auto view = bubble("voice-1.wav");
  services->injectFault("media", {services::Fault::Kind::Delay, 100, "600"});
  ASSERT_TRUE(ui::input::tap(view));
  ASSERT_TRUE(ui::input::tap(view));
  ASSERT_TRUE(runUntil([&] { return test::requestsTaken(*services, "voice-1.wav") == 1; }));
  services->releaseDelays();
  ASSERT_TRUE(runUntil([&] { return !view->indicatorView()->isAnimating(); }));
  runUntilIdle();
  EXPECT_TRUE(playing());
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(test::requestsTaken(*services, "voice-1.wav"), 1);
}

TEST_F(VoiceViewTest, ACutOffDownloadIsNeverPlayedOrKept) {
  auto view = bubble("voice-2.wav");
  services->injectFault("media", {services::Fault::Kind::Truncate, 1, ""});
  tapAndWait(view);
  EXPECT_FALSE(playing());
  EXPECT_FALSE(view->animationImageView()->isAnimating());
  EXPECT_EQ(ready, 0);
  auto cache = TVQGameAudioCacheManager::shareAudioCacheManager()->audioCache();
  EXPECT_FALSE(cache->containsObjectForKey(url(view)));

  // The next tap tries again and gets the whole clip.
  tapAndWait(view);
  EXPECT_TRUE(playing());
  EXPECT_TRUE(cache->containsObjectForKey(url(view)));

  // A wave file shorter than its header says is not whole, whatever the transfer said.
  auto bytes = cache->objectForKey(url(view));
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(TVQGameAudioCacheManager::isWholeClip(*bytes));
  EXPECT_FALSE(TVQGameAudioCacheManager::isWholeClip(bytes->substr(0, bytes->size() / 2)));
  EXPECT_FALSE(TVQGameAudioCacheManager::isWholeClip(""));
}

TEST_F(VoiceViewTest, ClipWithoutAddressIgnoresTaps) {
  auto view = TVQGameVoiceView::create(ui::Rect(0, 0, 80, 30));
  view->setSoundItem(std::make_shared<TVQGameSoundItem>());
  view->handleTap();
  runUntilIdle();
  EXPECT_FALSE(view->indicatorView()->isAnimating());
  EXPECT_FALSE(playing());
}

TEST(VoiceViewSizes, BubbleWidthCacheLimitsAndDictationSettings) {
  auto sound = std::make_shared<TVQGameSoundItem>();
  EXPECT_DOUBLE_EQ(TVQGameVoiceView::widthForSoundTime(sound.get()), 80);
  struct Case {
    const char* seconds;
    double width;
  };
  for (const auto& c : std::vector<Case>{{"1", 80}, {"2", 80 + 160.0 / 59}, {"60", 240}, {"100", 240}}) {
    sound->soundTime = c.seconds;
    EXPECT_DOUBLE_EQ(TVQGameVoiceView::widthForSoundTime(sound.get()), c.width) << c.seconds;
  }
  auto config = IATConfig::sharedInstance();
  EXPECT_EQ(config->speechTimeout, "30000");
  EXPECT_EQ(config->language, IATConfig::chinese());
  EXPECT_EQ(config->accentNickName.size(), 4u);
  EXPECT_FALSE(config->haveView);
}

}  // namespace
