/*
 * Posts one file to the image host as a multipart form carrying the upload token and, when given,
 * the key. It turns either the answer or the failure into a single completion call. A new HTTP
 * manager is made for each file. The success and failure handlers both go through one shared
 * lambda, which builds the ResponseInfo (status, time stamp, error) and calls the completion.
 * Progress is reported per key as a fraction of the expected size.
 */
#include "kestrel/core/network/upload/image_host_client.h"

#include <nlohmann/json.hpp>

#include "platform/base/clock.h"
#include "platform/base/config.h"
#include "platform/net/form.h"
#include "platform/net/http_manager.h"

void ImageHostUploadClient::putData(const std::vector<std::uint8_t>& data, const std::optional<std::string>& key,
                                    const std::string& token, Progress progress, Completion completion) {
  // A new upload manager per file, as the host's client is used.
  auto manager = net::HTTPManager::create(base::Config::serviceAddress("imagehost"));
  manager->responseSerializer().setAcceptableContentTypes({"application/json", "text/json", "text/plain"});
  // Without a key, both the completion and progress receive an empty key text.
  std::string keyText = key.value_or("");
  nlohmann::json fields = {{"token", token}};
  if (key) fields["key"] = *key;
  auto bytes = std::make_shared<std::string>(data.begin(), data.end());
  // The completion is boxed once, so both handlers share the same callable instead of each holding
  // its own copy.
  auto done = std::make_shared<Completion>(std::move(completion));
  auto answered = [done, keyText](const std::shared_ptr<net::HTTPOperation>& operation, const nlohmann::json* answer,
                                  std::optional<base::Error> error) {
    ResponseInfo info;
    // The status is 0 when no operation is at hand.
    info.statusCode = operation ? operation->response().statusCode : 0;
    info.timeStamp = static_cast<unsigned long long>(base::Clock::now());
    info.error = std::move(error);
    // A failure passes a null JSON value as the answer.
    if (*done) (*done)(info, keyText, answer ? *answer : nlohmann::json());
  };
  auto operation = manager->POST(
      "", fields,
      [bytes](net::MultipartFormData& form) {
        form.appendPart("file", *bytes, "file", "application/octet-stream");
      },
      [answered, manager](const std::shared_ptr<net::HTTPOperation>& op, const nlohmann::json& answer) {
        answered(op, &answer, std::nullopt);
      },
      [answered, manager](const std::shared_ptr<net::HTTPOperation>& op, const base::Error& error) {
        answered(op, nullptr, error);
      });
  if (progress) {
    operation->setUploadProgressBlock([progress, keyText](std::int64_t, std::int64_t sent, std::int64_t expected) {
      // Nothing is reported until the expected size is known. For example, 512 of 2048 bytes gives
      // 0.25.
      if (expected > 0) progress(keyText, static_cast<double>(sent) / static_cast<double>(expected));
    });
  }
}
