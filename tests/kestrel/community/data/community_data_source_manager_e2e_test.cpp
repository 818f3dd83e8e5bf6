// The community data manager against kestrel-services: what each act sends (read back from the
// test service's echo), the replies it turns into results and models, the extra success codes,
// a login that expired, a failed transfer, and the home's random token.
#include <functional>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "platform/base/config.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/net/image_cache.h"
#include "platform/net/image_downloader.h"
#include "services/core/community_sign.h"
#include "services/core/context.h"
#include "services/core/store.h"
#include "tests/platform/net/services_fixture.h"

namespace {

using nlohmann::json;
using Manager = TVQGameCommunityDataSourceManager;
using ListResult = std::shared_ptr<TVQGameListHttpResponseResult>;
using SingleResult = std::shared_ptr<TVQGameNormalHttpResponseResult>;

// Tests the community data manager's static request methods against the running services, each
// time waiting for its completion to be called exactly once. SetUp registers the core models and
// installs the account session before any test logs in. logIn sets both the current user and the
// token that requests carry as _token. run collects the result and error into an Outcome, while
// model and models take the parsed object out of a list result's std::any, which holds either one
// JSONModel or a vector of them. Some tests point service.community at the echo path or at a
// stopped port, to see what is sent or how a failed transfer is reported.
class CommunityDataSourceManagerTest : public test::NetServicesTest {
 protected:
  void SetUp() override {
    NetServicesTest::SetUp();
    registerCoreModels();
    // The shell account session is installed before any test logs in, since logIn goes through the
    // account and user managers.
    installShellAccountSession();
  }

  // The default token is the seeded player's own. Passing "expired-token" instead makes every act
  // answer -90001.
  void logIn(const std::string& account = "player1", const std::string& token = "seed-token-player1") {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = account;
    // Both the current user and the token are set. The user makes isLogin true, and the token is
    // what requests send as _token.
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken(token, account);
  }

