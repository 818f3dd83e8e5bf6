#include "kestrel/core/common/failure_text.h"

#include "platform/base/error.h"
#include "platform/net/errors.h"

std::string failureText(std::string_view message, std::string_view withoutWords) {
  return std::string(message.empty() ? withoutWords : message);
}

std::string failureText(const base::Error& error, std::string_view withoutWords) {
  if (error.domain == net::kErrorDomain) return std::string(withoutWords);
  return failureText(error.localizedDescription, withoutWords);
}

std::string failureText(const std::optional<base::Error>& error, std::string_view message, std::string_view withoutWords) {
  return error ? failureText(*error, withoutWords) : failureText(message, withoutWords);
}

std::string joinedSentences(std::string_view first, std::string_view second) {
  // The closing stops a sentence may end with, in UTF-8 ("。", "！", "；", "，" and their ASCII kin).
  static constexpr std::string_view kStops[] = {"。", "！", "；", "，", ".", "!", ";", ",", " "};
  for (bool trimmed = true; trimmed && !first.empty();) {
    trimmed = false;
    for (std::string_view stop : kStops) {
      if (first.size() >= stop.size() && first.substr(first.size() - stop.size()) == stop) {
        first.remove_suffix(stop.size());
        trimmed = true;
      }
    }
  }
  if (first.empty()) return std::string(second);
  if (second.empty()) return std::string(first);
  return std::string(first) + "，" + std::string(second);
}
