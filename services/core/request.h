#pragma once
// A request as a service handler sees it, and the parsing of what it carries: the query,
// urlencoded and multipart forms, and JSON bodies. Nothing here throws; malformed input
// gives empty results.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace services {

struct FormFile {
  std::string filename;
  std::string contentType;
  std::string_view data;  // inside the body it came in: uploads are never copied
};

struct Form {
  std::map<std::string, std::string> fields;
  std::map<std::string, FormFile> files;
};

// "%41+b" → "A b" when plusIsSpace (query strings and urlencoded forms). A malformed escape
// is kept as it is.
std::string percentDecode(std::string_view text, bool plusIsSpace);
// "a=1&b=x%20y" → {a: "1", b: "x y"}; a later duplicate wins; "a" alone gives "a" → "".
std::map<std::string, std::string> parseQuery(std::string_view text);
// A multipart/form-data body split by the boundary named in its Content-Type. Parts with a
// filename become files (their data a view into `body`), the others fields. nullopt when the
// body or the type is malformed.
std::optional<Form> parseMultipart(std::string_view body, std::string_view contentType);
// The media type of a Content-Type value, lower-case, without parameters.
std::string mediaType(std::string_view contentType);
// Calls `each` with every piece of `text` between separators, empty pieces included.
template <class F>
void forEachPiece(std::string_view text, std::string_view separator, F&& each) {
  size_t pos = 0;
  for (;;) {
    size_t next = text.find(separator, pos);
    if (next == std::string_view::npos) {
      each(text.substr(pos));
      return;
    }
    each(text.substr(pos, next - pos));
    pos = next + separator.size();
  }
}
// The whole text as a decimal integer, or as a finite decimal number; nullopt otherwise.
std::optional<long long> parseInteger(std::string_view text);
std::optional<double> parseNumber(std::string_view text);
// The same, and within [low, high]; nullopt outside it.
std::optional<long long> parseInteger(std::string_view text, long long low, long long high);

// The deepest nesting of arrays and objects the services accept in any JSON they read. Deeper
// texts are refused before they are parsed, so no recursive copy or dump can exhaust a stack.
inline constexpr size_t kMaxJsonDepth = 512;
// Whether the arrays and objects of a (possibly malformed) JSON text nest at most `maxDepth` deep.
bool jsonDepthWithin(std::string_view text, size_t maxDepth = kMaxJsonDepth);
// JSON text from outside (a body, a field, a stored entry): false (out untouched) when it is
// malformed or nested deeper than kMaxJsonDepth. The one way the services read JSON.
bool parseJson(std::string_view text, nlohmann::json& out);

struct Request {
  std::string service;   // name of the service that received it
  std::string method;    // "GET", "POST", ...
  std::string target;    // as sent: "/echo/a?x=1"
  std::string path;      // percent-decoded path: "/echo/a"
  std::string rawQuery;  // "x=1"
  std::map<std::string, std::string> query;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string remoteAddress;
  bool fromLoopback = false;
  std::map<std::string, std::string> params;  // captured by the route pattern (":name", "*")

  // A header by its lower-case name, or "".
  std::string header(const std::string& lowerName) const;
  // The media type of the body ("application/json"), or "".
  std::string contentType() const;
  // The fields and files of an urlencoded or multipart body (empty for other bodies). Files
  // point into `body`, which must not change once the form was read; a copy of the request
  // reads its own form again.
  const Form& form() const;
  // True when the body is multipart but could not be parsed.
  bool formMalformed() const;
  // The body as JSON; false (out untouched) when it is empty or not JSON.
  bool jsonBody(nlohmann::json& out) const;
  // A parameter from the form, else from the query.
  std::optional<std::string> parameter(const std::string& name) const;
  std::string parameter(const std::string& name, const std::string& fallback) const;

 private:
  // The form read from the body; never carried over to a copy, whose files would point into
  // another request's body.
  struct FormCache {
    FormCache() = default;
    FormCache(const FormCache&) {}
    FormCache(FormCache&&) noexcept {}
    FormCache& operator=(const FormCache&) {
      form.reset();
      malformed = false;
      return *this;
    }
    FormCache& operator=(FormCache&&) noexcept {
      form.reset();
      malformed = false;
      return *this;
    }
    std::optional<Form> form;
    bool malformed = false;
  };
  mutable FormCache form_;
};

}  // namespace services
