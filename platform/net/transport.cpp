// The only file that sees libcurl.
#include "platform/net/transport.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/queue.h"
#include "platform/base/reply_scope.h"
#include "platform/base/sandbox.h"
#include "platform/net/errors.h"
#include "platform/net/internal/request_cache.h"
#include "platform/net/reachability.h"
#include "platform/net/url.h"

namespace net {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Per-transfer state. The engine's maps share it with libcurl's callbacks, which reach it through
// the raw pointer given as CURLOPT_PRIVATE and as callback data. The shared_ptr in Core's running
// map keeps that pointer valid until finish() has removed the easy handle.
struct Task {
  std::uint64_t id = 0;
  Request request;
  TransferHandlers handlers;
  std::string caFile;
  // An error known before libcurl is touched: reachability forced off, or a cache-policy failure.
  // begin() then finishes the task with it and creates no handle.
  std::optional<base::Error> setupError;

  CURL* easy = nullptr;
  // Owned here and freed in finish(). libcurl reads it while sending, so it must live as long as
  // the easy handle.
  curl_slist* headerList = nullptr;
  // libcurl writes its readable failure text here. run() logs it only when the first byte is
  // non-zero.
  char errorBuffer[CURL_ERROR_SIZE] = {0};

  std::vector<std::pair<std::string, std::string>> headLines;  // of the latest reply head
  // Filled at most once, by deliverResponse() from headLines. statusCode stays 0 if no head ever
  // arrived.
  Response response;
  bool responseDelivered = false;
  std::string body;
  // Refreshed by each header line, each body piece and each progress change. run() measures the
  // idle timeout from it.
  SteadyClock::time_point lastActivity = SteadyClock::now();
  // The values last reported, so that onProgress() reports only changes.
  TransferProgress progress;
};

// The configured CA file's certificates with the system's, so a peer is accepted when either
// vouches for it. Read once per version of the file: reading the system's bundle takes
// milliseconds, and curl makes a TLS context for every new connection.
X509_STORE* trustStoreWithSystem(const std::string& caFile) {
  // One cached store per CA path, with the modification date and the size it was read at. A change
  // in either makes the next call read the file again.
  struct Kept {
    double modified = 0;
    std::uint64_t size = 0;
    X509_STORE* store = nullptr;
  };
  struct TrustStores {
    std::mutex mutex;
    std::map<std::string, Kept> kept;
    // A transfer set up before may still hand an older store to its context: it stays.
    std::vector<X509_STORE*> retired;
  };
  // Never destroyed, so the stores stay reachable to the end: the network thread may still set
  // up a connection, and hand a store to its TLS context, while the process exits.
  static auto* stores = new TrustStores;
  double modified = base::files::modificationDate(caFile);
  std::uint64_t size = base::files::size(caFile);
  std::lock_guard lock(stores->mutex);
  Kept& entry = stores->kept[caFile];
  // The same version of the file returns the kept store without reading anything.
  if (entry.store && entry.modified == modified && entry.size == size) return entry.store;
  X509_STORE* store = X509_STORE_new();
  // nullptr then reaches CURLOPT_SSL_CTX_DATA, and useTrustStore leaves the context as curl built
  // it from CURLOPT_CAINFO.
  if (!store) return nullptr;
  if (X509_STORE_load_file(store, caFile.c_str()) != 1) {
    base::log::warning("net", "cannot read the CA file " + caFile + "; using the system store only");
  }
  // Added whether or not the file loaded, so a bad CA file still leaves the system's certificates
  // in the store.
  X509_STORE_set_default_paths(store);
  // The replaced store is kept, not freed.
  if (entry.store) stores->retired.push_back(entry.store);
  entry = Kept{modified, size, store};
  return store;
}

// libcurl calls this for each new TLS context, with the store from CURLOPT_SSL_CTX_DATA. set1
// takes its own reference, so the context and the kept map each hold one. Returning CURLE_OK lets
// the handshake go on.
CURLcode useTrustStore(CURL*, void* sslContext, void* store) {
  if (store) SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

// Codes not listed here, including TLS codes outside the list, become kErrorUnknown.
long mapCurlError(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return kErrorTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT: return kErrorCannotConnectToHost;
    case CURLE_URL_MALFORMAT: return kErrorBadURL;
    case CURLE_UNSUPPORTED_PROTOCOL: return kErrorUnsupportedURL;
    case CURLE_PEER_FAILED_VERIFICATION: return kErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED: return kErrorSecureConnectionFailed;
    case CURLE_TOO_MANY_REDIRECTS: return kErrorTooManyRedirects;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return kErrorNetworkConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY: return kErrorBadServerResponse;
    default: return kErrorUnknown;
  }
}

// Header callback: libcurl passes one head line at a time, with its line ending. Example:
// "Content-Type:  text/html\r\n" becomes the pair ("Content-Type", "text/html"). The blank line
// that closes a head is dropped.
size_t onHeader(char* buffer, size_t size, size_t count, void* user) {
  auto* task = static_cast<Task*>(user);
  size_t length = size * count;
  std::string line(buffer, length);
  task->lastActivity = SteadyClock::now();
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // Clearing at each status line keeps only the head of the reply now arriving, so redirect heads
  // never reach deliverResponse.
  if (line.rfind("HTTP/", 0) == 0) {
    // A new reply head (after a redirect or an interim 1xx reply).
    task->headLines.clear();
  } else if (!line.empty()) {
    if ((line[0] == ' ' || line[0] == '\t') && !task->headLines.empty()) {
      // A folded continuation of the previous field.
      task->headLines.back().second += " " + line.substr(line.find_first_not_of(" \t"));
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      task->headLines.emplace_back(line.substr(0, colon), value);
    }
  }
  // Returning anything but the full length makes libcurl abort the transfer.
  return length;
}

// Publishes the head once, either at the first body byte (onData) or at the end (finish). This way
// a reply without a body, such as HEAD or 204, still reaches the response handler.
void deliverResponse(Task& task) {
  if (task.responseDelivered) return;
  long status = 0;
  curl_easy_getinfo(task.easy, CURLINFO_RESPONSE_CODE, &status);
  // Status 0 means no head has arrived yet. responseDelivered stays false, so a later call can
  // still deliver.
  if (status == 0) return;
  char* effective = nullptr;
  curl_easy_getinfo(task.easy, CURLINFO_EFFECTIVE_URL, &effective);
  task.response.statusCode = status;
  // After redirects, the effective address is the last one followed.
  task.response.url = effective ? effective : task.request.url;
  for (const auto& [name, value] : task.headLines) task.response.headers.add(name, value);
  task.responseDelivered = true;
  if (task.handlers.response) task.handlers.response(task.response);
}

// Body callback on the worker thread. It delivers the head first, so handlers.response always
// comes before the first data call.
size_t onData(char* buffer, size_t size, size_t count, void* user) {
  auto* task = static_cast<Task*>(user);
  size_t length = size * count;
  task->lastActivity = SteadyClock::now();
  deliverResponse(*task);
  if (task->handlers.keepBody) task->body.append(buffer, length);
  if (task->handlers.data) task->handlers.data(std::string_view(buffer, length));
  return length;
}

// libcurl calls this often, including when nothing has moved.
int onProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto* task = static_cast<Task*>(user);
  TransferProgress now = task->progress;
  now.sent = uploaded;
  now.sendTotal = static_cast<std::int64_t>(task->request.body.size());
  now.received = downloaded;
  // libcurl reports 0 when the length is unknown; that becomes the -1 that TransferProgress
  // documents.
  now.receiveTotal = downloadTotal > 0 ? downloadTotal : -1;
  // Only real change counts as activity. Repeated calls during a stall leave lastActivity alone,
  // so the idle timeout in run() can still expire.
  if (now.sent != task->progress.sent || now.received != task->progress.received ||
      now.receiveTotal != task->progress.receiveTotal) {
    task->lastActivity = SteadyClock::now();
    task->progress = now;
    if (task->handlers.progress) task->handlers.progress(now);
  }
  return 0;
}

