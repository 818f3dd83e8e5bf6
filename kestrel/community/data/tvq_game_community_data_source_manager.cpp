/*
 * Feed, channel, like, delete, bookmark and user-info requests for the community. Parameters come
 * from TVQGameParametersManager helpers and are optionally signed by sign() once every key is in
 * place. They are posted through postList, which builds models by prepareList as a ListModels
 * says, or through postSingle, which gives a normal result. On both paths a transport failure
 * becomes the handler's no-network completion, and the error is dropped. Acts that change
 * something wrap the caller's completion in sayingChange, which posts SharedChange events for a
 * succeeded reply before the completion runs.
 */
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/helpers/count_step.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/base/codec.h"
#include "platform/base/log.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"

namespace {

using nlohmann::json;
using Manager = TVQGameCommunityDataSourceManager;

// Each act is appended to one of these two prefixes; acts differ in which prefix they use.
constexpr const char* kIndexPath = "/index.php?app=api&mod=TvqApp&act=";
constexpr const char* kRootPath = "?app=api&mod=TvqApp&act=";
constexpr const char* kUserInfoAct = "user_info";
// This code is checked only in the user-info prepare step, and only when clearAccounted is set.
constexpr long long kTokenExpired = -90001;

// None leaves the parameters unchanged. Plain and Encoded differ only in the flag passed to
// signCommunityParameters.
enum class Sign { None, Plain, Encoded };

void sign(json& parameters, const std::string& act, Sign how) {
  if (how == Sign::None) return;
  // The signature is computed from the parameters as they stand, so any key added after this call
  // is not among what was signed.
  auto signature = TVQGameParametersManager::signCommunityParameters(parameters, act, how == Sign::Encoded);
  // An empty signature adds no "_sign" key at all, rather than an empty one.
  if (!signature.empty()) parameters["_sign"] = signature;
}

// How a list act's reply becomes models: one model of the class from the whole "data" object,
// or a list of the class from its "list"; the total under `totalKey` of "data".
struct ListModels {
  // This is the class name handed to TranslatorHelper.
  const char* className;
  // When false, the whole "data" object becomes one model and "list" is ignored.
  bool fromList;
  // For example, "feed_list_total" reads the total from "data"."feed_list_total".
  const char* totalKey;
};

void prepareList(const std::shared_ptr<TVQGameListHttpResponseResult>& result, const ListModels& models) {
  // A failed reply keeps the handler's result untouched.
  if (!result || !result->succeed || !result->originResponseObject) return;
  const json& reply = *result->originResponseObject;
  auto data = reply.find("data");
  // A succeeded reply without an object "data" gets a total of 0, and its models stay as the
  // handler left them.
  if (data == reply.end() || !data->is_object()) {
    result->totalCount = 0;
    return;
  }
  auto total = data->find(models.totalKey);
  result->totalCount = total == data->end() ? 0 : ModelValue::fromJSON(*total).longLongValue();
  if (!models.fromList) {
    result->parseResponseObject = TranslatorHelper::translateModelFromJSON(*data, models.className);
    return;
  }
  auto list = data->find("list");
  // A missing or untranslatable "list" gives an empty vector.
  auto made = list == data->end() ? std::nullopt : TranslatorHelper::translateCollectionFromJSON(*list, models.className);
  result->parseResponseObject = made.value_or(std::vector<std::shared_ptr<JSONModel>>{});
}

void postList(const std::string& path, const json& parameters, ListModels models, Manager::ListCompletion completion) {
  TVQGameCommunityAPI::manager()->POST(
      path, parameters,
      [models, completion](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        TVQGameResponseHandleManager::handleListResponseObject(
            reply, std::nullopt, [models](const auto& result) { prepareList(result, models); }, completion);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        // The error is dropped, and the caller gets the no-network pair.
        TVQGameResponseHandleManager::handleNotNetworkWithArrayRequestCompletion(completion);
      });
}

void postSingle(const std::string& path, const json& parameters, TVQGameResponseHandleManager::Prepare prepare,
                Manager::Completion completion) {
  TVQGameCommunityAPI::manager()->POST(
      path, parameters,
      [prepare, completion](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        TVQGameResponseHandleManager::handleResponseObject(reply, std::nullopt, prepare, completion);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        // This is the single-result counterpart of the no-network pair, and the error is dropped
        // here as well.
        TVQGameResponseHandleManager::handleNotNetworkWithRequestCompletion(completion);
      });
}

// A prepare block that counts the given codes as success too.
TVQGameResponseHandleManager::Prepare alsoSucceedOn(long long first, long long second) {
  // The step only ever turns succeed on, never off, and codes other than the two given leave the
  // result as it was.
  return [first, second](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result) {
    if (!result) return;
    auto code = result->errorcode.longLongValue();
    if (code == first || code == second) result->succeed = true;
  };
}

void setIdentifier(json& parameters, const char* key, const ModelValue& id) {
  // A nil id leaves the key out entirely rather than sending an empty value.
  if (!id.isNil()) parameters[key] = id.description();
}

void channelFeed(const char* act, const ModelValue& channelID, long page, const ModelValue& maxID,
                 Manager::ListCompletion completion) {
  // Callers count pages from 0 and the server gets page + 1, so page 0 is sent as 1. max_id is
  // added only from caller page 1 on, so the first page has none.
  auto parameters = TVQGameParametersManager::initializerPageParametersWittChannelID(channelID, page + 1);
  if (page >= 1) setIdentifier(parameters, "max_id", maxID);
  // The channel feed is not passed through sign(). The whole "data" becomes one
  // TVQGameChannelDetailItem.
  postList(std::string(kRootPath) + act, parameters, {"TVQGameChannelDetailItem", false, "feed_list_total"},
           std::move(completion));
}

// A category's channel list: no "_token", signed plainly.
void categoryChannels(const char* act, const char* className, const ModelValue& categoryID, long page,
                      Manager::ListCompletion completion) {
  // Unlike the feeds, the page here is passed through as it is, without the + 1.
  auto parameters = TVQGameParametersManager::initializerPageParametersWithCategoryID(categoryID, page);
  sign(parameters, act, Sign::Plain);
  postList(std::string(kRootPath) + act, parameters, {className, true, "total"}, std::move(completion));
}

// The completion, after what a confirmed reply changed for every screen that shows it is said
// (SharedChange), whether the page that asked is still there or not.
Manager::Completion sayingChange(Manager::Completion completion,
                                 std::function<void(const TVQGameNormalHttpResponseResult&)> say) {
  // The caller's completion and the say block are moved into the returned closure.
  return [completion = std::move(completion), say = std::move(say)](
             const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>& error) {
    // say runs only for a succeeded result without an error, and always before the caller's
    // completion, so other screens update first.
    if (result && result->succeed && !error) say(*result);
    if (completion) completion(result, error);
  };
}

void likeOrDelete(const char* act, json parameters, Manager::Completion completion) {
  // The parameters are taken by value, so adding "_sign" changes only this copy.
  sign(parameters, act, Sign::Plain);
  postSingle(std::string(kRootPath) + act, parameters, alsoSucceedOn(11, 12), std::move(completion));
}

// The login of `account` expired: it is unbound and, while it is still the current account,
// the player is logged out. A reply that comes after a switch to another account leaves that
// account logged in.
void handleTokenFailure(const std::string& url, const std::string& account) {
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  auto users = TVQGameUserManager::shareUserManager();
  // The expired account is unbound even when it is not the current one; an empty account skips the
  // unbind.
  if (!account.empty()) users->unBindAccount(account, nullptr);
  // The player is logged out only while still logged in with this account, so a late reply after
  // an account switch leaves the new account alone.
  if (accounts->isLogin() && accounts->isCurrentAccount(account)) {
    users->reloadUUID();
    accounts->logout();
  }
  // The log line carries the resolved url of the request that got the expired code.
  base::log::error("community", "请求接口：" + url + "，后台返回-90001");
  // The notification is posted in every case, whether or not a logout happened.
  base::NotificationCenter::defaultCenter().post(kTVQTokenFailedNotification);
}

}  // namespace

