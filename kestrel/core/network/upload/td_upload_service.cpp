/*
 * Uploads files to the image host with tokens from the community API and turns each host answer
 * into an attachment record. td_upload builds the signed token request: bucket, a policy holding a
 * return body, and a signature over both. It routes the reply through publishingReplyHandlers. The
 * single service fetches one token per file and uploads under the item's name. The multi service
 * fetches a token array once and uploads without keys. A ListUpload object drives either kind of
 * list upload file by file, keeping the records, the current index and a finished flag so that
 * only one final callback runs.
 */
#include "kestrel/core/network/upload/td_upload_service.h"

#include <nlohmann/json.hpp>

#include <random>

#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/base/run_loop.h"
#include "platform/net/errors.h"

namespace td_upload {

// Falls back to "kestrel-community" when the setting is absent.
std::string bucketName() { return base::Config::get("imagehost.bucket", "kestrel-community"); }

std::string downloadAddress() {
  if (auto configured = base::Config::get("imagehost.download_address")) return *configured;
  std::string host = base::Config::serviceAddress("imagehost");
  // A slash is added only when missing, so a host "h" or "h/" both give "h/files/<bucket>/".
  if (!host.empty() && host.back() != '/') host += '/';
  // The bucket's public files: a record's "save_path" followed by its "save_name" (the key) is
  // the file's address.
  return host + "files/" + bucketName() + "/";
}

std::string policyText(bool withPersistentOps) {
  nlohmann::json returnBody = {
      {"bucket", "$(bucket)"},       {"key", "$(key)"},     {"name", "$(fname)"},
      {"size", "$(fsize)"},          {"type", "$(mimeType)"}, {"hash", "$(etag)"},
      {"width", "$(imageInfo.width)"}, {"height", "$(imageInfo.height)"},
      {"sound_time", "$(avinfo.audio.duration)"},
  };
  // Only the single-file token (withPersistentOps true) asks for the processed copy.
  if (withPersistentOps) returnBody["persistentOps"] = "imageView2/2/w/140|{$(saves140)}";
  // The return body is serialized to a JSON string and stored as a string value inside the policy,
  // which is then serialized again.
  nlohmann::json policy = {{"returnBody", NSDictionaryAdditions::dictionaryToJson(returnBody).value_or("")},
                           {"scope", bucketName()}};
  return NSDictionaryAdditions::dictionaryToJson(policy).value_or("");
}

nlohmann::json tokenRequestParameters(const std::string& action, bool withPersistentOps) {
  auto parameters = TVQGameParametersManager::initializerVersionParameters();
  parameters["bucket"] = bucketName();
  parameters["policy"] = policyText(withPersistentOps);
  std::optional<std::string> token;
  // The login token is used only when the version parameters hold it as a string. Otherwise the
  // signature leaves the "_token=" pair out.
  if (auto it = parameters.find("_token"); it != parameters.end() && it->is_string()) token = it->get<std::string>();
  // The signature must be computed after bucket and policy are set, because it covers exactly
  // those values.
  parameters["_sign"] = tokenRequestSignature(token, parameters["bucket"].get<std::string>(),
                                              parameters["policy"].get<std::string>(), action);
  return parameters;
}

std::pair<net::HTTPOperation::Success, net::HTTPOperation::Failure> publishingReplyHandlers(TokenCompletion completion) {
  // One boxed completion is shared by both handlers, so either path calls the same callable.
  auto shared = std::make_shared<TokenCompletion>(std::move(completion));
  net::HTTPOperation::Success success = [shared](const std::shared_ptr<net::HTTPOperation>&,
                                                 const nlohmann::json& reply) {
    if (!*shared) return;
    // A null reply is reported as an unparseable response, not handed to envelope parsing.
    if (reply.is_null()) {
      (*shared)(nullptr, net::makeError(net::kErrorCannotParseResponse));
      return;
    }
    auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
    // errorDescription gives an error for a refused reply. Exactly one of result and error then
    // reaches the completion.
    if (auto refusal = result->errorDescription(kTVQPostErrorDomain)) {
      (*shared)(nullptr, refusal);
    } else {
      (*shared)(result, std::nullopt);
    }
  };
  net::HTTPOperation::Failure failure = [shared](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
    if (*shared) (*shared)(nullptr, error);
  };
  return {std::move(success), std::move(failure)};
}

void requestUploadToken(const std::string& action, const nlohmann::json& parameters, TokenCompletion completion) {
  auto handlers = publishingReplyHandlers(std::move(completion));
  TVQGameCommunityAPI::manager()->POST("/index.php?app=api&mod=TvqApp&act=" + action, parameters,
                                       std::move(handlers.first), std::move(handlers.second));
}

std::string tokenRequestSignature(const std::optional<std::string>& token, const std::string& bucket,
                                  const std::string& policy, const std::string& action) {
  // With token "t", bucket "b", policy "p" and action "a", the text is
  // "_token=t&bucket=b&policy=p:a:" followed by the community key. It is then passed to
  // signEncode.
  std::string text = token ? "_token=" + *token + "&" : std::string();
  text += "bucket=" + bucket + "&policy=" + base::codec::percentEncode(policy, "._");
  text += ":" + action + ":" + TVQGameParametersManager::communitySignKey();
  return TVQGameParametersManager::signEncode(text);
}

}  // namespace td_upload

