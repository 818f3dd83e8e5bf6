/*
 * Masks secrets before requests are logged: query parameters and fields whose names look secret
 * get "***" as their value, other field values are shortened, and phone numbers keep only their
 * ends.
 */
#include "services/core/redact.h"

#include <algorithm>
#include <array>

#include "platform/base/text.h"
#include "services/core/request.h"

namespace services {

// The key is percent-decoded and lowercased first, so encoded or uppercase forms still match, and
// names in `also` only match when written in lowercase. Matching is by substring, so "api_key"
// counts, and so does any name ending in "code", such as "authcode".
bool isSecretKey(std::string_view key, const std::vector<std::string>& also) {
  std::string name = base::text::asciiLower(percentDecode(key, true));
  if (std::find(also.begin(), also.end(), name) != also.end()) return true;
  static constexpr std::array<std::string_view, 8> parts{"password", "passwd", "pwd",  "token",
                                                         "secret",   "session", "sign", "key"};
  for (auto part : parts) {
    if (name.find(part) != std::string::npos) return true;
  }
  return name.size() >= 4 && name.compare(name.size() - 4, 4, "code") == 0;
}

std::string redactTarget(std::string_view target, const std::vector<std::string>& also) {
  auto question = target.find('?');
  if (question == std::string_view::npos) return std::string(target);
  std::string out(target.substr(0, question + 1));
  bool first = true;
  // Pieces keep their order and '&' is put back between them. A piece without '=' passes through
  // unchanged. For example, "a=1&token=xyz" becomes "a=1&token=***".
  forEachPiece(target.substr(question + 1), "&", [&](std::string_view item) {
    if (!first) out += '&';
    first = false;
    size_t eq = item.find('=');
    if (eq != std::string_view::npos && isSecretKey(item.substr(0, eq), also)) {
      out += std::string(item.substr(0, eq)) + "=***";
    } else {
      out += item;
    }
  });
  return out;
}

std::string redactFields(const std::map<std::string, std::string>& fields, const std::vector<std::string>& also) {
  std::string out;
  for (const auto& [key, value] : fields) {
    if (!out.empty()) out += ' ';
    // Values that are not secret are cut to 64 bytes to keep log lines bounded.
    out += key + "=" + (isSecretKey(key, also) ? std::string("***") : value.substr(0, 64));
  }
  return out;
}

std::string maskPhone(const std::string& phone) {
  // A number shorter than 7 characters becomes all stars. Otherwise the first 3 and last 4
  // characters are kept, so "13812345678" gives "138****5678".
  if (phone.size() < 7) return std::string(phone.size(), '*');
  return phone.substr(0, 3) + std::string(phone.size() - 7, '*') + phone.substr(phone.size() - 4);
}

}  // namespace services
