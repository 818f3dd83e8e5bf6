/*
 * Sends each mission act as a POST to the community API under one module path. Each reply becomes
 * either a parsed result or an error that carries the reply's code and message.
 */
#include "kestrel/core/missions/tvq_my_mission_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/network/http_clients.h"
#include "platform/base/json.h"

namespace {
// The act is appended to this path, so "user_task_list" is sent to the path ending in
// act=user_task_list.
constexpr const char* kMissionModulePath = "/index.php?app=api&mod=TvqAppTask&act=";

// A reply that is not an object, or has no "code", gives 0.
long missionReplyCode(const nlohmann::json& reply) {
  if (!reply.is_object()) return 0;
  auto code = reply.find("code");
  if (code == reply.end()) return 0;
  // A fraction is cut; a number beyond the integers counts as their end.
  if (code->is_number()) return static_cast<long>(base::JSON::asInteger(*code));
  if (code->is_string()) {
    try {
      // A text code is read by stol, so "12abc" gives 12; "abc", or a number too large for long,
      // throws and gives 0.
      return std::stol(code->get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

std::string missionReplyMessage(const nlohmann::json& reply) {
  if (!reply.is_object()) return {};
  auto msg = reply.find("msg");
  // A missing or non-string "msg" gives an empty description.
  return msg != reply.end() && msg->is_string() ? msg->get<std::string>() : std::string();
}
}  // namespace

base::Error TVQMyMissionDataSource::errorOfReply(const nlohmann::json& reply) {
  return base::Error(kTVQMissionErrorDomain, missionReplyCode(reply), missionReplyMessage(reply));
}

void TVQMyMissionDataSource::DoCustomTaskWithParam(const nlohmann::json& param, Completion completion) {
  request("do_custom_task", param, std::move(completion));
}

void TVQMyMissionDataSource::requestUserTaskListWithParam(const nlohmann::json& param, Completion completion) {
  request("user_task_list", param, std::move(completion));
}

void TVQMyMissionDataSource::requestUserExpHistoryListWithParam(const nlohmann::json& param, Completion completion) {
  request("user_exp_history_list", param, std::move(completion));
}

void TVQMyMissionDataSource::request(const std::string& act, const nlohmann::json& param, Completion completion) {
  TVQGameCommunityAPI::manager()->POST(
      kMissionModulePath + act, param,
      [completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
        // Success is the parsed result's succeed flag. A parse that fails and a refused reply both
        // go to errorOfReply, so a reply that is not an object gives code 0 with no message.
        if (result && result->succeed) {
          completion(result, std::nullopt);
          return;
        }
        completion(nullptr, errorOfReply(reply));
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        // A transport failure hands the client's own error to the caller, with no result.
        completion(nullptr, error);
      });
}
