// The chat's object store: storing 100,000 messages and reading a conversation's latest 20,
// each beside the same rows through raw SQLite in the same run.
//
// Storing: one write transaction appends 100,000 text messages (message, body, text and the
// conversation's list entry) to a stored conversation of a new store file. Its floor writes
// the same four rows per message into a file made by the store itself (the same tables and
// indexes, the same connection settings: threading, locking, journal, syncing) with prepared
// statements kept for the whole run.
// Reading: the latest 20 messages of a conversation of 100,000, each with its body and text,
// made into objects; the floor reads the same rows with one joined query into plain structs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/goals.h"
#include "kestrel/chat/data/bh_chat_objects.h"
#include "kestrel/chat/data/bh_db_manager.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"

namespace {

constexpr int kMessages = 100000;
constexpr int kLatest = 20;

bool chatBenchFolderMade = false;

std::string chatBenchFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/chat_bench.XXXXXX";
    const char* made = ::mkdtemp(pattern);
    chatBenchFolderMade = made != nullptr;
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

void chatBenchRemove(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) base::files::remove(path + suffix);
}

// The store files (some 30 MB each) go when the program ends.
void chatBenchCleanUp() {
  if (!chatBenchFolderMade) return;
  for (const char* name : {"/insert.store", "/insert_floor.store", "/read.store"}) chatBenchRemove(chatBenchFolder() + name);
  ::rmdir(chatBenchFolder().c_str());
}

// A new store at the path with one stored conversation "c".
std::pair<std::shared_ptr<store::ObjectStore>, std::shared_ptr<BHConversation>> chatBenchStore(const std::string& path) {
  chatBenchRemove(path);
  auto db = *store::ObjectStore::open(chatStoreConfiguration(path)).value;
  auto conversation = std::make_shared<BHConversation>();
  conversation->conversationId = "c";
  if (db->write([&] { return db->add(conversation); })) std::abort();
  return {db, conversation};
}

std::string chatBenchText(int i) { return "message number " + std::to_string(i) + " of the bench"; }

void chatBenchFill(store::ObjectStore& db, BHConversation& conversation, benchmark::State* state) {
  auto error = db.write([&]() -> std::optional<base::Error> {
    for (int i = 0; i < kMessages; ++i) {
      auto message = BHMessage::initWithConversationID(std::string("c"), std::string("0"), std::string("1"),
                                                       BHMessageBody::initWithText(chatBenchText(i)));
      if (auto e = conversation.messages.append(message)) return e;
    }
    return std::nullopt;
  });
  if (error && state) state->SkipWithError(error->debugDescription().c_str());
}

void BM_ChatStoreInsert(benchmark::State& state) {
  base::RunLoop::main();
  const std::string path = chatBenchFolder() + "/insert.store";
  for (auto _ : state) {
    state.PauseTiming();
    auto [db, conversation] = chatBenchStore(path);
    state.ResumeTiming();
    chatBenchFill(*db, *conversation, &state);
  }
  state.counters["messages"] = kMessages;
}
BENCHMARK(BM_ChatStoreInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

// A connection as the store opens its own (ObjectStore::open): for one thread (no per-call
// lock), the file's lock held for the connection's life, the write-ahead journal, normal
// syncing.
sqlite3* chatBenchOpen(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr,
               nullptr, nullptr);
  return db;
}

struct RawStatement {
  sqlite3_stmt* handle = nullptr;
  RawStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &handle, nullptr); }
  ~RawStatement() { sqlite3_finalize(handle); }
  void done() {
    sqlite3_step(handle);
    sqlite3_reset(handle);
  }
};

