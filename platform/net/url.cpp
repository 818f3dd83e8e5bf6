/*
 * Splits address text into URL components, rebuilds it, and resolves references against a base
 * address. parse() first percent-encodes illegal bytes, then takes off the fragment, the query,
 * the scheme and the authority in that order, and keeps what is left as the path. resolve()
 * combines two parsed URLs and uses removeDotSegments for the resulting path. normalizeBaseURL and
 * resolveURL wrap both and accept only http and https addresses.
 */
#include "platform/net/url.h"

#include "platform/base/text.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace net {

namespace {

// The cast keeps bytes above 0x7f from reaching isxdigit as negative values.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Percent-encodes the bytes that can never appear in an address; keeps valid escapes.
std::string encodeIllegal(std::string_view text) {
  // Each escaped byte becomes "%" followed by two upper-case hex digits. Example: "a b%zz" gives
  // "a%20b%25zz", while "%41" stays because it is a valid escape.
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // Escapes control bytes, space, DEL and non-ASCII bytes, plus the listed punctuation.
    bool escape = c <= 0x20 || c >= 0x7f || std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos;
    // A "%" not followed by two hex digits is itself escaped, so the output never holds a broken
    // escape.
    if (c == '%' && !(i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]))) escape = true;
    if (escape) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}


// A scheme starts with a letter and goes on with letters, digits, "+", "-" or ".". "svn+ssh"
// passes; "1a" and the empty string fail.
bool validScheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// RFC 3986 5.2.4.
std::string removeDotSegments(std::string_view in) {
  bool absolute = !in.empty() && in[0] == '/';
  std::vector<std::string> parts;  // parts[0] is empty for an absolute path
  std::string segment;
  // Splits at every "/" and at the end: "/a/b/" gives "", "a", "b", "".
  for (size_t i = 0; i <= in.size(); ++i) {
    if (i == in.size() || in[i] == '/') {
      parts.push_back(segment);
      segment.clear();
    } else {
      segment += in[i];
    }
  }
  std::vector<std::string> segments;
  size_t start = absolute ? 1 : 0;
  bool trailingSlash = false;
  // Example "/a/b/../c/./": a and b are kept, ".." drops b, c is kept, "." adds nothing, and the
  // final empty part keeps a trailing "/", giving "/a/c/". A last part of ".." or "." also ends in
  // "/": "/a/b/.." gives "/a/".
  for (size_t k = start; k < parts.size(); ++k) {
    const std::string& p = parts[k];
    bool last = k + 1 == parts.size();
    if (p == ".") {
      trailingSlash = last;
    } else if (p == "..") {
      // A ".." above the root is dropped: "/../a" gives "/a".
      if (!segments.empty()) segments.pop_back();
      trailingSlash = last;
    } else {
      segments.push_back(p);
      trailingSlash = false;
    }
  }
  std::string result = absolute ? "/" : "";
  for (size_t k = 0; k < segments.size(); ++k) {
    if (k) result += '/';
    result += segments[k];
  }
  // An absolute path reduced to nothing stays "/" rather than becoming "//".
  if (trailingSlash && !segments.empty()) result += '/';
  return result;
}

}  // namespace

std::string schemeOf(std::string_view address) {
  auto colon = address.find(':');
  if (colon == std::string_view::npos || !validScheme(address.substr(0, colon))) return {};
  return base::text::asciiLower(address.substr(0, colon));
}

