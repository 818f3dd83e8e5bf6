/*
 * Wraps ICU's RegexPattern. compile turns the UTF-8 pattern and the option bits into a compiled
 * pattern that copies of a Regex share read-only. Each query builds its own RegexMatcher over a
 * UTF-16 copy of the text, so the shared pattern is only read. forEachMatch drives the find loop
 * for the methods that list or count matches. matchOf turns the matcher's state into ranges in
 * UTF-16 units plus the UTF-8 text of each group.
 */
#include "platform/base/regex.h"

#include <unicode/regex.h>
#include <unicode/utypes.h>

#include "platform/base/icu_string.h"
#include "platform/base/log.h"

namespace base {

struct Regex::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// Makes one entry per group, from 0 through groupCount, so ranges and texts always hold groupCount
// + 1 items. For example, (a)|(b) matching "b" gives group 1 the range {kNotFound, 0} with an
// empty text, and group 2 the range {0, 1} with the text "b".
RegexMatch matchOf(const icu::RegexMatcher& matcher, const icu::UnicodeString& subject) {
  RegexMatch match;
  UErrorCode status = U_ZERO_ERROR;
  for (int32_t group = 0; group <= matcher.groupCount(); ++group) {
    int32_t start = matcher.start(group, status);
    int32_t end = matcher.end(group, status);
    if (U_FAILURE(status) || start < 0) {
      match.ranges.push_back({kNotFound, 0});
      match.texts.emplace_back();
      // The status is cleared so that one missing group does not make every later group fail as
      // well, since an ICU call does nothing when it is handed a failure status.
      status = U_ZERO_ERROR;
      continue;
    }
    match.ranges.push_back({static_cast<size_t>(start), static_cast<size_t>(end - start)});
    match.texts.push_back(icu_string::toUTF8(icu::UnicodeString(subject, start, end - start)));
  }
  return match;
}

// Runs `each` for every match in order until it returns false. A matcher that fails
// part-way (stack or time limit) ends the walk with what was found.
template <class Each>
void forEachMatch(const icu::RegexPattern& pattern, std::string_view text, Each each) {
  icu::UnicodeString subject = icu_string::from(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(subject, status));
  if (U_FAILURE(status)) return;
  // find returns false both at the end of the text and on a failure; the status check after the
  // loop tells the two apart for the warning.
  while (matcher->find(status) && U_SUCCESS(status)) {
    if (!each(*matcher, subject)) return;
  }
  if (U_FAILURE(status)) log::warning("regex", std::string("matching stopped: ") + u_errorName(status));
}

}  // namespace

const std::string& RegexMatch::text(std::size_t group) const {
  static const std::string kEmpty;
  // A group past the end gets a static empty string, so the returned reference stays valid.
  return group < texts.size() ? texts[group] : kEmpty;
}

Result<Regex> Regex::compile(const std::string& pattern, unsigned options) {
  uint32_t flags = 0;
  // Each option bit maps onto one ICU flag; any other bits are ignored.
  if (options & CaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
  if (options & DotMatchesLineSeparators) flags |= UREGEX_DOTALL;
  if (options & AnchorsMatchLines) flags |= UREGEX_MULTILINE;
  UParseError where{};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(icu_string::from(pattern), flags, where, status));
  if (U_FAILURE(status) || !compiled) {
    // The error carries ICU's status code as its code, and the parse offset from UParseError as a
    // string under "offset".
    return Result<Regex>::failure(Error(kRegexErrorDomain, status,
                                        "The pattern \"" + pattern + "\" is invalid: " + u_errorName(status),
                                        {{"offset", std::to_string(where.offset)}}));
  }
  Regex regex;
  regex.pattern_ = pattern;
  regex.compiled_ = std::make_shared<const Compiled>(Compiled{std::move(compiled)});
  return Result<Regex>::success(std::move(regex));
}

std::size_t Regex::numberOfCaptureGroups() const {
  UErrorCode status = U_ZERO_ERROR;
  // A matcher with no input is built only to read the group count. If it cannot be created, the
  // count is 0.
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(status));
  return U_SUCCESS(status) ? static_cast<size_t>(matcher->groupCount()) : 0;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
  std::optional<RegexMatch> first;
  forEachMatch(*compiled_->pattern, text, [&](const icu::RegexMatcher& matcher, const icu::UnicodeString& subject) {
    first = matchOf(matcher, subject);
    // Returning false ends the walk after the first match.
    return false;
  });
  return first;
}

std::vector<RegexMatch> Regex::matches(std::string_view text) const {
  std::vector<RegexMatch> all;
  forEachMatch(*compiled_->pattern, text, [&](const icu::RegexMatcher& matcher, const icu::UnicodeString& subject) {
    all.push_back(matchOf(matcher, subject));
    return true;
  });
  return all;
}

std::size_t Regex::numberOfMatches(std::string_view text) const {
  std::size_t count = 0;
  forEachMatch(*compiled_->pattern, text, [&](const icu::RegexMatcher&, const icu::UnicodeString&) {
    ++count;
    return true;
  });
  return count;
}

bool Regex::matchesEntirely(std::string_view text) const {
  icu::UnicodeString subject = icu_string::from(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(subject, status));
  if (U_FAILURE(status)) return false;
  // Unlike find, matches anchors at both ends of the text. A failure status counts as no match.
  bool whole = matcher->matches(status);
  return U_SUCCESS(status) && whole;
}

std::optional<std::string> Regex::replace(std::string_view text, std::string_view templ) const {
  icu::UnicodeString subject = icu_string::from(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(subject, status));
  if (U_FAILURE(status)) return std::nullopt;
  // Any failure status from the expansion, such as a group number the pattern lacks, gives
  // std::nullopt rather than partial text.
  icu::UnicodeString replaced = matcher->replaceAll(icu_string::from(templ), status);
  if (U_FAILURE(status)) return std::nullopt;
  return icu_string::toUTF8(replaced);
}

}  // namespace base
