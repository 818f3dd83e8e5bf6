/*
 * Runs every database operation as a block on one serial queue that alone touches the SQLite
 * connection, and hands each result back through reply on the given queue or the main run loop.
 * The open is the first block queued, so every later block sees its outcome in the shared Core's
 * openError and reports that error instead of using the connection. Blocks capture the Core rather
 * than the Database, which keeps the connection alive while queued work drains after the Database
 * is gone.
 */
#include "platform/store/database.h"

#include "platform/base/run_loop.h"

namespace store {

// Shared by the Database and every queued block; its fields are read and written only inside
// blocks on the worker queue.
struct Database::Core {
  SqliteConnection connection;
  std::optional<base::Error> openError;
};

Database::Database(std::string path, std::shared_ptr<Core> core)
    : path_(std::move(path)), core_(std::move(core)), queue_(base::Queue::serial("store.database")) {}

Database::~Database() {
  // The blocks hold the core, not the database, so the queue is never dropped by its own
  // worker; closing waits for the work already queued.
  auto core = core_;
  queue_->async([core] { core->connection.close(); });
  queue_.reset();
}

std::shared_ptr<Database> Database::open(const std::string& path, ErrorCompletion completion, ReplyQueue replyQueue) {
  // Built with new because the constructor is private, which make_shared cannot reach.
  std::shared_ptr<Database> database(new Database(path, std::make_shared<Core>()));
  auto core = database->core_;
  database->queue_->async([core, path, completion = std::move(completion), replyQueue]() mutable {
    // Stored before any other block runs, since this is the first block on the serial queue.
    core->openError = core->connection.open(path, 0600);
    // The error is copied into the reply block, so the completion never reads Core from the reply
    // queue's thread.
    if (completion) reply(replyQueue, [completion = std::move(completion), error = core->openError] { completion(error); });
  });
  return database;
}

void Database::reply(const ReplyQueue& queue, std::function<void()> block) {
  if (queue) {
    queue->async(std::move(block));
  } else {
    base::RunLoop::main().async(std::move(block));
  }
}

void Database::run(std::function<void(SqliteConnection&)> work) {
  auto core = core_;
  queue_->async([core, work = std::move(work)] { work(core->connection); });
}

void Database::waitIdle() { queue_->waitIdle(); }

void Database::execute(const std::string& sql, SqlParams params, ErrorCompletion completion, ReplyQueue replyQueue) {
  auto core = core_;
  perform<std::optional<base::Error>>(
      [core, sql, params = std::move(params)](SqliteConnection& db) -> std::optional<base::Error> {
        // Each operation repeats this check: after a failed open the connection cannot be used,
        // and the open error is the answer.
        if (core->openError) return core->openError;
        return db.execute(sql, params);
      },
      std::move(completion), std::move(replyQueue));
}

void Database::query(const std::string& sql, SqlParams params, RowsCompletion completion, ReplyQueue replyQueue) {
  auto core = core_;
  perform<base::Result<std::vector<SqlRow>>>(
      [core, sql, params = std::move(params)](SqliteConnection& db) {
        if (core->openError) return base::Result<std::vector<SqlRow>>::failure(*core->openError);
        return db.query(sql, params);
      },
      std::move(completion), std::move(replyQueue));
}

void Database::upsert(const std::string& table, SqlRow values, std::vector<std::string> conflictColumns,
                      ErrorCompletion completion, ReplyQueue replyQueue) {
  // Upserts go through transaction, so they get the same open check and the rollback on error.
  transaction(
      [table, values = std::move(values), conflictColumns = std::move(conflictColumns)](SqliteConnection& db) {
        return db.upsert(table, values, conflictColumns);
      },
      std::move(completion), std::move(replyQueue));
}

void Database::ensureTable(const std::string& table, std::vector<SqlColumn> columns, std::vector<std::string> primaryKey,
                           ErrorCompletion completion, ReplyQueue replyQueue) {
  transaction(
      [table, columns = std::move(columns), primaryKey = std::move(primaryKey)](SqliteConnection& db) {
        return db.ensureTable(table, columns, primaryKey);
      },
      std::move(completion), std::move(replyQueue));
}

void Database::transaction(std::function<std::optional<base::Error>(SqliteConnection&)> body,
                           ErrorCompletion completion, ReplyQueue replyQueue) {
  auto core = core_;
  perform<std::optional<base::Error>>(
      [core, body = std::move(body)](SqliteConnection& db) -> std::optional<base::Error> {
        if (core->openError) return core->openError;
        // An empty body succeeds without starting a transaction.
        if (!body) return std::nullopt;
        // Capturing by reference is enough because db.transaction runs the body before this block
        // returns.
        return db.transaction([&] { return body(db); });
      },
      std::move(completion), std::move(replyQueue));
}

}  // namespace store
