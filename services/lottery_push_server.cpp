/*
 * Serves lottery round status over plain TCP from one io thread. acceptLoop admits each
 * connection, or marks it for refusal when the per-address or total limit is reached and no idle
 * one can be evicted, then spawns serve. serve feeds the bytes read so far to takeRequest until a
 * "GET /sub/?..." request names a round, and subscribe then sends that round's first state. Every
 * checkSeconds, check pushes a round's state again to each subscriber whenever its JSON differs
 * from the last one sent. All writes pass through one outbox per connection. A refusal sends one
 * error chunk, half-closes once the outbox drains, and closes after a linger.
 */
#include "services/lottery_push_server.h"

#include <chrono>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "platform/base/codec.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "services/core/server_thread.h"
#include "services/lottery_rounds.h"

namespace services {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// How long a refused or ending connection may still send before it is closed.
constexpr double kLotteryPushLingerSeconds = 1.0;

// A connection is held by shared_ptr so completion handlers and the serve coroutine keep it alive
// after it leaves the list. Its deadline timer first bounds the wait for a subscription, then the
// linger after a refusal.
struct LotteryPushConnection {
  LotteryPushConnection(tcp::socket s, std::string address)
      : socket(std::move(s)), address(std::move(address)), deadline(socket.get_executor()) {}
  tcp::socket socket;
  std::string address;
  asio::steady_timer deadline;
  // Since when it has waited for its request, or, subscribed, been caught up with what it was
  // sent (a reader that has fallen behind stays idle since it was last caught up).
  std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
  // Set only by subscribe once a valid request named an existing round; from then on, incoming
  // bytes only count as trailing data.
  bool subscribed = false;
  bool closing = false;  // refused: the last chunk goes out, then the connection ends
  // Checked by close, send and writeNext, so a closed connection is never shut down twice or
  // written to again.
  bool closed = false;
  int refuseOnStart = 0;  // an error code when the connection may not stay
  // 503 set by acceptLoop when no room could be made; serve then refuses at once instead of arming
  // the subscribe timeout.
  long long round = 0;
  // The last state JSON sent; check compares against it so an unchanged state is not pushed again.
  std::string lastState;
  // Per-connection chunk counter, so a connection's first chunk carries id 1, its second id 2, and
  // so on.
  std::uint64_t nextId = 1;
  std::deque<std::string> outbox;
  // Total size of the chunks still in the outbox, including the one being written. It drops only
  // when a write completes.
  std::size_t backlog = 0;
  // True while an async_write is outstanding, which keeps one write at a time and the chunks in
  // order.
  bool writing = false;
};
using LotteryPushConnectionPtr = std::shared_ptr<LotteryPushConnection>;

// Frames one message, e.g. "id: 1\r\n{...}\r\n\r\n", and advances the counter, so ids follow send
// order.
std::string lotteryPushChunk(LotteryPushConnection& connection, const std::string& json) {
  return "id: " + std::to_string(connection.nextId++) + "\r\n" + json + "\r\n\r\n";
}

// The replace handler puts a replacement character in place of invalid UTF-8 in a string (a stage,
// say) instead of throwing.
std::string lotteryPushJson(const nlohmann::json& message) {
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The round a subscription query names, or nullopt when it names none.
std::optional<long long> lotteryPushRoundOf(const std::string& query) {
  // Every &-separated pair must contain '=', decode and have a new key, else nothing is
  // subscribed. An empty query yields one empty pair with no '=' and fails.
  // "topic=lottery&channel=42" gives 42; "round=7&x=1" gives nullopt.
  std::map<std::string, std::string> fields;
  std::vector<std::string> pairs;
  for (std::size_t from = 0;;) {
    auto at = query.find('&', from);
    pairs.push_back(query.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  for (const auto& pair : pairs) {
    auto equals = pair.find('=');
    if (equals == std::string::npos) return std::nullopt;
    auto key = base::codec::percentDecode(pair.substr(0, equals));
    auto value = base::codec::percentDecode(pair.substr(equals + 1));
    if (!key || !value || !fields.emplace(*key, *value).second) return std::nullopt;
  }
  std::string id;
  if (fields.size() == 1 && fields.count("round")) {
    id = fields["round"];
  } else if (fields.size() == 2 && fields["topic"] == "lottery" && fields.count("channel")) {
    id = fields["channel"];
  } else {
    return std::nullopt;
  }
  // Digits only, with no sign and at most 18 of them, so stoll cannot throw or overflow.
  if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(id);
}

}  // namespace

struct LotteryPushServer::Impl {
  Impl(Context& context, const LotteryPushLimits& limits) : context(context), limits(limits) {}

  Context& context;
  LotteryPushLimits limits;
  // A concurrency hint of one: the context is run by the single thread started in start.
  asio::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  asio::steady_timer ticker{ioc};
  std::thread thread;
  std::string host;
  unsigned short port = 0;
  // Lets stop run its work once; a later call returns at once.
  std::atomic<bool> stopped{false};
  // Atomic because openConnections reads it from other threads. Only the io thread changes it.
  std::atomic<int> open{0};
  // The io thread's own.
  std::list<LotteryPushConnectionPtr> connections;
  // Live connections per remote address; serve erases an entry when its count falls to zero.
  std::map<std::string, int> perAddress;

  asio::awaitable<void> acceptLoop();
  asio::awaitable<void> serve(LotteryPushConnectionPtr connection);
  void takeRequest(const LotteryPushConnectionPtr& connection, const std::string& request);
  void subscribe(const LotteryPushConnectionPtr& connection, long long round);
  void send(const LotteryPushConnectionPtr& connection, std::string chunk);
  void writeNext(const LotteryPushConnectionPtr& connection);
  void refuse(const LotteryPushConnectionPtr& connection, int code, const std::string& message);
  void close(const LotteryPushConnectionPtr& connection);
  void closeAfter(const LotteryPushConnectionPtr& connection, double seconds);
  // Closes the connection idle longest (of `address` when given) for a newcomer; false when
  // every one is already leaving.
  bool makeRoom(const std::string* address);
  void check();
  void scheduleTick();
  static std::string stateJson(const LotteryRoundState& round);
};

// The pushed message doubles as check's comparison key, so any change of state, stage or winners
// produces one new push.
std::string LotteryPushServer::Impl::stateJson(const LotteryRoundState& round) {
  return lotteryPushJson({{"type", "lottery_status"},
                          {"round", round.id},
                          {"stage", round.stage},
                          {"lottery_status", std::to_string(round.state)},
                          {"winners", round.winners}});
}

// A reader whose backlog would pass kLargestBacklog is closed and the chunk dropped, which bounds
// the memory each connection holds.
void LotteryPushServer::Impl::send(const LotteryPushConnectionPtr& connection, std::string chunk) {
  if (connection->closed) return;
  if (connection->backlog + chunk.size() > kLargestBacklog) {
    // The client reads nothing: it is not kept waiting for.
    close(connection);
    return;
  }
  connection->backlog += chunk.size();
  connection->outbox.push_back(std::move(chunk));
  if (!connection->writing) writeNext(connection);
}

// When the outbox is empty, writing stops. A closing connection is then half-closed, so the client
// sees the end only after the last chunk. Each completed write pops its chunk and resets since
// once everything is out.
void LotteryPushServer::Impl::writeNext(const LotteryPushConnectionPtr& connection) {
  if (connection->closed) return;
  if (connection->outbox.empty()) {
    connection->writing = false;
    if (connection->closing) {
      error_code ignored;
      connection->socket.shutdown(tcp::socket::shutdown_send, ignored);
    }
    return;
  }
  connection->writing = true;
  asio::async_write(connection->socket, asio::buffer(connection->outbox.front()),
                    [this, connection](const error_code& ec, std::size_t) {
                      if (ec) {
                        close(connection);
                        return;
                      }
                      connection->backlog -= connection->outbox.front().size();
                      connection->outbox.pop_front();
                      if (connection->outbox.empty()) connection->since = std::chrono::steady_clock::now();
                      writeNext(connection);
                    });
}

// Cancelling the deadline keeps a pending linger or timeout handler from acting. Closing the
// socket fails serve's pending read, and serve's cleanup then removes the connection from the list
// and the counts.
void LotteryPushServer::Impl::close(const LotteryPushConnectionPtr& connection) {
  if (connection->closed) return;
  connection->closed = true;
  error_code ignored;
  connection->deadline.cancel();
  connection->socket.shutdown(tcp::socket::shutdown_both, ignored);
  connection->socket.close(ignored);
}

// Re-arming the timer cancels a wait still pending on it, so the subscribe timeout is replaced by
// this close.
void LotteryPushServer::Impl::closeAfter(const LotteryPushConnectionPtr& connection, double seconds) {
  connection->deadline.expires_after(
      std::chrono::duration_cast<asio::steady_timer::duration>(std::chrono::duration<double>(seconds)));
  connection->deadline.async_wait([this, connection](const error_code& ec) {
    if (!ec) close(connection);
  });
}

// Only the first refusal counts. The error chunk is queued before closing is set, so writeNext
// sends it and then half-closes. If the backlog is full, send closes the connection outright
// instead.
void LotteryPushServer::Impl::refuse(const LotteryPushConnectionPtr& connection, int code, const std::string& message) {
  if (connection->closing || connection->closed) return;
  base::log::info("kestrel-services", "lottery-push refused " + connection->address + ": " + std::to_string(code));
  send(connection, lotteryPushChunk(*connection, lotteryPushJson({{"type", "error"}, {"code", code}, {"msg", message}})));
  connection->closing = true;
  if (!connection->writing) writeNext(connection);
  // What the client still sends is read and dropped until it closes, so the refusal reaches it.
  closeAfter(connection, kLotteryPushLingerSeconds);
}

// lotteryRoundState may draw an ended round's winners, so subscribing can settle results.
// Cancelling the deadline ends the subscribe timeout.
void LotteryPushServer::Impl::subscribe(const LotteryPushConnectionPtr& connection, long long round) {
  auto state = lotteryRoundState(context, round);
  if (!state) {
    refuse(connection, 404, "没有这一轮抽奖");
    return;
  }
  connection->subscribed = true;
  connection->since = std::chrono::steady_clock::now();
  connection->round = round;
  connection->deadline.cancel();
  connection->lastState = stateJson(*state);
  send(connection, lotteryPushChunk(*connection, connection->lastState));
}

// A request so far: refused when a line or the whole is too long, not UTF-8 or no
// subscription; a subscription once its header block is whole.
void LotteryPushServer::Impl::takeRequest(const LotteryPushConnectionPtr& connection, const std::string& request) {
  auto end = request.find("\r\n\r\n");
  std::string header = end == std::string::npos ? request : request.substr(0, end);
  for (std::size_t from = 0;;) {
    auto at = header.find("\r\n", from);
    std::size_t length = (at == std::string::npos ? header.size() : at) - from;
    if (length > kLongestLine) return refuse(connection, 431, "请求的行过长");
    if (at == std::string::npos) break;
    from = at + 2;
  }
  if (end == std::string::npos) {
    if (request.size() > kLargestRequest) refuse(connection, 431, "请求过长");
    return;
  }
  // Measures the header plus its blank line. Bytes after it are checked separately as trailing
  // data.
  if (end + 4 > kLargestRequest) return refuse(connection, 431, "请求过长");
  if (!base::text::isValidUTF8(header)) return refuse(connection, 400, "请求不是 UTF-8 文本");
  std::string line = header.substr(0, header.find("\r\n"));
  constexpr std::string_view kPrefix = "GET /sub/?";
  std::optional<long long> round;
  // Accepts exactly "GET /sub/?<query> HTTP/1.1" or HTTP/1.0. "GET /sub/?round=7 HTTP/1.1" passes
  // "round=7". The size test keeps the substr length from wrapping.
  for (std::string_view version : {" HTTP/1.1", " HTTP/1.0"}) {
    if (line.size() >= kPrefix.size() + version.size() && line.starts_with(kPrefix) && line.ends_with(version)) {
      round = lotteryPushRoundOf(line.substr(kPrefix.size(), line.size() - kPrefix.size() - version.size()));
    }
  }
  if (!round) return refuse(connection, 400, "订阅请求格式错误");
  subscribe(connection, *round);
  // Bytes that arrived in the same reads after the blank line count toward kMostTrailingBytes at
  // once.
  if (connection->subscribed && request.size() - (end + 4) > kMostTrailingBytes) {
    refuse(connection, 413, "订阅后发送的数据过多");
  }
}

// The cleanup after the loop is the only place a connection leaves the list and the open and
// per-address counts drop. It runs once the read fails or finds the connection closed.
asio::awaitable<void> LotteryPushServer::Impl::serve(LotteryPushConnectionPtr connection) {
  if (connection->refuseOnStart) {
    refuse(connection, connection->refuseOnStart, "连接过多，请稍后再试");
  } else {
    connection->deadline.expires_after(std::chrono::duration_cast<asio::steady_timer::duration>(
        std::chrono::duration<double>(limits.subscribeSeconds)));
    connection->deadline.async_wait([this, connection](const error_code& ec) {
      if (!ec && !connection->subscribed) refuse(connection, 408, "订阅超时");
    });
  }
  std::string request;
  std::size_t trailing = 0;
  char bytes[1024];
  for (;;) {
    error_code ec;
    std::size_t got =
        co_await connection->socket.async_read_some(asio::buffer(bytes), asio::redirect_error(asio::use_awaitable, ec));
    if (ec || connection->closed) break;
    // While closing, reads are kept up but dropped, so the client's further data does not reset
    // the connection before the refusal arrives.
    if (connection->closing) continue;
    if (connection->subscribed) {
      trailing += got;
      if (trailing > kMostTrailingBytes) refuse(connection, 413, "订阅后发送的数据过多");
      continue;
    }
    request.append(bytes, got);
    takeRequest(connection, request);
    // Starts the trailing count from the bytes that followed the header in this request.
    if (connection->subscribed) trailing = request.size() - (request.find("\r\n\r\n") + 4);
  }
  close(connection);
  for (auto it = connections.begin(); it != connections.end(); ++it) {
    if (*it == connection) {
      connections.erase(it);
      break;
    }
  }
  if (auto count = perAddress.find(connection->address); count != perAddress.end() && --count->second <= 0) {
    perAddress.erase(count);
  }
  --open;
}

// Idle means since: waiting for a request, or caught up with what was sent, so a stalled reader
// counts as idle from its last catch-up.
bool LotteryPushServer::Impl::makeRoom(const std::string* address) {
  LotteryPushConnectionPtr oldest;
  for (auto& connection : connections) {
    if (connection->closing || connection->closed || (address && connection->address != *address)) continue;
    if (!oldest || connection->since < oldest->since) oldest = connection;
  }
  if (!oldest) return false;
  close(oldest);
  return true;
}

// On any error other than a closed acceptor, it pauses 50 ms and tries again rather than spinning.
asio::awaitable<void> LotteryPushServer::Impl::acceptLoop() {
  for (;;) {
    error_code ec;
    tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
      // Out of descriptors or a client gone at once: wait a little, then accept again.
      asio::steady_timer pause(ioc, std::chrono::milliseconds(50));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    keepFromChildren(socket.native_handle());
    error_code ignored;
    tcp::endpoint remote = socket.remote_endpoint(ignored);
    // A peer already gone is dropped; the socket closes as it goes out of scope.
    if (ignored) continue;
    socket.set_option(tcp::no_delay(true), ignored);
    auto connection = std::make_shared<LotteryPushConnection>(std::move(socket), remote.address().to_string());
    // With perAddress at 2, a third connection from one address evicts that address's longest-idle
    // one; otherwise the total limit evicts globally. The newcomer is counted even when refused,
    // and an evicted one stays counted until its serve ends, so counts can briefly pass the
    // limits.
    int& fromAddress = perAddress[connection->address];
    if (fromAddress >= limits.perAddress ? !makeRoom(&connection->address)
                                         : open.load() >= limits.connections && !makeRoom(nullptr)) {
      connection->refuseOnStart = 503;
    }
    ++fromAddress;
    ++open;
    connections.push_back(connection);
    asio::co_spawn(ioc, serve(connection), [](std::exception_ptr failure) {
      if (failure) base::log::error("kestrel-services", "lottery-push connection failed");
    });
  }
}

// Iterates a copy of the list and asks the store once per round per pass. A round gone from the
// store refuses its subscribers with 404.
void LotteryPushServer::Impl::check() {
  std::map<long long, std::optional<LotteryRoundState>> rounds;
  for (auto& connection : std::list<LotteryPushConnectionPtr>(connections)) {
    if (!connection->subscribed || connection->closing || connection->closed) continue;
    auto it = rounds.find(connection->round);
    if (it == rounds.end()) it = rounds.emplace(connection->round, lotteryRoundState(context, connection->round)).first;
    if (!it->second) {
      refuse(connection, 404, "没有这一轮抽奖");
      continue;
    }
    std::string state = stateJson(*it->second);
    if (state == connection->lastState) continue;
    connection->lastState = state;
    send(connection, lotteryPushChunk(*connection, state));
  }
}

// Each tick schedules the next, and a cancelled wait ends the chain.
void LotteryPushServer::Impl::scheduleTick() {
  ticker.expires_after(
      std::chrono::duration_cast<asio::steady_timer::duration>(std::chrono::duration<double>(limits.checkSeconds)));
  ticker.async_wait([this](const error_code& ec) {
    if (ec) return;
    check();
    scheduleTick();
  });
}

LotteryPushServer::LotteryPushServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LotteryPushServer::~LotteryPushServer() { stop(); }

// Each step runs only if the previous one succeeded. Port 0 lets the system choose, and the bound
// port is read back from the acceptor.
std::unique_ptr<LotteryPushServer> LotteryPushServer::start(Context& context, const std::string& host,
                                                            unsigned short port, const LotteryPushLimits& limits,
                                                            base::Error* error) {
  auto impl = std::make_unique<Impl>(context, limits);
  error_code ec;
  auto address = asio::ip::make_address(host, ec);
  tcp::endpoint endpoint(address, port);
  if (!ec) impl->acceptor.open(endpoint.protocol(), ec);
  if (!ec) keepFromChildren(impl->acceptor.native_handle());
  if (!ec) impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) impl->acceptor.bind(endpoint, ec);
  if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    if (error) *error = base::Error("kestrel-services.server", 1, "lottery-push: cannot listen on " + host + ": " + ec.message());
    return nullptr;
  }
  impl->host = host;
  impl->port = impl->acceptor.local_endpoint().port();
  // The Impl object stays at its address when the unique_ptr moves into the server, so the raw
  // pointer held by the coroutine and the timer remains valid.
  Impl* raw = impl.get();
  asio::co_spawn(impl->ioc, raw->acceptLoop(), [](std::exception_ptr failure) {
    if (failure) base::log::error("kestrel-services", "lottery-push accept loop failed");
  });
  raw->scheduleTick();
  impl->thread = serveOnThread(impl->ioc, "lottery-push");
  return std::unique_ptr<LotteryPushServer>(new LotteryPushServer(std::move(impl)));
}

// The io context is stopped and its thread joined before the sockets and the list are touched.
// After that, no handler runs concurrently with this cleanup.
void LotteryPushServer::stop() {
  if (!impl_ || impl_->stopped.exchange(true)) return;
  impl_->ioc.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  error_code ignored;
  impl_->acceptor.close(ignored);
  for (auto& connection : impl_->connections) connection->socket.close(ignored);
  impl_->connections.clear();
}

unsigned short LotteryPushServer::port() const { return impl_->port; }

std::string LotteryPushServer::address() const {
  std::string host = impl_->host.find(':') != std::string::npos ? "[" + impl_->host + "]" : impl_->host;
  return "tcp://" + host + ":" + std::to_string(impl_->port);
}

// Posted so that check runs on the io thread, which owns the connection list.
void LotteryPushServer::checkNow() {
  asio::post(impl_->ioc, [raw = impl_.get()] { raw->check(); });
}

int LotteryPushServer::openConnections() const { return impl_->open.load(); }

}  // namespace services
