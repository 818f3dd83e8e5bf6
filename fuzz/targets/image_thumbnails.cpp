// A picture uploaded to kestrel-services' image host, then asked for in its derived width as
// the app asks for it ("<key>_tb_w140"), in memory: the upload's reading of the file's header
// (type, size), then the derived size's own path (the header read again with its orientation,
// the memory it would take, decoding at a size, scaling, turning upright, encoding as PNG or
// JPEG) and the answer of the kept copy. The input is the picture.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "fuzz/services_shell.h"
#include "services/core/community_sign.h"
#include "services/core/context.h"
#include "services/core/http_server.h"
#include "services/core/names.h"
#include "services/core/service.h"

namespace fuzz_image_thumbnails {

constexpr std::string_view kBoundary = "kestrel-fuzz-7f3a9c2e51d84b06";
constexpr std::string_view kKey = "fuzz-picture";

std::string uploadRequest(const std::string& token, std::string_view picture) {
  const std::string boundary(kBoundary);
  std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n" + token + "\r\n";
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\n" + std::string(kKey) + "\r\n";
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"picture\"\r\n\r\n";
  body.append(picture);
  body += "\r\n--" + boundary + "--\r\n";
  return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" + boundary +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find('\r')); }

}  // namespace fuzz_image_thumbnails

KESTREL_FUZZ_SET_UP(image_thumbnails) { fuzz::runningServices(); }

KESTREL_FUZZ_TARGET(image_thumbnails) {
  using namespace fuzz_image_thumbnails;
  auto& running = fuzz::runningServices();
  services::Service* host = running.named("imagehost");
  const std::string bucket = services::ownedBucket();
  // Issued for every input: a token lives an hour of the services' clock.
  const std::string token =
      services::issueUploadToken({{"scope", bucket}, {"owner", "fuzz"}}, running.context->now());
  const std::string stored = services::HttpServer::serveInMemory(
      *host, uploadRequest(token, std::string_view(reinterpret_cast<const char*>(data), size)));
  const std::string derived = services::HttpServer::serveInMemory(
      *host, "GET /files/" + bucket + "/" + std::string(kKey) + "_tb_w140 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
             "Connection: close\r\n\r\n");
  fuzz::note("upload " + statusLine(stored) + ", thumbnail " + statusLine(derived) + " (" +
             std::to_string(derived.size()) + " bytes)");
  return 0;
}
