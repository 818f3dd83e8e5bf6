/*
 * Builds and sends the community's publishing requests: the token acts go through td_upload's
 * token request, and the two create acts wrap the caller's completion in td_upload's reply
 * handlers. `createParameters` makes the signed body from a tweet item and the text from
 * `attachmentJSON`, whose "sound_time" comes from `soundTimeText`. The signature names the act, so
 * a post's parameters belong with `postTweetWithParam` and a comment's with `commentWithParam`.
 */
#include "kestrel/community/data/tvq_post_tweet_data_source.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"

void TVQPostTweetDataSource::requestQiNiuTokenWithParam(const nlohmann::json& parameters, Completion completion) {
  td_upload::requestUploadToken("request_qiniu_upload_token", parameters, std::move(completion));
}

void TVQPostTweetDataSource::requestMultiQiNiuTokenWithParam(const nlohmann::json& parameters, Completion completion) {
  td_upload::requestUploadToken("request_multi_qiniu_upload_token", parameters, std::move(completion));
}

std::shared_ptr<net::HTTPOperation> TVQPostTweetDataSource::postTweetWithParam(const nlohmann::json& parameters,
                                                                              Completion completion) {
  auto client = TVQGameCommunityAPI::manager();
  auto handlers = td_upload::publishingReplyHandlers(std::move(completion));
  const std::string path = "/index.php?app=api&mod=TvqApp&act=create_feed";
  // The path is resolved against the client's base address; no value means no address could be
  // made.
  auto url = client->resolve(path);
  // An address that cannot be made fails with the client's error once started.
  if (!url) return client->operation("POST", path, parameters, std::move(handlers.first), std::move(handlers.second));
  // Building the request here is what lets the 60-second timeout be set on it before the operation
  // is made.
  auto request = client->requestSerializer().request("POST", *url, parameters);
  request.timeoutInterval = kCreateFeedTimeout;
  return client->operation(request, std::move(handlers.first), std::move(handlers.second));
}

void TVQPostTweetDataSource::commentWithParam(const nlohmann::json& parameters, Completion completion) {
  auto handlers = td_upload::publishingReplyHandlers(std::move(completion));
  TVQGameCommunityAPI::manager()->POST("?app=api&mod=TvqApp&act=create_comment", parameters,
                                       std::move(handlers.first), std::move(handlers.second));
}

std::string TVQPostTweetDataSource::soundTimeText(double seconds) {
  // Truncates to whole seconds: 2.9 gives "2", 0.4 gives 0 and so "1", and a negative or NaN
  // length also gives "1".
  long long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
  return whole == 0 ? "1" : std::to_string(whole);
}

std::string TVQPostTweetDataSource::attachmentJSON(const std::vector<TDAttachment>& records, bool hasClip,
                                                   const std::string& soundTime) {
  if (records.empty()) return {};
  nlohmann::json attachments = nlohmann::json::object();
  nlohmann::json images = nlohmann::json::array();
  size_t first = 0;
  if (hasClip) {
    // A clip record that is not an object is replaced by an empty object, so that "sound_time" can
    // still be set on it.
    nlohmann::json clip = records[0].is_object() ? records[0] : nlohmann::json::object();
    clip["sound_time"] = soundTime;
    attachments["sound"] = nlohmann::json::array({clip});
    first = 1;
  }
  // Example: records [clip, p1, p2] with a clip give "sound" [clip plus sound_time] and "image"
  // [p1, p2]; a clip alone gives an empty "image" array, which is still sent.
  for (size_t i = first; i < records.size(); ++i) images.push_back(records[i]);
  attachments["image"] = images;
  // If the dictionary cannot be turned into JSON, the result is the empty text, the same as having
  // no files.
  return NSDictionaryAdditions::dictionaryToJson(attachments).value_or("");
}

nlohmann::json TVQPostTweetDataSource::createParameters(const TVQGameTweetItem& item, const std::string& attachments) {
  // Only tweetType 1 is a comment; any other value is sent as a post.
  bool comment = item.tweetType == 1;
  // Sent with the token of the account that wrote it, whoever is current by now; without that
  // token it goes without one (and is refused) rather than under another account.
  auto parameters = item.account.isNil()
                        ? TVQGameParametersManager::initializerVersionParameters()
                        : TVQGameParametersManager::initializerVersionParametersOf(AskedAccount(item.account.description()));
  parameters["content"] = item.text.isNil() ? std::string() : item.text.description();
  if (comment) {
    parameters["feed_id"] = item.targetID.isNil() ? std::string() : item.targetID.description();
    // "to_comment_id" is sent only for a reply to a comment, and only when the id is not empty.
    if (!item.toCommentID.isNil() && !item.toCommentID.description().empty()) {
      parameters["to_comment_id"] = item.toCommentID.description();
    }
    parameters["comment_attaches"] = attachments;
  } else {
    parameters["from"] = "3";
    parameters["channel_id"] = item.targetID.isNil() ? std::string() : item.targetID.description();
    parameters["feed_attaches"] = attachments;
  }
  // "_sign" is added last because it is computed over the parameters set above; a field added
  // after this line would not be covered by it.
  parameters["_sign"] =
      TVQGameParametersManager::signCommunityParameters(parameters, comment ? "create_comment" : "create_feed", true);
  return parameters;
}
