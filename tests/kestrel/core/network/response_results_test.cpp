/*
 * Checks how reply envelopes become result objects and how the response handler drives its
 * callbacks. Each envelope type reads a success flag, an error code and a message from its own
 * keys: code/msg, status/tips or errorcode/message. The same inputs are run through several
 * envelope types and compared. The task-list tests read rewards from data._task and show a toast
 * on the key window. The handler tests record the order of the prepare and completion calls, and
 * the no-network tests check the fixed results and errors delivered when there is no reply. SetUp
 * registers the core models before each test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/network/tvq_game_response_handle_manager.h"
#include "kestrel/core/views/bh_task_hud.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/window/window.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;

class ResponseResultsTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
  }
};

TEST_F(ResponseResultsTest, EnvelopesDecideSuccessByTheIntegerCode) {
  struct Case {
    const char* reply;
    bool succeed;
    std::string code;
    std::string message;
  };
  // Only a code of 1, given as a number or as a string, succeeds. A null or absent code describes
  // as an empty string, and an array code describes as its JSON text "[1]". A top-level array
  // still yields a result object, with an empty code and message.
  const Case codeMsg[] = {
      {R"({"code": "1"})", true, "1", ""},
      {R"({"code": 1})", true, "1", ""},
      {R"({"code": 0, "msg": "错误"})", false, "0", "错误"},
      {R"({"code": null, "msg": "m"})", false, "", "m"},
      {R"({"msg": "m"})", false, "", "m"},
      {R"({"code": [1]})", false, "[1]", ""},
      {R"([1])", false, "", ""},
  };
  for (const auto& c : codeMsg) {
    SCOPED_TRACE(c.reply);
    auto reply = json::parse(c.reply);
    // The normal result keeps the parsed reply as originResponseObject, and it must equal the
    // input exactly.
    auto normal = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
    EXPECT_EQ(normal->succeed, c.succeed);
    EXPECT_EQ(normal->errorcode.description(), c.code);
    EXPECT_EQ(normal->message.description(), c.message);
    ASSERT_TRUE(normal->originResponseObject);
    EXPECT_EQ(*normal->originResponseObject, reply);

    // Unlike the normal result, this one keeps no copy of the reply. It offers an error
    // description exactly when the reply failed.
    auto cms = TVQGameHttpResponseResult::parseJSONResponseObject(reply);
    EXPECT_EQ(cms->succeed, c.succeed);
    EXPECT_FALSE(cms->originResponseObject);
    EXPECT_EQ(cms->errorDescription().has_value(), !c.succeed);

    // The same envelope under status/tips.
    std::string statusTips = c.reply;
    // Renames the first occurrence of each key, so the same cases exercise the status/tips
    // envelopes. A reply without one of the keys keeps the rest of its renaming; for example
    // {"msg": "m"} becomes {"tips": "m"}.
    for (auto [from, to] : {std::pair{"\"code\"", "\"status\""}, std::pair{"\"msg\"", "\"tips\""}}) {
      auto at = statusTips.find(from);
      if (at != std::string::npos) statusTips.replace(at, std::string(from).size(), to);
    }
    auto gift = TVQGameNEWCMSAPIResponseResult::parseJSONResponseObject(json::parse(statusTips));
    EXPECT_EQ(gift->succeed, c.succeed);
    EXPECT_EQ(TVQGameDornellResponseResult::parseJSONResponseObject(json::parse(statusTips))->message.description(),
              c.message);
  }

  // A failed Dornell reply describes its error with the com.tvq.error domain, the status as the
  // code and the tips as the text.
  auto failed = TVQGameDornellResponseResult::parseJSONResponseObject(json::parse(R"({"status": 0, "tips": "t"})"));
  EXPECT_EQ(*failed->errorDescription(), base::Error("com.tvq.error", 0, "t"));
  // The base result reads errorcode/message instead of code/msg, and errorcode 1 succeeds.
  auto base = BaseHttpResponseResult::parseJSONResponseObject(json::parse(R"({"errorcode": 1, "message": "ok"})"));
  EXPECT_TRUE(base->succeed);

  // The article list keeps status as the string it was given but reads page as a number.
  auto article = TVQGameArticleListResponseResult::parseJSONResponseObject(
      json::parse(R"({"code": 1, "status": "2", "isPage": "1", "page": 3})"));
  EXPECT_EQ(article->status, "2");
  EXPECT_EQ(article->page.longLongValue(), 3);
}

TEST_F(ResponseResultsTest, ListEnvelopeCounts) {
  auto list = TVQGameListHttpResponseResult::parseJSONResponseObject(
      json::parse(R"({"code": 1, "data": {"total": 5}, "total_count": 12})"));
  // totalPage comes from data.total, and totalCount comes from the top-level total_count.
  EXPECT_EQ(list->totalPage, 5);
  EXPECT_EQ(list->totalCount, 12);
  auto nullTotal = TVQGameListHttpResponseResult::parseJSONResponseObject(
      json::parse(R"({"code": 1, "data": {"total": null}, "total_count": "7"})"));
  // A null total reads as 0, while a string total_count such as "7" is converted to 7.
  EXPECT_EQ(nullTotal->totalPage, 0);
  EXPECT_EQ(nullTotal->totalCount, 7);
  auto arrayData = TVQGameListHttpResponseResult::parseJSONResponseObject(json::parse(R"({"code": 1, "data": [1]})"));
  // When data is an array there is no total to read, so totalPage stays 0.
  EXPECT_EQ(arrayData->totalPage, 0);
  auto failed = TVQGameListHttpResponseResult::parseJSONResponseObject(
      json::parse(R"({"code": 0, "data": {"total": 5}, "total_count": 12})"));
  // A failed reply leaves both counts at zero even though it carries them. The sum checks both at
  // once.
  EXPECT_EQ(failed->totalPage + failed->totalCount, 0);
  // A reply that is not an object gives no result at all.
  EXPECT_FALSE(TVQGameListHttpResponseResult::parseJSONResponseObject("text"));
}

TEST_F(ResponseResultsTest, RewardsFromTheTaskList) {
  // The entry without a reward and the null entry are both left out, so only the "a" and "c"
  // entries remain. Each kept entry becomes "message,reward".
  auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(json::parse(
      R"({"code": 1, "data": {"_task": [{"msg": "a", "reward": "b", "exp": 5, "notice_type": 1},
                                        {"msg": "bad", "exp": null}, null,
                                        {"msg": "c", "reward": "d"}]}})"));
  ASSERT_TRUE(result->getTaskItemList());
  EXPECT_EQ(result->getTaskStringList(), (std::vector<std::string>{"a,b", "c,d"}));
  EXPECT_TRUE(result->hasTaskString());
  // The formatted string numbers the kept entries from 1 and joins them with newlines.
  EXPECT_EQ(result->getFormatTaskItemString(), "1 :a,b\n2 :c,d");

  // The notice: the first reward (type 1) as a toast on the key window; "c" has no type.
  auto window = ui::Window::make();
  window->makeKeyAndVisible();
  result->showTaskHUD();
  // The run loop is drained before the window's subviews are read, so any toast queued by
  // showTaskHUD is in place by then.
  runUntilIdle();
  std::vector<std::string> toasts;
  for (auto& view : window->subviews()) {
    if (auto toast = std::dynamic_pointer_cast<BHTaskHUD>(view)) toasts.push_back(toast->desLabel()->text());
  }
  // The toast text puts the reward above the message, giving "b\na" for the first entry.
  EXPECT_EQ(toasts, std::vector<std::string>{"b\na"});

  // No data, an array as data, or an object without _task each give no task list, no task string
  // and an empty formatted string.
  for (const char* reply : {R"({"code": 1})", R"({"code": 1, "data": []})", R"({"code": 1, "data": {"x": 1}})"}) {
    auto none = TVQGameNormalHttpResponseResult::parseJSONResponseObject(json::parse(reply));
    EXPECT_FALSE(none->getTaskItemList()) << reply;
    EXPECT_FALSE(none->hasTaskString());
    EXPECT_EQ(none->getFormatTaskItemString(), "");
  }
}

TEST_F(ResponseResultsTest, HandlerRunsPrepareThenCompletionWithoutError) {
  std::vector<std::string> calls;
  // The datalist object is turned into the named class and handed to prepare as
  // parseResponseObject. Completion then runs, with succeed set and no error.
  TVQGameResponseHandleManager::handleResponseObject(
      json::parse(R"({"code": 1, "datalist": {"channel_id": "7"}})"), std::string("TVQGameChannelItem"),
      [&](auto& r) {
        calls.push_back("prepare");
        auto channel = std::dynamic_pointer_cast<TVQGameChannelItem>(
            std::any_cast<std::shared_ptr<JSONModel>>(r->parseResponseObject));
        ASSERT_TRUE(channel);
        EXPECT_EQ(channel->channelID, "7");
      },
      [&](auto& r, auto& error) {
        calls.push_back("completion");
        EXPECT_TRUE(r->succeed);
        EXPECT_FALSE(error);
      });
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare", "completion"}));

  bool completed = false;
  // A failed list reply still reaches completion, with succeed false, the reply's message and no
  // error.
  TVQGameResponseHandleManager::handleListResponseObject(
      json::parse(R"({"code": 0, "msg": "no", "data": [{"feed_id": 1}]})"), std::string("TVQGameFeedItem"), nullptr,
      [&](auto& r, auto& error) {
        completed = true;
        EXPECT_FALSE(r->succeed);
        EXPECT_EQ(r->message, "no");
        EXPECT_FALSE(r->parseResponseObject.has_value());  // no models for a failed reply
        EXPECT_FALSE(error);
      });
  EXPECT_TRUE(completed);

  TVQGameResponseHandleManager::handleListResponseObject(
      json::parse(R"({"code": 1, "data": [{"feed_id": 1}, null]})"), std::string("TVQGameFeedItem"), nullptr,
      [&](auto& r, auto&) {
        // The models hold one element per array entry, the null entry included, so the size is 2.
        auto models = std::any_cast<std::optional<std::vector<std::shared_ptr<JSONModel>>>>(r->parseResponseObject);
        ASSERT_TRUE(models);
        EXPECT_EQ(models->size(), 2u);
      });
  // A reply that is not an object, with no class name, gives completion a null result.
  TVQGameResponseHandleManager::handleListResponseObject("not an object", std::nullopt, nullptr,
                                                         [&](auto& r, auto&) { EXPECT_FALSE(r); });
}

TEST_F(ResponseResultsTest, NoNetworkResults) {
  std::optional<base::Error> listError;
  // The array variant leaves the error code nil. It reports a 404 error in the
  // com.tvqgame.ErrorDomain domain with the same fixed message.
  TVQGameResponseHandleManager::handleNotNetworkWithArrayRequestCompletion([&](auto& r, auto& error) {
    EXPECT_FALSE(r->succeed);
    EXPECT_TRUE(r->errorcode.isNil());
    EXPECT_EQ(r->message, "网络不给力");
    listError = error;
  });
  ASSERT_TRUE(listError);
  EXPECT_EQ(*listError, base::Error("com.tvqgame.ErrorDomain", 404, "网络不给力"));
  bool called = false;
  // The single variant sets the error code to "-1" but passes the same 404 error.
  TVQGameResponseHandleManager::handleNotNetworkWithRequestCompletion([&](auto& r, auto& error) {
    called = true;
    EXPECT_EQ(r->errorcode, "-1");
    EXPECT_EQ(r->message, "网络不给力");
    EXPECT_EQ(error->code, 404);
  });
  EXPECT_TRUE(called);
  TVQGameResponseHandleManager::handleNotNetworkWithRequestCompletion(nullptr);  // nothing happens

  // The serialization holder keeps the cache key it was given and starts with hasNextPage false.
  auto holder = BaseResponseSerialization::initStoreWithDataSource<TVQGameResponseSerialization>(5, "k");
  EXPECT_EQ(holder->cacheKey, "k");
  EXPECT_FALSE(holder->hasNextPage);
  // The parameters passed in are kept unchanged in the serializer's parameter map.
  auto request = BaseRequestSerializer::initRequestSerializerWithParameters({{"start", 0}}, 1);
  EXPECT_EQ((*request->parameters)["start"], 0);
}

}  // namespace
