// Speech-to-text of a post's voice clip against kestrel-services and the speech stand-in: the
// clip played from the post page is handed to the recogniser with the dictation settings, and
// its text shows in the clip's bubble; a clip whose text is empty is left alone; the words of a
// recognition result.
#include <nlohmann/json.hpp>

#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/media/data/tvq_game_audio_cache_manager.h"
#include "kestrel/media/views/tvq_game_voice_view.h"
#include "platform/sdk/speech_recognizer.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace post_clip_text_e2e {
namespace {

using PostPage = TVQGameTweetDetailTableViewController;

class PostClipTextTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    logIn("player2");
    sdk::SpeechRecognizer::setAnswerProvider(
        [this](const std::string& audio, const std::map<std::string, std::string>& parameters) {
          heard.push_back(audio);
          settings = parameters;
          return base::Result<std::string>::success("今天打副本");
        });
  }
  void TearDown() override {
    sdk::SpeechRecognizer::setAnswerProvider(nullptr);
    CommunityScreensTest::TearDown();
  }
  // Post 25 of the seed has a voice clip.
  void open() {
    auto record = std::make_shared<TVQGameFeedItem>();
    record->feedID = "25";
    page = PostPage::initWithFeedItem(record);
    navigation = showInNavigation(std::make_shared<ui::ViewController>());
    navigation->pushViewController(page, false);
    ASSERT_TRUE(runUntil([&] { return page->detailItem() != nullptr; }));
    waitForRequests();
  }
  std::shared_ptr<TVQGameSoundItem> sound() const { return page->detailItem()->attachResourceItem->soundItem; }

  std::vector<std::string> heard;
  std::map<std::string, std::string> settings;
  std::shared_ptr<PostPage> page;
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(PostClipTextTest, APlayedClipIsRecognisedAndItsTextShowsInTheBubble) {
  open();
  ASSERT_TRUE(sound());
  EXPECT_TRUE(heard.empty()) << "a clip not yet downloaded is not recognised";
  auto bubble = page->tweetDetailMultipleView()->voiceView();
  bubble->handleTap();  // downloads, plays and caches the clip
  ASSERT_TRUE(pump([&] { return sound()->soundContent.isText(); }));
  EXPECT_EQ(sound()->soundContent.string(), "今天打副本");
  EXPECT_EQ(bubble->contentScrollView()->text(), "今天打副本");
  ASSERT_EQ(heard.size(), 1u);
  auto cached = TVQGameAudioCacheManager::shareAudioCacheManager()->audioCache()->objectForKey(sound()->url.description());
  ASSERT_TRUE(cached);
  EXPECT_EQ(heard[0], *cached) << "the recogniser hears the clip's own bytes";
  EXPECT_EQ(settings["audio_source"], "-1");
  EXPECT_EQ(settings["result_type"], "json");
  EXPECT_EQ(settings["domain"], "iat");
  EXPECT_EQ(settings["language"], "zh_cn");
  EXPECT_EQ(settings["accent"], "zh_cn");
  EXPECT_EQ(settings["sample_rate"], "16000");

  // A refill of the header recognises the cached clip again; leaving the page stops the recogniser.
  sdk::SpeechRecognizer::setAnswerProvider([this](const std::string& audio, const auto&) {
    heard.push_back(audio);
    return base::Result<std::string>::success("明天再打");
  });
  page->reloadFeedInfo();
  ASSERT_TRUE(pump([&] { return sound()->soundContent.string() == "明天再打"; }));
  navigation->popViewController(false);
  settle(0.3);
  EXPECT_TRUE(sdk::SpeechRecognizer::sharedInstance()->parameter("domain").empty()) << "its settings are cleared";
}

TEST_F(PostClipTextTest, AClipWhoseTextIsEmptyIsNotRecognisedAgain) {
  open();
  ASSERT_TRUE(sound());
  sound()->soundContent = "";
  page->tweetDetailMultipleView()->voiceView()->handleTap();
  linger();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(sound()->soundContent.string(), "");
}

TEST_F(PostClipTextTest, TheClipTextScrollsAgainWhenThePageShowsAgain) {
  sdk::SpeechRecognizer::setAnswerProvider([](const std::string&, const auto&) {
    return base::Result<std::string>::success("今天晚上八点一起去打新出的团队副本，记得带上药水和复活卷轴");
  });
  open();
  ASSERT_TRUE(sound());
  auto bubble = page->tweetDetailMultipleView()->voiceView();
  bubble->handleTap();
  ASSERT_TRUE(pump([&] { return sound()->soundContent.isText(); }));
  auto text = bubble->contentScrollView();
  ASSERT_TRUE(text->isScrolling()) << "the text is wider than its line";

  // Any page pushed over the post's and popped again: the text scrolls once more.
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  settle(0.5);
  navigation->popViewController(false);
  settle(0.5);
  EXPECT_TRUE(text->isScrolling());
  const double x = text->presentationTextX();
  settle(1);
  EXPECT_NE(text->presentationTextX(), x) << "the text moves, it is not frozen";
}

TEST(PostClipText, TheWordsOfARecognitionResultAreJoined) {
  struct Case {
    std::string json, words;
  } cases[] = {
      {R"({"ws":[{"cw":[{"w":"今天"}]},{"cw":[{"w":"打"},{"w":"副本"}]}]})", "今天打副本"},
      {R"({"ws":[]})", ""},
      {R"({"ws":[{"cw":"x"},{"cw":[{"w":3},{"w":"好"}]}]})", "好"},
      {"not json", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PostPage::stringFromJson(c.json), c.words) << c.json;
}

}  // namespace
}  // namespace post_clip_text_e2e
