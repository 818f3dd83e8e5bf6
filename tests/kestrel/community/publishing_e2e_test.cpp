// Publishing against kestrel-services: the upload queue with injected failures, the draft
// box across a relaunch, resends and edits from the draft box, comments, and one post with
// pictures and a clip read back from its channel and the image host.
#include <nlohmann/json.hpp>

#include "apps/kestrel/kit_samples.h"
#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/data/tvq_post_tweet_data_source.h"
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"
#include "kestrel/community/publishing/tvq_upload_notification_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/notification_center.h"
#include "platform/net/http_manager.h"
#include "platform/net/http_operation.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/components/status_bar_notice.h"
#include "platform/ui/window/window.h"
#include "services/community_publish.h"
#include "services/kestrel_services.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;
using Item = std::shared_ptr<TVQGameTweetItem>;

std::shared_ptr<TDUploadServiceItem> picture(std::uint32_t width, std::uint32_t height, const std::string& name) {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (auto v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
  }
  bytes += name;  // each file's bytes (and key) its own
  return TDUploadServiceItem::uploadServiceItemWithData(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name);
}

std::shared_ptr<TDUploadServiceItem> clip(double seconds) {
  std::string wav = kit_samples::voiceClip(seconds);
  auto item = std::make_shared<TDUploadServiceItem>();
  item->data.assign(wav.begin(), wav.end());
  item->name = "audio_1.wav";
  item->type = 0;
  return item;
}

Item post(const std::string& id, const std::string& text, std::vector<std::shared_ptr<TDUploadServiceItem>> images = {},
          std::shared_ptr<TDUploadServiceItem> audio = nullptr, const std::string& channel = "1") {
  auto item = std::make_shared<TVQGameTweetItem>();
  item->tweetID = id;
  item->targetID = channel;
  item->text = text;
  item->tweetType = 0;
  if (!images.empty()) item->images = images;
  item->audioItem = std::move(audio);
  return item;
}

class PublishingTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    installShellAccountSession();
    services = test::startServices(root());
    ASSERT_TRUE(services);
    logIn();
    observe();
  }

  void TearDown() override {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    KestrelTest::TearDown();
  }

  void logIn() {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = "player1";
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken("seed-token-player1", "player1");
  }

  void observe() {
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(this, kUploadTweetSuccessNotification, nullptr, [this](const base::Notification& n) {
      successes.push_back(*std::static_pointer_cast<std::string>(n.object));
      if (onSuccess) onSuccess();
    });
    center.addObserver(this, kUploadTweetFailureNotification, nullptr, [this](const base::Notification& n) {
      failures.push_back(std::static_pointer_cast<TVQGameTweetItem>(n.object)->tweetID.description());
    });
    center.addObserver(this, kCommentSuccessNotification, nullptr, [this](const base::Notification& n) {
      commented.push_back(std::static_pointer_cast<TVQGameFeedItem>(n.object));
    });
    center.addObserver(this, kCommentFailureNotification, nullptr, [this](const base::Notification&) { ++commentFailures; });
  }

  std::shared_ptr<TVQGameTweetUploadManager> uploads() { return TVQGameTweetUploadManager::manager(); }
  std::shared_ptr<TVQGameDraftBoxManager> drafts() { return TVQGameDraftBoxManager::manager(); }

  bool idle() { return !uploads()->isUploading() && uploads()->operationQueue().empty() && uploads()->commentsInFlight() == 0; }
  // Waits for the queue to empty and the draft box to have written.
  void settle() {
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    drafts()->queue()->waitIdle();
    runUntilIdle();
  }

  std::vector<std::string> draftIDs() {
    std::vector<std::string> ids;
    drafts()->queue()->waitIdle();
    for (auto& item : drafts()->readList().value_or(TVQGameDraftBoxManager::Items{})) ids.push_back(item->tweetID.description());
    return ids;
  }

  json newestFeeds(int count) {
    return services->context().store().query(
        "SELECT * FROM community_feeds WHERE uid = 1001 ORDER BY feed_id DESC LIMIT ?", {count});
  }

  std::vector<std::string> newestContents(int count) {
    std::vector<std::string> out;
    auto rows = newestFeeds(count);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) out.push_back((*it)["feed_content"].get<std::string>());
    return out;
  }


 public:
  std::unique_ptr<services::KestrelServices> services;
  std::vector<std::string> successes, failures;
  std::vector<std::shared_ptr<TVQGameFeedItem>> commented;
  int commentFailures = 0;
  std::function<void()> onSuccess;
};

