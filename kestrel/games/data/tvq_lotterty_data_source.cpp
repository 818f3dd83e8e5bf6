/*
 * Splits a TCP byte stream into chunks and manages the single socket's lifetime. startConnectWith…
 * stores the query and block and then calls connect. Once the socket connects, the subscription
 * request is written. socketDidRead checks line lengths, buffers the data, cuts complete chunks
 * and passes each chunk's message to the block. closeConnect, fail and socketDidDisconnect all
 * clear the buffer and line counters through reset, so a new connection never parses leftovers
 * from an old one.
 */
#include "kestrel/games/data/tvq_lotterty_data_source.h"

#include <vector>

#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/net/url.h"
#include "platform/base/text.h"

namespace {

constexpr const char *kChunkEnd = "\r\n\r\n";

// Always returns one more part than there are "\r\n" pairs: "a\r\n" gives "a" and "".
std::vector<std::string> splitAtLineEnds(const std::string &text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos;
       from = at + 2) {
    parts.push_back(text.substr(from, at - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

} // namespace

std::shared_ptr<TVQLottertyDataSource>
TVQLottertyDataSource::initWithHost(const std::string &host,
                                    std::uint16_t port) {
  auto source = std::make_shared<TVQLottertyDataSource>();
  source->host = host;
  source->port = port;
  return source;
}

std::shared_ptr<TVQLottertyDataSource>
TVQLottertyDataSource::initWithConfiguredServer() {
  auto address = net::URL::parse(base::Config::serviceAddress(kPushService));
  // Ports longer than five digits are rejected before std::stoi, so a value like "99999" still
  // reaches the range check while a longer one never parses.
  if (!address || address->scheme != "tcp" || address->host.empty() ||
      address->port.empty() || address->port.size() > 5)
    return nullptr;
  int port = std::stoi(address->port);
  if (port <= 0 || port > 65535)
    return nullptr;
  std::string host = address->host;
  // A bracketed IPv6 literal such as "[::1]" is unbracketed to "::1" for the socket.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return initWithHost(host, static_cast<std::uint16_t>(port));
}

void TVQLottertyDataSource::startConnectWithSuburl(
    const std::string &suburl, MessageBlock didReceiveMessageCompleted) {
  subcribeUrl = suburl;
  receiveMessageCompleted = std::move(didReceiveMessageCompleted);
  connect();
}

void TVQLottertyDataSource::startConnectWithTopic(
    const std::string &newTopic, const std::string &newChannel,
    MessageBlock didReceiveMessageCompleted) {
  topic = newTopic;
  channel = newChannel;
  // The topic and channel are percent-encoded, so characters like '&' or '=' in them cannot break
  // the query.
  subcribeUrl = "topic=" + base::codec::percentEncode(topic) +
                "&channel=" + base::codec::percentEncode(channel);
  receiveMessageCompleted = std::move(didReceiveMessageCompleted);
  connect();
}

void TVQLottertyDataSource::reset() {
  buffer_.clear();
  lineBytes_ = 0;
  last_ = 0;
}

void TVQLottertyDataSource::connect() {
  // The socket is kept across reconnects, and only created (with this object as a weak delegate)
  // when none exists.
  if (!asyncSocket_) {
    asyncSocket_ = net::TCPSocket::create();
    asyncSocket_->setDelegate(weak_from_this());
  }
  reset();
  base::Error error;
  // A connect that fails while the socket is still trying is left to the delegate callbacks; only
  // a refusal that leaves the socket disconnected is reported here.
  if (!asyncSocket_->connect(host, port, kConnectTimeout, &error) &&
      asyncSocket_->isDisconnected())
    fail(error);
}

void TVQLottertyDataSource::closeConnect() {
  reset();
  if (!asyncSocket_)
    return;
  // Moving out first leaves asyncSocket_ null, and clearing the delegate before disconnecting
  // means no socketDidDisconnect is delivered, so nothing is reported.
  auto socket = std::move(asyncSocket_);
  socket->setDelegate({});
  socket->disconnect();
}

std::string TVQLottertyDataSource::subscriptionRequest() const {
  return "GET /sub/?" + subcribeUrl + " HTTP/1.1\r\n" + "User-Agent: iOS\r\n" +
         "Host: " + host + ":" + std::to_string(port) + "\r\n" +
         "Accept: */*\r\n\r\n" + "content-Type: application/json\r\n";
}

void TVQLottertyDataSource::postConnectInfoToServer() {
  writeData(subscriptionRequest(), kSubscribeTag);
}

void TVQLottertyDataSource::writeData(const std::string &data, long tag) {
  if (!asyncSocket_)
    return;
  asyncSocket_->write(data, net::TCPSocket::kNoTimeout, tag);
  asyncSocket_->read(net::TCPSocket::kNoTimeout, tag);
  asyncSocket_->read(net::TCPSocket::kNoTimeout, 0);
}

void TVQLottertyDataSource::callBackDelegateWithJSONDictionary(
    const std::optional<std::string> &text) {
  if (receiveMessageCompleted)
    receiveMessageCompleted(text);
}

std::optional<std::string>
TVQLottertyDataSource::messageOfChunk(const std::string &chunk) {
  if (chunk.empty() || !base::text::isValidUTF8(chunk))
    return std::nullopt;
  auto parts = splitAtLineEnds(chunk);
  // For "a\r\nb\r\nmsg\r\n\r\n", the parts are "a","b","msg","","", so five parts give index 2,
  // "msg". For "msg\r\n\r\n", the parts are "msg","","", so three parts give the first part,
  // "msg".
  return parts.size() >= 4 ? parts[parts.size() - 3] : parts.front();
}

void TVQLottertyDataSource::socketDidConnect(net::TCPSocket &,
                                             const std::string &,
                                             std::uint16_t) {
  postConnectInfoToServer();
}

void TVQLottertyDataSource::socketDidRead(net::TCPSocket &socket,
                                          const std::string &data, long) {
  // Callbacks from a socket that has already been replaced or dropped are ignored.
  if (&socket != asyncSocket_.get())
    return;
  // This keeps the object alive while fail or the message block may drop its last owner.
  auto keep = shared_from_this();
  for (char byte : data) {
    // The counter restarts at each "\r\n". For example, with the 8192-byte limit, a line of 8192
    // bytes followed by '\r' reaches 8193 and is still allowed, because the next byte may be '\n'.
    lineBytes_ = (last_ == '\r' && byte == '\n') ? 0 : lineBytes_ + 1;
    last_ = byte;
    // A '\r' just received may still end the line: it is not counted against
    // the limit yet.
    if (lineBytes_ > kMaxLineBytes + (byte == '\r' ? 1 : 0)) {
      return fail(base::Error(kErrorDomain, kLineTooLong, "推送消息的行过长"));
    }
  }
  socket.read(net::TCPSocket::kNoTimeout, 0);
  buffer_ += data;
  for (std::size_t end;
       asyncSocket_ && (end = buffer_.find(kChunkEnd)) != std::string::npos;) {
    std::string chunk = buffer_.substr(0, end + 4);
    buffer_.erase(0, end + 4);
    callBackDelegateWithJSONDictionary(messageOfChunk(chunk));
  }
  // Only the incomplete remainder after all whole chunks are cut counts against the 64 KiB limit.
  if (asyncSocket_ && buffer_.size() > kMaxChunkBytes) {
    fail(base::Error(kErrorDomain, kChunkTooLong, "推送消息过长"));
  }
}

void TVQLottertyDataSource::socketDidDisconnect(
    net::TCPSocket &socket, const std::optional<base::Error> &error) {
  if (&socket != asyncSocket_.get())
    return;
  auto keep = shared_from_this();
  // The socket is cleared before the block runs, so a new startConnect… called inside the block
  // creates a fresh socket.
  asyncSocket_.reset();
  reset();
  if (didDisconnectBlock)
    didDisconnectBlock(error);
}

void TVQLottertyDataSource::fail(const base::Error &error) {
  // Clearing the delegate before disconnecting keeps socketDidDisconnect from reporting a second
  // time, so the error is reported exactly once, here.
  auto keep = shared_from_this();
  if (asyncSocket_) {
    asyncSocket_->setDelegate({});
    asyncSocket_->disconnect();
    asyncSocket_.reset();
  }
  reset();
  if (didDisconnectBlock)
    didDisconnectBlock(error);
}
