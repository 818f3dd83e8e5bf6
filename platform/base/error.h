#pragma once
// Errors are values: a domain, a code, a text for the user and optional details.
#include <map>
#include <optional>
#include <string>

namespace base {

struct Error {
  std::string domain;
  long code = 0;
  std::string localizedDescription;
  std::map<std::string, std::string> userInfo;

  Error() = default;
  Error(std::string domain, long code, std::string description = {},
        std::map<std::string, std::string> userInfo = {})
      : domain(std::move(domain)), code(code), localizedDescription(std::move(description)),
        userInfo(std::move(userInfo)) {}

  // "domain(code): description" for logs.
  std::string debugDescription() const;
  bool operator==(const Error&) const = default;
};

// Common user-info keys.
inline constexpr const char* kErrorFailingURLKey = "NSErrorFailingURLKey";
inline constexpr const char* kErrorStatusCodeKey = "StatusCode";

// A result or an error.
template <class T>
struct Result {
  std::optional<T> value;
  std::optional<Error> error;
  explicit operator bool() const { return value.has_value(); }
  static Result success(T v) { return Result{std::move(v), std::nullopt}; }
  static Result failure(Error e) { return Result{std::nullopt, std::move(e)}; }
};

}  // namespace base