// Three posts queued at once; the second fails at one step. Nothing is lost, the order is
// kept, and the draft box holds exactly the failed post.
TEST_F(PublishingTest, ASecondPostFailingAtAnyStepLeavesTheOthersPublishedInOrder) {
  struct Case {
    const char* step;
    std::function<void(PublishingTest&)> inject;  // run as the first post succeeds
    bool badClip = false;
  };
  const std::vector<Case> cases = {
      {"upload token refused",
       [](PublishingTest& t) { t.services->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"}); }},
      {"image host upload failed",
       [](PublishingTest& t) { t.services->injectFault("imagehost", services::Fault{services::Fault::Kind::Status, 1, "500"}); }},
      {"create_feed refused",
       [](PublishingTest& t) { services::refuseNextPublishing(t.services->context(), "create_feed", 0, "发帖失败"); }},
      {"clip unreadable", [](PublishingTest&) {}, true},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    successes.clear();
    failures.clear();
    ++round;
    std::string base = std::to_string(round * 10);
    auto second = post(base + "2", "second " + base, {picture(40, 30, "b" + base)},
                       c.badClip ? [] {
                         auto bad = std::make_shared<TDUploadServiceItem>();
                         bad->data = {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'};
                         return bad;
                       }()
                                 : nullptr);
    bool injected = false;
    onSuccess = [&] {
      if (!injected) c.inject(*this);
      injected = true;
    };
    uploads()->addTweetItemToQueue(post(base + "1", "first " + base, {picture(40, 30, "a" + base)}));
    uploads()->addTweetItemToQueue(second);
    uploads()->addTweetItemToQueue(post(base + "3", "third " + base, {picture(40, 30, "c" + base)}));
    EXPECT_EQ(uploads()->operationQueue().size(), 3u);
    settle();

    EXPECT_EQ(successes, (std::vector<std::string>{base + "1", base + "3"}));
    EXPECT_EQ(failures, std::vector<std::string>{base + "2"});
    EXPECT_EQ(draftIDs(), std::vector<std::string>{base + "2"});
    EXPECT_TRUE(second->isInDraftBox);
    EXPECT_EQ(newestContents(2), (std::vector<std::string>{"first " + base, "third " + base}));
    drafts()->clearTweetCache();
    drafts()->queue()->waitIdle();
  }
}

// A failed post resent from the draft box, and one edited there before the resend.
TEST_F(PublishingTest, DraftsAreResentAndEditedFromTheDraftBox) {
  services::refuseNextPublishing(services->context(), "create_feed", 0, "发帖失败", 2);
  uploads()->addTweetItemToQueue(post("101", "kept as typed", {picture(20, 20, "p1")}));
  uploads()->addTweetItemToQueue(post("102", "to be edited"));
  settle();
  ASSERT_EQ(draftIDs(), (std::vector<std::string>{"101", "102"}));

  // Edited: only the text changes, and the kept element is the one written back.
  auto edit = post("ignored", "edited text");
  bool updated = false;
  drafts()->updateTweetItem("102", edit, [&] { updated = true; }, nullptr);
  ASSERT_TRUE(updated);
  auto kept = drafts()->findTweetItemByID("102");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text.description(), "edited text");
  EXPECT_EQ(kept->targetID.description(), "1");
  bool missing = false;
  drafts()->updateTweetItem("999", edit, nullptr, [&] { missing = true; });
  EXPECT_TRUE(missing);

  // Resent: each leaves the draft box before its success is posted.
  std::vector<size_t> draftsAtSuccess;
  onSuccess = [&] { draftsAtSuccess.push_back(drafts()->readList().value_or(TVQGameDraftBoxManager::Items{}).size()); };
  for (auto& draft : drafts()->readList().value_or(TVQGameDraftBoxManager::Items{})) uploads()->addTweetItemToQueue(draft);
  settle();
  EXPECT_EQ(successes, (std::vector<std::string>{"101", "102"}));
  EXPECT_EQ(draftsAtSuccess, (std::vector<size_t>{1, 0}));
  EXPECT_TRUE(draftIDs().empty());
  EXPECT_EQ(newestContents(2), (std::vector<std::string>{"kept as typed", "edited text"}));

  // A draft edited (as the composer does, in place) and sent again keeps its edits when it
  // fails again, with no draft box page open to store them.
  services::refuseNextPublishing(services->context(), "create_feed", 0, "发帖失败", 2);
  uploads()->addTweetItemToQueue(post("103", "first words"));
  settle();
  auto draft = drafts()->findTweetItemByID("103");
  ASSERT_TRUE(draft);
  draft->text = "second words";
  uploads()->addTweetItemToQueue(draft);
  settle();
  EXPECT_EQ(draftIDs(), std::vector<std::string>{"103"});
  EXPECT_EQ(drafts()->findTweetItemByID("103")->text.description(), "second words");
}

// An item whose id is waiting or uploading is refused, whatever object carries it (the draft
// box's copy of a draft the composer is sending, a second resend): one draft, one post. Once it
// has ended, the id is taken again.
TEST_F(PublishingTest, AnItemWhoseIdIsOnItsWayIsRefused) {
  std::vector<std::string> queued;
  base::NotificationCenter::defaultCenter().addObserver(this, kUploadTweetQueuedNotification, nullptr,
                                                        [&](const base::Notification& n) {
                                                          queued.push_back(*std::static_pointer_cast<std::string>(n.object));
                                                        });
  ASSERT_TRUE(uploads()->addTweetItemToQueue(post("601", "once")));
  ASSERT_TRUE(uploads()->addTweetItemToQueue(post("602", "waiting behind it")));
  EXPECT_TRUE(uploads()->isPublishing("601"));
  EXPECT_TRUE(uploads()->isPublishing("602"));
  for (const char* id : {"601", "602"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(uploads()->addTweetItemToQueue(post(id, "again")));
    auto asComment = post(id, "again");
    asComment->tweetType = 1;
    EXPECT_FALSE(uploads()->uploadTweetItemDirectly(asComment));
  }
  EXPECT_EQ(queued, (std::vector<std::string>{"601", "602"}));
  settle();
  EXPECT_EQ(successes, (std::vector<std::string>{"601", "602"}));
  EXPECT_EQ(newestContents(2), (std::vector<std::string>{"once", "waiting behind it"}));
  EXPECT_FALSE(uploads()->isPublishing("601"));
  EXPECT_TRUE(uploads()->addTweetItemToQueue(post("601", "a later one")));
  settle();
  EXPECT_EQ(newestContents(1), std::vector<std::string>{"a later one"});
}

// The draft box is kept on disk: a new launch finds every field again, and its operations
// find and delete drafts by id.
TEST_F(PublishingTest, TheDraftBoxSurvivesARelaunch) {
  auto withClip = post("201", "clip and picture", {picture(10, 10, "k1")}, clip(2.5));
  withClip->assets = TextList{std::vector<std::string>{"asset-1"}};
  drafts()->saveFailTweetItem(withClip, nullptr);
  auto plain = post("202", "plain");
  drafts()->saveFailTweetItem(plain, nullptr);
  drafts()->saveFailTweetItem(plain, nullptr);  // now equal to the kept copy: kept once
  EXPECT_EQ(drafts()->numberOfFailureTweetItem(), 2);

  relaunch();
  registerCoreModels();
  auto restored = drafts()->findTweetItemByID("201");
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored->isInDraftBox);
  EXPECT_EQ(restored->text.description(), "clip and picture");
  ASSERT_TRUE(restored->audioItem);
  EXPECT_EQ(restored->audioItem->data, withClip->audioItem->data);
  ASSERT_TRUE(restored->images && restored->images->size() == 1);
  EXPECT_EQ((*restored->images)[0]->data, (*withClip->images)[0]->data);
  EXPECT_EQ(restored->assets, withClip->assets);

  bool deleted = false;
  drafts()->deleteFailTweetItem(post("202", "other text, same id"), [&] { deleted = true; });
  drafts()->queue()->waitIdle();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(draftIDs(), std::vector<std::string>{"201"});
  bool unchanged = false;
  drafts()->deleteFailTweetItemAtIndex(1, [&] { unchanged = true; });
  drafts()->queue()->waitIdle();
  EXPECT_TRUE(unchanged);
  EXPECT_EQ(draftIDs(), std::vector<std::string>{"201"});
}

// A comment raises its post's count; one the server refuses is kept with its post id and
// post, so that its resend raises the count too. A post handed over meanwhile is not held up.
TEST_F(PublishingTest, CommentsAreTrackedApartAndAFailedOneKeepsItsPost) {
  auto feed = std::make_shared<TVQGameFeedItem>();
  feed->feedID = "1";
  feed->commentCount = "9";
  auto comment = [&](const std::string& id, const std::string& text) {
    auto item = post(id, text);
    item->tweetType = 1;
    item->targetID = "1";
    item->feedItem = feed;
    return item;
  };
  auto window = ui::Window::make();
  window->makeKeyAndVisible();
  services::refuseNextPublishing(services->context(), "create_comment", 0, "评论过快");
  uploads()->addTweetItemToQueue(post("301", "a post beside the comments"));
  uploads()->uploadTweetItemDirectly(comment("302", "refused"));
  EXPECT_TRUE(uploads()->isUploading());
  settle();
  // The player is told the comment is not lost, in one sentence with why it failed.
  auto notices = [&window] {
    std::vector<std::string> said;
    for (const auto& view : window->subviews()) {
      auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view);
      if (hud && hud->isShowing()) said.push_back(hud->labelText().value_or(hud->detailsLabelText().value_or("")));
    }
    return said;
  };
  EXPECT_EQ(notices(), std::vector<std::string>{"评论过快，评论已存入草稿箱"});
  uploads()->uploadTweetItemDirectly(comment("303", "accepted"));
  settle();
  EXPECT_EQ(commentFailures, 1);
  ASSERT_EQ(commented.size(), 1u);
  EXPECT_EQ(feed->commentCount.description(), "10");
  EXPECT_EQ(successes, std::vector<std::string>{"301"});
  ASSERT_EQ(draftIDs(), std::vector<std::string>{"302"});

  auto kept = drafts()->findTweetItemByID("302");
  ASSERT_TRUE(kept && kept->feedItem);
  EXPECT_EQ(kept->targetID.description(), "1");
  uploads()->uploadTweetItemDirectly(kept);
  settle();
  ASSERT_EQ(commented.size(), 2u);
  // The kept comment raises its own copy of the post, taken when it failed (9).
  EXPECT_EQ(commented[1]->commentCount.description(), "10");
  EXPECT_TRUE(draftIDs().empty());
  auto rows = services->context().store().query("SELECT content FROM community_comments WHERE feed_id = 1 AND uid = 1001 "
                                                "ORDER BY comment_id", json::array());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["content"], "accepted");
  EXPECT_EQ(rows[1]["content"], "refused");

  // A comment lost on the way says so without the system's status code.
  advance(5);
  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"});
  uploads()->uploadTweetItemDirectly(comment("304", "lost"));
  settle();
  EXPECT_EQ(notices(), std::vector<std::string>{"网络不给力，评论已存入草稿箱"});
}

