#pragma once
// The publishing requests of the community API. (The upload-token requests so far.)
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/upload/td_upload_service.h"
#include "platform/base/error.h"

class TVQPostTweetDataSource {
 public:
  // Exactly one of the two is set: the result of a reply with code 1, or the error (a
  // "do.zod.erezavi" error with the reply's code and message, or the transport error).
  using Completion = td_upload::TokenCompletion;

  // act "request_qiniu_upload_token": one upload token under "data"."token".
  static void requestQiNiuTokenWithParam(const nlohmann::json& parameters, Completion completion);
  // act "request_multi_qiniu_upload_token": one token per file, in order.
  static void requestMultiQiNiuTokenWithParam(const nlohmann::json& parameters, Completion completion);
};