// Applies the request to the task's easy handle. It returns an error for an address that is not an
// absolute http or https address, and for a header that would break a line. Every pointer handed
// to libcurl points into the task, which outlives the handle.
std::optional<base::Error> configure(Task& task) {
  const Request& request = task.request;
  auto url = URL::parse(base::Config::currentAddress(request.url));
  if (!url || !url->isAbsolute() || !url->hasAuthority || url->host.empty()) {
    return makeError(kErrorBadURL, request.url);
  }
  if (url->scheme != "http" && url->scheme != "https") return makeError(kErrorUnsupportedURL, request.url);
  CURL* e = task.easy;
  std::string address = url->string();
  // The parsed address replaces the request's, so error messages and the fallback in
  // deliverResponse use the text libcurl fetched.
  task.request.url = address;
  curl_easy_setopt(e, CURLOPT_URL, task.request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, &task);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, task.errorBuffer);
  // Both the first request and every redirect are limited to http and https, matching the scheme
  // check above.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  // Keeps libcurl from using signals, which is required when it runs in a multithreaded program.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // With a CA file, curl still gets CURLOPT_CAINFO. The context callback then replaces the
  // context's store with the cached store holding both the file's and the system's certificates.
  if (!task.caFile.empty()) {
    curl_easy_setopt(e, CURLOPT_CAINFO, task.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, useTrustStore);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, trustStoreWithSystem(task.caFile));
  }
  // Converts seconds to milliseconds with a floor of 1 ms: 30 s gives 30000, while 0 or a negative
  // interval gives 1. This bounds only the connect phase; run() uses the same interval as an idle
  // limit.
  long timeoutMs = static_cast<long>(std::max(0.001, request.timeoutInterval) * 1000);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);

  const std::string& method = request.method;
  // Example: "DELETE" with an empty body sends no body, while "PUT" always sends one, even of size
  // 0. GET and HEAD never send a body.
  bool sendsBody = !request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
  if (method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    // POST needs no custom verb, because CURLOPT_POST sets it. Other verbs keep their own name
    // while the body is still sent.
    if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (sendsBody && method != "GET" && method != "HEAD") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS data, so this points into task.request.body, which lives as
    // long as the task.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, task.request.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(task.request.body.size()));
  }

  for (const auto& [name, value] : request.headers.entries()) {
    // Header names and values may not break the request's lines.
    if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
      return makeError(kErrorBadURL, request.url, {}, "请求含有无效的头字段。");
    }
    // libcurl drops a header written as "Name:" with nothing after it. An empty value is therefore
    // written "Name;", which libcurl sends as "Name:" with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    task.headerList = curl_slist_append(task.headerList, line.c_str());
  }
  if (sendsBody && !request.headers.has("Content-Type")) {
    // A "Content-Type:" with no value removes the form content type that libcurl adds for POST.
    task.headerList = curl_slist_append(task.headerList, "Content-Type:");
  }
  // Removes libcurl's "Expect: 100-continue" header, so the body goes out without waiting for an
  // interim reply.
  task.headerList = curl_slist_append(task.headerList, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, task.headerList);

  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &task);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &task);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &task);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  return std::nullopt;
}

