/*
 * Client for the server-reminder part of the community API: the zone list, a zone's servers, the
 * player's chosen server and the notice status. Every request goes through postReminderAct, which
 * POSTs kPath plus the act name with parameters from parametersForAct. It sorts the answer three
 * ways: an object reply goes to answered as a ReminderReply, a non-object reply goes to empty, and
 * a transport failure goes to failed. Each public method maps these three outcomes onto its own
 * completion; a transport failure always brings the kReminderNoNetwork text. shared() keeps one
 * instance in the app manager.
 */
#include "kestrel/games/data/tvq_game_server_reminder_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/model_value.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"

namespace {

using Source = TVQGameServerReminderDataSource;
using nlohmann::json;

// The message every completion receives when the POST fails in transport.
constexpr const char* kReminderNoNetwork = "网络不给力";

// What the server said: whether its code means success, its "msg" as text and its "data".
struct ReminderReply {
  // Taken from the normal result type's verdict on the reply.
  bool succeed = false;
  // Left empty when the server's message is nil.
  Source::Message message;
  // Points into the reply, so it is valid only inside the answered callback. It may point to any
  // JSON kind, including null.
  const json* data = nullptr;
};

ReminderReply readReminderReply(const json& reply) {
  // The normal result type decides what counts as success.
  auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
  ReminderReply read;
  read.succeed = result->succeed;
  // The message is kept as its description text, whatever JSON kind it had.
  if (!result->message.isNil()) read.message = result->message.description();
  // A present "data" is recorded even when it is null; only a missing key leaves the pointer null.
  if (auto data = reply.find("data"); data != reply.end()) read.data = &*data;
  return read;
}

// Posts the act; `answered` gets an object reply, `failed` a transport failure. A reply that is
// no JSON object reaches neither: `empty` runs.
void postReminderAct(const std::string& act, const json& own, std::function<void(const ReminderReply&)> answered,
                     std::function<void()> empty, std::function<void()> failed) {
  // The act name is appended to the base path, so "get_zone_list" posts to kPath followed by
  // "get_zone_list".
  TVQGameCommunityAPI::manager()->POST(
      std::string(Source::kPath) + act, Source::parametersForAct(act, own),
      [answered, empty](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        // Only an object reply can be read as code, message and data; any other reply takes the
        // empty branch.
        if (!reply.is_object()) return empty();
        answered(readReminderReply(reply));
      },
      [failed](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) { failed(); });
}

// Returns nullopt when "data" is no array, which is distinct from an empty list. Entries whose
// translation yields null are dropped: for [A, B] with B untranslatable, the result is [A].
template <class Item>
std::optional<std::vector<std::shared_ptr<Item>>> reminderList(const ReminderReply& reply, const char* className) {
  // "data" that is no array is no list: the screen keeps what it shows.
  if (!reply.data || !reply.data->is_array()) return std::nullopt;
  std::vector<std::shared_ptr<Item>> items;
  for (const auto& item : TranslatorHelper::translateCollectionFromJSON<Item>(*reply.data, className).value_or(
           std::vector<std::shared_ptr<Item>>{})) {
    if (item) items.push_back(item);
  }
  return items;
}

// A new status from "data"'s "status", written as text; empty without a "data" object.
std::shared_ptr<TVQGameNoticeStatus> noticeStatusOf(const ReminderReply& reply) {
  // A status object is always made, even without "data", so a success never hands over a null
  // status.
  auto status = std::make_shared<TVQGameNoticeStatus>();
  if (reply.data && reply.data->is_object()) {
    if (auto value = reply.data->find("status"); value != reply.data->end() && !value->is_null()) {
      // ModelValue's description turns the value into text, whatever JSON kind it has.
      status->status = ModelValue::fromJSON(*value).description();
    }
  }
  return status;
}

}  // namespace

// The first call creates and stores the instance in the app manager; later calls return the stored
// one.
std::shared_ptr<TVQGameServerReminderDataSource> TVQGameServerReminderDataSource::shared() {
  auto manager = TVQGameAppManager::manager();
  auto source = manager->serverReminderDataSource();
  if (!source) {
    source = std::make_shared<TVQGameServerReminderDataSource>();
    manager->setServerReminderDataSource(source);
  }
  return source;
}

// The version parameters come first, so the caller's own keys replace any of the same name. "game"
// is written after them and always wins. The signature covers everything except "_sign" itself,
// which is added only when the signature is not empty. The third argument is true only for
// "set_user_server".
json TVQGameServerReminderDataSource::parametersForAct(const std::string& act, const json& own) {
  json parameters = TVQGameParametersManager::initializerVersionParameters();
  if (own.is_object()) {
    for (const auto& [key, value] : own.items()) parameters[key] = value;
  }
  parameters["game"] = kGame;
  auto sign = TVQGameParametersManager::signCommunityParameters(parameters, act, act == "set_user_server");
  if (!sign.empty()) parameters["_sign"] = sign;
  return parameters;
}

