#pragma once
// A subscription to lottery messages pushed over a plain TCP connection: it
// connects to a host and port, writes one HTTP-style subscription request ("GET
// /sub/?<query> HTTP/1.1", tag 100) and hands each message to a block on the
// main queue.
//
// Data is gathered across reads; a chunk ends with an empty line ("\r\n\r\n").
// Of each chunk, split at every "\r\n", the part third from the end is the
// message (the first part when there are one to three); a chunk that is no
// valid UTF-8 gives the block nothing. Chunks are only cut at line ends, so a
// character split between two reads stays whole. A line longer than
// kMaxLineBytes, or a chunk longer than kMaxChunkBytes, is refused: the
// connection ends with an error. A dropped connection, a failed connect and a
// refusal are reported to didDisconnectBlock once; closeConnect() reports
// nothing. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"
#include "platform/net/tcp_socket.h"

class TVQLottertyDataSource
    : public net::TCPSocketDelegate,
      public std::enable_shared_from_this<TVQLottertyDataSource> {
public:
  static constexpr long kSubscribeTag = 100;
  static constexpr double kConnectTimeout = 60;
  static constexpr std::size_t kMaxLineBytes = 8 * 1024;
  static constexpr std::size_t kMaxChunkBytes = 64 * 1024;
  static constexpr const char *kErrorDomain = "TVQLotteryPushDomain";
  enum ErrorCode : long { kLineTooLong = 1, kChunkTooLong = 2 };

  using MessageBlock =
      std::function<void(const std::optional<std::string> &message)>;
  using DisconnectBlock =
      std::function<void(const std::optional<base::Error> &error)>;

  static std::shared_ptr<TVQLottertyDataSource>
  initWithHost(const std::string &host, std::uint16_t port);
  // The configured push server: the services address kPushService
  // ("tcp://host:port"); nullptr when none is configured or it is no such
  // address.
  static constexpr const char *kPushService = "lottery-push";
  static std::shared_ptr<TVQLottertyDataSource> initWithConfiguredServer();

  // Subscribes with the query (the part after "/sub/?").
  void startConnectWithSuburl(const std::string &suburl,
                              MessageBlock didReceiveMessageCompleted);
  // Subscribes with the query "topic=<topic>&channel=<channel>" (both
  // percent-encoded).
  void startConnectWithTopic(const std::string &topic,
                             const std::string &channel,
                             MessageBlock didReceiveMessageCompleted);
  void closeConnect();

  // The subscription request for the current query, host and port.
  std::string subscriptionRequest() const;
  void postConnectInfoToServer();
  void writeData(const std::string &data, long tag);
  void
  callBackDelegateWithJSONDictionary(const std::optional<std::string> &text);
  // The message of one chunk by the rule above (nothing for a chunk that is no
  // UTF-8).
  static std::optional<std::string> messageOfChunk(const std::string &chunk);

  std::string host;
  std::uint16_t port = 0;
  std::string subcribeUrl;
  std::string topic;
  std::string channel;
  MessageBlock receiveMessageCompleted;
  DisconnectBlock didDisconnectBlock;
  const std::shared_ptr<net::TCPSocket> &asyncSocket() const {
    return asyncSocket_;
  }

  void socketDidConnect(net::TCPSocket &, const std::string &,
                        std::uint16_t) override;
  void socketDidRead(net::TCPSocket &socket, const std::string &data,
                     long tag) override;
  void socketDidDisconnect(net::TCPSocket &socket,
                           const std::optional<base::Error> &error) override;

private:
  void connect();
  void reset();
  void fail(const base::Error &error);
  std::shared_ptr<net::TCPSocket> asyncSocket_;
  std::string buffer_;        // bytes after the last complete chunk
  std::size_t lineBytes_ = 0; // bytes since the last "\r\n"
  char last_ = 0;             // the last byte received
};