std::string TVQGameCommunityDataSourceManager::getRandomtokenWithChanged(bool changed) {
  auto defaults = base::UserDefaults::standard();
  auto stored = defaults->stringForKey(kTVQRandomTokenKey);
  // A missing or empty stored token is first replaced with a new UUID.
  if (!stored || stored->empty()) defaults->setString(kTVQRandomTokenKey, base::codec::uuidString());
  // With changed set on a first run, two UUIDs are written, and the second one wins.
  if (changed) defaults->setString(kTVQRandomTokenKey, base::codec::uuidString());
  defaults->synchronize();
  // The value is read back after synchronize, with an empty string when the read gives nothing.
  return defaults->stringForKey(kTVQRandomTokenKey).value_or(std::string());
}

void TVQGameCommunityDataSourceManager::requestHotChannelsWithPage(long page, bool changeRandomToked,
                                                                   const std::optional<std::string>& feedIdList,
                                                                   ListCompletion completion) {
  const char* act = "show_square_index_by_follow";
  auto parameters = TVQGameParametersManager::initializerPageParametersNotTokenWithPage(page + 1);
  // The same random_token is sent on every call until one passes changeRandomToked as true.
  parameters["random_token"] = getRandomtokenWithChanged(changeRandomToked);
  if (feedIdList) parameters["feed_id_list"] = *feedIdList;
  parameters["feed_num"] = "200";
  // Signing comes after random_token, feed_id_list and feed_num are set, so all three are part of
  // what is signed.
  sign(parameters, act, Sign::Encoded);
  // Unlike the other feeds, this act uses kIndexPath.
  postList(std::string(kIndexPath) + act, parameters, {"TVQGameSquareItem", false, "feed_list_total"},
           std::move(completion));
}

