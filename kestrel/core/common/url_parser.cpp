#include "kestrel/core/common/url_parser.h"

// A URL without "?" leaves no pieces. For "x?b=1&&c=2" the run of "&" is skipped, and the pieces
// are "b=1" and "c=2".
URLParser::URLParser(const std::string& urlString) {
  size_t query = urlString.find('?');
  if (query == std::string::npos) return;
  size_t i = query;
  while (i < urlString.size()) {
    while (i < urlString.size() && (urlString[i] == '&' || urlString[i] == '?')) ++i;
    size_t end = urlString.find('&', i);
    if (end == std::string::npos) end = urlString.size();
    if (end > i) variables_.push_back(urlString.substr(i, end - i));
    i = end;
  }
}

std::optional<std::string> URLParser::valueForVariable(const std::string& name) const {
  std::string prefix = name + "=";
  for (const auto& piece : variables_) {
    // The strict length check needs a character after "=": "b=" gives nothing, while "b=1" gives
    // "1" for "b".
    if (piece.size() > prefix.size() && piece.compare(0, prefix.size(), prefix) == 0) {
      return piece.substr(prefix.size());
    }
  }
  return std::nullopt;
}
