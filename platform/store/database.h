#pragma once
// An SQLite database owned by a worker thread. Every call queues its work on the
// database's serial queue, where the connection lives, and hands the result back on the
// caller's queue: the main queue unless a reply queue is given. Completions run once.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/queue.h"
#include "platform/store/sqlite.h"

namespace store {

class Database {
 public:
  using ErrorCompletion = std::function<void(std::optional<base::Error>)>;
  using RowsCompletion = std::function<void(base::Result<std::vector<SqlRow>>)>;
  using ReplyQueue = std::shared_ptr<base::Queue>;  // nullptr: the main queue

  // Opens (creating when missing, 0600) the file on the worker thread. When the open
  // fails, the completion and every later call report that error.
  static std::shared_ptr<Database> open(const std::string& path, ErrorCompletion completion = {},
                                        ReplyQueue replyQueue = nullptr);
  // Waits for the queued work and closes the connection.
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& path() const { return path_; }

  void execute(const std::string& sql, SqlParams params, ErrorCompletion completion = {}, ReplyQueue replyQueue = nullptr);
  void query(const std::string& sql, SqlParams params, RowsCompletion completion, ReplyQueue replyQueue = nullptr);
  void upsert(const std::string& table, SqlRow values, std::vector<std::string> conflictColumns,
              ErrorCompletion completion = {}, ReplyQueue replyQueue = nullptr);
  // Creates the table or adds the columns it lacks (SqliteConnection::ensureTable).
  void ensureTable(const std::string& table, std::vector<SqlColumn> columns, std::vector<std::string> primaryKey = {},
                   ErrorCompletion completion = {}, ReplyQueue replyQueue = nullptr);
  // Runs the body with the connection inside one transaction; an error from the body
  // rolls it back and is reported.
  void transaction(std::function<std::optional<base::Error>(SqliteConnection&)> body, ErrorCompletion completion = {},
                   ReplyQueue replyQueue = nullptr);

  // Any work with the connection on the worker thread; its result comes back on the reply
  // queue. The connection must not escape the work.
  template <class T>
  void perform(std::function<T(SqliteConnection&)> work, std::function<void(T)> completion,
               ReplyQueue replyQueue = nullptr) {
    run([work = std::move(work), completion = std::move(completion), replyQueue](SqliteConnection& db) mutable {
      auto result = std::make_shared<T>(work(db));
      if (completion) reply(replyQueue, [completion = std::move(completion), result] { completion(std::move(*result)); });
    });
  }

  // Blocks until the work queued so far has run; its replies may still be queued.
  void waitIdle();

 private:
  struct Core;
  Database(std::string path, std::shared_ptr<Core> core);
  void run(std::function<void(SqliteConnection&)> work);
  static void reply(const ReplyQueue& queue, std::function<void()> block);

  std::string path_;
  std::shared_ptr<Core> core_;
  std::shared_ptr<base::Queue> queue_;
};

}  // namespace store
