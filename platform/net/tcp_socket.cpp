// The only file that sees Boost.Asio's TCP sockets.
#include "platform/net/tcp_socket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <deque>
#include <thread>

#include "platform/base/run_loop.h"
#include "platform/net/internal/asio_errors.h"
#include "platform/net/reachability.h"

namespace net {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// One report from the I/O thread to the main queue; for Connected, data holds the host and tag
// holds the port, and for Read, data holds the bytes read.
struct Event {
  enum Kind { Connected, Wrote, Read, Disconnected } kind;
  explicit Event(Kind kind) : kind(kind) {}
  long tag = 0;
  std::string data;
  std::optional<base::Error> error;
};

struct Operation {
  std::string data;  // to write
  double timeout = TCPSocket::kNoTimeout;
  long tag = 0;
};

// Converts seconds to the timer's clock, for example 1.5 to one and a half seconds.
std::chrono::steady_clock::duration seconds(double value) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(value));
}

}  // namespace

// Friend of TCPSocket, so deliver can reach its private state from the main queue.
struct TCPSocketAccess {
  static void deliver(TCPSocket& socket, const TCPSocket::Impl* from, const Event& event);
};

// Lives on its own thread; reports to the main queue.
struct TCPSocket::Impl : std::enable_shared_from_this<TCPSocket::Impl> {
  asio::io_context io;
  // Keeps the thread waiting for reads and writes asked for later.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  tcp::resolver resolver{io};
  tcp::socket socket{io};
  asio::steady_timer connectTimer{io};
  asio::steady_timer readTimer{io};
  asio::steady_timer writeTimer{io};
  // Queued reads and writes; they are touched on the I/O thread, and reading and writing keep at
  // most one of each in flight.
  std::deque<Operation> reads;
  std::deque<Operation> writes;
  bool reading = false;
  bool writing = false;
  bool connected = false;
  bool done = false;
  // Shared by every read; each result is copied into its Event before the next read starts.
  std::array<char, 65536> buffer{};
  std::weak_ptr<TCPSocket> owner;
  std::string label;  // "host:port", for errors
  std::thread thread;

  // Holds the socket only weakly and passes this Impl's address, so deliver can tell a replaced
  // connection's reports apart.
  void post(Event event) {
    base::RunLoop::main().async([owner = owner, from = this, event = std::move(event)] {
      if (auto socket = owner.lock()) TCPSocketAccess::deliver(*socket, from, event);
    });
  }

  // Runs once. Dropping the work guard lets io.run() return after the cancelled handlers drain,
  // closing the socket aborts any pending read or write, and a single Disconnected report is
  // posted.
  void end(std::optional<base::Error> error) {
    if (done) return;
    done = true;
    work.reset();
    boost::system::error_code ignored;
    resolver.cancel();
    connectTimer.cancel();
    readTimer.cancel();
    writeTimer.cancel();
    socket.close(ignored);
    Event event(Event::Disconnected);
    event.error = std::move(error);
    post(std::move(event));
  }

  void fail(const boost::system::error_code& ec) {
    // The peer closing the connection is an ordinary end.
    if (ec == asio::error::eof) return end(std::nullopt);
    end(internal::errorFromAsio(ec, label));
  }

  // A negative time-out arms nothing. A cancelled wait comes back with an error code and is
  // ignored; only a real expiry ends the connection with kErrorTimedOut.
  void arm(asio::steady_timer& timer, double timeout) {
    if (timeout < 0) return;
    timer.expires_after(seconds(timeout));
    timer.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (!ec) self->end(makeError(kErrorTimedOut, self->label));
    });
  }

  void start(const std::string& host, std::uint16_t port, double timeout) {
    auto self = shared_from_this();
    // One timer covers both the resolve and the connect.
    arm(connectTimer, timeout);
    resolver.async_resolve(host, std::to_string(port), [self, host, port](boost::system::error_code ec,
                                                                          tcp::resolver::results_type results) {
      if (self->done) return;
      if (ec) return self->fail(ec);
      asio::async_connect(self->socket, results, [self, host, port](boost::system::error_code ec, const tcp::endpoint&) {
        if (self->done) return;
        if (ec) return self->fail(ec);
        self->connectTimer.cancel();
        self->connected = true;
        Event event(Event::Connected);
        event.data = host;
        event.tag = port;
        self->post(std::move(event));
        // Reads and writes queued while connecting start now.
        self->pumpReads();
        self->pumpWrites();
      });
    });
  }

  void pumpReads() {
    if (!connected || done || reading || reads.empty()) return;
    reading = true;
    // Each read is one async_read_some of up to the buffer's 65536 bytes, so a delegate may get a
    // message in several pieces.
    Operation op = reads.front();
    reads.pop_front();
    arm(readTimer, op.timeout);
    socket.async_read_some(asio::buffer(buffer), [self = shared_from_this(), tag = op.tag](boost::system::error_code ec,
                                                                                        std::size_t length) {
      self->reading = false;
      self->readTimer.cancel();
      if (self->done) return;
      if (ec) return self->fail(ec);
      Event event(Event::Read);
      event.tag = tag;
      event.data.assign(self->buffer.data(), length);
      self->post(std::move(event));
      self->pumpReads();
    });
  }

  void pumpWrites() {
    if (!connected || done || writing || writes.empty()) return;
    writing = true;
    // Held in a shared_ptr so the bytes stay alive until async_write, which writes all of them,
    // completes.
    auto op = std::make_shared<Operation>(std::move(writes.front()));
    writes.pop_front();
    arm(writeTimer, op->timeout);
    asio::async_write(socket, asio::buffer(op->data), [self = shared_from_this(), op](boost::system::error_code ec, std::size_t) {
      self->writing = false;
      self->writeTimer.cancel();
      if (self->done) return;
      if (ec) return self->fail(ec);
      Event event(Event::Wrote);
      event.tag = op->tag;
      self->post(std::move(event));
      self->pumpWrites();
    });
  }

  // Closes like end() but posts no Disconnected report; the closing runs on the I/O thread,
  // alongside the handlers that use the same members.
  void shutdown() {
    auto close = [](Impl& impl) {
      impl.done = true;
      impl.work.reset();
      boost::system::error_code ignored;
      impl.resolver.cancel();
      impl.connectTimer.cancel();
      impl.readTimer.cancel();
      impl.writeTimer.cancel();
      impl.socket.close(ignored);
    };
    // Without a running thread nothing would ever run a posted handler, and the handler's
    // reference to this object would keep it alive for good.
    if (!thread.joinable()) return close(*this);
    asio::post(io, [self = shared_from_this(), close] { close(*self); });
  }

  void join() {
    if (!thread.joinable()) return;
    // A thread can't join itself; when this runs on the I/O thread, the thread is detached
    // instead.
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
      // A shutdown posted after the thread had run out of work (a connection that had ended
      // by itself) never ran: run it now, or its reference to this object would keep it,
      // its descriptors and the resolver's thread for good.
      io.restart();
      io.poll();
    }
  }
};

