#pragma once
// The name-value pieces of a URL's query, as they stand in the URL (neither split nor
// decoded).
#include <optional>
#include <string>
#include <vector>

class URLParser {
 public:
  // Everything after the first "?", cut at every "&" and "?" (empty pieces skipped).
  explicit URLParser(const std::string& urlString);

  const std::vector<std::string>& variables() const { return variables_; }
  // The rest of the first piece that starts with "<name>=" and has at least one character
  // after it, still percent-encoded; nothing otherwise.
  std::optional<std::string> valueForVariable(const std::string& name) const;

 private:
  std::vector<std::string> variables_;
};
