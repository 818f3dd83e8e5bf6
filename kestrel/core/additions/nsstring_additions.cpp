/*
 * String helpers. Validation uses whole-match regexes compiled once per thread and pattern. Counts
 * and byte sizes become short texts, and file MD5 streams through OpenSSL in 4 KB blocks. Base64
 * is decoded and checked as UTF-8, text splits into composed characters, sizes come from
 * ui::boundingRect, and trimming takes a code-point predicate. The only shared state is the
 * per-thread regex cache and the timestamp formatter, made on first use.
 */
#include "kestrel/core/additions/nsstring_additions.h"

#include <openssl/evp.h>
#include <unicode/uchar.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include "kestrel/core/additions/nsdate_additions.h"
#include "kestrel/core/codec/data_additions.h"
#include "kestrel/core/codec/encryption_decrypt_helper.h"
#include "kestrel/core/models/model_value.h"
#include "platform/base/clock.h"
#include "platform/base/codec.h"
#include "platform/base/date_format.h"
#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/regex.h"
#include "platform/base/sandbox.h"
#include "platform/base/text.h"
#include "platform/ui/text/rich_text_layout.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace NSStringAdditions {
namespace {

constexpr const char* kMobilePattern = "^0?(13[0-9]|15[012356789]|18[0-9]|14[57]|17[012356789])[0-9]{8}$";
// The RFC 5322 address pattern, character for character.
constexpr const char* kEmailPattern =
    R"re((?:[a-z0-9!#$%\&'*+/=?\^_`{|}~-]+(?:\.[a-z0-9!#$%\&'*+/=?\^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))re";

bool wholeMatch(const char* pattern, const std::string& text) {
  // Keyed by the pattern's pointer, so only the named constants are looked up. A pattern that
  // fails to compile is stored as empty, and every later text then fails to match without another
  // compile attempt.
  static thread_local std::map<const char*, std::optional<base::Regex>> compiled;
  auto it = compiled.find(pattern);
  if (it == compiled.end()) {
    auto regex = base::Regex::compile(pattern);
    it = compiled.emplace(pattern, regex.value).first;
  }
  return it->second && it->second->matchesEntirely(text);
}

// Each side is rounded up to a whole point.
ui::Size ceiled(const ui::Rect& rect) { return {std::ceil(rect.size.width), std::ceil(rect.size.height)}; }

constexpr ui::DrawingOptions kMeasureOptions =
    ui::DrawingOptions::UsesLineFragmentOrigin | ui::DrawingOptions::TruncatesLastVisibleLine;

// The formatter of formattedTimestampStringFromDate, made on first use.
base::SingletonSlot<base::DateFormatter> timestampFormatterSlot;

}  // namespace

bool isWhitespaceOrNewline(char32_t c) {
  // Tab through carriage return, and U+0085, are tested directly because ICU classes them as
  // controls, not separators.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::string controlThousandCountWithCount(long long count) {
  if (count < 1000) return std::to_string(count);
  // Truncated to hundreds: 1250 gives 12, shown as "1.2k"; 1999 gives "1.9k"; 2000 gives "2k".
  long long hundreds = count / 100;
  char buffer[64];
  if (hundreds % 10 == 0) {
    std::snprintf(buffer, sizeof buffer, "%lldk", hundreds / 10);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld.%lldk", hundreds / 10, hundreds % 10);
  }
  return buffer;
}

std::optional<std::string> formattedTimestampStringFromDate(std::optional<double> date) {
  if (!date) return std::nullopt;
  auto formatter = timestampFormatterSlot.get(
      [] { return std::make_shared<base::DateFormatter>("yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'SSS'Z'"); });
  return formatter->format(*date);
}

std::string currentTimeStamp() { return std::to_string(static_cast<long long>(base::Clock::now())); }

std::string deviceName() { return ui::Device::current().systemName; }

std::string phoneVersion() { return ui::Device::current().systemVersion; }

std::string appCurrentVersion() { return base::Sandbox::bundleInfo().shortVersion; }

std::string appBulidVersion() { return base::Sandbox::bundleInfo().build; }

bool isRemotePushEnabled() { return ui::Application::shared()->isRegisteredForRemoteNotifications(); }