  // Runs an act and waits for its one completion.
  struct Outcome {
    // The completion increments this count, so a second call of the completion would show up in
    // the count.
    int calls = 0;
    ListResult list;
    SingleResult single;
    std::optional<base::Error> error;
  };
  using ListAct = std::function<void(Manager::ListCompletion)>;
  using SingleAct = std::function<void(Manager::Completion)>;
  Outcome run(const ListAct& act) {
    Outcome out;
    // The completion writes into the local out, which is why run does not return until the act has
    // settled.
    act([&out](const ListResult& r, const std::optional<base::Error>& e) { out.list = r, out.error = e, ++out.calls; });
    // runUntil fails if the completion never comes. runUntilIdle then gives a late second call the
    // chance to happen, so the count check would catch it.
    EXPECT_TRUE(runUntil([&] { return out.calls > 0; }));
    runUntilIdle();
    EXPECT_EQ(out.calls, 1);
    return out;
  }
  Outcome run(const SingleAct& act) {
    Outcome out;
    // The single-result version follows the same steps, filling single instead of list.
    act([&out](const SingleResult& r, const std::optional<base::Error>& e) { out.single = r, out.error = e, ++out.calls; });
    EXPECT_TRUE(runUntil([&] { return out.calls > 0; }));
    runUntilIdle();
    EXPECT_EQ(out.calls, 1);
    return out;
  }
  template <class T>
  static std::shared_ptr<T> model(const ListResult& result) {
    // Taking any_cast through a pointer yields null when the std::any holds a vector or nothing at
    // all. That returns null here instead of throwing.
    auto* one = std::any_cast<std::shared_ptr<JSONModel>>(&result->parseResponseObject);
    return one ? std::dynamic_pointer_cast<T>(*one) : nullptr;
  }
  template <class T>
  static std::vector<std::shared_ptr<T>> models(const ListResult& result) {
    std::vector<std::shared_ptr<T>> out;
    if (auto* list = std::any_cast<std::vector<std::shared_ptr<JSONModel>>>(&result->parseResponseObject)) {
      // Each element is cast on its own. An element of another type becomes a null entry, so the
      // size still matches the reply.
      for (auto& m : *list) out.push_back(std::dynamic_pointer_cast<T>(m));
    }
    return out;
  }
};

// With None the form carries no _sign. Plain and Encoded choose the last argument passed to
// communitySignature.
enum class Signed { None, Plain, Encoded };

TEST_F(CommunityDataSourceManagerTest, EachActSendsItsParametersAndSignature) {
  logIn();
  // The root-path acts go to the test service's echo, which answers with what it got.
  base::Config::set("service.community", base("test") + "echo/");
  struct Case {
    const char* name;
    std::function<void(std::function<void(const json&)>)> send;
    const char* act;
    json form;  // without "_sign"
    Signed how;
  };
  // These adapters turn a manager call into a function that reports the raw reply. A missing
  // result or a missing origin object gives an empty json, which then fails the is_object check.
  auto list = [](auto call) {
    return [call](std::function<void(const json&)> done) {
      call([done](const ListResult& r, const auto&) { done(r && r->originResponseObject ? *r->originResponseObject : json()); });
    };
  };
  auto single = [](auto call) {
    return [call](std::function<void(const json&)> done) {
      call([done](const SingleResult& r, const auto&) { done(r && r->originResponseObject ? *r->originResponseObject : json()); });
    };
  };
  const json token = "seed-token-player1";
  // An empty ModelValue leaves its parameter out of the form, as the cases without ids show.
  const ModelValue nil;
  // The page argument is zero-based and is sent one higher, so 0 is sent as "1" and 3 as "4". An
  // anchor is sent as max_id only on a page other than 0. The category channel lists carry no
  // _token.
  Case cases[] = {
      {"latest posts, page 0: no anchor",
       list([&](auto c) { Manager::requestChannelDetailWithChannelID(ModelValue::integer(3), 0, "77", c); }),
       "show_channel", {{"_token", token}, {"page", "1"}, {"channel_id", "3"}}, Signed::None},
      {"latest posts, page 3 with its anchor",
       list([&](auto c) { Manager::requestChannelDetailWithChannelID("3", 3, ModelValue::integer(77), c); }),
       "show_channel", {{"_token", token}, {"page", "4"}, {"channel_id", "3"}, {"max_id", "77"}}, Signed::None},
      {"hot posts, page 1 without an anchor",
       list([&](auto c) { Manager::requestRecommendChannelWithChannelID("3", 1, nil, c); }),
       "recommend_feed_list", {{"_token", token}, {"page", "2"}, {"channel_id", "3"}}, Signed::None},
      {"a post's comments",
       list([&](auto c) { Manager::requestTweetDetailWithFeedID(ModelValue::integer(12), 0, c); }),
       "show_feed", {{"_token", token}, {"page", "1"}, {"feed_id", "12"}}, Signed::None},
      {"a post without an id", list([&](auto c) { Manager::requestTweetDetailWithFeedID(nil, 2, c); }), "show_feed",
       {{"_token", token}, {"page", "3"}}, Signed::None},
      {"like", single([&](auto c) { Manager::requestLiekWithFeedID("12", c); }), "digg_feed",
       {{"_token", token}, {"feed_id", "12"}}, Signed::Plain},
      {"delete a post", single([&](auto c) { Manager::requestDeleteFeedWithFeedID(ModelValue::integer(12), c); }),
       "delete_feed", {{"_token", token}, {"feed_id", "12"}}, Signed::Plain},
      {"delete a comment", single([&](auto c) { Manager::requestDeleteCommentWithCommentID("5", c); }),
       "delete_comment", {{"_token", token}, {"comment_id", "5"}}, Signed::Plain},
      {"like a comment without an id", single([&](auto c) { Manager::requestDiggCommentWithCommentID(nil, c); }),
       "digg_comment", {{"_token", token}}, Signed::Plain},
      {"bookmark two videos", single([&](auto c) { Manager::requestUserBookMarkWithType("4", "v 1,v2", c); }),
       "user_bookmark", {{"_token", token}, {"type", "4"}, {"mark_id", "v 1,v2"}}, Signed::Encoded},
      {"bookmark nothing", single([&](auto c) { Manager::requestUserBookMarkWithType(std::nullopt, nil, c); }),
       "user_bookmark", {{"_token", token}}, Signed::Encoded},
      {"my joined channels", list([&](auto c) { Manager::requestChannelsWithUserID(nil, true, 0, c); }),
       "my_join_channel_list", {{"_token", token}, {"page", "1"}}, Signed::Encoded},
      {"someone's created channels",
       list([&](auto c) { Manager::requestChannelsWithUserID(ModelValue::integer(1007), false, 2, c); }),
       "my_create_channel_list", {{"_token", token}, {"page", "3"}, {"uid", "1007"}}, Signed::Encoded},
      {"hot channels of a category: no token",
       list([&](auto c) { Manager::requestCategoryHotChannelsWithCategoryID("1", 3, c); }),
       "show_category_hot_channel_list", {{"page", "4"}, {"category_id", "1"}}, Signed::Plain},
      {"new channels without a category",
       list([&](auto c) { Manager::requestCategoryNewChannelsWithCategoryID(nil, 0, c); }),
       "show_category_new_channel_list", {{"page", "1"}}, Signed::Plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json echo;
    bool done = false;
    c.send([&](const json& reply) { echo = reply, done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(echo.is_object());
    EXPECT_EQ(echo["path"], "/echo/");
    // Every act goes to the same query, a fixed app and mod plus its own act.
    EXPECT_EQ(echo["query"], json({{"app", "api"}, {"mod", "TvqApp"}, {"act", c.act}}));
    json expected = c.form;
    std::map<std::string, std::string> pairs;
    // Every form value in the cases is a string. get<std::string> would throw on any value that is
    // not.
    for (auto& [key, value] : c.form.items()) pairs[key] = value.get<std::string>();
    // The expected signature is computed over the form without _sign, together with the act name.
    // It is encoded only for Signed::Encoded.
    if (c.how != Signed::None) expected["_sign"] = services::communitySignature(pairs, c.act, c.how == Signed::Encoded);
    EXPECT_EQ(echo["form"], expected);
  }
}

TEST_F(CommunityDataSourceManagerTest, RepliesBecomeResultsWithTheirTotalsAndModels) {
  logIn();
  // The home's first page: 20 posts, the ids of the rest of the batch, the hot channels.
  auto home = run(ListAct([](auto c) { Manager::requestHotChannelsWithPage(0, true, "", c); }));
  ASSERT_TRUE(home.list && home.list->succeed) << home.list->message.description();
  EXPECT_FALSE(home.error);
  // The first home page reports 200 in all, which is the 20 posts shown plus the 180 ids listed
  // for the rest.
  EXPECT_EQ(home.list->totalCount, 200);
  auto square = model<TVQGameSquareItem>(home.list);
  ASSERT_TRUE(square);
  EXPECT_EQ(square->feedLists->size(), 20u);
  EXPECT_EQ(square->hotChannelLists->size(), 8u);
  ASSERT_TRUE(square->feedIDLists);
  const auto& ids = *square->feedIDLists;
  ASSERT_EQ(ids.size(), 180u);
  std::string next;
  // The first 20 remaining ids are joined with commas and no trailing comma, as "id0,id1,…,id19".
  // They become the next page's request, whose first post must be ids[0].
  for (size_t i = 0; i < 20; ++i) next += (i ? "," : "") + ids[i];
  auto second = run(ListAct([&](auto c) { Manager::requestHotChannelsWithPage(1, true, next, c); }));
  ASSERT_TRUE(model<TVQGameSquareItem>(second.list));
  EXPECT_EQ(model<TVQGameSquareItem>(second.list)->feedLists->front()->feedID.description(), ids[0]);

  auto channel = run(ListAct([](auto c) { Manager::requestChannelDetailWithChannelID("3", 0, ModelValue(), c); }));
  auto detail = model<TVQGameChannelDetailItem>(channel.list);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->channelItem->title, "霜庭旧梦");
  EXPECT_EQ(detail->feedItems->size(), 10u);
  EXPECT_GT(channel.list->totalCount, 10);
  // A non-empty max_id is what a later page sends as its anchor, as the show_channel case with
  // page 3 shows.
  EXPECT_FALSE(detail->max_id.description().empty());
  EXPECT_EQ(detail->allow_create_feed, 1);

  auto post = run(ListAct([](auto c) { Manager::requestTweetDetailWithFeedID("3", 0, c); }));
  auto feed = model<TVQGameFeedDetailItem>(post.list);
  ASSERT_TRUE(feed);
  EXPECT_EQ(post.list->totalCount, 45);
  EXPECT_EQ(feed->comments->size(), 20u);

  auto hot = run(ListAct([](auto c) { Manager::requestCategoryHotChannelsWithCategoryID("3", 0, c); }));
  auto channels = models<TVQGameChannelItem>(hot.list);
  // The hot channel list's total must equal the number of models parsed from it.
  EXPECT_EQ(static_cast<long long>(channels.size()), hot.list->totalCount);
  auto fresh = models<TVQGameNewCategoryItem>(
      run(ListAct([](auto c) { Manager::requestCategoryNewChannelsWithCategoryID("2", 0, c); })).list);
  ASSERT_FALSE(fresh.empty());
  // The newest channels of the seed have no posts yet; the older ones show their latest.
  EXPECT_TRUE(std::any_of(fresh.begin(), fresh.end(), [](const auto& c) { return c->loadFeedContent().has_value(); }));
  auto created = run(ListAct([](auto c) { Manager::requestChannelsWithUserID(ModelValue::integer(1007), false, 0, c); }));
  // The player with uid 1007 has created exactly one channel.
  ASSERT_EQ(models<TVQGameChannelItem>(created.list).size(), 1u);
  EXPECT_EQ(created.list->totalCount, 1);

  // A failed list reply keeps the server's code and message and has no models.
  auto missing = run(ListAct([](auto c) { Manager::requestChannelDetailWithChannelID("77", 0, ModelValue(), c); }));
  EXPECT_FALSE(missing.list->succeed);
  EXPECT_EQ(missing.list->message, "频道不存在");
  EXPECT_FALSE(missing.list->parseResponseObject.has_value());
}

TEST_F(CommunityDataSourceManagerTest, LikeAndBookmarkCodesCountAsSuccess) {
  logIn();
  // Removing the likes on post 9 makes the first like give code 11 and the repeated like give 12.
  services_->context().store().run("DELETE FROM community_feed_diggs WHERE feed_id = 9", json::array());
  struct Step {
    SingleAct act;
    long long code;
    bool succeed;
  } steps[] = {
      {[](auto c) { Manager::requestLiekWithFeedID("9", c); }, 11, true},
      {[](auto c) { Manager::requestLiekWithFeedID("9", c); }, 12, true},
      {[](auto c) { Manager::requestDiggCommentWithCommentID("30", c); }, 11, true},
      {[](auto c) { Manager::requestUserBookMarkWithType("2", "9", c); }, 13, true},
      {[](auto c) { Manager::requestUserBookMarkWithType("2", "9", c); }, 14, true},
      {[](auto c) { Manager::requestUserBookMarkWithType("1", "3,4", c); }, 13, true},
      {[](auto c) { Manager::requestUserBookMarkWithType("3", "9", c); }, 0, false},
      {[](auto c) { Manager::requestDeleteFeedWithFeedID("2", c); }, 0, false},  // player2's post
      {[](auto c) { Manager::requestDeleteFeedWithFeedID("3", c); }, 1, true},
      {[](auto c) { Manager::requestDeleteFeedWithFeedID("3", c); }, 0, false},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    auto outcome = run(steps[i].act);
    ASSERT_TRUE(outcome.single);
    EXPECT_FALSE(outcome.error);
    // The code is compared first, then succeed, whose failure message shows the server's message.
    EXPECT_EQ(outcome.single->errorcode.longLongValue(), steps[i].code);
    EXPECT_EQ(outcome.single->succeed, steps[i].succeed) << outcome.single->message.description();
  }
}

TEST_F(CommunityDataSourceManagerTest, AnExpiredLoginReachesTheCallerOfAnyOtherAct) {
  logIn("player1", "expired-token");
  // This count records each time the token-failed notification is posted.
  int posted = 0;
  auto observer = base::NotificationCenter::defaultCenter().addObserver(
      kTVQTokenFailedNotification, nullptr, [&](const base::Notification&) { ++posted; });
  auto home = run(ListAct([](auto c) { Manager::requestHotChannelsWithPage(0, true, std::nullopt, c); }));
  EXPECT_EQ(home.list->errorcode.longLongValue(), -90001);
  EXPECT_FALSE(home.list->succeed);
  auto like = run(SingleAct([](auto c) { Manager::requestLiekWithFeedID("9", c); }));
  EXPECT_EQ(like.single->errorcode.longLongValue(), -90001);
  EXPECT_FALSE(like.single->succeed);
  // Two acts failed with -90001, yet no notification was posted and the player is still logged in.
  EXPECT_EQ(posted, 0);
  EXPECT_TRUE(TVQGameUserAccountManager::sharedUserAccountManager()->isLogin());

  // Only the user-info call with clearing logs out.
  auto info = run(SingleAct([](auto c) { Manager::requestUserInfoRequestCompletion(c); }));
  EXPECT_EQ(info.single->errorcode.longLongValue(), -90001);
  // The user-info request is the only one that posts the token-failed notification and logs out.
  EXPECT_EQ(posted, 1);
  EXPECT_FALSE(TVQGameUserAccountManager::sharedUserAccountManager()->isLogin());
  base::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(CommunityDataSourceManagerTest, AFailedTransferGivesTheNoNetworkResult) {
  // A port nothing listens on: the services' own port after they stopped.
  std::string gone = base("test-plain");
  services_.reset();
  base::Config::set("service.community", gone);
  auto list = run(ListAct([](auto c) { Manager::requestCategoryHotChannelsWithCategoryID("1", 0, c); }));
  // A failed transfer gives both a result and an error, instead of leaving one of them empty.
  ASSERT_TRUE(list.list && list.error);
  EXPECT_FALSE(list.list->succeed);
  EXPECT_EQ(list.list->message, "网络不给力");
  EXPECT_EQ(list.error->domain, "com.tvqgame.ErrorDomain");
  EXPECT_EQ(list.error->code, 404);
  auto single = run(SingleAct([](auto c) { Manager::requestUserBookMarkWithType("2", "9", c); }));
  ASSERT_TRUE(single.single && single.error);
  // The single result reports "-1" as its error code, while the error itself still carries 404.
  EXPECT_EQ(single.single->errorcode, "-1");
  EXPECT_EQ(single.error->code, 404);
}

TEST_F(CommunityDataSourceManagerTest, ANewAvatarIsFetchedAgainEvenAtTheSameAddress) {
  logIn();
  const std::string address = base("media") + "media/community-avatar-1001.png";
  auto cache = net::ImageDownloader::shared()->cache();
  // This stores a placeholder picture under the avatar's address in the shared image cache.
  auto cachePicture = [&] {
    auto picture = std::make_shared<net::DownloadedImage>();
    picture->url = address;
    picture->data = std::make_shared<const std::string>("old avatar");
    cache->storeImage(picture);
  };
  // A change of nickname keeps the cached picture, a new avatar drops it from memory and disk.
  cachePicture();
  auto renamed = run(SingleAct([](auto c) {
    Manager::modifyUserInfoWithAccountName("player1", "青鸟二号", std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, c);
  }));
  ASSERT_TRUE(renamed.single->succeed) << renamed.single->message.description();
  // The cached picture survives the nickname change.
  EXPECT_TRUE(cache->imageFromMemory(address));
  auto changed = run(SingleAct([&](auto c) {
    Manager::modifyUserInfoWithAccountName("player1", std::nullopt, std::nullopt, std::nullopt, address,
                                           std::nullopt, c);
  }));
  ASSERT_TRUE(changed.single->succeed) << changed.single->message.description();
  // The new avatar address becomes the current user's, and the picture cached under it is dropped.
  EXPECT_EQ(TVQGameUserAccountManager::sharedUserAccountManager()->currentUser()->avatar_middle.description(), address);
  EXPECT_FALSE(cache->imageFromMemory(address));
  EXPECT_FALSE(cache->diskImageExists(address));
}

TEST_F(CommunityDataSourceManagerTest, TheRandomTokenChangesOnlyWhenAsked) {
  // The token is 36 characters long, and asking without change returns the same token again.
  auto first = Manager::getRandomtokenWithChanged(false);
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(Manager::getRandomtokenWithChanged(false), first);
  auto changed = Manager::getRandomtokenWithChanged(true);
  EXPECT_NE(changed, first);
  EXPECT_EQ(Manager::getRandomtokenWithChanged(false), changed);
  // The token is kept in the standard user defaults under kTVQRandomTokenKey.
  EXPECT_EQ(base::UserDefaults::standard()->stringForKey(kTVQRandomTokenKey), changed);
  // Every home request asks for a new one.
  logIn();
  run(ListAct([](auto c) { Manager::requestHotChannelsWithPage(0, true, std::nullopt, c); }));
  // The home request left a different token behind than the one set just before.
  EXPECT_NE(Manager::getRandomtokenWithChanged(false), changed);
}

}  // namespace