// One post with two pictures and a clip appears first in its channel's latest posts, with its
// pictures and clip at the image host, which serves them back.
TEST_F(PublishingTest, APostWithTwoPicturesAndAClipAppearsInItsChannelsLatestPosts) {
  uploads()->addTweetItemToQueue(post("401", "两张图和一段语音", {picture(64, 48, "one"), picture(48, 64, "two")}, clip(0.4), "2"));
  settle();
  ASSERT_EQ(successes, std::vector<std::string>{"401"});
  EXPECT_EQ(ui::StatusBarNotice::shared().text(), "(^_^)发送成功");

  std::shared_ptr<TVQGameListHttpResponseResult> channel;
  TVQGameCommunityDataSourceManager::requestChannelDetailWithChannelID(
      "2", 0, ModelValue(), [&](const auto& result, const auto&) { channel = result; });
  ASSERT_TRUE(runUntil([&] { return channel != nullptr; }));
  auto* one = std::any_cast<std::shared_ptr<JSONModel>>(&channel->parseResponseObject);
  auto detail = one ? std::dynamic_pointer_cast<TVQGameChannelDetailItem>(*one) : nullptr;
  ASSERT_TRUE(detail && detail->feedItems && !detail->feedItems->empty());
  auto newest = detail->feedItems->front();
  EXPECT_EQ(newest->feedContent.description(), "两张图和一段语音");
  ASSERT_TRUE(newest->attachResourceItem && newest->attachResourceItem->imageItems);
  const auto& images = *newest->attachResourceItem->imageItems;
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->width.description(), "64");
  EXPECT_EQ(images[1]->width.description(), "48");
  ASSERT_TRUE(newest->attachResourceItem->soundItem);

  // The host serves the first picture back, byte for byte.
  std::string address = images[0]->url.description();
  ASSERT_EQ(address.rfind(services->baseAddress("imagehost"), 0), 0u) << address;
  std::optional<std::string> served;
  net::HTTPManager::create()->GET(
      address, nullptr, [&](const auto& operation, const json&) { served = operation->responseData(); },
      [&](const auto& operation, const base::Error&) { served = operation->responseData(); });
  ASSERT_TRUE(runUntil([&] { return served.has_value(); }));
  auto sent = picture(64, 48, "one")->data;
  EXPECT_EQ(*served, std::string(sent.begin(), sent.end()));
}

