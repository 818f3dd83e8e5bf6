#include "kestrel/community/data/tvq_post_tweet_data_source.h"

#include <nlohmann/json.hpp>

void TVQPostTweetDataSource::requestQiNiuTokenWithParam(const nlohmann::json& parameters, Completion completion) {
  td_upload::requestUploadToken("request_qiniu_upload_token", parameters, std::move(completion));
}

void TVQPostTweetDataSource::requestMultiQiNiuTokenWithParam(const nlohmann::json& parameters, Completion completion) {
  td_upload::requestUploadToken("request_multi_qiniu_upload_token", parameters, std::move(completion));
}