namespace {

// Returns a pointer into the result's kept reply, so the pointer is usable only while the result
// lives. A missing result, reply, "data" dictionary or "token" gives null.
const nlohmann::json* tokenOf(const std::shared_ptr<TVQGameNormalHttpResponseResult>& result) {
  if (!result || !result->originResponseObject) return nullptr;
  auto data = NSDictionaryTVQUtilities::parseDictionaryForKey(*result->originResponseObject, "data");
  if (!data) return nullptr;
  auto token = data->find("token");
  return token == data->end() ? nullptr : &*token;
}

std::string answerText(const nlohmann::json& answer, const char* key) {
  auto it = answer.find(key);
  if (it == answer.end() || it->is_null()) return {};
  // Missing or null fields give an empty text. Non-string values are dumped, so a size of 2048
  // becomes "2048".
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// An upload counts as done only without a transport error, with status 200 and with an object as
// the answer.
bool answered(const ImageHostUploadClient::ResponseInfo& info, const nlohmann::json& answer) {
  return !info.error && info.statusCode == 200 && answer.is_object();
}

// Posts the block to the main run loop, so early failures and empty successes arrive
// asynchronously, like real replies.
void onMain(std::function<void()> block) { base::RunLoop::main().async(std::move(block)); }

}  // namespace

std::string TDUploadService::SignEncode(const std::string& text) const {
  return TVQGameParametersManager::signEncode(text);
}

std::string TDUploadService::urlEncodedString(const std::string& text) const {
  return base::codec::percentEncode(text, "+/=");
}

void TDUploadService::getQiniuUploadToken(std::function<void(const std::string& token)> success, Failure failure) {
  td_upload::requestUploadToken(
      "request_qiniu_upload_token", td_upload::tokenRequestParameters("request_qiniu_upload_token", true),
      [success, failure](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                          const std::optional<base::Error>& error) {
        auto* token = error ? nullptr : tokenOf(result);
        if (token && token->is_string()) {
          if (success) success(token->get<std::string>());
        } else if (failure) {
          failure();
        }
      });
}

// The record starts as a copy of the answer object, or an empty object, and the extra fields
// overwrite any keys the answer shares with them.
TDAttachment TDUploadService::createReturnAttachesByInfo(const ImageHostUploadClient::ResponseInfo& info,
                                                         const nlohmann::json& answer) {
  TDAttachment record = answer.is_object() ? answer : nlohmann::json::object();
  std::string ctime = std::to_string(info.timeStamp);
  record["ctime"] = ctime;
  record["save_path"] = td_upload::downloadAddress();
  if (answer.is_object() && answer.contains("type")) {
    std::string type = answerText(answer, "type");
    auto slash = type.rfind('/');
    // Only the subtype is kept. "image/png" gives "png", and a type without a slash is kept whole.
    record["mime_content_type"] = slash == std::string::npos ? type : type.substr(slash + 1);
  }
  std::string name = answer.is_object() ? answerText(answer, "name") : std::string();
  // With no name in the answer, the time stamp text doubles as the save name.
  record["save_name"] = name.empty() ? ctime : name;
  return record;
}

void TDUploadService::uploadData(const std::shared_ptr<TDUploadServiceItem>& item, KeyProgress progress,
                                 Success success, Failure failure) {
  // A null item fails on the main loop without requesting a token.
  if (!item) {
    if (failure) onMain(failure);
    return;
  }
  getQiniuUploadToken(
      [item, progress, success, failure](const std::string& token) {
        // The item's name is the key, so the host stores the file under that name.
        ImageHostUploadClient::putData(
            item->data, item->name.description(), token, progress,
            [success, failure](const ImageHostUploadClient::ResponseInfo& info, const std::string&,
                               const nlohmann::json& answer) {
              if (answered(info, answer)) {
                if (success) success(createReturnAttachesByInfo(info, answer));
              } else if (failure) {
                failure();
              }
            });
      },
      failure);
}

namespace {

// The state of one list upload, owned by that upload alone.
struct ListUpload : std::enable_shared_from_this<ListUpload> {
  // The uploads of one list. index is the next file to upload and also the count of files already
  // finished.
  TDUploadItems items;
  std::vector<std::string> tokens;  // empty: a token per file
  std::vector<TDAttachment> results;
  size_t index = 0;
  // The progress fraction each file covers, 1/n for n files.
  double share = 0;
  double extra = 0;  // the random raise of the current file's progress
  bool randomRaise = false;
  bool finished = false;
  TDUploadService::Progress progress;
  TDUploadService::ListSuccess success;
  TDUploadService::Failure failure;