std::string transformedValue(long long bytes) {
  static const char* const kUnits[] = {"bytes", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  // Divides only while strictly above 1024: 1024 stays "1024.00 bytes" and 1536 becomes "1.50 KB".
  // TB is the last unit, however large the value.
  while (value > 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%4.2f %s", value, kUnits[unit]);
  return buffer;
}

std::string getNewFilePathStringWithFolder(const std::string& folder) {
  auto name = NSDateAdditions::dateStringWithFormat(base::Clock::now(), "yyyyMMddHHmmss");
  // The name has one-second resolution, so two calls within the same second return the same path.
  return base::files::join(base::files::join(base::Sandbox::documents(), folder), name);
}

bool validateMobile(const std::string& text) { return wholeMatch(kMobilePattern, text); }

bool isEmail(const std::string& text) {
  // Lower-cased as the platform lower-cases text (ASCII letters are all the pattern knows).
  std::string lower = text;
  for (char& c : lower) {
    // Only ASCII letters are folded; other bytes pass through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return wholeMatch(kEmailPattern, lower);
}

std::optional<std::string> stringWithMD5OfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Opening a directory can succeed, so directories are rejected explicitly.
  if (!file || base::files::isDirectory(path)) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return std::nullopt;
  char block[4096];
  while (true) {
    file.read(block, sizeof block);
    std::streamsize got = file.gcount();
    // gcount covers the final partial block; a read of 0 ends the loop.
    if (got <= 0) break;
    EVP_DigestUpdate(context.get(), block, static_cast<size_t>(got));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
  return base::codec::hexEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::optional<std::string> stringFromBase64String(const std::string& base64) {
  auto bytes = EncryptionDecryptHelper::dataFromBase64String(base64);
  std::string text(bytes.begin(), bytes.end());
  if (!base::text::isValidUTF8(text)) return std::nullopt;
  return text;
}

std::vector<std::string> separateString(const std::string& text) {
  std::vector<std::string> pieces;
  auto bounds = base::text::composedCharacterBoundaries(text);
  // n + 1 boundaries give n pieces, and a text with fewer than two boundaries yields none.
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    pieces.push_back(base::text::substring(text, {bounds[i], bounds[i + 1] - bounds[i]}));
  }
  return pieces;
}

std::string getUniqueFileName() { return base::codec::uuidString(); }

ui::Size resizablesStringWithFont(const std::string& text, const ui::Font& font, const ui::Size& maxSize) {
  if (text.empty()) return {};
  return ceiled(ui::boundingRect(text, maxSize, kMeasureOptions, font));
}

ui::Size resizablesStringWithAttributes(const std::string& text, const ui::TextAttributes& attributes,
                                        const ui::Size& maxSize) {
  if (text.empty()) return {};
  return ceiled(ui::boundingRect(ui::AttributedString(text, attributes), maxSize, kMeasureOptions));
}

ui::Size resizablesWithFont(const std::string& text, const ui::Font& font, const ui::Size& maxSize) {
  return resizablesStringWithFont(text, font, maxSize);
}

ui::Size resizablesWithFontDefaultMaxWidth(const std::string& text, const ui::Font& font, double maxWidth) {
  ui::Size measured = resizablesStringWithFont(text, font, {maxWidth, FLT_MAX});
  // The width is clamped to maxWidth, and an empty text gets height 0.
  return {std::min(measured.width, maxWidth), text.empty() ? 0 : measured.height};
}

ui::Size resizablesWithAttributes(const std::string& text, const ui::TextAttributes& attributes, double maxWidth) {
  ui::Size measured = resizablesStringWithAttributes(text, attributes, {maxWidth, FLT_MAX});
  return {std::min(measured.width, maxWidth), text.empty() ? 0 : measured.height};
}

ui::Size resizablesWithFontDefaultMaxHeight(const std::string& text, const ui::Font& font, double maxHeight) {
  ui::Size measured = resizablesStringWithFont(text, font, {FLT_MAX, maxHeight});
  // The height is always maxHeight, whatever was measured.
  return {measured.width, maxHeight};
}

std::string convertDateToTimeStringWithTimeStamp(const std::string& timeStamp) {
  return stringWithDate(static_cast<double>(textIntegerValue(timeStamp)));
}

std::string MD5Hash(const std::string& text) { return NSDataAdditions::MD5HexDigest(text); }

std::string base64String(const std::string& text) { return EncryptionDecryptHelper::base64StringFromData(text); }

std::string stringByTrimmingLeftCharactersInSet(const std::string& text, const CharacterSet& set) {
  size_t i = 0;
  while (i < text.size()) {
    size_t next = i;
    char32_t c = base::text::decodeNext(text, next);
    // An empty set trims nothing. Leading characters are dropped while each one decoded is in the
    // set.
    if (!set || !set(c)) break;
    i = next;
  }
  return text.substr(i);
}

std::string stringByTrimmingRightCharactersInSet(const std::string& text, const CharacterSet& set) {
  // The end of the last character that is not in the set.
  size_t keep = 0;
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = base::text::decodeNext(text, i);
    // keep moves past each character not in the set, so the result ends at the last such
    // character. A text made only of set characters comes back empty.
    if (!set || !set(c)) keep = i;
  }
  return text.substr(0, keep);
}

}  // namespace NSStringAdditions