void TVQGameServerReminderDataSource::requestGetZoneListCompletion(ZoneListCompletion completion) {
  // The third completion argument is true only for a transport failure. An empty (non-object)
  // reply gives no list, no message and false.
  postReminderAct(
      "get_zone_list", json::object(),
      [completion](const ReminderReply& reply) {
        if (!completion) return;
        // On failure, the server's message goes out with no list.
        if (!reply.succeed) return completion(std::nullopt, reply.message, false);
        // On success, the list is nullopt when "data" is no array, so callers can keep what they
        // already show.
        completion(reminderList<TVQGameZoneServerItem>(reply, "TVQGameZoneServerItem"), std::nullopt, false);
      },
      [completion] { if (completion) completion(std::nullopt, std::nullopt, false); },
      [completion] { if (completion) completion(std::nullopt, std::string(kReminderNoNetwork), true); });
}

void TVQGameServerReminderDataSource::requestGetServerListWithZoneID(const std::optional<std::string>& zoneID,
                                                                     ServerListCompletion completion) {
  json own = json::object();
  // Without a zone id, "zone_id" is left out of the request rather than sent empty.
  if (zoneID) own["zone_id"] = *zoneID;
  postReminderAct(
      "get_server_list", own,
      [completion](const ReminderReply& reply) {
        if (!completion) return;
        if (!reply.succeed) return completion(std::nullopt, reply.message, false);
        completion(reminderList<TVQGameServerItem>(reply, "TVQGameServerItem"), std::nullopt, false);
      },
      [completion] { if (completion) completion(std::nullopt, std::nullopt, false); },
      [completion] { if (completion) completion(std::nullopt, std::string(kReminderNoNetwork), true); });
}

void TVQGameServerReminderDataSource::requestSetUserServerWithName(const std::optional<std::string>& name,
                                                                   SetServerCompletion completion) {
  json own = json::object();
  // Without a name, the "server" key is not sent.
  if (name) own["server"] = *name;
  postReminderAct(
      "set_user_server", own,
      [completion](const ReminderReply& reply) {
        if (!completion) return;
        if (!reply.succeed) return completion(false, reply.message);
        // On success, the server's message is replaced by a fixed text.
        completion(true, std::string("设置区服成功"));
      },
      [completion] { if (completion) completion(false, std::nullopt); },
      [completion] { if (completion) completion(false, std::string(kReminderNoNetwork)); });
}

void TVQGameServerReminderDataSource::requestGetUserServerCompletion(UserServerCompletion completion) {
  postReminderAct(
      "get_user_server", json::object(),
      [completion](const ReminderReply& reply) {
        if (!completion) return;
        if (!reply.succeed) return completion(nullptr, reply.message);
        // "data" that is no list, or an empty one, holds no choice.
        if (!reply.data || !reply.data->is_array() || reply.data->empty()) return completion(nullptr, std::nullopt);
        // Only the first element of "data" is used as the player's choice.
        completion(TranslatorHelper::translateModelFromJSON<TVQGameUserServerItem>(reply.data->front(),
                                                                                  "TVQGameUserServerItem"),
                   std::nullopt);
      },
      [completion] { if (completion) completion(nullptr, std::nullopt); },
      [completion] { if (completion) completion(nullptr, std::string(kReminderNoNetwork)); });
}

void TVQGameServerReminderDataSource::requestSetNoticeStatus(bool on, NoticeCompletion completion) {
  // The status is sent as the text "1" or "0", not as a JSON boolean.
  postReminderAct(
      "set_notice_status", {{"status", on ? "1" : "0"}},
      [completion, on](const ReminderReply& reply) {
        if (!completion) return;
        if (!reply.succeed) return completion(nullptr, reply.message);
        // The success text depends on the requested state, not on the status the server returns.
        completion(noticeStatusOf(reply), std::string(on ? "开启通知成功" : "关闭通知成功"));
      },
      [completion] { if (completion) completion(nullptr, std::nullopt); },
      [completion] { if (completion) completion(nullptr, std::string(kReminderNoNetwork)); });
}

void TVQGameServerReminderDataSource::requestGetNoticeStatusCompletion(NoticeCompletion completion) {
  postReminderAct(
      "get_notice_status", json::object(),
      [completion](const ReminderReply& reply) {
        if (!completion) return;
        // Unlike the set call, the server's message is passed on in both cases; a failure gives a
        // null status.
        completion(reply.succeed ? noticeStatusOf(reply) : nullptr, reply.message);
      },
      [completion] { if (completion) completion(nullptr, std::nullopt); },
      [completion] { if (completion) completion(nullptr, std::string(kReminderNoNetwork)); });
}
