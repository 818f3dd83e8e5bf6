#include "services/core/reply.h"

#include <nlohmann/json.hpp>

namespace services {

std::string jsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply Reply::json(const nlohmann::json& value, int status) {
  Reply reply;
  reply.status = status;
  reply.contentType = "application/json";
  reply.body = jsonText(value);
  return reply;
}

Reply Reply::text(std::string body, std::string contentType, int status) {
  Reply reply;
  reply.status = status;
  reply.contentType = std::move(contentType);
  reply.body = std::move(body);
  return reply;
}

Reply Reply::error(int status, const std::string& message) {
  return json(nlohmann::json{{"error", message}}, status);
}

Reply Reply::codeMsg(int code, const std::string& msg, const nlohmann::json& data) {
  return json(nlohmann::json{{"code", code}, {"msg", msg}, {"data", data}});
}

Reply Reply::codeMsg(int code, const std::string& msg) {
  return codeMsg(code, msg, nlohmann::json::object());
}

Reply Reply::statusTips(int status, const std::string& tips, const nlohmann::json& extra) {
  nlohmann::json body{{"status", status}, {"tips", tips}};
  if (extra.is_object()) {
    for (auto& [key, value] : extra.items()) body[key] = value;
  }
  return json(body);
}

Reply Reply::statusTips(int status, const std::string& tips) {
  return statusTips(status, tips, nlohmann::json::object());
}

}  // namespace services