// The state the worker thread shares with the engine; kept alive by the thread.
class Core {
 public:
  Core() { multi_ = curl_multi_init(); }

  // Can be called from any thread. The worker thread configures the task on its next turn.
  void add(std::shared_ptr<Task> task) {
    {
      std::lock_guard lock(mutex_);
      adds_.push_back(std::move(task));
    }
    // curl_multi_wakeup is the only multi call made from other threads; it ends a pending
    // curl_multi_poll early.
    curl_multi_wakeup(multi_);
  }

  // An id that is no longer running is ignored by run().
  void cancel(std::uint64_t id) {
    {
      std::lock_guard lock(mutex_);
      cancels_.push_back(id);
    }
    curl_multi_wakeup(multi_);
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
  }

  // The worker loop takes the queued adds, cancels and stop flag under the lock, then works
  // without it. Handlers therefore never run while mutex_ is held during this loop.
  void run() {
    for (;;) {
      std::deque<std::shared_ptr<Task>> adds;
      std::vector<std::uint64_t> cancels;
      bool stopping;
      {
        std::lock_guard lock(mutex_);
        adds.swap(adds_);
        cancels.swap(cancels_);
        stopping = stopping_;
      }
      // Adds are handled before cancels, so a cancel queued right after its add finds the task
      // running.
      for (auto& task : adds) begin(std::move(task));
      for (auto id : cancels) {
        if (auto it = running_.find(id); it != running_.end()) {
          finish(it->second, makeError(kErrorCancelled, it->second->request.url));
        }
      }
      // Checked after this turn's adds and cancels, so any tasks added this turn are begun and
      // then cancelled below.
      if (stopping) break;

      int active = 0;
      curl_multi_perform(multi_, &active);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Task* raw = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        CURLcode result = message->data.result;
        if (!raw) continue;
        auto it = running_.find(raw->id);
        // A handle already finished, by cancel or timeout, is skipped.
        if (it == running_.end()) continue;
        std::optional<base::Error> error;
        // Only libcurl failures count as errors; any HTTP status completes without one.
        if (result != CURLE_OK) {
          error = makeError(mapCurlError(result), raw->request.url);
          if (raw->errorBuffer[0]) base::log::debug("net", std::string("transfer failed: ") + raw->errorBuffer);
        }
        finish(it->second, std::move(error));
      }

      // Each transfer may stay silent for its timeoutInterval, counted from lastActivity. The poll
      // waits for the nearest deadline plus 1 ms, at most 1 s. Example: interval 5 s and last
      // activity 4.2 s ago gives a deadline in 800 ms, so the poll waits 801 ms.
      auto now = SteadyClock::now();
      auto wait = std::chrono::milliseconds(1000);
      std::vector<std::shared_ptr<Task>> expired;
      for (auto& [id, task] : running_) {
        auto limit = std::chrono::duration_cast<SteadyClock::duration>(
            std::chrono::duration<double>(std::max(0.001, task->request.timeoutInterval)));
        auto deadline = task->lastActivity + limit;
        if (deadline <= now) {
          expired.push_back(task);
        } else {
          wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                    std::chrono::milliseconds(1));
        }
      }
      // Expired tasks are collected first, because finish() erases from running_ and running_
      // cannot change while the loop above iterates it.
      for (auto& task : expired) finish(task, makeError(kErrorTimedOut, task->request.url));
      // After timeouts the loop starts its next turn at once, without polling.
      if (!expired.empty()) continue;
      // Sleeps until socket activity, a wakeup from add, cancel or stop, or the nearest deadline.
      curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
    // Shutting down: every transfer still running ends as cancelled.
    std::vector<std::shared_ptr<Task>> rest;
    for (auto& [id, task] : running_) rest.push_back(task);
    for (auto& task : rest) finish(task, makeError(kErrorCancelled, task->request.url));
    {
      std::lock_guard lock(mutex_);
      // Tasks queued but never begun get their cancellation here. complete runs with mutex_ held,
      // so it must not call add, cancel or stop on this Core.
      for (auto& task : adds_) {
        if (task->handlers.complete) task->handlers.complete(Response{}, {}, makeError(kErrorCancelled, task->request.url));
      }
      adds_.clear();
    }
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
  }

 private:
  // Every task enters running_, even when setup failed, so finish() handles both paths alike.
  // Setting lastActivity here starts the idle timer.
  void begin(std::shared_ptr<Task> task) {
    std::optional<base::Error> error = task->setupError;
    if (!error) {
      task->easy = curl_easy_init();
      if (!task->easy) {
        error = makeError(kErrorUnknown, task->request.url);
      } else {
        error = configure(*task);
      }
    }
    task->lastActivity = SteadyClock::now();
    running_[task->id] = task;
    if (error) {
      finish(task, std::move(error));
      return;
    }
    curl_multi_add_handle(multi_, task->easy);
  }

  // The single exit for a task. Erasing first means later messages, cancels or timeouts for the
  // same id find nothing, so complete runs once.
  void finish(std::shared_ptr<Task> task, std::optional<base::Error> error) {
    running_.erase(task->id);
    if (task->easy) {
      // Delivers a head that arrived without a body before the handle goes. A cancelled transfer
      // reports no head.
      if (!error || error->code != kErrorCancelled) deliverResponse(*task);
      curl_multi_remove_handle(multi_, task->easy);
      curl_easy_cleanup(task->easy);
      task->easy = nullptr;
    }
    if (task->headerList) {
      curl_slist_free_all(task->headerList);
      task->headerList = nullptr;
    }
    auto complete = std::move(task->handlers.complete);
    // Resetting the handlers releases what they capture, even if other references keep the Task
    // alive.
    task->handlers = TransferHandlers{};
    if (complete) complete(task->response, std::move(task->body), std::move(error));
  }

  // Guards adds_, cancels_ and stopping_, the only fields other threads touch.
  std::mutex mutex_;
  std::deque<std::shared_ptr<Task>> adds_;
  std::vector<std::uint64_t> cancels_;
  bool stopping_ = false;
  CURLM* multi_ = nullptr;
  std::map<std::uint64_t, std::shared_ptr<Task>> running_;  // worker thread only
};

