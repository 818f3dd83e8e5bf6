#pragma once
// The app's other string categories: cache keys, URL escaping, grouping, measurement and
// HTML filtering (NSStringTVQUtilities); null and blank checks (NSStringNull); Chinese-only
// text (NSStringValid); the QQ number check (NSStringCellHelper).
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/geometry/geometry.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/text_measure.h"

class ModelValue;

namespace NSStringTVQUtilities {

// MD5 (upper-case hexadecimal) of "<url> " followed by "key:value," for every parameter
// in ascending key order.
std::string cacheKeyUrl(const std::string& url, const nlohmann::json& parameters);
// Percent-escaped UTF-8: only ASCII letters, digits and "-._~" stay.
std::string encodeURL(const std::string& text);
// The text cut into pieces of `step` characters with the separator between them, from
// the front (direction 0) or from the back (direction 1). A text shorter than the step
// comes back unchanged, another direction gives "", a step below 1 leaves the text as it is.
std::string insertCharacter(const std::string& text, const std::string& separator, long step, int direction);
// The size of the text laid out in lines within `maxSize`, each side rounded up.
ui::Size sizeWithFont(const std::string& text, const ui::Font& font, const ui::Size& maxSize,
                      ui::LineBreakMode lineBreakMode = ui::LineBreakMode::WordWrap);
// The size of the text on one line (hard line breaks start new ones), each side rounded up.
ui::Size sizeWithFontAdapted(const std::string& text, const ui::Font& font);
// The text without HTML: <br> and </p> become line breaks, other tags go, "&nbsp;" is a blank.
std::string filterHtmlTag(const std::string& text);

}  // namespace NSStringTVQUtilities

namespace NSStringNull {

// True for nil, a value that is not a text, the empty text and a text of only white space
// and line breaks.
bool stringIsEmpty(const ModelValue& value);
// True for nil and a value that is not a text.
bool stringIsInvalid(const ModelValue& value);
bool isValid(const std::string& text);
// A text that is not blank and parses as an address with a scheme and a host.
bool isValidUrl(const std::string& text);

}  // namespace NSStringNull

namespace NSStringValid {

// One or more characters from U+4E00 to U+9FA5 and nothing else.
bool isChinese(const std::string& text);

}  // namespace NSStringValid

namespace NSStringCellHelper {

// "非法QQ格式" when no QQ number is in the text, "qq号太长!" from 19 characters on, else nothing.
std::optional<std::string> qqError(const std::string& text);

}  // namespace NSStringCellHelper
