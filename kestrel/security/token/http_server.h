#pragma once
// HTTPServer: a small HTTP server on the loopback interface, through which the token
// library learns the default user agent of its own HTTP client (DefaultUserAgent). It
// listens on 127.0.0.1 only, serves its connections from one background thread and
// answers every complete request header with the first registered handler that accepts it.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/error.h"

class HTTPServer;

// The base of the server's response handlers: it answers 501 Not Implemented.
class HTTPResponseHandler : public std::enable_shared_from_this<HTTPResponseHandler> {
 public:
  using HeaderFields = std::map<std::string, std::string>;

  // One registered kind of handler.
  struct HandlerClass {
    std::string name;
    int priority = 0;
    std::function<bool(const std::string& method, const std::string& url, const HeaderFields& headers)> canHandle;
    std::function<std::shared_ptr<HTTPResponseHandler>()> make;
  };

  virtual ~HTTPResponseHandler();

  static int priority() { return 0; }
  // Inserts a kind before the first registered kind whose priority is not higher.
  static void registerHandler(const HandlerClass& handlerClass);
  static bool canHandleRequest(const std::string& method, const std::string& url, const HeaderFields& headers);
  // The first registered kind that accepts the request, or nothing.
  static std::optional<HandlerClass> handlerClassForRequest(const std::string& method, const std::string& url,
                                                            const HeaderFields& headers);
  // A new handler for a complete request header.
  static std::shared_ptr<HTTPResponseHandler> handlerForRequest(const std::string& method, const std::string& url,
                                                                const HeaderFields& headers, int fileHandle,
                                                                const std::shared_ptr<HTTPServer>& server);
  // Registers the base handler and the library's own handlers (once per process).
  static void registerBuiltinHandlers();

  // Writes the answer (the base class: 501).
  virtual void startResponse();
  // Ends the answer: closes the connection and lets go of the server.
  void endResponse();

  const std::string& requestMethod() const { return method_; }
  const std::string& url() const { return url_; }
  const HeaderFields& headerFields() const { return headers_; }
  // A header value by name, whatever its case.
  std::optional<std::string> headerField(const std::string& name) const;

 protected:
  // Asks the server to close this handler (which ends the answer).
  void finishResponse();
  // Writes the whole reply; a failure to write is ignored.
  void writeResponse(int status, const std::string& reason, const HeaderFields& headers, const std::string& body);

 private:
  friend class HTTPServer;
  std::string method_;
  std::string url_;
  HeaderFields headers_;
  int fileHandle_ = -1;
  std::weak_ptr<HTTPServer> server_;
  bool ended_ = false;
};

// Answers with the request's own "User-Agent" as plain text.
class UserAgentResponse : public HTTPResponseHandler {
 public:
  static constexpr const char* kName = "UserAgentResponse";
  void startResponse() override;
};

class HTTPServer : public std::enable_shared_from_this<HTTPServer> {
 public:
  enum State { Idle = 0, Starting = 1, Running = 2, Stopping = 3 };
  static constexpr const char* kErrorDomain = "HTTPServerError";
  static constexpr const char* kStateChangedNotification = "ServerNotificationStateChanged";
  // Longest request header accepted; a longer one closes the connection.
  static constexpr size_t kMaxHeaderBytes = 16 * 1024;

  static std::shared_ptr<HTTPServer> sharedHTTPServer();
  ~HTTPServer();

  // Opens the socket on 127.0.0.1 and the configured port (setting
  // "token.user_agent_port", 8080 by default; 0 picks a free port) and starts serving.
  void start();
  // Stops serving, closes every connection and the socket.
  void stop();

  int state() const { return state_.load(); }
  // Sets the state from outside; a change posts kStateChangedNotification.
  void setState(int state);
  std::optional<base::Error> lastError() const;
  // Records an error and stops the server.
  void setLastError(const base::Error& error);
  // The port being listened on (0 when idle).
  int port() const { return port_.load(); }

  void closeHandler(const std::shared_ptr<HTTPResponseHandler>& handler);
  void stopReceivingForFileHandle(int fileHandle, bool close);

 private:
  struct Connection {
    int fd = -1;
    std::string request;
  };
  void serve();
  void acceptConnection();
  void readConnection(Connection& connection, bool& drop);
  void answer(int fd, const std::string& header);

  std::atomic<int> state_{Idle};
  std::atomic<int> port_{0};
  mutable std::mutex mutex_;
  std::optional<base::Error> lastError_;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::thread thread_;
  std::vector<Connection> incoming_;
  std::vector<std::shared_ptr<HTTPResponseHandler>> handlers_;
};
