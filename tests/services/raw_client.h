#pragma once
// A tiny blocking HTTP(S) and websocket client for the services' own tests and benchmark
// (Boost.Beast's blocking calls inside raw_client.cpp, compiled once). Every read and write
// gives up after ten seconds, so a broken server fails a test instead of hanging it.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rawclient {

struct Response {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string error;  // transport failure, if any
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// One request on a fresh connection.
Response request(const std::string& method, const std::string& url, const std::string& body = "",
                 const std::map<std::string, std::string>& headers = {}, const std::string& caFile = "");

// `bytes` written as they are on a fresh connection to the host of `url` (TLS for https),
// then one response read; what the peer answered before closing, or the error.
Response sendRaw(const std::string& url, const std::string& bytes, const std::string& caFile = "");
// The same, reading up to `count` responses in turn (fewer when the connection ends).
std::vector<Response> sendRaw(const std::string& url, const std::string& bytes, int count,
                              const std::string& caFile = "");

// A websocket connection driven step by step from the test.
class WebSocketClient {
 public:
  explicit WebSocketClient(const std::string& caFile = "");
  ~WebSocketClient();

  // Connects to ws:// or wss:// url; false and error() on failure.
  bool connect(const std::string& url);
  bool send(const std::string& data, bool binary = false);
  // The next frame; false when the connection closed (see closeCode()) or failed.
  bool read(std::string& data, bool& binary);
  int closeCode() const;
  std::string closeReason() const;
  std::string error() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Requests one after another on one kept-alive connection (HTTPS for https base addresses).
class Session {
 public:
  Session(const std::string& baseUrl, const std::string& caFile = "");
  ~Session();
  // `target` is the path and query ("/a?b=1"); reconnects when the server closed.
  Response request(const std::string& method, const std::string& target, const std::string& body = "",
                   const std::map<std::string, std::string>& headers = {});

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rawclient
