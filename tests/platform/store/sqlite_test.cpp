/*
 * Checks the SQLite store at two levels: Database, which runs work off the caller and answers
 * through completion callbacks, and SqliteConnection, whose calls return their result or error
 * directly. The fixture's await turns a callback-style call into a plain return value by spinning
 * the main run loop until the completion fires, and it also records whether that completion ran on
 * the main thread. Tests cover schema creation and in-place column additions, parameter binding,
 * name checks, error codes, nested transaction rollback and replies on a queue the caller
 * supplies.
 */
#include "platform/store/sqlite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>

#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/store/database.h"
#include "tests/support/fixture.h"

namespace {

using store::Blob;
using store::Database;
using store::SqlColumn;
using store::SqliteConnection;
using store::SqlRow;
using store::SqlValue;

class SqliteTest : public test::KestrelTest {
 protected:
  // The database sits in a db subdirectory of the fixture's root, so every open within one test
  // reaches the same file.
  std::string path() const { return root() + "/db/test.sqlite"; }

  // Waits for a database completion on the main queue.
  template <class T>
  T await(const std::function<void(std::function<void(T)>)>& start) {
    // Captured by reference in the completion below; runUntil keeps this frame waiting until the
    // completion has stored a value.
    std::optional<T> result;
    bool onMain = false;
    start([&](T value) {
      onMain = base::RunLoop::isMainThread();
      result = std::move(value);
    });
    // Runs the main loop so that completions posted there can be delivered; a false return means
    // the wait gave up.
    EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(onMain);
    return std::move(*result);
  }
  std::optional<base::Error> awaitError(const std::function<void(Database::ErrorCompletion)>& start) {
    return await<std::optional<base::Error>>(start);
  }
  // Runs a query without parameters; a failure is reported with its description and yields an
  // empty vector, so the caller's size checks fail instead of crashing.
  std::vector<SqlRow> rows(const std::shared_ptr<Database>& db, const std::string& sql) {
    auto result = await<base::Result<std::vector<SqlRow>>>([&](auto done) { db->query(sql, {}, done); });
    EXPECT_TRUE(result) << (result.error ? result.error->localizedDescription : "");
    return result.value.value_or(std::vector<SqlRow>{});
  }
};

TEST_F(SqliteTest, UpsertsAndAddsMissingColumnsInPlace) {
  auto db = Database::open(path());
  ASSERT_FALSE(awaitError([&](auto done) {
    db->ensureTable("users", {{"id", "INTEGER", true}, {"name", "TEXT"}}, {"id"}, done);
  }));
  // Values are data, never SQL: quotes and statement breaks are stored as they are.
  const std::string hostile = "x'); DROP TABLE users; --";
  // The second upsert on id 1 replaces the name instead of adding a row, so two rows remain; id 2
  // stores a null name from nullptr.
  ASSERT_FALSE(awaitError([&](auto done) { db->upsert("users", {{"id", 1}, {"name", "first"}}, {"id"}, done); }));
  ASSERT_FALSE(awaitError([&](auto done) { db->upsert("users", {{"id", 1}, {"name", hostile}}, {"id"}, done); }));
  ASSERT_FALSE(awaitError([&](auto done) { db->upsert("users", {{"id", 2}, {"name", nullptr}}, {"id"}, done); }));
  auto before = rows(db, "SELECT id, name FROM users ORDER BY id");
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0].at("name").asText(), hostile);
  EXPECT_TRUE(before[1].at("name").isNull());
  // Resetting the pointer closes this Database before the same file is opened again below.
  db.reset();

  // A later version of the schema, opened over the old file.
  db = Database::open(path());
  ASSERT_FALSE(awaitError([&](auto done) {
    // Differs from the first schema only by the case of "NAME" and three new columns; the column
    // list checked below shows the existing "name" is kept, not duplicated, and the new columns
    // are appended in the order given.
    db->ensureTable("users",
                    {{"id", "INTEGER", true},
                     {"NAME", "TEXT"},
                     {"score", "INTEGER", true, SqlValue(0)},
                     {"note", "TEXT", false, SqlValue("it's")},
                     {"avatar", "BLOB"}},
                    {"id"}, done);
  }));
  auto columns = await<std::vector<std::string>>([&](auto done) {
    db->perform<std::vector<std::string>>(
        [](SqliteConnection& c) { return c.columns("users").value.value_or(std::vector<std::string>{}); }, done);
  });
  EXPECT_EQ(columns, (std::vector<std::string>{"id", "name", "score", "note", "avatar"}));
  ASSERT_FALSE(awaitError([&](auto done) {
    // The two-byte string is built with an explicit length so its leading NUL byte is kept in the
    // blob.
    db->upsert("users", {{"id", 2}, {"score", 7}, {"avatar", Blob{std::string("\0\1", 2)}}}, {"id"}, done);
  }));
  auto after = rows(db, "SELECT * FROM users ORDER BY id");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].at("name").asText(), hostile);
  // Row 1 predates the score and note columns, so it takes their defaults; the -1 fallback would
  // show if score were null instead of 0, and the note default keeps its quote.
  EXPECT_EQ(after[0].at("score").asInteger(-1), 0);
  EXPECT_EQ(after[0].at("note").asText(), "it's");
  EXPECT_EQ(after[1].at("score").asInteger(), 7);
  EXPECT_EQ(after[1].at("avatar"), SqlValue(Blob{std::string("\0\1", 2)}));

  struct stat info{};
  ASSERT_EQ(::stat(path().c_str(), &info), 0);
  // Only the permission bits are compared: the file must be readable and writable by its owner
  // alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SqliteTest, BadStatementsGiveErrorsNotCrashes) {
  // Used directly, so every call below returns at once with an optional error that is empty on
  // success.
  SqliteConnection db;
  ASSERT_FALSE(db.open(path()));
  ASSERT_FALSE(db.execute("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL)"));
  struct Case {
    const char* name;
    std::function<std::optional<base::Error>()> run;
    long code;
  };
  // Each case pairs a failing call with the code expected in the SQLite domain; the last three
  // carry statement breaks in a table name, a column name and a column type, and are rejected as
  // bad names.
  std::vector<Case> cases = {
      {"syntax", [&] { return db.execute("SELEC nothing"); }, 1},
      {"unknown table", [&] { return db.query("SELECT * FROM missing").error; }, 1},
      {"too few parameters", [&] { return db.execute("INSERT INTO t VALUES (?, ?)", {1}); }, 25},
      {"unbound script", [&] { return db.execute("INSERT INTO t VALUES (?, 'a')"); }, 25},
      {"two statements with parameters", [&] { return db.execute("SELECT ?; DROP TABLE t", {1}); }, 21},
      {"constraint", [&] { return db.execute("INSERT INTO t VALUES (?, ?)", {1, nullptr}); }, 19},
      {"bad table name", [&] { return db.upsert("t; DROP TABLE t", {{"k", 1}}, {"k"}); }, store::kSqliteErrorBadName},
      {"bad column name", [&] { return db.upsert("t", {{"v) --", "x"}}, {}); }, store::kSqliteErrorBadName},
      {"bad column type", [&] { return db.ensureTable("u", {{"a", "TEXT); DROP TABLE t; --"}}); },
       store::kSqliteErrorBadName},
  };
  for (const auto& c : cases) {
    auto error = c.run();
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->domain, store::kSqliteErrorDomain) << c.name;
    EXPECT_EQ(error->code, c.code) << c.name << ": " << error->localizedDescription;
  }
  // The table still has both columns after every case, so none of the DROP TABLE fragments above
  // ran.
  EXPECT_TRUE(db.columns("t").value->size() == 2);

  // A file that is not a database, and a path below a file.
  ASSERT_TRUE(base::files::writeAtomic(root() + "/junk.sqlite", std::string(4096, 'x')));
  SqliteConnection junk;
  // open returns an optional error, so true here means opening failed.
  EXPECT_TRUE(junk.open(root() + "/junk.sqlite"));
  // The path treats a regular file as a directory; open still hands back a Database, and the
  // failure only appears when a statement runs.
  auto broken = Database::open(root() + "/junk.sqlite/inner.sqlite");
  auto error = awaitError([&](auto done) { broken->execute("SELECT 1", {}, done); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, store::kSqliteErrorDomain);
}

