#pragma once
// How the token library sends its requests: one place that the passport client, the
// clock measurement, the key downloads and the app-list download go through. Tests may
// answer requests themselves instead of the network.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/base/error.h"

namespace token_transport {

struct Request {
  std::string method = "GET";
  std::string url;
  double timeout = 20;
  std::map<std::string, std::string> headers;
};

struct Response {
  // The transfer's failure (no connection, time-out, refused certificate...).
  std::optional<base::Error> error;
  long status = 0;
  // Header names in lower case.
  std::map<std::string, std::string> headers;
  std::string body;

  std::optional<std::string> header(const std::string& name) const;
  bool isSuccessStatus() const { return status >= 200 && status < 300; }
};

using Done = std::function<void(Response)>;

// Sends the request; `done` runs once on the main queue.
void send(const Request& request, Done done);

// Whether an address uses HTTPS (the only scheme the token services are reached by).
bool isHTTPS(const std::string& url);

// Answers every request with `handler` instead of the network (until the process state
// is reset). `handler` may answer at once or later, on any thread.
using Handler = std::function<void(const Request&, Done)>;
void setHandlerForTesting(Handler handler);

}  // namespace token_transport
