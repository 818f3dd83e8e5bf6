#pragma once
// The publishing requests of the community API: the upload tokens, "create_feed" and
// "create_comment", with the parameters and attachment JSON the two create acts carry.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/upload/td_upload_service.h"
#include "platform/base/error.h"

class TVQGameTweetItem;
namespace net {
class HTTPOperation;
}

class TVQPostTweetDataSource {
 public:
  // Exactly one of the two is set: the result of a reply with code 1, or the error (a
  // "do.zod.erezavi" error with the reply's code and message, or the transport error).
  using Completion = td_upload::TokenCompletion;

  static constexpr double kCreateFeedTimeout = 60;

  // act "request_qiniu_upload_token": one upload token under "data"."token".
  static void requestQiNiuTokenWithParam(const nlohmann::json& parameters, Completion completion);
  // act "request_multi_qiniu_upload_token": one token per file, in order.
  static void requestMultiQiNiuTokenWithParam(const nlohmann::json& parameters, Completion completion);
  // act "create_feed", 60 seconds time-out. The operation is not started: nothing is sent
  // until the caller starts it.
  static std::shared_ptr<net::HTTPOperation> postTweetWithParam(const nlohmann::json& parameters,
                                                               Completion completion);
  // act "create_comment", on the bare query form of the path.
  static void commentWithParam(const nlohmann::json& parameters, Completion completion);

  // The attachment JSON of a post or comment from the records of its uploaded files in
  // upload order (the clip's first when `hasClip`): {"sound":[clip with "sound_time"],
  // "image":[pictures]}, or {"image":[...]} without a clip; the empty text without files.
  static std::string attachmentJSON(const std::vector<TDAttachment>& records, bool hasClip,
                                    const std::string& soundTime);
  // A clip's length as sent: whole seconds, "1" instead of "0".
  static std::string soundTimeText(double seconds);
  // The signed parameters of "create_feed" (tweetType 0) or "create_comment" (1).
  static nlohmann::json createParameters(const TVQGameTweetItem& item, const std::string& attachments);
};