// The worker thread holds its own shared_ptr to Core, so Core lives until run() returns, even
// after a detach.
class Engine {
 public:
  Engine() : core_(std::make_shared<Core>()) {
    thread_ = std::thread([core = core_] { core->run(); });
  }
  ~Engine() {
    core_->stop();
    // When the engine is destroyed on its own worker thread, joining would wait on itself, so the
    // thread is detached and ends after stop.
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else if (thread_.joinable()) {
      thread_.join();
    }
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const std::shared_ptr<Core>& core() const { return core_; }
  // Atomic because transfers start from any thread; the first id is 1.
  std::uint64_t nextId() { return ++lastId_; }

 private:
  std::shared_ptr<Core> core_;
  std::thread thread_;
  std::atomic<std::uint64_t> lastId_{0};
};

base::SingletonSlot<Engine>& engineSlot() {
  // Finished transfers are handed to the global queue from the engine's thread. The queue is made
  // before the slot, so at exit the slot (whose engine joins its thread) goes first: a transfer that
  // finishes while the process ends never posts to a queue that is gone.
  static const bool queueMadeFirst = (base::Queue::global(), true);
  // libcurl and OpenSSL start before the slot as well: OpenSSL frees its process-wide state at
  // exit, and a worker thread still running then would leave its own state (its error queue)
  // behind. Started first, they end after the slot has joined the thread.
  static const bool libraryStartedFirst = (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK);
  static base::SingletonSlot<Engine> slot;
  (void)queueMadeFirst;
  (void)libraryStartedFirst;
  return slot;
}

std::atomic<int>& transferCount() {
  static std::atomic<int> count{0};
  return count;
}

// The caller's handle holds Core only weakly. A handle kept past the engine's end does not keep
// Core alive, and cancel() then does nothing.
class TransferHandle : public Transfer {
 public:
  TransferHandle(std::weak_ptr<Core> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}
  void cancel() override {
    if (auto core = core_.lock()) core->cancel(id_);
  }

