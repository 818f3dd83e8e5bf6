#pragma once
// Addresses: parsing into components and resolving a reference against a base address
// the way URLs resolve (relative paths, "../", bare queries, absolute addresses).
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct URL {
  std::string scheme;     // lower case, empty for a relative reference
  bool hasAuthority = false;
  std::string userInfo;
  std::string host;       // lower case; an IPv6 literal keeps its brackets
  std::string port;       // digits, or empty
  std::string path;
  bool hasQuery = false;
  std::string query;      // without "?"
  bool hasFragment = false;
  std::string fragment;   // without "#"

  // Splits an address into its components. Characters that may not appear in an address
  // (spaces, non-ASCII text, quotes, a "%" not starting an escape...) are percent-encoded
  // first. nullopt for a malformed scheme, authority or port.
  static std::optional<URL> parse(std::string_view text);

  bool isAbsolute() const { return !scheme.empty(); }
  // "host" or "host:port".
  std::string hostAndPort() const;
  // The port number, or the scheme's default (80, 443), or 0.
  int effectivePort() const;
  // The path and query as sent in a request line ("/" when the path is empty).
  std::string target() const;
  std::string string() const;

  // Resolves `reference` against this (absolute) address.
  URL resolve(const URL& reference) const;
};

// The scheme of an address in lower case; empty when it has none or a malformed one.
std::string schemeOf(std::string_view address);

// The address a path means relative to a base address: an absolute address passes through;
// anything else resolves against the base. An empty or unusable base gives nullopt for a
// relative path. The result is an http or https address or nullopt.
std::optional<std::string> resolveURL(const std::string& base, const std::string& path);

// The form a manager keeps of its base address: a path gets a final "/" so that relative
// paths resolve below it; an address without a path gets "/". Empty when the text is no
// absolute http or https address.
std::string normalizeBaseURL(const std::string& base);

}  // namespace net
