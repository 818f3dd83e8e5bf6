#pragma once
// What the request log may show: parameter values under secret-looking keys (password,
// token, key, code, sign, session, secret...) are replaced by "***".
#include <map>
#include <string>
#include <string_view>

namespace services {

bool isSecretKey(std::string_view key);
// "/login?user=a&password=x" → "/login?user=a&password=***" (the text otherwise kept as sent).
std::string redactTarget(std::string_view target);
// "a=1 password=*** photo=<file 1234 bytes>" for a parsed form.
std::string redactFields(const std::map<std::string, std::string>& fields);
// "13800138000" → "138****8000".
std::string maskPhone(const std::string& phone);

}  // namespace services
