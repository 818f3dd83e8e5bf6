/*
 * Tests how the core model classes are built from JSON through TranslatorHelper, once
 * registerCoreModels has made them findable by class name. It covers which value kinds each key
 * accepts, which failures sink a whole model and which only clear one field, how alternate keys
 * map onto properties, and the texts the models derive. Archive round trips through JSONModel and
 * TVQData check that restored objects compare equal and keep their classes. One test loads icons
 * from a resources folder configured through the sandbox.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/models/tvq_data.h"
#include "kestrel/core/models/tvq_game_game_article_item.h"
#include "kestrel/core/models/tvq_tool_item.h"
#include "kestrel/core/models/tvq_history_record_item.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "platform/ui/image/image.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;

class ModelsTest : public test::KestrelTest {
 protected:
  // Registration comes first because translation looks classes up by the names passed to make.
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
  }
  // Parses the text and translates it as className, answering null when translation fails. T only
  // types the result.
  template <class T>
  std::shared_ptr<T> make(const char* text, const char* className) {
    return TranslatorHelper::translateModelFromJSON<T>(json::parse(text), className);
  }
};

TEST_F(ModelsTest, TranslatorAnswersNothingForWrongShapesAndKeepsListOrder) {
  // Non-object roots and unknown class names yield nothing, and a collection needs an array root.
  EXPECT_FALSE(TranslatorHelper::translateModelFromJSON(json::array(), "TVQGameChannelItem"));
  EXPECT_FALSE(TranslatorHelper::translateModelFromJSON("text", "TVQGameChannelItem"));
  EXPECT_FALSE(TranslatorHelper::translateModelFromJSON(nullptr, "TVQGameChannelItem"));
  EXPECT_FALSE(TranslatorHelper::translateModelFromJSON(json::object(), "NoSuchClass"));
  EXPECT_FALSE(TranslatorHelper::translateCollectionFromJSON(json::object(), "TVQGameChannelItem"));

  // Order is kept. The null element stays as a null placeholder, and the element with text is_digg
  // fails and is dropped, so null, 1, 3 remain.
  auto list = TranslatorHelper::translateCollectionFromJSON<TVQGameFeedItem>(
      json::parse(R"([null, {"feed_id": 1}, {"is_digg": "1"}, {"feed_id": 3}])"), "TVQGameFeedItem");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);  // the failing element is dropped
  EXPECT_EQ((*list)[0], nullptr);
  EXPECT_EQ((*list)[1]->feedID, "1");
  EXPECT_EQ((*list)[2]->feedID, "3");

  // For an unknown class the object element fails and is dropped while the null placeholder stays,
  // leaving one entry.
  auto unknown = TranslatorHelper::translateCollectionFromJSON(json::parse(R"([{}, null])"), "NoSuchClass");
  ASSERT_TRUE(unknown);
  ASSERT_EQ(unknown->size(), 1u);
  EXPECT_EQ((*unknown)[0], nullptr);
}

TEST_F(ModelsTest, FeedFamilyNullBooleanIntegerAndNestedRules) {
  struct Case {
    const char* name;
    const char* json;
    bool translates;
    std::function<void(const TVQGameFeedItem&)> check;
  };
  // is_digg and is_mark need numbers, so text or null fails the whole feed. is_follow fails on
  // null or an array but reads the leading digits of text, so "12abc" gives 12. Plain booleans
  // accept text, ids become text, and counts keep their number kind.
  const Case cases[] = {
      {"digg as number", R"({"is_digg": 1})", true, [](auto& f) { EXPECT_TRUE(f.isDigg); }},
      {"digg as text fails", R"({"is_digg": "1"})", false, nullptr},
      {"digg null fails", R"({"is_mark": null})", false, nullptr},
      {"digg missing", R"({})", true, [](auto& f) { EXPECT_FALSE(f.isDigg); }},
      {"plain bool takes text value", R"({"has_image_attach": "1"})", true, [](auto& f) { EXPECT_TRUE(f.hasImageAttach); }},
      {"id number", R"({"feed_id": 42})", true,
       [](auto& f) {
         EXPECT_TRUE(f.feedID.isText());
         EXPECT_EQ(f.feedID, "42");
       }},
      {"id null is absent", R"({"feed_id": null})", true, [](auto& f) { EXPECT_TRUE(f.feedID.isNil()); }},
      {"integer from text", R"({"is_follow": "12abc"})", true, [](auto& f) { EXPECT_EQ(f.is_follow, 12); }},
      {"integer null fails", R"({"is_follow": null})", false, nullptr},
      {"integer array fails", R"({"is_follow": [1]})", false, nullptr},
      {"number stays number in a text", R"({"comment_count": 7})", true,
       [](auto& f) {
         EXPECT_TRUE(f.commentCount.isNumber());
         EXPECT_EQ(f.commentCount.description(), "7");
       }},
      {"bad nested model is nil", R"({"user_info": "x", "channel_info": {"title": "c"}})", true,
       [](auto& f) {
         // A nested value of the wrong kind clears only that field, and the feed still translates.
         EXPECT_FALSE(f.userItem);
         ASSERT_TRUE(f.channelItem);
         EXPECT_EQ(f.channelItem->title, "c");
       }},
      {"nested failure stays nested", R"({"channel_info": {"is_mark": null}, "feed_content": "t"})", true,
       [](auto& f) {
         // A nested model that fails on its own null is_mark only leaves channelItem empty; the
         // rest of the feed is still read.
         EXPECT_FALSE(f.channelItem);
         EXPECT_EQ(f.feedContent, "t");
       }},
      {"sound keeps the last", R"({"attach_resources": {"sound": [{"url": "a"}, {"url": "b"}], "image": [{"url": "i"}]}})",
       true,
       [](auto& f) {
         // Only the last element of a sound list is taken, so "b" wins. If that last element fails
         // or the list is empty, soundItem is nil. A sound that is not a list fails only the
         // attachments object.
         ASSERT_TRUE(f.attachResourceItem && f.attachResourceItem->soundItem);
         EXPECT_EQ(f.attachResourceItem->soundItem->url, "b");
         EXPECT_EQ(f.attachResourceItem->soundItem->className(), "TVQGameSoundItem");
         EXPECT_EQ(f.attachResourceItem->imageItems->size(), 1u);
       }},
      {"sound whose last element fails is nil", R"({"attach_resources": {"sound": [{"url": "a"}, "x"]}})", true,
       [](auto& f) { EXPECT_FALSE(f.attachResourceItem->soundItem); }},
      {"empty sound list", R"({"attach_resources": {"sound": []}})", true,
       [](auto& f) { EXPECT_FALSE(f.attachResourceItem->soundItem); }},
      {"sound of the wrong kind fails the attachments only", R"({"attach_resources": {"sound": "x"}})", true,
       [](auto& f) { EXPECT_FALSE(f.attachResourceItem); }},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE tags failures with the case name. The ASSERT_EQ below ends the test at the
    // first case whose outcome differs.
    SCOPED_TRACE(c.name);
    auto feed = make<TVQGameFeedItem>(c.json, "TVQGameFeedItem");
    ASSERT_EQ(bool(feed), c.translates);
    if (feed && c.check) c.check(*feed);
  }
}

TEST_F(ModelsTest, CommentDetailChannelAndUserKeys) {
  // Comments read their time from ctime and their text from content, ignoring publish_time. A
  // numeric feed_id becomes "5", camel-case isMark is read, and is_del given as text still sets
  // isDelete.
  auto comment = make<TVQGameCommentItem>(
      R"({"ctime": "t1", "content": "hi", "publish_time": "no", "feed_id": 5, "comment_id": "c", "floor": 3,
          "is_reply": 1, "source_uname": "u", "isMark": true, "is_del": "1"})",
      "TVQGameCommentItem");
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->publishTime, "t1");
  EXPECT_EQ(comment->feedContent, "hi");
  EXPECT_EQ(comment->feedID, "5");
  EXPECT_TRUE(comment->isReply && comment->isMark && comment->isDelete);
  EXPECT_EQ(comment->floorNumber.longLongValue(), 3);
  // is_reply given as text fails the whole comment, unlike is_del.
  EXPECT_FALSE(make<TVQGameCommentItem>(R"({"is_reply": "1"})", "TVQGameCommentItem"));

  // Feeds use the opposite key: publish_time is read and ctime is ignored.
  auto feed = make<TVQGameFeedItem>(R"({"publish_time": "t2", "feed_content": "x", "ctime": "no"})", "TVQGameFeedItem");
  EXPECT_EQ(feed->publishTime, "t2");
  EXPECT_EQ(feed->feedContent, "x");

  // A feed and a comment read their comments under their own key, the detail under "comment_data".
  auto withComments = make<TVQGameFeedItem>(R"({"comments": [{"content": "c1"}], "comment_data": [{}, {}]})",
                                            "TVQGameFeedItem");
  ASSERT_TRUE(withComments && withComments->comments);
  ASSERT_EQ(withComments->comments->size(), 1u);
  EXPECT_EQ((*withComments->comments)[0]->feedContent, "c1");
  auto stacked = make<TVQGameCommentItem>(R"({"comments": [{"content": "c2"}, {"content": "c3"}]})", "TVQGameCommentItem");
  ASSERT_TRUE(stacked && stacked->comments);
  EXPECT_EQ((*stacked->comments)[1]->feedContent, "c3");

  // The detail reads its comments from comment_data, and the trailing null does not disturb the
  // first comment.
  auto detail = make<TVQGameFeedDetailItem>(R"({"feed_type": "1", "comment_data": [{"content": "a"}, null]})",
                                            "TVQGameFeedDetailItem");
  ASSERT_TRUE(detail && detail->comments);
  EXPECT_EQ(detail->feed_type, "1");
  EXPECT_EQ((*detail->comments)[0]->feedContent, "a");

  // description fills both summary and channelDescription. A count of 12345, as a number or as
  // text, shortens to "12.3k", and a missing count gives no text.
  auto channel = make<TVQGameChannelItem>(R"({"description": "d", "clicks": 12345, "feed_num": "12345"})",
                                          "TVQGameChannelItem");
  EXPECT_EQ(channel->summary, "d");
  EXPECT_EQ(channel->channelDescription, "d");
  EXPECT_TRUE(channel->clicks.isNumber());
  EXPECT_EQ(channel->clickCountString(), "12.3k");
  EXPECT_EQ(channel->feedCountString(), "12.3k");
  EXPECT_FALSE(make<TVQGameChannelItem>("{}", "TVQGameChannelItem")->clickCountString());

  // When both keys are present, isMark decides (1 over 0). loadFeedContent here ends in
  // feed_sound's value, and it answers absent for an empty category.
  auto category = make<TVQGameNewCategoryItem>(R"({"isMark": 1, "is_mark": 0, "feed_sound": "s", "feed_image": "i"})",
                                               "TVQGameNewCategoryItem");
  EXPECT_TRUE(category->isMark);
  EXPECT_EQ(category->loadFeedContent(), "帖子:s");
  EXPECT_FALSE(make<TVQGameNewCategoryItem>("{}", "TVQGameNewCategoryItem")->loadFeedContent());

  // dunmarsh_passport_id fills account. The non-object badge "junk" is dropped, leaving g1 and g2
  // in order.
  auto user = make<TVQGameChannelUserProfileChannelUserInfoModel>(
      R"({"dunmarsh_passport_id": "alice", "sex": 1, "collections_list": [{"a": 1}],
          "user_group": [{"user_group_name": "g1"}, "junk", {"user_group_name": "g2"}]})",
      "TVQGameChannelUserProfileChannelUserInfoModel");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->account, "alice");
  ASSERT_TRUE(user->collections_list.structured());
  ASSERT_EQ(user->user_group->size(), 2u);
  EXPECT_EQ(user->loadFirstUserGrop()->user_group_name, "g1");
  // Setting user_group to something that is not a list clears it, and the first-badge lookup then
  // answers absent.
  user->setUser_group("not a list");
  EXPECT_FALSE(user->user_group);
  EXPECT_FALSE(user->loadFirstUserGrop());
}

TEST_F(ModelsTest, SquareSearchFeedTypeAndThumbnails) {
  // feed_id_list is split on commas. Empty text yields one empty entry, a number fails the model,
  // and null only leaves the list absent.
  auto square = make<TVQGameSquareItem>(R"({"feed_id_list": "1,2,3", "feed_list": [{"feed_id": 1}]})", "TVQGameSquareItem");
  EXPECT_EQ(square->feedIDLists, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(square->feedLists->size(), 1u);
  EXPECT_EQ(make<TVQGameSquareItem>(R"({"feed_id_list": ""})", "TVQGameSquareItem")->feedIDLists,
            (std::vector<std::string>{""}));
  EXPECT_FALSE(make<TVQGameSquareItem>(R"({"feed_id_list": 5})", "TVQGameSquareItem"));
  EXPECT_FALSE(make<TVQGameSquareItem>(R"({"feed_id_list": null})", "TVQGameSquareItem")->feedIDLists);

  // A list given as an object leaves searchList absent without failing the result.
  auto search = make<TVQGameSearchResultItem>(R"({"list": {"a": 1}, "list_total": 4})", "TVQGameSearchResultItem");
  ASSERT_TRUE(search);
  EXPECT_FALSE(search->searchList);
  EXPECT_EQ(search->list_total, 4);

  // Unknown types and a missing type get the same text as type "0"; type "7" gets none.
  const std::pair<const char*, std::optional<std::string>> types[] = {
      {"0", "好友"}, {"1", "活动"}, {"3", "广告"}, {"7", std::nullopt}, {"x", "好友"}};
  for (auto& [type, text] : types) {
    TVQGameFeedItem feed;
    feed.feed_type = type;
    EXPECT_EQ(feed.getFeedTypeDescriptString(), text) << type;
  }
  TVQGameFeedItem untyped;
  EXPECT_EQ(untyped.getFeedTypeDescriptString(), "好友");
  // With no type there is no icon. The item is also not treated as a friends feed, even though its
  // text matches type "0".
  EXPECT_FALSE(untyped.getFeedTypeIconString());
  EXPECT_FALSE(untyped.isFriendsFeedItem());
  untyped.feed_type = "2";
  EXPECT_EQ(untyped.getFeedTypeIconString(), "icon_feed_type_recoment");

  TVQGameImageItem image;
  EXPECT_FALSE(image.thubUrl());  // never "(null)_tb_w140"
  image.url = "http://h/p.jpg";
  // The thumbnail URL is the image URL with a fixed suffix appended.
  EXPECT_EQ(image.thubUrl(), "http://h/p.jpg_tb_w140");
}

TEST_F(ModelsTest, ArchivesRestoreEveryPropertyAndBuiltModels) {
  auto user = make<TVQGameChannelUserProfileChannelUserInfoModel>(
      R"({"uid": 7, "uname": "名字", "is_today_check_in": 1, "collections_list_total": 3,
          "user_group": [{"user_group_name": "g"}]})",
      "TVQGameChannelUserProfileChannelUserInfoModel");
  // Nil properties write no key into the archive.
  auto archived = user->archive();
  EXPECT_FALSE(archived.contains("avatar"));  // nil writes nothing
  // The archive is dumped to text and parsed back, so only what survives JSON text counts. uid
  // keeps its number kind through the trip.
  auto restored = JSONModel::unarchiveAs<TVQGameChannelUserProfileChannelUserInfoModel>(json::parse(archived.dump()));
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored->isEqual(*user));
  EXPECT_TRUE(restored->uid.isNumber());
  ASSERT_TRUE(restored->user_group && restored->user_group->size() == 1);  // badges kept
  EXPECT_EQ(restored->loadFirstUserGrop()->user_group_name, "g");

  TVQGameTweetItem tweet;
  tweet.tweetID = "1700000000";
  tweet.assets = std::vector<std::string>{"a1", "a2"};
  // The image item is built from bytes and a file name, and it reports type 1 after restoring. The
  // audio item's type 0 is set by hand.
  tweet.images = std::vector<std::shared_ptr<TDUploadServiceItem>>{
      TDUploadServiceItem::uploadServiceItemWithData({0, 1, 255}, "image_0_1.jpeg")};
  tweet.audioItem = std::make_shared<TDUploadServiceItem>();
  tweet.audioItem->type = 0;
  tweet.tweetType = 1;
  tweet.feedItem = make<TVQGameFeedItem>(R"({"feed_id": 9, "attach_resources": {"image": [{"url": "u"}]}})",
                                         "TVQGameFeedItem");
  // The round trip reaches nested values too: the feed's attachment image URL and both asset names
  // come back.
  auto back = JSONModel::unarchiveAs<TVQGameTweetItem>(tweet.archive());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(tweet));
  EXPECT_EQ((*back->images)[0]->data, (std::vector<std::uint8_t>{0, 1, 255}));
  EXPECT_EQ((*back->images)[0]->type, 1u);
  EXPECT_EQ(back->feedItem->attachResourceItem->imageItems->at(0)->url, "u");
  EXPECT_EQ(back->assets->size(), 2u);

  // An archive that names an unregistered class restores nothing, and so does a plain string.
  EXPECT_FALSE(JSONModel::unarchive(json::parse(R"({"$class": "NoSuchClass"})")));
  EXPECT_FALSE(JSONModel::unarchive("garbage"));
}

TEST_F(ModelsTest, ContentModels) {
  // Video keys are camel case with a lower-case "Id". "feedID" is not read, and urlType keeps its
  // text kind.
  auto video = make<TVQGameVideoItem>(R"({"feedId": "f", "channelId": "c", "urlType": "2"})", "TVQGameVideoItem");
  EXPECT_EQ(video->feedID, "f");
  EXPECT_EQ(video->channelID, "c");
  EXPECT_EQ(video->urlType, "2");  // a text stays a text
  EXPECT_TRUE(make<TVQGameVideoItem>(R"({"feedID": "f"})", "TVQGameVideoItem")->feedID.isNil());

  // In activityThumb a null stays as a placeholder and the number 5 is dropped. An object in place
  // of the list fails the whole activity.
  auto activity = make<TVQGameMorvaneActivityItem>(
      R"({"activityName": "n", "activityThumb": [{"id": "1"}, null, 5],
          "activityArticleList": [{"title": "t"}]})",
      "TVQGameMorvaneActivityItem");
  ASSERT_TRUE(activity);
  EXPECT_EQ(activity->title, "n");
  ASSERT_EQ(activity->activityThumbList->size(), 2u);  // the null placeholder kept, 5 dropped
  EXPECT_EQ((*activity->activityThumbList)[1], nullptr);
  EXPECT_EQ((*activity->activityArticleList)[0]->title, "t");
  EXPECT_FALSE(make<TVQGameMorvaneActivityItem>(R"({"activityThumb": {}})", "TVQGameMorvaneActivityItem"));

  // A missing gameTab stays absent, which is distinct from a present empty list.
  EXPECT_FALSE(make<TVQGameGameDetailItem>("{}", "TVQGameGameDetailItem")->gameTab);
  EXPECT_TRUE(make<TVQGameGameDetailItem>(R"({"gameTab": []})", "TVQGameGameDetailItem")->gameTab->empty());
  EXPECT_EQ(make<TVQGameGameInfoItem>(R"({"gameVersion": "1.2", "gameSrc": "s"})", "TVQGameGameInfoItem")->gameVersion,
            "1.2");
  // A null show_position fails the item. For a game ad, name fills title.
  EXPECT_FALSE(make<TVQGameRecommendActivityItem>(R"({"show_position": null})", "TVQGameRecommendActivityItem"));
  EXPECT_EQ(make<TVQGameGameAdItem>(R"({"name": "n", "type": "t"})", "TVQGameGameAdItem")->title, "n");
}

TEST_F(ModelsTest, ToolModels) {
  // gamecode falls back to gameId when it is absent; when both are given, each keeps its own
  // value.
  auto onlyId = make<TVQGameToolGameInfoItem>(R"({"gameId": "g"})", "TVQGameToolGameInfoItem");
  EXPECT_EQ(onlyId->gamecode(), "g");
  EXPECT_EQ(onlyId->gameId(), "g");
  auto both = make<TVQGameToolGameInfoItem>(R"({"gameId": "g", "gamecode": "c"})", "TVQGameToolGameInfoItem");
  EXPECT_EQ(both->gamecode(), "c");
  EXPECT_EQ(both->gameId(), "g");
  auto neither = make<TVQGameToolGameInfoItem>("{}", "TVQGameToolGameInfoItem");
  EXPECT_TRUE(neither->gamecode().isNil() && neither->gameId().isNil());
  EXPECT_FALSE(make<TVQGameToolGameInfoItem>(R"({"binded": null})", "TVQGameToolGameInfoItem"));

  // user_get is true for the number 1 but false for the text "0".
  EXPECT_TRUE(make<TVQGameGameGiftBagItem>(R"({"user_get": 1})", "TVQGameGameGiftBagItem")->user_get);
  EXPECT_FALSE(make<TVQGameGameGiftBagItem>(R"({"user_get": "0"})", "TVQGameGameGiftBagItem")->user_get);
  EXPECT_FALSE(make<TVQGameShakeLotteryInfoItem>(R"({"is_win": null})", "TVQGameShakeLotteryInfoItem"));
  EXPECT_FALSE(make<TVQGameMenuItem>(R"({"gameId": null})", "TVQGameMenuItem"));

  const char* server = R"({"server_id": "s", "role_list": [{"role_name": "r", "id": "1"}]})";
  // Translation builds roleList from role_list. initWithDictionary instead keeps the raw role
  // dictionaries and leaves roleList absent. Both read server_id.
  auto translated = make<TVQGameServerListItem>(server, "TVQGameServerListItem");
  EXPECT_EQ((*translated->roleList)[0]->roleName, "r");
  auto raw = TVQGameServerListItem::initWithDictionary(json::parse(server));
  EXPECT_FALSE(raw->roleList);
  ASSERT_TRUE(raw->roleDictionaries.structured());
  EXPECT_EQ((*raw->roleDictionaries.structured())[0]["role_name"], "r");
  EXPECT_EQ(raw->serverId, "s");

  auto friendItem = make<TVQGameFriendItem>(R"({"name": "n", "game": "g", "group": "G", "serverid": "1"})",
                                            "TVQGameFriendItem");
  // The group key is read into the goup property.
  EXPECT_EQ(friendItem->goup, "G");
  auto notice = make<TVQGameNoticeStatus>(R"({"data": {"status": 1}})", "TVQGameNoticeStatus");
  ASSERT_TRUE(notice->status.structured());
}

TEST_F(ModelsTest, MessageTaskAndHistoryModels) {
  // description fills content, and messageId with a lower-case d fills messageID. A content key
  // overrides description, and setMessageDescription changes messageDescription without touching
  // content.
  auto message = make<TVQGameMessageItem>(R"({"description": "d", "messageId": "m"})", "TVQGameMessageItem");
  EXPECT_EQ(message->content, "d");
  EXPECT_EQ(message->messageID, "m");
  EXPECT_TRUE(make<TVQGameMessageItem>(R"({"messageID": "m"})", "TVQGameMessageItem")->messageID.isNil());
  auto withContent = make<TVQGameMessageItem>(R"({"description": "d", "content": "c"})", "TVQGameMessageItem");
  EXPECT_EQ(withContent->content, "c");
  withContent->setMessageDescription("e");
  EXPECT_EQ(withContent->content, "c");
  EXPECT_EQ(withContent->messageDescription(), "e");

  EXPECT_FALSE(make<TVQTaskItem>(R"({"exp": null})", "TVQTaskItem"));
  // A task element with a null notice_type fails and is dropped from taskList.
  auto tasks = make<TVQTaskListItem>(R"({"taskList": [{"msg": "a", "exp": 5}, {"notice_type": null}]})", "TVQTaskListItem");
  ASSERT_EQ(tasks->taskList->size(), 1u);
  EXPECT_EQ((*tasks->taskList)[0]->exp, 5);

  auto record = [](std::optional<std::string> day) {
    auto r = std::make_shared<TVQHistoryRecordItem>();
    if (day) r->format_day = *day;
    return r;
  };
  // Records group by runs of equal format_day, in order, so D1 D1, D2, D1 gives three groups with
  // two in the first. Records with no day each stand alone, and no records give no groups.
  auto groups = TVQHistoryInfoItem::sortRecordList({record("D1"), record("D1"), record("D2"), record("D1")});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].size(), 2u);
  EXPECT_EQ(TVQHistoryInfoItem::sortRecordList({record(std::nullopt), record(std::nullopt)}).size(), 2u);
  EXPECT_TRUE(TVQHistoryInfoItem::sortRecordList({}).empty());

  auto history = make<TVQHistoryInfoItem>(R"({"current_level": 3, "list": [{"format_day": "D"}, {"period": "2"}]})",
                                          "TVQHistoryInfoItem");
  EXPECT_EQ(history->recordCount(), 2);
  // A period given as the text "2" reads as the integer 2.
  EXPECT_EQ((*history->recordList)[1]->period, 2);
}

TEST_F(ModelsTest, RowsAndNotificationItemsTakeTheirIconsFromTheAppsPictures) {
  // Writes an @2x PNG into a resources folder and points the sandbox there, so ui::Image::named
  // finds it by its bare name.
  std::string resources = root() + "/resources";
  ASSERT_TRUE(base::files::writeAtomic(resources + "/icon_star@2x.png",
                                       ui::Image::withColor({1, 0, 0, 1}, ui::Size(4, 4), 2)->pngData()));
  auto config = base::Sandbox::config();
  config.resourcesDir = resources;
  base::Sandbox::configure(config);
  auto star = ui::Image::named("icon_star");
  ASSERT_TRUE(star);

  auto tool = TVQToolItem::initWithTitle("工具", "icon_star");
  EXPECT_EQ(tool->title, "工具");
  EXPECT_EQ(tool->icon, star);
  // An unknown icon name leaves icon null without failing the item.
  EXPECT_FALSE(TVQToolItem::initWithTitle("t", "no_such_icon")->icon);

  auto row = TVQGamePersonalItem::initWithTitle("我的收藏", "icon_star", "TVQGameCollectionViewController");
  EXPECT_EQ(row->title, "我的收藏");
  EXPECT_EQ(row->icon, star);
  EXPECT_EQ(row->className, "TVQGameCollectionViewController");
  // Archived and restored by its own class, with the inherited title.
  auto back = JSONModel::unarchiveAs<TVQGamePersonalItem>(row->archive());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(*row));
  // The cast reaches JSONModel's className, which must name the subclass so the archive restores
  // as that class.
  EXPECT_EQ(static_cast<const JSONModel&>(*back).className(), "TVQGamePersonalItem");

  struct Case {
    const char* iconName;
    bool hasIcon;
  };
  // An empty icon name, like an unknown one, gives an item with no icon image.
  for (const Case& c : {Case{"icon_star", true}, Case{"", false}, Case{"no_such_icon", false}}) {
    auto item = NotificationItem::initialzerWithTitle("已复制", c.iconName);
    EXPECT_EQ(item->title, "已复制") << c.iconName;
    EXPECT_EQ(item->iconImage != nullptr, c.hasIcon) << c.iconName;
  }
}

TEST_F(ModelsTest, AttributeMapRecordsFillAndArchive) {
  // Unknown keys are ignored, a numeric 0 keeps its number kind, and null leaves msg nil.
  auto info = TVQData::initWithDataDic<TVQAccountInfoData>(
      json::parse(R"({"token": "t", "unknown": 1, "phone_status": 0, "msg": null})"));
  EXPECT_EQ(info->token, "t");
  EXPECT_EQ(info->phone_status.longLongValue(), 0);
  EXPECT_TRUE(info->phone_status.isNumber());
  EXPECT_TRUE(info->msg.isNil());

  auto restored = TVQData::unarchive<TVQAccountInfoData>(info->getArchivedData());
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->token, "t");  // every declared attribute is archived
  EXPECT_TRUE(restored->phone_status.isNumber());
  // The archive restores only as its own class, and malformed text restores nothing.
  EXPECT_FALSE(TVQData::unarchive<TVQAccountListData>(info->getArchivedData()));
  EXPECT_FALSE(TVQData::unarchive<TVQAccountInfoData>("{"));

  // A setter name is "set", then the attribute with its first letter upper-cased, then a colon.
  EXPECT_EQ(TVQData::getSetterSelWithAttibuteName("valid_status"), "setValid_status:");
  EXPECT_EQ(TVQData::getSetterSelWithAttibuteName("token"), "setToken:");
  // The description names the class but prints no attribute values.
  EXPECT_EQ(info->description(), "TVQAccountInfoData:{}");  // the token never appears
  // cleanString strips newlines and carriage returns, and an absent string gives an empty one.
  EXPECT_EQ(TVQData::cleanString("a\nb\r"), "ab");
  EXPECT_EQ(TVQData::cleanString(std::nullopt), "");
}

}  // namespace
