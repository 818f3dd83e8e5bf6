/*
 * Implements case-insensitive lookup over an ordered list of header name-value pairs. It also
 * reads three facts from a reply's headers: media type, charset and content length. A missing
 * header gives an empty string or -1.
 */
#include "platform/net/request.h"

#include "platform/base/text.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace net {

namespace {
// Comparing lengths first makes strncasecmp cover whole names, so "Content-Type" matches
// "content-type" but not "Content-Types".
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string trim(std::string text) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  return text;
}

}  // namespace

// Removes every field of that name in any case, then appends, so the field moves to the end of the
// order.
void HeaderFields::set(const std::string& name, const std::string& value) {
  remove(name);
  entries_.emplace_back(name, value);
}

void HeaderFields::add(const std::string& name, const std::string& value) { entries_.emplace_back(name, value); }

void HeaderFields::remove(const std::string& name) {
  std::erase_if(entries_, [&](const auto& entry) { return sameName(entry.first, name); });
}

// Returns the first match, so among duplicates added with add() the earliest wins.
std::optional<std::string> HeaderFields::get(const std::string& name) const {
  for (const auto& [key, value] : entries_) {
    if (sameName(key, name)) return value;
  }
  return std::nullopt;
}

std::string Response::mimeType() const {
  auto type = header("Content-Type");
  if (!type) return {};
  return base::text::asciiLower(trim(type->substr(0, type->find(';'))));
}

std::string Response::textEncodingName() const {
  auto type = header("Content-Type");
  if (!type) return {};
  std::string text = base::text::asciiLower(*type);
  auto at = text.find("charset=");
  if (at == std::string::npos) return {};
  // Takes the text after "charset=" up to the next ';'. With no ';' the length wraps to a huge
  // value and substr stops at the end. For example, text/html; charset="UTF-8" gives utf-8 after
  // lowering and unquoting.
  std::string value = trim(text.substr(at + 8, text.find(';', at) - at - 8));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

std::int64_t Response::expectedContentLength() const {
  auto length = header("Content-Length");
  if (!length) return -1;
  std::string text = trim(*length);
  // Accepts only plain digits, at most 18 of them, so stoll cannot overflow. "+5", "1e3" or an
  // empty value give -1.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }) ||
      text.size() > 18) {
    return -1;
  }
  return std::stoll(text);
}

}  // namespace net