TEST_F(SqliteTest, TransactionsRollBackWhatFailed) {
  auto db = Database::open(path());
  ASSERT_FALSE(awaitError([&](auto done) { db->execute("CREATE TABLE t (k INTEGER PRIMARY KEY)", {}, done); }));
  auto error = awaitError([&](auto done) {
    // The closure runs inside an outer transaction; returning an error from it rolls all of it
    // back.
    db->transaction(
        [](SqliteConnection& c) -> std::optional<base::Error> {
          if (auto e = c.execute("INSERT INTO t VALUES (?)", {1})) return e;
          // A failing inner transaction undoes only its own work.
          auto inner = c.transaction([&]() -> std::optional<base::Error> {
            if (auto e = c.execute("INSERT INTO t VALUES (?)", {2})) return e;
            return c.execute("INSERT INTO t VALUES (?)", {1});
          });
          EXPECT_TRUE(inner);
          auto count = c.query("SELECT count(*) AS n FROM t");
          EXPECT_EQ(count.value->at(0).at("n").asInteger(), 1);
          // Fails the outer transaction on purpose; its error reaches the completion with its
          // description intact, and the empty table afterwards shows the first insert was undone
          // too.
          return base::Error("test", 1, "give up");
        },
        done);
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription, "give up");
  EXPECT_TRUE(rows(db, "SELECT * FROM t").empty());
}

TEST_F(SqliteTest, RepliesOnTheCallersQueue) {
  auto db = Database::open(path());
  auto queue = base::Queue::serial("caller");
  // Atomics, because the completion writes them on the caller queue's thread instead of this one.
  std::atomic<bool> onQueue{false}, done{false};
  db->query("SELECT 1 AS one", {},
            [&](base::Result<std::vector<SqlRow>> result) {
              onQueue = queue->isCurrent() && result && result.value->at(0).at("one").asInteger() == 1;
              done = true;
            },
            queue);
  // Drains the database first so the completion has been posted, then the queue so it has run.
  db->waitIdle();
  queue->waitIdle();
  EXPECT_TRUE(done);
  EXPECT_TRUE(onQueue);
}

}  // namespace