std::optional<URL> URL::parse(std::string_view raw) {
  // Every later step sees escaped text, so string() returns the encoded form.
  std::string text = encodeIllegal(raw);
  URL url;
  std::string_view rest = text;
  // Fragment and query first: they may hold any of ":/?".
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.hasFragment = true;
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    url.hasQuery = true;
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  // A colon ends the scheme only when it comes before any "/"; in "a/b:c" the colon belongs to the
  // path.
  if (auto colon = rest.find(':'); colon != std::string_view::npos) {
    auto slash = rest.find('/');
    if (slash == std::string_view::npos || colon < slash) {
      std::string_view scheme = rest.substr(0, colon);
      if (!validScheme(scheme)) return std::nullopt;
      url.scheme = base::text::asciiLower(scheme);
      rest = rest.substr(colon + 1);
    }
  }
  if (rest.substr(0, 2) == "//") {
    url.hasAuthority = true;
    rest = rest.substr(2);
    auto end = rest.find('/');
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    // The last "@" separates the user info, so an earlier "@" stays inside the user info.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
      url.userInfo = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    std::string_view hostPart = authority;
    std::string_view portPart;
    if (!authority.empty() && authority[0] == '[') {
      auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      hostPart = authority.substr(0, close + 1);
      std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return std::nullopt;
        portPart = after.substr(1);
      }
    } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
      hostPart = authority.substr(0, colon);
      portPart = authority.substr(colon + 1);
    }
    // The length check runs before stoi, so stoi sees at most five digits. An empty port, as in
    // "h:", is accepted.
    if (!std::all_of(portPart.begin(), portPart.end(), [](unsigned char c) { return std::isdigit(c); }) ||
        portPart.size() > 5 || (!portPart.empty() && std::stoi(std::string(portPart)) > 65535)) {
      return std::nullopt;
    }
    url.host = base::text::asciiLower(hostPart);
    url.port = std::string(portPart);
  }
  // What is left, possibly empty, becomes the path without dot-segment removal.
  url.path = std::string(rest);
  return url;
}

std::string URL::hostAndPort() const { return port.empty() ? host : host + ":" + port; }

int URL::effectivePort() const {
  if (!port.empty()) return std::stoi(port);
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return 0;
}

// Example: an empty path with query "x=1" gives "/?x=1". The fragment is never included.
std::string URL::target() const {
  std::string out = path.empty() ? "/" : path;
  if (hasQuery) out += "?" + query;
  return out;
}

std::string URL::string() const {
  std::string out;
  if (!scheme.empty()) out += scheme + ":";
  if (hasAuthority) {
    out += "//";
    if (!userInfo.empty()) out += userInfo + "@";
    out += hostAndPort();
  }
  out += path;
  if (hasQuery) out += "?" + query;
  if (hasFragment) out += "#" + fragment;
  return out;
}

// A reference with a scheme or an authority replaces the base, apart from the scheme. An empty
// reference path keeps the base path and, unless the reference has a query, the base query. A
// relative path is merged with the base's directory.
URL URL::resolve(const URL& ref) const {
  // RFC 3986 5.2.2.
  URL target;
  if (!ref.scheme.empty()) {
    target = ref;
    target.path = removeDotSegments(ref.path);
  } else {
    if (ref.hasAuthority) {
      target = ref;
      target.path = removeDotSegments(ref.path);
    } else {
      if (ref.path.empty()) {
        target.path = path;
        target.hasQuery = ref.hasQuery ? true : hasQuery;
        target.query = ref.hasQuery ? ref.query : query;
      } else {
        if (ref.path[0] == '/') {
          target.path = removeDotSegments(ref.path);
        } else {
          std::string merged;
          if (hasAuthority && path.empty()) {
            merged = "/" + ref.path;
          } else {
            auto slash = path.rfind('/');
            merged = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ref.path;
          }
          target.path = removeDotSegments(merged);
        }
        target.hasQuery = ref.hasQuery;
        target.query = ref.query;
      }
      target.hasAuthority = hasAuthority;
      target.userInfo = userInfo;
      target.host = host;
      target.port = port;
    }
    target.scheme = scheme;
  }
  target.hasFragment = ref.hasFragment;
  target.fragment = ref.fragment;
  if (target.hasAuthority && target.path.empty()) target.path = "/";
  return target;
}

namespace {
bool usableHTTP(const URL& url) {
  return (url.scheme == "http" || url.scheme == "https") && url.hasAuthority && !url.host.empty();
}
}  // namespace

std::string normalizeBaseURL(const std::string& base) {
  auto url = URL::parse(base);
  if (!url || !usableHTTP(*url)) return {};
  if (url->path.empty() || url->path.back() != '/') url->path += '/';
  return url->string();
}

std::optional<std::string> resolveURL(const std::string& base, const std::string& path) {
  auto ref = URL::parse(path);
  if (!ref) return std::nullopt;
  if (ref->isAbsolute()) {
    if (!usableHTTP(*ref)) return std::nullopt;
    return URL().resolve(*ref).string();
  }
  auto baseURL = URL::parse(base);
  if (!baseURL || !usableHTTP(*baseURL)) return std::nullopt;
  return baseURL->resolve(*ref).string();
}

}  // namespace net
