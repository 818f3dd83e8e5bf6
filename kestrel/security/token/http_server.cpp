/*
 * Implements a loopback-only HTTP/1.1 responder. start opens a listening socket and a wake pipe
 * and runs serve on one thread. serve polls the pipe, the listener and each pending connection.
 * readConnection buffers bytes until a blank line ends the header, parseHeader splits it into
 * method, target and fields, and answer builds an absolute URL and picks a handler from the
 * priority-ordered registry. Each handler writes one Connection: close reply and is then closed,
 * and stop wakes the thread through the pipe, joins it and closes every handler, connection and
 * descriptor.
 */
#include "kestrel/security/token/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/base/class_registry.h"
#include "platform/base/config.h"
#include "platform/base/log.h"
#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/base/text.h"

namespace {

// A new connection beyond this many pending ones is accepted and closed at once.
constexpr size_t kMaxConnections = 32;

// Function-local statics are built on first use, which avoids static initialisation order
// problems; both registry readers and writers lock this mutex.
std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<HTTPResponseHandler::HandlerClass>& registry() {
  static std::vector<HTTPResponseHandler::HandlerClass> classes;
  return classes;
}

// Strips leading spaces and tabs and trailing spaces, tabs and CRs; an all-blank value becomes
// empty.
std::string trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Any byte of 0x80 or above rejects the whole value.
bool isASCII(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The URL comes from the request, so it is escaped before it goes into the 501 page.
std::string htmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void closeQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// A request header: the request line and the header fields. Nothing when the bytes are
// not an HTTP request.
struct ParsedHeader {
  std::string method;
  std::string target;
  HTTPResponseHandler::HeaderFields fields;
};

std::optional<ParsedHeader> parseHeader(const std::string& header) {
  ParsedHeader parsed;
  // With no CRLF, substr takes the whole header as the request line.
  size_t lineEnd = header.find("\r\n");
  std::string requestLine = header.substr(0, lineEnd);
  size_t first = requestLine.find(' ');
  size_t last = requestLine.rfind(' ');
  // At least two spaces are needed. For example, "GET / HTTP/1.1" gives method GET, target "/" and
  // version "HTTP/1.1"; the target is everything between the first and last space.
  if (first == std::string::npos || last == first) return std::nullopt;
  parsed.method = requestLine.substr(0, first);
  parsed.target = requestLine.substr(first + 1, last - first - 1);
  std::string version = requestLine.substr(last + 1);
  if (parsed.method.empty() || parsed.target.empty() || version.rfind("HTTP/", 0) != 0) return std::nullopt;
  // The method must be made only of upper-case letters, so "get" is rejected.
  if (!std::all_of(parsed.method.begin(), parsed.method.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  // Parsing resumes after the request line's CRLF. Each iteration then steps past one CRLF, and an
  // empty line ends the fields.
  size_t position = lineEnd == std::string::npos ? header.size() : lineEnd + 2;
  while (position < header.size()) {
    size_t end = header.find("\r\n", position);
    if (end == std::string::npos) end = header.size();
    std::string line = header.substr(position, end - position);
    position = end + 2;
    if (line.empty()) break;
    size_t colon = line.find(':');
    // A field line with no colon, or one starting with a colon, rejects the whole header.
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    // A repeated name keeps its last value. Names keep the client's spelling, so "Host" and "host"
    // are stored as separate entries.
    parsed.fields[line.substr(0, colon)] = trimmed(line.substr(colon + 1));
  }
  return parsed;
}

}  // namespace

// ---- Handlers ----

HTTPResponseHandler::~HTTPResponseHandler() {
  // A handler let go before it ended its answer ends it now.
  if (!ended_) closeQuietly(fileHandle_);
}

// Inserting before the first kind with lower or equal priority keeps the list ordered from high to
// low, and places a new kind ahead of earlier kinds of the same priority, so the newest wins ties.
void HTTPResponseHandler::registerHandler(const HandlerClass& handlerClass) {
  std::lock_guard lock(registryMutex());
  auto& classes = registry();
  auto position = std::find_if(classes.begin(), classes.end(),
                               [&](const HandlerClass& c) { return c.priority <= handlerClass.priority; });
  classes.insert(position, handlerClass);
}

// Both kinds have priority 0, because UserAgentResponse inherits priority(). It is registered
// second, so it lands ahead of the base kind and, since it accepts everything, answers every
// request.
void HTTPResponseHandler::registerBuiltinHandlers() {
  base::runRegistrationOnce("HTTPResponseHandler", [] {
    registerHandler({"HTTPResponseHandler", HTTPResponseHandler::priority(),
                     [](const std::string& m, const std::string& u, const HeaderFields& h) {
                       return HTTPResponseHandler::canHandleRequest(m, u, h);
                     },
                     [] { return std::make_shared<HTTPResponseHandler>(); }});
    registerHandler({UserAgentResponse::kName, UserAgentResponse::priority(),
                     [](const std::string&, const std::string&, const HeaderFields&) { return true; },
                     [] { return std::make_shared<UserAgentResponse>(); }});
  });
}

// The base kind accepts everything, so it answers 501 only when no kind ahead of it is registered.
bool HTTPResponseHandler::canHandleRequest(const std::string&, const std::string&, const HeaderFields&) {
  return true;
}

std::optional<HTTPResponseHandler::HandlerClass> HTTPResponseHandler::handlerClassForRequest(
    const std::string& method, const std::string& url, const HeaderFields& headers) {
  std::lock_guard lock(registryMutex());
  for (auto& handlerClass : registry()) {
    // A kind without canHandle is skipped rather than called.
    if (handlerClass.canHandle && handlerClass.canHandle(method, url, headers)) return handlerClass;
  }
  return std::nullopt;
}

std::shared_ptr<HTTPResponseHandler> HTTPResponseHandler::handlerForRequest(const std::string& method,
                                                                            const std::string& url,
                                                                            const HeaderFields& headers,
                                                                            int fileHandle,
                                                                            const std::shared_ptr<HTTPServer>& server) {
  auto handlerClass = handlerClassForRequest(method, url, headers);
  // Returns null when no kind matches or the matching kind has no factory; answer then closes the
  // socket.
  if (!handlerClass || !handlerClass->make) return nullptr;
  auto handler = handlerClass->make();
  handler->method_ = method;
  handler->url_ = url;
  handler->headers_ = headers;
  // The handler now owns the descriptor: endResponse or the destructor closes it.
  handler->fileHandle_ = fileHandle;
  // The server is held weakly, so a handler never keeps the server alive.
  handler->server_ = server;
  return handler;
}

std::optional<std::string> HTTPResponseHandler::headerField(const std::string& name) const {
  // A linear scan over lower-cased names, because headers_ is keyed by the client's own spelling.
  auto wanted = base::text::asciiLower(name);
  for (auto& [key, value] : headers_) {
    if (base::text::asciiLower(key) == wanted) return value;
  }
  return std::nullopt;
}

void HTTPResponseHandler::writeResponse(int status, const std::string& reason, const HeaderFields& headers,
                                        const std::string& body) {
  std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  for (auto& [name, value] : headers) reply += name + ": " + value + "\r\n";
  reply += "\r\n" + body;
  size_t sent = 0;
  while (sent < reply.size()) {
    // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE, and a short send loops for the rest.
    // The socket's 2-second send timeout bounds each call.
    ssize_t n = ::send(fileHandle_, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the peer went away: nothing more to do
    sent += static_cast<size_t>(n);
  }
}

void HTTPResponseHandler::startResponse() {
  // Content-Length is the byte size of the finished page.
  std::string page =
      "<html><head><title>501 - Not Implemented</title></head><body><h1>501 - Not Implemented</h1>"
      "<p>No handler exists to handle " + htmlEscaped(url_) + ".</p></body></html>";
  writeResponse(501, "Not Implemented",
                {{"Content-Type", "text/html"}, {"Connection", "close"}, {"Content-Length", std::to_string(page.size())}},
                page);
  finishResponse();
}

void HTTPResponseHandler::finishResponse() {
  // With a live server, the server ends the handler and removes it from its list; otherwise the
  // handler ends itself.
  if (auto server = server_.lock()) {
    server->closeHandler(shared_from_this());
  } else {
    endResponse();
  }
}

void HTTPResponseHandler::endResponse() {
  // The flag makes this run once, so the descriptor is not closed twice when both closeHandler and
  // stop reach the handler.
  if (ended_) return;
  ended_ = true;
  closeQuietly(fileHandle_);
  fileHandle_ = -1;
  server_.reset();
}

void UserAgentResponse::startResponse() {
  // A missing header gives an empty body, and a non-ASCII one is blanked rather than echoed.
  std::string agent = headerField("User-Agent").value_or("");
  if (!isASCII(agent)) agent.clear();
  writeResponse(200, "OK",
                {{"Content-Type", "text/plain"}, {"Connection", "close"}, {"Content-Length", std::to_string(agent.size())}},
                agent);
  finishResponse();
}

// ---- Server ----

std::shared_ptr<HTTPServer> HTTPServer::sharedHTTPServer() {
  static base::SingletonSlot<HTTPServer> slot;
  return slot.get();
}

HTTPServer::~HTTPServer() { stop(); }

void HTTPServer::setState(int state) {
  // exchange makes the notification fire only on a real change. start and stop assign state_
  // directly, so they never post it.
  if (state_.exchange(state) != state) {
    base::NotificationCenter::defaultCenter().post(kStateChangedNotification, weak_from_this().lock());
  }
}

std::optional<base::Error> HTTPServer::lastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

// The error is stored before stop runs, so lastError can still be read once the server is idle.
void HTTPServer::setLastError(const base::Error& error) {
  {
    std::lock_guard lock(mutex_);
    lastError_ = error;
  }
  base::log::error("HTTPServer", "HTTPServer error: " + error.debugDescription());
  stop();
}

void HTTPServer::start() {
  // Only an idle server starts; a call while Starting, Running or Stopping does nothing.
  if (state_ != Idle) return;
  HTTPResponseHandler::registerBuiltinHandlers();
  {
    std::lock_guard lock(mutex_);
    lastError_.reset();
  }
  state_ = Starting;
  // Every failure path closes the listener and records the message. setLastError then calls stop,
  // which returns the state to Idle.
  auto fail = [this](const char* name) {
    closeQuietly(listenFd_);
    listenFd_ = -1;
    setLastError(base::Error(kErrorDomain, 0, name));
  };
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return fail("Unable to create socket.");
  int yes = 1;
  if (::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0) {
    return fail("Unable to set socket options.");
  }
  // An unparsable setting keeps 8080, and a value outside 0-65535 also falls back to it; for
  // example, 70000 becomes 8080.
  long wanted = 8080;
  try {
    wanted = std::stol(base::Config::get("token.user_agent_port", "8080"));
  } catch (...) {
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(wanted < 0 || wanted > 65535 ? 8080 : wanted));
  // Loopback only: nothing outside this device may reach the server.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd_, 16) != 0) {
    return fail("Unable to bind socket to address.");
  }
  // getsockname reads back the port actually bound, which is how a setting of 0 learns its chosen
  // port.
  socklen_t length = sizeof address;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // The pipe's read end lets stop interrupt serve's blocking poll.
  if (::pipe2(wakePipe_, O_CLOEXEC) != 0) return fail("Unable to create socket.");
  // Running must be set before the thread starts, because serve loops only while the state is
  // Running.
  state_ = Running;
  thread_ = std::thread([this] { serve(); });
}

void HTTPServer::stop() {
  // Idle with no thread means there is nothing to stop. Otherwise, Stopping makes serve's loop
  // condition false.
  if (state_ == Idle && !thread_.joinable()) return;
  state_ = Stopping;
  if (wakePipe_[1] >= 0) {
    char byte = 0;
    // Writing a byte wakes poll, and serve then breaks out on the pipe event.
    [[maybe_unused]] auto n = ::write(wakePipe_[1], &byte, 1);
  }
  // Joining from the serving thread itself would never return, so a stop made on that thread skips
  // the join.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  // Each handler is ended before the list is cleared, so its descriptor is closed exactly once.
  for (auto& handler : handlers_) handler->endResponse();
  handlers_.clear();
  for (auto& connection : incoming_) closeQuietly(connection.fd);
  incoming_.clear();
  closeQuietly(listenFd_);
  listenFd_ = -1;
  for (int& fd : wakePipe_) {
    closeQuietly(fd);
    fd = -1;
  }
  port_ = 0;
  state_ = Idle;
}

void HTTPServer::closeHandler(const std::shared_ptr<HTTPResponseHandler>& handler) {
  handler->endResponse();
  // Erase-remove drops every copy of the handler from the list.
  handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end());
}

void HTTPServer::stopReceivingForFileHandle(int fileHandle, bool close) {
  auto it = std::find_if(incoming_.begin(), incoming_.end(), [&](const Connection& c) { return c.fd == fileHandle; });
  if (it == incoming_.end()) return;
  // close is false when the descriptor passes to a handler, which then owns it.
  if (close) closeQuietly(it->fd);
  incoming_.erase(it);
}

void HTTPServer::serve() {
  while (state_ == Running) {
    std::vector<pollfd> fds;
    fds.push_back({wakePipe_[0], POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    for (auto& connection : incoming_) fds.push_back({connection.fd, POLLIN, 0});
    // Blocks with no timeout until the pipe, the listener or a connection has an event, or a
    // signal interrupts it.
    int ready = ::poll(fds.data(), fds.size(), -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event on the wake pipe ends serving before any connection is read.
    if (fds[0].revents) break;
    // Read the connections first (the list may change as requests complete).
    std::vector<int> readable;
    // Index 0 is the pipe and index 1 the listener, so connections start at index 2.
    for (size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents) readable.push_back(fds[i].fd);
    }
    for (int fd : readable) {
      // Each fd is looked up again because answering an earlier connection erases entries from
      // incoming_, which invalidates iterators and references; an entry already gone is skipped.
      auto it = std::find_if(incoming_.begin(), incoming_.end(), [&](const Connection& c) { return c.fd == fd; });
      if (it == incoming_.end()) continue;
      bool drop = false;
      readConnection(*it, drop);
      if (drop) stopReceivingForFileHandle(fd, true);
    }
    // Accepting comes last, so a new connection joins the poll only on the next round.
    if (fds[1].revents & POLLIN) acceptConnection();
  }
}

void HTTPServer::acceptConnection() {
  int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  // Once 32 connections are pending, a new one is closed immediately.
  if (incoming_.size() >= kMaxConnections) {
    closeQuietly(fd);
    return;
  }
  // A 2-second send timeout bounds how long a handler's write can block on a slow peer.
  timeval timeout{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  incoming_.push_back({fd, {}});
}

void HTTPServer::readConnection(Connection& connection, bool& drop) {
  char buffer[4096];
  ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
  // EINTR and EAGAIN leave the connection pending for the next poll.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The peer closed (or failed) before a whole header came.
    drop = true;
    return;
  }
  connection.request.append(buffer, static_cast<size_t>(n));
  size_t end = connection.request.find("\r\n\r\n");
  if (end == std::string::npos) {
    // Until a full header arrives, a buffer past kMaxHeaderBytes (16 KiB) drops the connection.
    if (connection.request.size() > kMaxHeaderBytes) drop = true;
    return;
  }
  int fd = connection.fd;
  // end + 2 keeps the last field line's CRLF but not the blank line. Any bytes after the header
  // are discarded along with the buffer.
  std::string header = connection.request.substr(0, end + 2);
  // connection refers into incoming_, so fd is copied before the entry is erased. The descriptor
  // stays open for the handler.
  stopReceivingForFileHandle(fd, false);
  answer(fd, header);
}

void HTTPServer::answer(int fd, const std::string& header) {
  auto parsed = parseHeader(header);
  if (!parsed) {
    closeQuietly(fd);
    return;
  }
  // This host is used for the URL when the request has no non-empty Host field.
  std::string host = "127.0.0.1:" + std::to_string(port_.load());
  for (auto& [name, value] : parsed->fields) {
    if (base::text::asciiLower(name) == "host" && !value.empty()) host = value;
  }
  std::string url = parsed->target.rfind("http", 0) == 0 ? parsed->target : "http://" + host + parsed->target;
  auto handler = HTTPResponseHandler::handlerForRequest(parsed->method, url, parsed->fields, fd, shared_from_this());
  if (!handler) {
    closeQuietly(fd);
    return;
  }
  // The handler is kept in handlers_ while it answers, so stop can end it.
  handlers_.push_back(handler);
  handler->startResponse();
  // Handlers close themselves when they are done; one that did not is closed here.
  if (std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end()) closeHandler(handler);
}
