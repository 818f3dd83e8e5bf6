#pragma once
// The lottery's push server: plain TCP beside the HTTP services. A client subscribes with one
// HTTP-style request, "GET /sub/?<query> HTTP/1.1", its header block ending with an empty line;
// the query names a round ("round=<id>", or "topic=lottery&channel=<id>"). The server answers
// with the round's state at once and again whenever it changes (it looks every second, and at
// once on checkNow()). Every message is one chunk: "id: <n>\r\n<JSON>\r\n\r\n", the JSON on one
// line, {"type": "lottery_status", "round", "stage", "lottery_status" ("0"/"1"/"2"),
// "winners"}. A request the server refuses gets one chunk {"type": "error", "code", "msg"} and
// the connection ends.
//
// Limits, each answered with an error chunk and a close: a request line or header over
// kLongestLine bytes (431), a request over kLargestRequest bytes (431), a request that is not
// UTF-8 or not a subscription (400), an unknown round (404), a request not complete within
// `subscribeSeconds` (408), more than kMostTrailingBytes sent after the subscription (413), and
// a client that reads so little that kLargestBacklog bytes wait for it (closed, no chunk). The
// server holds at most `connections` connections and `perAddress` from one address; a newcomer
// beyond either takes the place of the connection (of that address, for its share) idle
// longest: waiting longest for its request, or subscribed and caught up longest ago, so a
// reader that has fallen behind goes first. Only when every one is already leaving is the
// newcomer refused (503). Boost.Asio stays in the .cpp.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/error.h"

namespace services {

class Context;

struct LotteryPushLimits {
  double subscribeSeconds = 10;
  double checkSeconds = 1;
  int connections = 256;
  int perAddress = 32;
};

class LotteryPushServer {
 public:
  static constexpr std::size_t kLongestLine = 2048;
  static constexpr std::size_t kLargestRequest = 8192;
  static constexpr std::size_t kMostTrailingBytes = 4096;
  static constexpr std::size_t kLargestBacklog = 64 * 1024;

  // Listens on host:port (0: a free port) until stop(). The context must outlive the server.
  static std::unique_ptr<LotteryPushServer> start(Context& context, const std::string& host, unsigned short port,
                                                  const LotteryPushLimits& limits = {}, base::Error* error = nullptr);
  ~LotteryPushServer();
  void stop();

  unsigned short port() const;
  // "tcp://127.0.0.1:41234"
  std::string address() const;
  // Looks at the subscribed rounds now (as the timer does) and pushes what changed.
  void checkNow();
  // Connections open now (for tests; read on any thread).
  int openConnections() const;

  struct Impl;

 private:
  explicit LotteryPushServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace services
