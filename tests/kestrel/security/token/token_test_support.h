#pragma once
// A fixture that answers the token library's requests itself and records them.
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/security/token/internal/transport.h"
#include "platform/base/config.h"
#include "tests/support/fixture.h"

namespace token_test {

class RecordingTest : public test::KestrelTest {
 protected:
  static constexpr const char* kBase = "https://token.test";

  void SetUp() override {
    KestrelTest::SetUp();
    install();
  }

  // Configures the token service and answers requests (again after a relaunch).
  void install() {
    base::Config::set("service.token", kBase);
    base::Config::set("token.user_agent_port", "0");
    token_transport::setHandlerForTesting([this](const token_transport::Request& request, token_transport::Done done) {
      token_transport::Response response;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        response = next_;
      }
      done(response);
    });
  }

  // The reply to every following request.
  void answer(long status, const std::string& body, std::map<std::string, std::string> headers = {}) {
    std::lock_guard lock(mutex_);
    next_ = {};
    next_.status = status;
    next_.body = body;
    // Header names arrive in lower case, as the transport hands them.
    for (auto& [name, value] : headers) {
      std::string lower = name;
      for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      next_.headers[lower] = value;
    }
  }
  void failTransfer(const base::Error& error) {
    std::lock_guard lock(mutex_);
    next_ = {};
    next_.error = error;
  }
  std::vector<token_transport::Request> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  void clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<token_transport::Request> requests_;
  token_transport::Response next_;
};

}  // namespace token_test
