#pragma once
// The widget's one plain request: a GET whose whole reply is handed back on the main
// queue. Tests may answer requests themselves.
#include <functional>
#include <optional>
#include <string>

#include "platform/base/error.h"

namespace WidgetHTTP {

struct Reply {
  // The transfer's failure, if any.
  std::optional<base::Error> error;
  long status = 0;
  std::string body;
};

using Done = std::function<void(Reply)>;

// Sends a GET to the address with the time-out; `done` runs once on the main queue.
void get(const std::string& url, double timeout, Done done);

// Answers every request with `handler` (until the process state is reset); it may answer
// at once or later, from any thread.
using Handler = std::function<void(const std::string& url, Done done)>;
void setHandlerForTesting(Handler handler);

}  // namespace WidgetHTTP
