/*
 * Parses what a request carries: percent-encoded queries and urlencoded forms, multipart/form-data
 * bodies, decimal numbers and JSON. Request::form() picks a parser by media type on first use and
 * keeps the result in the mutable form_ cache. formMalformed() and parameter() read through that
 * cache. Multipart parsing takes its boundary from the Content-Type through headerParameter().
 * Malformed input yields nullopt, false or an empty form.
 */
#include "services/core/request.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "platform/base/text.h"

namespace services {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The value of `name=` among the "; "-separated parameters of a header value, unquoted.
std::optional<std::string> headerParameter(std::string_view value, std::string_view name) {
  size_t pos = 0;
  bool first = true;
  // Walks the ';'-separated items, and the first item (the type itself, as in "form-data") is
  // never taken as a parameter. The <= lets an empty last item be visited; pos then ends at
  // size+1.
  while (pos <= value.size()) {
    // Find the next parameter start, honouring quotes.
    size_t end = pos;
    bool quoted = false;
    // A ';' inside quotes does not end an item, and a backslash inside quotes skips the next
    // character, so \" does not close the quote.
    while (end < value.size() && (quoted || value[end] != ';')) {
      if (value[end] == '"') quoted = !quoted;
      else if (value[end] == '\\' && quoted && end + 1 < value.size()) ++end;
      ++end;
    }
    std::string_view item = trim(value.substr(pos, end - pos));
    if (!first) {
      auto eq = item.find('=');
      // The key is lowercased and compared whole, so `name` must be passed in lower case, and
      // asking for "name" never picks up "filename".
      if (eq != std::string_view::npos && base::text::asciiLower(trim(item.substr(0, eq))) == name) {
        std::string_view raw = trim(item.substr(eq + 1));
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
          std::string out;
          for (size_t i = 1; i + 1 < raw.size(); ++i) {
            // A backslash takes the next character literally unless that character is the closing
            // quote: the quoted value a\"b yields a"b.
            if (raw[i] == '\\' && i + 2 < raw.size()) ++i;
            out += raw[i];
          }
          return out;
        }
        return std::string(raw);
      }
    }
    first = false;
    pos = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // An escape needs two characters after '%', so a trailing "%4" or "%zz" is kept as text. "%2B"
    // gives '+', because the plus rule applies only to raw characters.
    if (c == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += (c == '+' && plusIsSpace) ? ' ' : c;
  }
  return out;
}

std::map<std::string, std::string> parseQuery(std::string_view text) {
  std::map<std::string, std::string> out;
  forEachPiece(text, "&", [&](std::string_view item) {
    // Empty pieces from "a=1&&b=2" or a trailing '&' are skipped; only the first '=' splits, so
    // "a=b=c" maps a to "b=c".
    if (item.empty()) return;
    size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      out[percentDecode(item, true)] = "";
    } else {
      out[percentDecode(item.substr(0, eq), true)] = percentDecode(item.substr(eq + 1), true);
    }
  });
  return out;
}

std::optional<long long> parseInteger(std::string_view text) {
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so the end check refuses "12abc"; an out-of-range
  // value sets an error code and gives nullopt.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<long long> parseInteger(std::string_view text, long long low, long long high) {
  auto value = parseInteger(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

bool jsonDepthWithin(std::string_view text, size_t maxDepth) { return base::JSON::withinDepth(text, maxDepth); }

bool parseJson(std::string_view text, nlohmann::json& out) {
  // Depth is checked on the raw text first, so an over-deep document never reaches the recursive
  // parser.
  if (!jsonDepthWithin(text)) return false;
  auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return false;
  out = std::move(parsed);
  return true;
}

std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts "inf" and "nan", which isfinite then refuses; "1e400" overflows and fails
  // the error check.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string mediaType(std::string_view contentType) {
  auto semi = contentType.find(';');
  return base::text::asciiLower(trim(contentType.substr(0, semi)));
}

std::optional<Form> parseMultipart(std::string_view body, std::string_view contentType) {
  if (mediaType(contentType) != "multipart/form-data") return std::nullopt;
  auto boundary = headerParameter(contentType, "boundary");
  // An absent, empty or over-200-character boundary makes the body unreadable as multipart.
  if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
  const std::string delimiter = "--" + *boundary;
  Form form;

  size_t pos = body.find(delimiter);
  if (pos == std::string_view::npos) return std::nullopt;
  pos += delimiter.size();
  for (;;) {
    // After each delimiter comes either "--" (the end, with anything later ignored) or exactly
    // CRLF. A space there, or a body that stops without the closing delimiter, makes the whole
    // body malformed.
    if (body.substr(pos, 2) == "--") return form;  // closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    size_t headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string_view::npos) return std::nullopt;
    std::string_view headerBlock = body.substr(pos, headersEnd - pos);
    size_t contentStart = headersEnd + 4;
    // A part's content ends at the first CRLF followed by the delimiter: with boundary "xyz", the
    // content stops before "\r\n--xyz".
    size_t next = body.find("\r\n" + delimiter, contentStart);
    if (next == std::string_view::npos) return std::nullopt;
    std::string_view content = body.substr(contentStart, next - contentStart);

    std::optional<std::string> name, filename;
    std::string partType;
    forEachPiece(headerBlock, "\r\n", [&](std::string_view line) {
      size_t colon = line.find(':');
      if (colon == std::string_view::npos) return;
      std::string key = base::text::asciiLower(trim(line.substr(0, colon)));
      std::string_view value = trim(line.substr(colon + 1));
      if (key == "content-disposition") {
        name = headerParameter(value, "name");
        filename = headerParameter(value, "filename");
      } else if (key == "content-type") {
        partType = std::string(value);
      }
    });
    // One part without a name rejects the whole form; a repeated name keeps the later part.
    if (!name) return std::nullopt;
    if (filename) {
      form.files[*name] = FormFile{*filename, partType, content};
    } else {
      form.fields[*name] = std::string(content);
    }
    pos = next + 2 + delimiter.size();
  }
}

std::string Request::header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

std::string Request::contentType() const { return mediaType(header("content-type")); }

const Form& Request::form() const {
  if (form_.form) return *form_.form;
  // Emplaced before parsing, so a body of another type caches an empty form, and a failed
  // multipart parse leaves the form empty with malformed set; later calls return the cache.
  form_.form.emplace();
  std::string type = contentType();
  if (type == "application/x-www-form-urlencoded") {
    form_.form->fields = parseQuery(body);
  } else if (type == "multipart/form-data") {
    if (auto parsed = parseMultipart(body, header("content-type"))) {
      *form_.form = std::move(*parsed);
    } else {
      form_.malformed = true;
    }
  }
  return *form_.form;
}

bool Request::formMalformed() const {
  form();
  return form_.malformed;
}

bool Request::jsonBody(nlohmann::json& out) const { return parseJson(body, out); }

std::optional<std::string> Request::parameter(const std::string& name) const {
  const auto& fields = form().fields;
  // Form fields take precedence over the query; uploaded files are not consulted.
  if (auto it = fields.find(name); it != fields.end()) return it->second;
  if (auto it = query.find(name); it != query.end()) return it->second;
  return std::nullopt;
}

std::string Request::parameter(const std::string& name, const std::string& fallback) const {
  return parameter(name).value_or(fallback);
}

}  // namespace services
