#pragma once
// Regular expressions with ICU's syntax and semantics (\b, lazy quantifiers, Unicode
// classes such as [一-龥]) over UTF-8 texts, with match ranges in UTF-16 units.
//
// A compiled Regex is immutable and may be shared between threads. An invalid pattern
// is an Error from compile(), never an exception.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/range.h"

namespace base {

inline constexpr const char* kRegexErrorDomain = "base.regex";

struct RegexMatch {
  // ranges[0] is the whole match, ranges[i] capture group i; a group that took no part
  // has the location kNotFound (and an empty text).
  std::vector<Range> ranges;
  std::vector<std::string> texts;

  Range range() const { return ranges.front(); }
  Range rangeAt(std::size_t group) const { return group < ranges.size() ? ranges[group] : Range{kNotFound, 0}; }
  const std::string& text(std::size_t group = 0) const;
};

class Regex {
 public:
  enum Option : unsigned {
    None = 0,
    CaseInsensitive = 1 << 0,
    DotMatchesLineSeparators = 1 << 1,  // "." also matches line ends
    AnchorsMatchLines = 1 << 2,         // "^" and "$" match at every line
  };

  static Result<Regex> compile(const std::string& pattern, unsigned options = None);

  const std::string& pattern() const { return pattern_; }
  std::size_t numberOfCaptureGroups() const;

  std::optional<RegexMatch> firstMatch(std::string_view text) const;
  std::vector<RegexMatch> matches(std::string_view text) const;
  std::size_t numberOfMatches(std::string_view text) const;
  // True when the pattern matches the whole text (a "MATCHES" predicate).
  bool matchesEntirely(std::string_view text) const;
  // Replaces every match with the template, in which "$n" stands for group n and "\"
  // quotes the next character. std::nullopt when the template names a group that the
  // pattern does not have.
  std::optional<std::string> replace(std::string_view text, std::string_view templ) const;

 private:
  struct Compiled;
  Regex() = default;
  std::string pattern_;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace base