void TVQGameCommunityDataSourceManager::requestChannelDetailWithChannelID(const ModelValue& channelID, long page,
                                                                          const ModelValue& maxID,
                                                                          ListCompletion completion) {
  // The channel detail and recommend requests share channelFeed and differ only in their act.
  channelFeed("show_channel", channelID, page, maxID, std::move(completion));
}

void TVQGameCommunityDataSourceManager::requestRecommendChannelWithChannelID(const ModelValue& channelID, long page,
                                                                             const ModelValue& maxID,
                                                                             ListCompletion completion) {
  channelFeed("recommend_feed_list", channelID, page, maxID, std::move(completion));
}

void TVQGameCommunityDataSourceManager::requestTweetDetailWithFeedID(const ModelValue& feedID, long page,
                                                                     ListCompletion completion) {
  // The page is sent as page + 1, the request is not signed, and the total comes from
  // "comment_data_total".
  auto parameters = TVQGameParametersManager::initializerPageParametersWittFeedIDPage(feedID, page + 1);
  postList(std::string(kRootPath) + "show_feed", parameters, {"TVQGameFeedDetailItem", false, "comment_data_total"},
           std::move(completion));
}

void TVQGameCommunityDataSourceManager::requestLiekWithFeedID(const ModelValue& feedID, Completion requestCompletion) {
  likeOrDelete("digg_feed", TVQGameParametersManager::initializerPageParametersWittFeedID(feedID),
               sayingChange(std::move(requestCompletion), [id = feedID.description()](const auto& result) {
                 const long long code = result.errorcode.longLongValue();
                 // Code 11 posts "1" and code 12 posts "0"; any other succeeded code posts
                 // nothing.
                 if (code == 11 || code == 12) SharedChange::post(SharedChange::Kind::PostLike, id, code == 11 ? "1" : "0");
               }));
}

TVQGamePostPlace TVQGamePostPlace::of(const TVQGameFeedItem& post) {
  TVQGamePostPlace place;
  // A missing channel item or a nil id leaves the field empty, which makes the delete skip that
  // count.
  if (post.channelItem && !post.channelItem->channelID.isNil()) place.channelID = post.channelItem->channelID.description();
  if (!post.userID.isNil()) place.authorUID = post.userID.description();
  place.withPictures = post.hasImageAttach;
  return place;
}

void TVQGameCommunityDataSourceManager::requestDeleteFeedWithFeedID(const ModelValue& feedID,
                                                                    Completion requestCompletion, const PostPlace& place) {
  likeOrDelete("delete_feed", TVQGameParametersManager::initializerPageParametersWittFeedID(feedID),
               sayingChange(std::move(requestCompletion), [id = feedID.description(), place, asked = askOrder()](const auto&) {
                 // PostDeleted is posted every time. For example, a post with pictures, in a
                 // channel and with an author, posts four changes: deleted, channel posts, player
                 // posts and player works, each with "-1".
                 SharedChange::post(SharedChange::Kind::PostDeleted, id, "", asked);
                 if (!place.channelID.empty()) SharedChange::post(SharedChange::Kind::ChannelPosts, place.channelID, "-1", asked);
                 if (!place.authorUID.empty()) {
                   SharedChange::post(SharedChange::Kind::PlayerPosts, place.authorUID, "-1", asked);
                   if (place.withPictures) SharedChange::post(SharedChange::Kind::PlayerWorks, place.authorUID, "-1", asked);
                 }
               }));
}

void TVQGameCommunityDataSourceManager::requestDeleteCommentWithCommentID(const ModelValue& commentID,
                                                                          Completion requestCompletion,
                                                                          const std::string& postID) {
  likeOrDelete("delete_comment", TVQGameParametersManager::initializerPageParametersWittCommentID(commentID),
               sayingChange(std::move(requestCompletion), [postID, asked = askOrder()](const auto&) {
                 // With an empty postID, the delete still runs but no comment count changes.
                 if (!postID.empty()) SharedChange::post(SharedChange::Kind::PostComments, postID, "-1", asked);
               }));
}