// The pictures and the clip of a comment come back with it in its post's comments, at the
// image host, as a post's do.
TEST_F(PublishingTest, ACommentsPicturesAndClipComeBackWithItInItsPostsComments) {
  // A new post, so that its first page of comments holds them all.
  uploads()->addTweetItemToQueue(post("500", "求截图"));
  settle();
  const std::string feedID = std::to_string(newestFeeds(1)[0]["feed_id"].get<long long>());
  auto comment = post("501", "", {picture(64, 48, "c-one"), picture(48, 64, "c-two")}, clip(2.5));
  comment->tweetType = 1;
  comment->targetID = feedID;
  comment->feedItem = std::make_shared<TVQGameFeedItem>();
  comment->feedItem->feedID = feedID;
  uploads()->uploadTweetItemDirectly(comment);
  uploads()->uploadTweetItemDirectly([&] {
    auto plain = post("502", "好图");
    plain->tweetType = 1;
    plain->targetID = feedID;
    return plain;
  }());
  settle();
  ASSERT_EQ(commented.size(), 2u);

  std::shared_ptr<TVQGameListHttpResponseResult> reply;
  TVQGameCommunityDataSourceManager::requestTweetDetailWithFeedID(feedID, 0, [&](const auto& result, const auto&) { reply = result; });
  ASSERT_TRUE(runUntil([&] { return reply != nullptr; }));
  auto* one = std::any_cast<std::shared_ptr<JSONModel>>(&reply->parseResponseObject);
  auto detail = one ? std::dynamic_pointer_cast<TVQGameFeedDetailItem>(*one) : nullptr;
  ASSERT_TRUE(detail && detail->comments);
  ASSERT_EQ(detail->comments->size(), 2u);
  std::shared_ptr<TVQGameCommentItem> mine;
  for (const auto& item : *detail->comments) {
    if (item->feedContent.description().empty()) mine = item;  // the one of files only
  }
  ASSERT_TRUE(mine);
  EXPECT_TRUE(mine->hasAttach);
  EXPECT_TRUE(mine->hasImageAttach);
  EXPECT_TRUE(mine->hasSoundAttach);
  ASSERT_TRUE(mine->attachResourceItem && mine->attachResourceItem->imageItems);
  const auto& images = *mine->attachResourceItem->imageItems;
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->width.description(), "64");
  EXPECT_EQ(images[1]->height.description(), "64");
  EXPECT_EQ(images[0]->url.description().rfind(services->baseAddress("imagehost"), 0), 0u);
  ASSERT_TRUE(mine->attachResourceItem->soundItem);
  EXPECT_EQ(mine->attachResourceItem->soundItem->soundTime.description(), "2");
  // Comments without files say so.
  for (const auto& item : *detail->comments) {
    if (item != mine) {
      EXPECT_FALSE(item->hasAttach) << item->commentID.description();
    }
  }
}

}  // namespace
