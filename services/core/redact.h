#pragma once
// What the request log may show: parameter values under secret-looking keys (password,
// token, key, code, sign, session, secret...), and under the keys a service names as its own
// secrets (a cipher that wraps a login token), are replaced by "***".
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// `also`: the service's own secret keys, matched exactly.
bool isSecretKey(std::string_view key, const std::vector<std::string>& also = {});
// "/login?user=a&password=x" → "/login?user=a&password=***" (the text otherwise kept as sent).
std::string redactTarget(std::string_view target, const std::vector<std::string>& also = {});
// "a=1 password=*** photo=<file 1234 bytes>" for a parsed form.
std::string redactFields(const std::map<std::string, std::string>& fields, const std::vector<std::string>& also = {});
// "13800138000" → "138****8000".
std::string maskPhone(const std::string& phone);

}  // namespace services
