#pragma once
// Image-host uploads with upload tokens from the community API.
//
// TDUploadService asks for one token per file; TDUploadMultiService asks for the tokens of
// a whole list in one request and then uploads the files one after another. Each list
// upload keeps its own state, so overlapping uploads never mix their results. The bucket is
// the setting "imagehost.bucket" and the public download address "imagehost.download_address"
// (by default the image host's address followed by "files/" and the bucket's name and "/").
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/models/td_upload_service_item.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/upload/image_host_client.h"
#include "platform/base/error.h"
#include "platform/net/http_operation.h"

using TDUploadItems = std::vector<std::shared_ptr<TDUploadServiceItem>>;
using TDAttachment = nlohmann::json;  // an attachment record (a JSON object)

class TDUploadService {
 public:
  using KeyProgress = std::function<void(const std::string& key, double fraction)>;
  using Progress = std::function<void(double fraction)>;
  using Success = std::function<void(const TDAttachment& record)>;
  using ListSuccess = std::function<void(const std::vector<TDAttachment>& records)>;
  using Failure = std::function<void()>;

  // One file under the key `name`, with a token of its own.
  static void uploadData(const std::shared_ptr<TDUploadServiceItem>& item, KeyProgress progress, Success success,
                         Failure failure);
  // The files one after another, each with a token of its own.
  static void uploadDatas(const TDUploadItems& items, Progress progress, ListSuccess success, Failure failure);
  static void getQiniuUploadToken(std::function<void(const std::string& token)> success, Failure failure);
  // The record of a single upload: the answer's fields plus ctime, save_path, mime_content_type
  // and save_name.
  static TDAttachment createReturnAttachesByInfo(const ImageHostUploadClient::ResponseInfo& info,
                                                 const nlohmann::json& answer);

  // Helpers of an upload service object that no upload uses: the signature digest
  // (TVQGameParametersManager::signEncode) and a percent-encoding that keeps ASCII letters,
  // digits, "+", "/" and "=" (a Base64 text as it is).
  std::string SignEncode(const std::string& text) const;
  std::string urlEncodedString(const std::string& text) const;
};

class TDUploadMultiService {
 public:
  using Progress = TDUploadService::Progress;
  using ListSuccess = TDUploadService::ListSuccess;
  using Failure = TDUploadService::Failure;

  // One token request for the list, then the files in order; the records come in item
  // order. An empty list succeeds at once with no records.
  static void uploadDatas(const TDUploadItems& items, Progress progress, ListSuccess success, Failure failure);
  // One file with a given token and no key (the host names the object).
  static void uploadData(const std::shared_ptr<TDUploadServiceItem>& item, const std::string& token,
                         std::function<void(double fraction)> progress, TDUploadService::Success success,
                         Failure failure);
  static void getMultuQiniuUploadToken(std::function<void(const std::vector<std::string>& tokens)> success,
                                       Failure failure);
  static TDAttachment createReturnAttachesByInfo(const ImageHostUploadClient::ResponseInfo& info,
                                                 const nlohmann::json& answer,
                                                 const std::shared_ptr<TDUploadServiceItem>& item);
};

namespace td_upload {
// The put policy's JSON text; the single service's return body asks for the 140-pixel copy.
std::string policyText(bool withPersistentOps);
// The signature of a token request: signEncode of
// "_token=<token>&bucket=<bucket>&policy=<encoded policy>:<action>:<community key>", the
// token and bucket as they are, the policy percent-encoded keeping only ASCII letters,
// digits, "." and "_". Logged out (no token) the "_token=" pair is left out, as it is from
// the parameters sent.
std::string tokenRequestSignature(const std::optional<std::string>& token, const std::string& bucket,
                                  const std::string& policy, const std::string& action);
// The parameters of a token request for the action, signed as above.
nlohmann::json tokenRequestParameters(const std::string& action, bool withPersistentOps);
// Posts a token request with its action on the community API. Exactly one of the two is
// set: the result of a reply with code 1, or the error (a kTVQPostErrorDomain error with the
// reply's code and message, or the transport error). The community's publishing data source
// (TVQPostTweetDataSource) sends its token requests through this too.
using TokenCompletion =
    std::function<void(const std::shared_ptr<TVQGameNormalHttpResponseResult>&, const std::optional<base::Error>&)>;
void requestUploadToken(const std::string& action, const nlohmann::json& parameters, TokenCompletion completion);
// The reply handling of every publishing request (tokens, create_feed, create_comment): a
// reply with code 1 gives the result, any other code a kTVQPostErrorDomain error with the
// reply's code and message, a transport failure (or a reply that is no JSON) its error.
std::pair<net::HTTPOperation::Success, net::HTTPOperation::Failure> publishingReplyHandlers(TokenCompletion completion);
std::string bucketName();
std::string downloadAddress();
}  // namespace td_upload
