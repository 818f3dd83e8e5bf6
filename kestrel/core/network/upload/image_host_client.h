#pragma once
// The upload client of the image host: puts one file with an upload token.
//
// Wire format (kestrel-services speaks the same): a multipart/form-data POST to the image
// host's base address with the fields "token", "key" (left out when the host is to name
// the object) and "file" (the bytes). The host answers 200 with the put policy's return
// body filled in, as a JSON object; a refused token gets 401 with {"error": text}.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/error.h"

class ImageHostUploadClient {
 public:
  struct ResponseInfo {
    int statusCode = 0;         // the HTTP status, 0 when no answer arrived
    unsigned long long timeStamp = 0;  // seconds since 1970 when the answer arrived
    std::optional<base::Error> error;
  };
  using Progress = std::function<void(const std::string& key, double fraction)>;
  // The answer dictionary is null when the host sent none.
  using Completion = std::function<void(const ResponseInfo& info, const std::string& key, const nlohmann::json& answer)>;

  // Puts the bytes under `key` (or lets the host name them) with the token. The completion
  // runs once, on the main queue.
  static void putData(const std::vector<std::uint8_t>& data, const std::optional<std::string>& key,
                      const std::string& token, Progress progress, Completion completion);
};