 private:
  std::weak_ptr<Core> core_;
  std::uint64_t id_;
};

std::string defaultUserAgent() {
  const auto& bundle = base::Sandbox::bundleInfo();
  return bundle.bundleName + "/" + bundle.shortVersion;
}

}  // namespace

// Runs on the caller's thread: it consults the cache, builds the task and queues it. A cache
// answer returns its own Transfer without touching the engine. Any other failure reaches complete
// on the worker thread.
std::shared_ptr<Transfer> startTransfer(Request request, TransferHandlers handlers) {
  internal::CachePlan plan = internal::applyCachePolicy(request, handlers);
  if (plan.answered) return plan.answered;
  auto engine = engineSlot().get();
  auto task = std::make_shared<Task>();
  task->id = engine->nextId();
  if (!request.headers.has("User-Agent")) request.headers.set("User-Agent", defaultUserAgent());
  std::string caFile = base::Config::caFile();
  if (!caFile.empty()) {
    // A configured but missing file logs a warning and falls back to the system store only.
    if (base::files::exists(caFile)) {
      task->caFile = caFile;
    } else {
      base::log::warning("net", "the configured CA file " + caFile + " does not exist; using the system store only");
    }
  }
  if (Reachability::forcedStatus() == ReachabilityStatus::NotReachable) {
    task->setupError = makeError(kErrorNotConnectedToInternet, request.url);
  }
  // A cache failure replaces the reachability error.
  if (plan.failure) task->setupError = plan.failure;
  task->request = std::move(request);
  task->handlers = std::move(handlers);
  // Counted until its completion has run, whichever way it ends.
  ++transferCount();
  // Both finish() and the shutdown path call this wrapper, so the count drops only after the
  // caller's completion returns.
  task->handlers.complete = [complete = std::move(task->handlers.complete)](
                                const Response& response, std::string body, std::optional<base::Error> error) {
    if (complete) complete(response, std::move(body), std::move(error));
    --transferCount();
  };
  std::uint64_t id = task->id;
  engine->core()->add(std::move(task));
  return std::make_shared<TransferHandle>(engine->core(), id);
}

int transfersInFlight() { return transferCount().load(); }

std::shared_ptr<Transfer> sendRawRequest(Request request, std::function<void(const RawReply&)> completion) {
  TransferHandlers handlers;
  // The reply runs inside the scope of the code that sent it.
  handlers.complete = [completion = std::move(completion), at = base::ReplyScope::ofReply()](
                          const Response& response, std::string body, std::optional<base::Error> error) {
    // Runs on the worker thread; the completion itself runs later on the global queue.
    if (!completion) return;
    auto reply = std::make_shared<RawReply>(RawReply{response, std::move(body), std::move(error)});
    base::ReplyScope::Entered entered(at);
    base::Queue::global()->async([completion, reply] { completion(*reply); });
  };
  return startTransfer(std::move(request), std::move(handlers));
}

}  // namespace net
