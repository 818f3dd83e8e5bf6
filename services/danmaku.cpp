// "danmaku" (HTTPS): the danmaku server of the videos. "danmaku/list" answers the items of
// one video, "danmaku/create" keeps a new one from a logged-in player (a UTF-8 text of 1 to
// kDanmakuLongestContent characters, at most kDanmakuPerAccount a second from one account)
// and pushes it to the video's live subscribers, "danmaku/ws/<video>" is the live channel.
// Both POSTs carry the community "_sign" (method "list" and "create"); seed items for the
// sample videos are in services/seed/danmaku.json.
//
// The live channel only pushes: the server reads nothing from a client but keeps it honest.
// A binary frame, a text that is no JSON object, a frame over kDanmakuLargestFrame or more
// than kDanmakuMostFrames frames within kDanmakuFrameWindow seconds closes the channel with
// the reason.
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "services/community_feeds.h"
#include "services/core/community_sign.h"
#include "services/core/names.h"
#include "services/core/service.h"
#include "services/core/texts.h"

namespace services {

namespace {

using nlohmann::json;

constexpr size_t kDanmakuLongestContent = 300;  // UTF-16 units, as the app counts
// New items from one account within a window of seconds.
constexpr int kDanmakuPerAccount = 2;
constexpr double kDanmakuAccountWindow = 1;
constexpr size_t kDanmakuLongestSource = 64;
constexpr size_t kDanmakuMostListed = 2000;
constexpr size_t kDanmakuLargestFrame = 4096;
constexpr size_t kDanmakuMostFrames = 20;
constexpr double kDanmakuFrameWindow = 10;

// The live subscribers of each video. Sockets are held weakly: a closed one drops out.
class DanmakuChannels {
 public:
  struct Subscriber {
    std::weak_ptr<WebSocket> socket;
    std::deque<double> frames;  // arrival times of the client's recent frames
  };

  void add(const std::string& source, const std::shared_ptr<WebSocket>& socket) {
    std::lock_guard lock(mutex_);
    subscribers_[socket.get()] = {source, Subscriber{socket, {}}};
  }
  void remove(const WebSocket* socket) {
    std::lock_guard lock(mutex_);
    subscribers_.erase(socket);
  }
  // Counts a client frame; false when the client sent too many lately.
  bool countFrame(const WebSocket* socket) {
    std::lock_guard lock(mutex_);
    auto it = subscribers_.find(socket);
    if (it == subscribers_.end()) return true;
    auto& frames = it->second.second.frames;
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    while (!frames.empty() && now - frames.front() > kDanmakuFrameWindow) frames.pop_front();
    frames.push_back(now);
    return frames.size() <= kDanmakuMostFrames;
  }
  void broadcast(const std::string& source, const std::string& text) {
    std::vector<std::shared_ptr<WebSocket>> targets;
    {
      std::lock_guard lock(mutex_);
      for (auto& [key, entry] : subscribers_) {
        if (entry.first != source) continue;
        if (auto socket = entry.second.socket.lock()) targets.push_back(std::move(socket));
      }
    }
    for (auto& socket : targets) socket->sendText(text);
  }

