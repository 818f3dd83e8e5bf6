#include "kestrel/community/data/tvq_post_tweet_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/network/http_clients.h"

namespace {

void post(const std::string& action, const nlohmann::json& parameters, TVQPostTweetDataSource::Completion completion) {
  auto shared = std::make_shared<TVQPostTweetDataSource::Completion>(std::move(completion));
  TVQGameCommunityAPI::manager()->POST(
      "/index.php?app=api&mod=TvqApp&act=" + action, parameters,
      [shared](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
        if (!*shared) return;
        if (result->succeed) {
          (*shared)(result, std::nullopt);
        } else {
          (*shared)(nullptr, base::Error(kTVQPostErrorDomain, static_cast<long>(result->errorcode.longLongValue()),
                                         result->message.description()));
        }
      },
      [shared](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (*shared) (*shared)(nullptr, error);
      });
}

}  // namespace

void TVQPostTweetDataSource::requestQiNiuTokenWithParam(const nlohmann::json& parameters, Completion completion) {
  post("request_qiniu_upload_token", parameters, std::move(completion));
}

void TVQPostTweetDataSource::requestMultiQiNiuTokenWithParam(const nlohmann::json& parameters, Completion completion) {
  post("request_multi_qiniu_upload_token", parameters, std::move(completion));
}
