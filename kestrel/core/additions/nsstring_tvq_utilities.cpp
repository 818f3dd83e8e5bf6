/*
 * Turns strings into cache keys and URL escapes, splits them into groups, measures them, strips
 * HTML from them and checks whether they are blank, Chinese-only or a QQ number. Each function
 * stands alone and keeps no state, apart from the regexes that are compiled once and kept in
 * function-local statics. Regex work goes through the local compiled and replaceAll helpers. When
 * a pattern fails to compile, a replacement returns its input unchanged and a check reports no
 * match.
 */
#include "kestrel/core/additions/nsstring_tvq_utilities.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/codec/security_util.h"
#include "kestrel/core/models/model_value.h"
#include "platform/base/codec.h"
#include "platform/base/json.h"
#include "platform/base/regex.h"
#include "platform/base/text.h"
#include "platform/net/url.h"

namespace {

// Returns no regex when the pattern fails to compile, so each caller has to test the result before
// it uses it.
std::optional<base::Regex> compiled(const char* pattern, unsigned options = base::Regex::None) {
  return base::Regex::compile(pattern, options).value;
}

// When the pattern does not compile or the replacement fails, the text comes back unchanged
// instead of empty.
std::string replaceAll(const std::string& text, const char* pattern, const char* replacement) {
  auto regex = compiled(pattern);
  if (!regex) return text;
  auto replaced = regex->replace(text, replacement);
  return replaced ? *replaced : text;
}

}  // namespace

namespace NSStringTVQUtilities {

// The key is built as url, a blank, then "name:value," for each entry. For example "a" with
// {"b":1,"c":null} gives "a b:1,c:<null>," before hashing. Any parameters that are not an object
// add nothing after the blank.
std::string cacheKeyUrl(const std::string& url, const nlohmann::json& parameters) {
  std::string key = url + " ";
  if (parameters.is_object()) {
    // nlohmann keeps object keys in ascending order.
    for (const auto& [name, value] : parameters.items()) {
      std::string text;
      if (value.is_null()) {
        text = "<null>";
      } else if (value.is_structured()) {
        text = base::JSON::stringify(value);
      } else {
        text = base::JSON::asString(value);
      }
      key += name + ":" + text + ",";
    }
  }
  // Hashing gives a key of fixed length, whatever the size of the URL and its parameters.
  return SecurityUtil::encryptMD5String(key);
}

std::string encodeURL(const std::string& text) { return base::codec::percentEncode(text, base::codec::kURLUnreserved); }

std::string insertCharacter(const std::string& text, const std::string& separator, long step, int direction) {
  if (direction != 0 && direction != 1) return "";
  // The text is split into characters rather than bytes, so a multi-byte character is never cut by
  // a separator.
  auto characters = NSStringAdditions::separateString(text);
  long count = static_cast<long>(characters.size());
  if (step < 1 || count < step) return text;
  // Length of the first piece: a whole step from the front, the remainder from the back.
  long first = direction == 0 ? step : (count % step == 0 ? step : count % step);
  std::string out;
  long inPiece = 0;
  long pieceLength = first;
  for (long i = 0; i < count; ++i) {
    // The separator is added only before a character that starts a new piece, so the output never
    // begins or ends with a separator.
    if (inPiece == pieceLength) {
      out += separator;
      inPiece = 0;
      pieceLength = step;
    }
    out += characters[static_cast<size_t>(i)];
    ++inPiece;
  }
  return out;
}

ui::Size sizeWithFont(const std::string& text, const ui::Font& font, const ui::Size& maxSize,
                      ui::LineBreakMode lineBreakMode) {
  // An empty text measures as a zero size, and no layout is done.
  if (text.empty()) return {};
  (void)lineBreakMode;  // the line-fragment measurement wraps by word whatever the mode
  ui::Rect rect = ui::boundingRect(text, maxSize, ui::DrawingOptions::UsesLineFragmentOrigin, font);
  // The sides are rounded up so that a frame of this size never clips the last pixel of a glyph.
  return {std::ceil(rect.size.width), std::ceil(rect.size.height)};
}

ui::Size sizeWithFontAdapted(const std::string& text, const ui::Font& font) {
  ui::Size size = ui::textSize(text, font);
  return {std::ceil(size.width), std::ceil(size.height)};
}

std::string filterHtmlTag(const std::string& text) {
  // The line-break tags are replaced first, because the generic tag pattern below would otherwise
  // remove them without leaving a newline.
  std::string out = replaceAll(text, R"(<br[\s\S]*?\/?>)", "\n");
  out = replaceAll(out, "</p>", "\n");
  out = replaceAll(out, "<[^>]*?>", "");
  // The entity is replaced only after the tags have been stripped, so a blank it produces is never
  // inside a tag.
  return replaceAll(out, R"((\&nbsp\;))", " ");
}

}  // namespace NSStringTVQUtilities

namespace NSStringNull {

bool stringIsEmpty(const ModelValue& value) {
  if (!value.isText()) return true;
  const std::string& text = value.string();
  // Trimming from the left is enough here: the result is empty only when every character is white
  // space or a line break.
  return NSStringAdditions::stringByTrimmingLeftCharactersInSet(text, NSStringAdditions::isWhitespaceOrNewline)
      .empty();
}

bool stringIsInvalid(const ModelValue& value) { return !value.isText(); }

bool isValid(const std::string& text) { return !stringIsEmpty(ModelValue(text)); }

// A blank text is rejected before it is parsed. Text that parses still fails unless both the
// scheme and the host are non-empty, so relative paths are rejected.
bool isValidUrl(const std::string& text) {
  if (stringIsEmpty(ModelValue(text))) return false;
  auto url = net::URL::parse(text);
  return url && !url->scheme.empty() && !url->host.empty();
}

}  // namespace NSStringNull

namespace NSStringValid {

bool isChinese(const std::string& text) {
  // Compiled once, on the first call, and reused by later calls.
  static const auto regex = compiled("(^[一-龥]+$)");
  return regex && regex->firstMatch(text).has_value();
}

}  // namespace NSStringValid

namespace NSStringCellHelper {

std::optional<std::string> qqError(const std::string& text) {
  // The pattern matches anywhere in the text: a run of at least five digits whose first digit is
  // not 0.
  static const auto regex = compiled("[1-9][0-9]{4,}", base::Regex::CaseInsensitive);
  if (!regex || !regex->firstMatch(text)) return std::string("非法QQ格式");
  // The length is counted in UTF-16 units, so any text of 19 units or more is too long, even when
  // it also contains the digits.
  if (base::text::utf16Length(text) >= 19) return std::string("qq号太长!");
  return std::nullopt;
}

}  // namespace NSStringCellHelper