 private:
  std::mutex mutex_;
  std::map<const WebSocket*, std::pair<std::string, Subscriber>> subscribers_;
};

std::string danmakuField(const std::map<std::string, std::string>& fields, const std::string& name) {
  auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

// A video id: a plain name of a few characters.
bool isDanmakuSource(const std::string& source) {
  return !source.empty() && source.size() <= kDanmakuLongestSource && isPlainName(source);
}

json danmakuItem(const json& row) {
  json item = {{"id", std::to_string(base::JSON::integer(row, "id"))},
               {"t", row["t"]},
               {"mode", row["mode"]},
               {"content", row["content"]},
               {"fc", row["fc"]},
               {"fs", row["fs"]},
               {"ct", row["ct"]},
               {"pool", row["pool"]},
               {"uid", row["uid"]}};
  return item;
}

Reply listDanmaku(Context& context, const Request& request) {
  const auto& fields = request.form().fields;
  std::string source = danmakuField(fields, "res_id");
  if (!isDanmakuSource(source)) return Reply::codeMsg(0, "参数错误");
  if (!verifyCommunitySignature(fields, "list", false)) return Reply::codeMsg(0, "签名错误");
  auto rows = context.store().query("SELECT * FROM danmaku_items WHERE res_id = ? ORDER BY t, id LIMIT ?",
                                    {source, kDanmakuMostListed});
  json data = json::array();
  for (const auto& row : rows) data.push_back(danmakuItem(row));
  return Reply::codeMsg(1, "", data);
}

Reply createDanmaku(Context& context, DanmakuChannels& channels, const Request& request) {
  const auto& fields = request.form().fields;
  auto user = userForToken(context, danmakuField(fields, "_token"));
  if (!user || !(*user)["account"].is_string()) return Reply::codeMsg(-90001, "请先登录");
  std::string account = (*user)["account"].get<std::string>();
  if (!verifyCommunitySignature(fields, "create", false)) return Reply::codeMsg(0, "签名错误");
  std::string source = danmakuField(fields, "res_id");
  std::string content = danmakuField(fields, "content");
  auto time = parseNumber(danmakuField(fields, "t"));
  if (!isDanmakuSource(source) || !time || !std::isfinite(*time) || *time < 0 || *time > 7 * 24 * 3600) {
    return Reply::codeMsg(0, "参数错误");
  }
  if (content.find_first_not_of(" \t\r\n") == std::string::npos) return Reply::codeMsg(0, "弹幕内容为空");
  if (!isTextWithin(content, 1, kDanmakuLongestContent)) return Reply::codeMsg(0, "弹幕太长了");
  if (!context.allowAct("danmaku", account, kDanmakuPerAccount, kDanmakuAccountWindow)) {
    return Reply::codeMsg(0, "发送太频繁，请稍后再试");
  }
  std::string created = std::to_string(static_cast<long long>(std::floor(context.now())));
  std::int64_t id = 0;
  if (!context.store().run("INSERT INTO danmaku_items (res_id, t, mode, content, fc, fs, ct, pool, uid) "
                           "VALUES (?, ?, 1, ?, 'ffffff', 25, ?, 0, ?)",
                           {source, *time, content, created, account}, nullptr, &id)) {
    return Reply::codeMsg(0, "发送失败");
  }
  auto rows = context.store().query("SELECT * FROM danmaku_items WHERE id = ?", {id});
  if (!rows.empty()) {
    channels.broadcast(source, jsonText({{"code", 1}, {"data", json::array({danmakuItem(rows[0])})}}));
  }
  return Reply::codeMsg(1, "发送成功", {{"id", std::to_string(id)}});
}

WebSocketHandlers liveDanmaku(const std::shared_ptr<DanmakuChannels>& channels) {
  WebSocketHandlers handlers;
  handlers.onOpen = [channels](const std::shared_ptr<WebSocket>& socket) {
    std::string source = socket->request().params.count("source") ? socket->request().params.at("source") : "";
    if (!isDanmakuSource(source)) {
      socket->close(1008, "unknown video");
      return;
    }
    channels->add(source, socket);
  };
  handlers.onMessage = [channels](const std::shared_ptr<WebSocket>& socket, const std::string& data, bool binary) {
    if (!channels->countFrame(socket.get())) return socket->close(1008, "too many frames");
    if (binary) return socket->close(1003, "binary frames are not accepted");
    if (data.size() > kDanmakuLargestFrame) return socket->close(1009, "frame too large");
    json message;
    if (!parseJson(data, message) || !message.is_object()) return socket->close(1007, "not a JSON object");
    // A client has nothing to say on this channel; a well-formed frame is let be.
  };
  handlers.onClose = [channels](const std::shared_ptr<WebSocket>& socket) { channels->remove(socket.get()); };
  return handlers;
}

}  // namespace

ServiceDefinition danmakuService() {
  ServiceDefinition definition;
  definition.name = "danmaku";
  definition.tls = true;
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS danmaku_items (id INTEGER PRIMARY KEY AUTOINCREMENT, res_id TEXT NOT NULL, "
      "t REAL NOT NULL, mode INTEGER NOT NULL DEFAULT 1, content TEXT NOT NULL, fc TEXT, fs REAL, ct TEXT, "
      "pool INTEGER, uid TEXT)",
      "CREATE INDEX IF NOT EXISTS danmaku_items_by_source ON danmaku_items (res_id, t)",
  };
  definition.routes = [](Router& router, Context& context) {
    auto channels = std::make_shared<DanmakuChannels>();
    Limits small{.headerBytes = 16 * 1024, .bodyBytes = 16 * 1024};
    router.post("/danmaku/list", [&context](Request& request) { return listDanmaku(context, request); }, small);
    router.post("/danmaku/create",
                [&context, channels](Request& request) { return createDanmaku(context, *channels, request); }, small);
    router.websocket("/danmaku/ws/:source", liveDanmaku(channels));
  };
  return definition;
}

}  // namespace services
