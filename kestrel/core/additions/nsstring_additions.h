#pragma once
// The app's string additions: count, size and time texts, device and bundle texts,
// validation, digests, Base64, trimming and text measurement. Stateless, main thread
// unless said otherwise.
//
// Lengths that a caller sees count UTF-16 units; "characters" that are handed out one by
// one are composed characters, so an emoji is never cut in half.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry/geometry.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"

namespace NSStringAdditions {

// A set of characters as a test on code points.
using CharacterSet = std::function<bool(char32_t)>;
// White space and line ends (Unicode separators, tab, line feed ... carriage return, U+0085).
bool isWhitespaceOrNewline(char32_t c);

// ---- Class methods --------------------------------------------------------------------------

// Below 1000 the decimal number; from 1000 on the count in thousands with one decimal,
// truncated ("1.2k"), and without the decimal when it is 0 ("1k").
std::string controlThousandCountWithCount(long long count);
// "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'" in the device's zone (the Z is a literal letter); nothing
// for no date. One formatter serves every call.
std::optional<std::string> formattedTimestampStringFromDate(std::optional<double> date);
// Whole seconds since 1970 of now.
std::string currentTimeStamp();
// The operating system's name and version as the device reports them.
std::string deviceName();
std::string phoneVersion();
// The bundle's short version and build.
std::string appCurrentVersion();
std::string appBulidVersion();
// Whether the application is registered for remote notifications.
bool isRemotePushEnabled();
// "%4.2f %@" in bytes, KB, MB, GB or TB: divided by 1024 while above 1024 and below TB.
std::string transformedValue(long long bytes);
// Documents/<folder>/<local time as yyyyMMddHHmmss>; nothing is created.
std::string getNewFilePathStringWithFolder(const std::string& folder);
// A mainland mobile number, with an optional leading 0.
bool validateMobile(const std::string& text);
bool isEmail(const std::string& text);
// Lower-case hexadecimal MD5 of a file's bytes; nothing when it cannot be read.
std::optional<std::string> stringWithMD5OfFile(const std::string& path);
// The app's lenient Base64 decoding read as UTF-8; nothing when the bytes are not UTF-8.
std::optional<std::string> stringFromBase64String(const std::string& base64);
// One text per composed character, in order.
std::vector<std::string> separateString(const std::string& text);
// A new UUID, upper-case in groups 8-4-4-4-12.
std::string getUniqueFileName();

// ---- Instance methods (the text is the first argument) -------------------------------------

// The size of the text drawn in `maxSize`, lines from the top left, the last visible line
// truncated; each side rounded up to a whole point.
ui::Size resizablesStringWithFont(const std::string& text, const ui::Font& font, const ui::Size& maxSize);
ui::Size resizablesStringWithAttributes(const std::string& text, const ui::TextAttributes& attributes,
                                        const ui::Size& maxSize);
ui::Size resizablesWithFont(const std::string& text, const ui::Font& font, const ui::Size& maxSize);
// Measured within the width (unbounded height): width at most `maxWidth`, height 0 for the
// empty text.
ui::Size resizablesWithFontDefaultMaxWidth(const std::string& text, const ui::Font& font, double maxWidth);
ui::Size resizablesWithAttributes(const std::string& text, const ui::TextAttributes& attributes, double maxWidth);
// Measured within the height (unbounded width): the measured width and `maxHeight`.
ui::Size resizablesWithFontDefaultMaxHeight(const std::string& text, const ui::Font& font, double maxHeight);

// The text holds seconds since 1970 (its integer value): the relative text of stringWithDate.
std::string convertDateToTimeStringWithTimeStamp(const std::string& timeStamp);
// "刚刚", "%d分钟前", "今天 HH:mm", "昨天 HH:mm" or "MM-dd HH:mm" for a moment.
std::string stringWithDate(double date);

// Lower-case hexadecimal MD5 of the text's UTF-8 bytes.
std::string MD5Hash(const std::string& text);
// Base64 of the text's UTF-8 bytes (the signatures' Base64 step).
std::string base64String(const std::string& text);
std::string stringByTrimmingLeftCharactersInSet(const std::string& text, const CharacterSet& set);
std::string stringByTrimmingRightCharactersInSet(const std::string& text, const CharacterSet& set);

}  // namespace NSStringAdditions