void BM_ChatStoreInsertFloor(benchmark::State& state) {
  const std::string path = chatBenchFolder() + "/insert_floor.store";
  for (auto _ : state) {
    state.PauseTiming();
    chatBenchStore(path);  // the same tables and indexes, with the conversation (key 1)
    sqlite3* db = chatBenchOpen(path);
    state.ResumeTiming();
    {
      RawStatement text(db, "INSERT INTO BHTextMessageBody (text) VALUES (?)");
      RawStatement body(db,
                        "INSERT INTO BHMessageBody (type, textBody, voiceBody, imageBody, locationBody, videoBody) "
                        "VALUES (1, ?, NULL, NULL, NULL, NULL)");
      RawStatement message(db,
                           "INSERT INTO BHMessage (messageId, conversationId, direction, \"from\", \"to\", timestamp, "
                           "chatType, status, isReadAcked, isDeliverAcked, isRead, body) "
                           "VALUES (NULL, ?, 0, ?, ?, ?, 0, 0, 0, 0, 0, ?)");
      RawStatement link(db, "INSERT INTO BHConversation__messages (owner, pos, target) VALUES (1, ?, ?)");
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      for (int i = 0; i < kMessages; ++i) {
        std::string t = chatBenchText(i);
        sqlite3_bind_text(text.handle, 1, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        text.done();
        sqlite3_bind_int64(body.handle, 1, sqlite3_last_insert_rowid(db));
        body.done();
        sqlite3_bind_text(message.handle, 1, "c", 1, SQLITE_STATIC);
        sqlite3_bind_text(message.handle, 2, "0", 1, SQLITE_STATIC);
        sqlite3_bind_text(message.handle, 3, "1", 1, SQLITE_STATIC);
        sqlite3_bind_int64(message.handle, 4, 1700000000000LL + i);
        sqlite3_bind_int64(message.handle, 5, sqlite3_last_insert_rowid(db));
        message.done();
        sqlite3_bind_int64(link.handle, 1, i);
        sqlite3_bind_int64(link.handle, 2, sqlite3_last_insert_rowid(db));
        link.done();
      }
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.counters["messages"] = kMessages;
}
BENCHMARK(BM_ChatStoreInsertFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// One filled store for both reads.
const std::string& chatBenchFilledPath() {
  static const std::string path = [] {
    std::string p = chatBenchFolder() + "/read.store";
    auto [db, conversation] = chatBenchStore(p);
    chatBenchFill(*db, *conversation, nullptr);
    return p;
  }();
  return path;
}

void BM_ChatStoreLatest20(benchmark::State& state) {
  base::RunLoop::main();
  auto db = *store::ObjectStore::open(chatStoreConfiguration(chatBenchFilledPath())).value;
  auto conversation = db->objects<BHConversation>().first();
  std::size_t sink = 0;
  for (auto _ : state) {
    auto size = conversation->messages.size();
    auto latest = conversation->messages.range(size - kLatest, kLatest);
    for (const auto& message : latest) sink += message->body->textBody->text->size() + message->timestamp;
    if (latest.size() != kLatest) state.SkipWithError("missing messages");
  }
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ChatStoreLatest20)->Unit(benchmark::kMicrosecond);

void BM_ChatStoreLatest20Floor(benchmark::State& state) {
  chatBenchFilledPath();
  sqlite3* db = chatBenchOpen(chatBenchFilledPath());
  struct Row {
    std::int64_t key, timestamp, bodyKey, textKey;
    std::optional<std::string> conversationId, from, to, text;
    int direction, type;
  };
  {
    RawStatement latest(db,
                        "SELECT M._key, M.conversationId, M.direction, M.\"from\", M.\"to\", M.timestamp, B._key, B.type, "
                        "X._key, X.text FROM BHConversation__messages AS L JOIN BHMessage AS M ON M._key = L.target "
                        "JOIN BHMessageBody AS B ON B._key = M.body JOIN BHTextMessageBody AS X ON X._key = B.textBody "
                        "WHERE L.owner = ? ORDER BY L.pos DESC LIMIT ?");
    auto text = [&](int column) -> std::optional<std::string> {
      auto p = reinterpret_cast<const char*>(sqlite3_column_text(latest.handle, column));
      if (!p) return std::nullopt;
      return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(latest.handle, column)));
    };
    std::size_t sink = 0;
    for (auto _ : state) {
      std::vector<std::shared_ptr<Row>> rows;
      sqlite3_bind_int64(latest.handle, 1, 1);
      sqlite3_bind_int(latest.handle, 2, kLatest);
      while (sqlite3_step(latest.handle) == SQLITE_ROW) {
        auto row = std::make_shared<Row>();
        row->key = sqlite3_column_int64(latest.handle, 0);
        row->conversationId = text(1);
        row->direction = sqlite3_column_int(latest.handle, 2);
        row->from = text(3);
        row->to = text(4);
        row->timestamp = sqlite3_column_int64(latest.handle, 5);
        row->bodyKey = sqlite3_column_int64(latest.handle, 6);
        row->type = sqlite3_column_int(latest.handle, 7);
        row->textKey = sqlite3_column_int64(latest.handle, 8);
        row->text = text(9);
        rows.push_back(std::move(row));
      }
      sqlite3_reset(latest.handle);
      for (const auto& row : rows) sink += row->text->size() + row->timestamp;
      if (rows.size() != kLatest) state.SkipWithError("missing rows");
    }
    benchmark::DoNotOptimize(sink);
  }
  sqlite3_close(db);
}
BENCHMARK(BM_ChatStoreLatest20Floor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  int status = bench::runWithGoals(argc, argv,
                             {{"storing 100,000 chat messages", "BM_ChatStoreInsert/iterations:3",
                               "BM_ChatStoreInsertFloor/iterations:3", 1.5},
                              {"a conversation's latest 20 messages", "BM_ChatStoreLatest20", "BM_ChatStoreLatest20Floor", 1.5}});
  chatBenchCleanUp();
  return status;
}
