#include "services/core/reply.h"

#include <cmath>
#include <ctime>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/base/text.h"
#include "services/core/request.h"

namespace services {

std::string jsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string contentTypeForName(const std::string& name) {
  static const std::map<std::string, std::string> types{
      {"txt", "text/plain; charset=utf-8"}, {"html", "text/html; charset=utf-8"},
      {"json", "application/json"},          {"png", "image/png"},
      {"jpg", "image/jpeg"},                 {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},                  {"webp", "image/webp"},
      {"mp4", "video/mp4"},                  {"mp3", "audio/mpeg"},
      {"amr", "audio/amr"},                  {"zip", "application/zip"},
  };
  auto dot = name.rfind('.');
  if (dot != std::string::npos) {
    if (auto it = types.find(base::text::asciiLower(name.substr(dot + 1))); it != types.end()) return it->second;
  }
  return "application/octet-stream";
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

std::string httpDate(double seconds) {
  std::time_t time = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
  gmtime_r(&time, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return text;
}

}  // namespace services
