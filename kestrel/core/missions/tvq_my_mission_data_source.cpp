#include "kestrel/core/missions/tvq_my_mission_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/network/http_clients.h"

namespace {
constexpr const char* kDoCustomTaskPath = "/index.php?app=api&mod=TvqAppTask&act=do_custom_task";

long codeOf(const nlohmann::json& reply) {
  if (!reply.is_object()) return 0;
  auto code = reply.find("code");
  if (code == reply.end()) return 0;
  if (code->is_number_integer()) return static_cast<long>(code->get<long long>());
  if (code->is_number()) return static_cast<long>(code->get<double>());
  if (code->is_string()) {
    try {
      return std::stol(code->get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

std::string messageOf(const nlohmann::json& reply) {
  if (!reply.is_object()) return {};
  auto msg = reply.find("msg");
  return msg != reply.end() && msg->is_string() ? msg->get<std::string>() : std::string();
}
}  // namespace

void TVQMyMissionDataSource::DoCustomTaskWithParam(const nlohmann::json& param, Completion completion) {
  TVQGameCommunityAPI::manager()->POST(
      kDoCustomTaskPath, param,
      [completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
        if (result && result->succeed) {
          completion(result, std::nullopt);
          return;
        }
        completion(nullptr, base::Error(kTVQMissionErrorDomain, codeOf(reply), messageOf(reply)));
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        completion(nullptr, error);
      });
}