void TCPSocketAccess::deliver(TCPSocket& socket, const TCPSocket::Impl* from, const Event& event) {
  // Reports of a connection that was given up or replaced are dropped.
  if (socket.impl_.get() != from || socket.ended_) return;
  auto delegate = socket.delegate_.lock();
  switch (event.kind) {
    case Event::Connected:
      socket.connecting_ = false;
      socket.connected_ = true;
      if (delegate) delegate->socketDidConnect(socket, event.data, static_cast<std::uint16_t>(event.tag));
      break;
    case Event::Wrote:
      if (delegate) delegate->socketDidWrite(socket, event.tag);
      break;
    case Event::Read:
      if (delegate) delegate->socketDidRead(socket, event.data, event.tag);
      break;
    case Event::Disconnected:
      socket.connecting_ = false;
      socket.connected_ = false;
      // Marks the socket ended, so any report still queued for this Impl is dropped.
      socket.ended_ = true;
      if (delegate) delegate->socketDidDisconnect(socket, event.error);
      break;
  }
}

std::shared_ptr<TCPSocket> TCPSocket::create() { return std::shared_ptr<TCPSocket>(new TCPSocket()); }

// Closes the connection and, unless this runs on the I/O thread itself, waits for that thread to
// finish.
TCPSocket::~TCPSocket() {
  if (impl_) {
    impl_->shutdown();
    impl_->join();
  }
}

bool TCPSocket::connect(const std::string& host, std::uint16_t port, double timeout, base::Error* error) {
  if (connecting_ || connected_) {
    if (error) *error = makeError(kErrorUnknown, {}, {}, "套接字已连接或正在连接。");
    return false;
  }
  // A socket that has ended is reused by replacing its Impl; the old one is closed and its thread
  // joined first.
  if (impl_) {
    impl_->shutdown();
    impl_->join();
  }
  impl_ = std::make_shared<Impl>();
  impl_->owner = weak_from_this();
  impl_->label = host + ":" + std::to_string(port);
  connecting_ = true;
  // Cleared so that reports from the new Impl are delivered.
  ended_ = false;
  // With reachability forced to not reachable, no thread is started: connect still returns true,
  // and the delegate hears of the failure on the main queue.
  if (Reachability::forcedStatus() == ReachabilityStatus::NotReachable) {
    Event event(Event::Disconnected);
    event.error = makeError(kErrorNotConnectedToInternet, impl_->label);
    impl_->post(std::move(event));
    return true;
  }
  impl_->start(host, port, timeout);
  // Started after start() has queued the resolve; the thread holds the Impl, so the Impl lives
  // until io.run() returns.
  impl_->thread = std::thread([impl = impl_] { impl->io.run(); });
  return true;
}

void TCPSocket::write(const std::string& data, double timeout, long tag) {
  if (!impl_ || ended_) return;
  // The queues belong to the I/O thread, so the operation is posted there; a write that arrives
  // after the connection ended is dropped.
  asio::post(impl_->io, [impl = impl_, op = Operation{data, timeout, tag}]() mutable {
    if (impl->done) return;
    impl->writes.push_back(std::move(op));
    impl->pumpWrites();
  });
}

void TCPSocket::read(double timeout, long tag) {
  if (!impl_ || ended_) return;
  asio::post(impl_->io, [impl = impl_, op = Operation{{}, timeout, tag}]() mutable {
    if (impl->done) return;
    impl->reads.push_back(std::move(op));
    impl->pumpReads();
  });
}

void TCPSocket::disconnect() {
  if (!impl_ || ended_) return;
  // Calls shutdown rather than end, so the Impl reports nothing; with ended_ set, any report
  // already queued is dropped too.
  impl_->shutdown();
  bool wasActive = connecting_ || connected_;
  connecting_ = false;
  connected_ = false;
  ended_ = true;
  // A socket that was neither connecting nor connected reports nothing.
  if (!wasActive) return;
  std::weak_ptr<TCPSocket> weak = weak_from_this();
  base::RunLoop::main().async([weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto delegate = self->delegate_.lock()) delegate->socketDidDisconnect(*self, std::nullopt);
  });
}

}  // namespace net
