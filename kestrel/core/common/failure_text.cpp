/*
 * Turns messages, errors and server replies into the sentence a notice shows, and falls back to
 * the given default when they carry no words. refusalWords reads the caller's key first and then a
 * fixed list of common keys. joinedSentences strips trailing stops before it joins two sentences
 * with a Chinese comma.
 */
#include "kestrel/core/common/failure_text.h"

#include <nlohmann/json.hpp>

#include "platform/base/error.h"
#include "platform/net/errors.h"

std::string failureText(std::string_view message, std::string_view withoutWords) {
  return std::string(message.empty() ? withoutWords : message);
}

std::string failureText(const base::Error& error, std::string_view withoutWords) {
  // Any error of the network layer reads as the default, whatever its description says.
  if (error.domain == net::kErrorDomain) return std::string(withoutWords);
  return failureText(error.localizedDescription, withoutWords);
}

std::string failureText(const std::optional<base::Error>& error, std::string_view message, std::string_view withoutWords) {
  return error ? failureText(*error, withoutWords) : failureText(message, withoutWords);
}

namespace {

std::optional<std::string> wordsUnder(const nlohmann::json& reply, std::string_view key) {
  auto it = reply.find(std::string(key));
  if (it == reply.end() || !it->is_string()) return std::nullopt;
  const auto& text = it->get_ref<const std::string&>();
  // A value holding only spaces, tabs, carriage returns or line feeds counts as no words.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> refusalWords(const nlohmann::json& reply, std::string_view key) {
  // Arrays, strings and null replies have no fields to read.
  if (!reply.is_object()) return std::nullopt;
  if (auto words = wordsUnder(reply, key)) return words;
  static constexpr std::string_view kWordKeys[] = {"msg", "message", "tips", "info", "error", "errmsg", "desc"};
  for (std::string_view other : kWordKeys) {
    if (auto words = wordsUnder(reply, other)) return words;
  }
  return std::nullopt;
}

std::string refusalText(const nlohmann::json& reply, std::string_view key, std::string_view withoutWords) {
  return refusalWords(reply, key).value_or(std::string(withoutWords));
}

std::string joinedSentences(std::string_view first, std::string_view second) {
  // The closing stops a sentence may end with, in UTF-8 ("。", "！", "；", "，" and their ASCII kin).
  static constexpr std::string_view kStops[] = {"。", "！", "；", "，", ".", "!", ";", ",", " "};
  // Repeats while a pass removed something, so stacked stops all go: "Failed. " loses the space,
  // then the ".", and joined with "next" it gives "Failed，next".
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