  // With 4 files (share 0.25), index 2, fraction 0.5 and extra 0.05, the result is 0.5 + 0.125 +
  // 0.05 = 0.675, capped at 1.
  void reportProgress(double fraction) {
    double p = static_cast<double>(index) * share + share * fraction;
    if (index > 0) p += extra;
    if (p > 1) p = 1;
    if (progress) onMain([progress = progress, p] { progress(p); });
  }

  // finished keeps a late failure from firing after success, or failure from firing twice.
  void fail() {
    if (finished) return;
    finished = true;
    if (failure) failure();
  }

  void fileDone(const TDAttachment& record) {
    if (finished) return;
    results.push_back(record);
    ++index;
    // Success fires once every item has a record, with the records in item order.
    if (results.size() == items.size()) {
      finished = true;
      if (success) success(results);
      return;
    }
    next();
  }

  void next() {
    if (randomRaise && index > 0) {
      static thread_local std::mt19937 random{std::random_device{}()};
      // random() % 9 + 2 ranges over 2 to 10, so the raise lies between 0.02 and 0.10.
      extra = static_cast<double>(random() % 9 + 2) / 100.0;
    }
    // Each callback holds self, which keeps the upload alive until its last callback runs.
    auto self = shared_from_this();
    auto item = items[index];
    auto onProgress = [self](double fraction) { self->reportProgress(fraction); };
    // Without tokens, each file fetches its own token through the single service. With tokens,
    // file i uses tokens[i].
    if (tokens.empty()) {
      TDUploadService::uploadData(
          item, [onProgress](const std::string&, double f) { onProgress(f); },
          [self](const TDAttachment& record) { self->fileDone(record); }, [self] { self->fail(); });
    } else {
      TDUploadMultiService::uploadData(
          item, tokens[index], onProgress, [self](const TDAttachment& record) { self->fileDone(record); },
          [self] { self->fail(); });
    }
  }
};

std::shared_ptr<ListUpload> makeListUpload(const TDUploadItems& items, TDUploadService::Progress progress,
                                           TDUploadService::ListSuccess success, TDUploadService::Failure failure) {
  auto upload = std::make_shared<ListUpload>();
  upload->items = items;
  // An empty list gets share 0, though both callers return before making one.
  upload->share = items.empty() ? 0 : 1.0 / static_cast<double>(items.size());
  upload->progress = std::move(progress);
  upload->success = std::move(success);
  upload->failure = std::move(failure);
  return upload;
}

bool hasNullItem(const TDUploadItems& items) {
  for (auto& item : items) {
    if (!item) return true;
  }
  return false;
}

}  // namespace

void TDUploadService::uploadDatas(const TDUploadItems& items, Progress progress, ListSuccess success, Failure failure) {
  // An empty list succeeds with no records, posted on the main loop, and sends no request.
  if (items.empty()) {
    if (success) onMain([success] { success({}); });
    return;
  }
  // Any null item fails the whole list before any network work.
  if (hasNullItem(items)) {
    if (failure) onMain(failure);
    return;
  }
  makeListUpload(items, std::move(progress), std::move(success), std::move(failure))->next();
}

void TDUploadMultiService::getMultuQiniuUploadToken(std::function<void(const std::vector<std::string>& tokens)> success,
                                                    Failure failure) {
  td_upload::requestUploadToken(
      "request_multi_qiniu_upload_token", td_upload::tokenRequestParameters("request_multi_qiniu_upload_token", false),
      [success, failure](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                          const std::optional<base::Error>& error) {
        auto* token = error ? nullptr : tokenOf(result);
        std::vector<std::string> tokens;
        // The token must be an array of strings. One non-string entry fails the whole request, and
        // no partial list is passed on.
        bool ok = token && token->is_array();
        if (ok) {
          for (auto& t : *token) {
            if (!t.is_string()) {
              ok = false;
              break;
            }
            tokens.push_back(t.get<std::string>());
          }
        }
        if (ok) {
          if (success) success(tokens);
        } else if (failure) {
          failure();
        }
      });
}

TDAttachment TDUploadMultiService::createReturnAttachesByInfo(const ImageHostUploadClient::ResponseInfo& info,
                                                              const nlohmann::json& answer,
                                                              const std::shared_ptr<TDUploadServiceItem>& item) {
  // The record is built from scratch. A non-object answer yields only ctime and save_path.
  TDAttachment record = nlohmann::json::object();
  record["ctime"] = std::to_string(info.timeStamp);
  record["save_path"] = td_upload::downloadAddress();
  if (!answer.is_object()) return record;
  // Unlike the single service, the full MIME type is kept here, for example "image/png".
  if (answer.contains("type")) record["mime_content_type"] = answerText(answer, "type");
  // The host names the object here, so the save name is the answer's "key".
  record["save_name"] = answerText(answer, "key");
  record["hash"] = answerText(answer, "hash");
  record["size"] = answerText(answer, "size");
  if (item && !item->name.isNil()) record["name"] = item->name.description();
  const nlohmann::json* info_ = item ? item->info.structured() : nullptr;
  for (const char* dimension : {"width", "height"}) {
    if (!answer.contains(dimension)) continue;
    // A width or height is written only when the answer has it. The item's own structured info
    // then takes precedence over the host's value.
    const nlohmann::json* own = info_ && info_->is_object() && info_->contains(dimension) ? &(*info_)[dimension] : nullptr;
    record[dimension] = own ? *own : answer[dimension];
  }
  return record;
}

void TDUploadMultiService::uploadData(const std::shared_ptr<TDUploadServiceItem>& item, const std::string& token,
                                      std::function<void(double fraction)> progress, TDUploadService::Success success,
                                      Failure failure) {
  if (!item) {
    if (failure) onMain(failure);
    return;
  }
  ImageHostUploadClient::putData(
      item->data, std::nullopt, token,
      [progress](const std::string&, double fraction) {
        if (progress) progress(fraction);
      },
      [item, success, failure](const ImageHostUploadClient::ResponseInfo& info, const std::string&,
                               const nlohmann::json& answer) {
        if (answered(info, answer)) {
          if (success) success(createReturnAttachesByInfo(info, answer, item));
        } else if (failure) {
          failure();
        }
      });
}

void TDUploadMultiService::uploadDatas(const TDUploadItems& items, Progress progress, ListSuccess success,
                                       Failure failure) {
  if (items.empty()) {
    if (success) onMain([success] { success({}); });
    return;
  }
  if (hasNullItem(items)) {
    if (failure) onMain(failure);
    return;
  }
  auto upload = makeListUpload(items, std::move(progress), std::move(success), std::move(failure));
  upload->randomRaise = true;
  getMultuQiniuUploadToken(
      [upload](const std::vector<std::string>& tokens) {
        // Fewer tokens than items fails the list. Extra tokens are ignored, because file i only
        // ever uses tokens[i].
        if (tokens.size() < upload->items.size()) {
          upload->fail();
          return;
        }
        upload->tokens = tokens;
        upload->next();
      },
      [upload] { upload->fail(); });
}