void TVQGameCommunityDataSourceManager::requestDiggCommentWithCommentID(const ModelValue& commentID,
                                                                        Completion completion) {
  likeOrDelete("digg_comment", TVQGameParametersManager::initializerPageParametersWittCommentID(commentID),
               sayingChange(std::move(completion), [id = commentID.description()](const auto& result) {
                 const long long code = result.errorcode.longLongValue();
                 // As with post likes, code 11 posts "1" and code 12 posts "0".
                 if (code == 11 || code == 12) SharedChange::post(SharedChange::Kind::CommentLike, id, code == 11 ? "1" : "0");
               }));
}

void TVQGameCommunityDataSourceManager::requestUserBookMarkWithType(const std::optional<std::string>& type,
                                                                    const ModelValue& markID, Completion completion) {
  const char* act = "user_bookmark";
  auto parameters = TVQGameParametersManager::initializerPageParametersWittUserBookMark(markID);
  // "type" is sent only when the caller gives one.
  if (type) parameters["type"] = *type;
  sign(parameters, act, Sign::Encoded);
  // A bookmark of one id (not a list of them, which only the bookmark lists delete) is said.
  const std::string id = markID.description();
  // Type "A" and id "7" give the key "A:7"; with no type the key is ":7".
  const std::string key = type.value_or("") + ":" + id;
  postSingle(std::string(kRootPath) + act, parameters, alsoSucceedOn(13, 14),
             sayingChange(std::move(completion), [key, single = id.find(',') == std::string::npos](const auto& result) {
               const long long code = result.errorcode.longLongValue();
               // Code 13 posts "1" and code 14 posts "0".
               if (single && (code == 13 || code == 14)) SharedChange::post(SharedChange::Kind::Bookmark, key, code == 13 ? "1" : "0");
             }));
}

void TVQGameCommunityDataSourceManager::requestChannelsWithUserID(const ModelValue& uid, bool joined, long page,
                                                                  ListCompletion completion) {
  const char* act = joined ? "my_join_channel_list" : "my_create_channel_list";
  auto parameters = TVQGameParametersManager::initializerVersionParameters();
  // A nil uid leaves "uid" out, and the page is sent as page + 1.
  setIdentifier(parameters, "uid", uid);
  parameters["page"] = std::to_string(page + 1);
  sign(parameters, act, Sign::Encoded);
  // Here each channel comes from "list", with the total taken from "list_total".
  postList(std::string(kRootPath) + act, parameters, {"TVQGameChannelItem", true, "list_total"}, std::move(completion));
}

void TVQGameCommunityDataSourceManager::requestCategoryHotChannelsWithCategoryID(const ModelValue& categoryID,
                                                                                 long page, ListCompletion completion) {
  // The hot and new category lists share categoryChannels and differ in act and model class.
  categoryChannels("show_category_hot_channel_list", "TVQGameChannelItem", categoryID, page, std::move(completion));
}

void TVQGameCommunityDataSourceManager::requestCategoryNewChannelsWithCategoryID(const ModelValue& categoryID,
                                                                                 long page, ListCompletion completion) {
  categoryChannels("show_category_new_channel_list", "TVQGameNewCategoryItem", categoryID, page, std::move(completion));
}

void TVQGameCommunityDataSourceManager::requestUserInfoWithAccount(const std::string& account,
                                                                   Completion requestCompletion, bool clearAccounted) {
  json parameters = json::object();
  // "_token" is sent only when the account has a non-empty token.
  if (auto token = TVQGameUserManager::shareUserManager()->loadTokenWithAccount(account); token && !token->empty()) {
    parameters["_token"] = *token;
  }
  // The parameters are signed even when they have no "_token".
  sign(parameters, kUserInfoAct, Sign::Plain);
  std::string path = std::string(kIndexPath) + kUserInfoAct;
  auto prepare = [clearAccounted, path, account](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result) {
    // The token failure is handled only when clearAccounted is set; otherwise the expired code
    // simply reaches the completion.
    if (clearAccounted && result && result->errorcode.longLongValue() == kTokenExpired) {
      // The resolved url is used when resolve gives one, and the relative path otherwise.
      handleTokenFailure(TVQGameCommunityAPI::manager()->resolve(path).value_or(path), account);
    }
  };
  postSingle(path, parameters, prepare, std::move(requestCompletion));
}

void TVQGameCommunityDataSourceManager::requestUserInfoRequestCompletion(Completion requestCompletion) {
  auto current = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  // With no current user or a nil account, an empty account is used, which sends no token.
  std::string account = current && !current->account.isNil() ? current->account.description() : std::string();
  // clearAccounted is true, so an expired code for the current user can trigger the logout path.
  requestUserInfoWithAccount(account, std::move(requestCompletion), true);
}
