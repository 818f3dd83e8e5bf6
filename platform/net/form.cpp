/*
 * Turns a JSON parameter object into form pairs, query strings and multipart/form-data bodies.
 * collectAll walks the object recursively into flat pairs whose value is missing for a null;
 * formPairs turns that missing value into "", while formQueryString writes the bare name without
 * "=". Each leaf's text comes from formValueText. MultipartFormData keeps parts in the order they
 * were appended and writes them only when body() is called, all with the one boundary fixed at
 * construction.
 */
#include "platform/net/form.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <optional>
#include <random>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/net/errors.h"

namespace net {

namespace {

std::string numberText(const nlohmann::json& value) {
  // Unsigned is tested first because an unsigned value also counts as integer, and reading a value
  // above the int64 range as int64 would change it.
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  char buffer[64];
  // to_chars without a precision gives the shortest text that reads back to the same double: 2.0
  // gives "2", 0.1 gives "0.1"; 64 bytes is more than such text needs.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
  return std::string(buffer, result.ptr);
}

// Pairs with no value stand for a null: the bare key.
using Pairs = std::vector<std::pair<std::string, std::optional<std::string>>>;

void collect(const std::string& key, const nlohmann::json& value, Pairs& out) {
  switch (value.type()) {
    case nlohmann::json::value_t::object:
      // Brackets nest with depth: {"a":{"b":[1,2]}} gives a[b][]=1 and a[b][]=2; an empty object
      // or array adds no pair at all.
      for (const auto& [name, member] : value.items()) collect(key + "[" + name + "]", member, out);
      break;
    case nlohmann::json::value_t::array:
      for (const auto& element : value) collect(key + "[]", element, out);
      break;
    case nlohmann::json::value_t::string:
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      out.emplace_back(key, formValueText(value));
      break;
    default:  // null, binary
      out.emplace_back(key, std::nullopt);
      break;
  }
}

// Keeps a header parameter on its line: quotes and line breaks are escaped.
std::string quoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

Pairs collectAll(const nlohmann::json& parameters) {
  Pairs pairs;
  if (parameters.is_object()) {
    // A top level that is not an object yields no pairs.
    for (const auto& [key, value] : parameters.items()) collect(key, value, pairs);
  }
  return pairs;
}

}  // namespace

std::string formValueText(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string: return value.get<std::string>();
    case nlohmann::json::value_t::boolean: return value.get<bool>() ? "1" : "0";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return numberText(value);
    default: return {};
  }
}

std::vector<std::pair<std::string, std::string>> formPairs(const nlohmann::json& parameters) {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& [name, value] : collectAll(parameters)) out.emplace_back(name, value.value_or(""));
  return out;
}

std::string formQueryString(const nlohmann::json& parameters) {
  std::string out;
  for (const auto& [name, value] : collectAll(parameters)) {
    if (!out.empty()) out += '&';
    out += base::codec::percentEncode(name);
    // With {"q":"x y","flag":null} this gives "flag&q=x%20y": the null keeps only its name, and
    // keys follow the object's sorted order.
    if (value) out += "=" + base::codec::percentEncode(*value);
  }
  return out;
}

std::string randomBoundary(const std::string& prefix) {
  std::random_device device;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string out = prefix;
  // Each of the 24 digits carries 4 random bits, 96 in all, drawn from std::random_device.
  for (int i = 0; i < 24; ++i) out += "0123456789abcdef"[digit(device)];
  return out;
}

MultipartFormData::MultipartFormData() : boundary_(randomBoundary("Boundary-")) {}
MultipartFormData::MultipartFormData(std::string boundary) : boundary_(std::move(boundary)) {}

void MultipartFormData::appendPart(const std::string& name, const std::string& value) {
  parts_.push_back(Part{name, value, {}, {}, false});
}

void MultipartFormData::appendPart(const std::string& name, const std::string& data, const std::string& fileName,
                                   const std::string& mimeType) {
  // An empty MIME type becomes application/octet-stream; the file flag makes body() add the
  // filename and Content-Type lines.
  parts_.push_back(Part{name, data, fileName, mimeType.empty() ? "application/octet-stream" : mimeType, true});
}

bool MultipartFormData::appendFile(const std::string& name, const std::string& path, const std::string& fileName,
                                   const std::string& mimeType, base::Error* error) {
  auto data = base::files::read(path);
  if (!data) {
    // The error is written only when the caller passed somewhere to put it; nothing is appended on
    // failure.
    if (error) *error = base::Error(kErrorDomain, kErrorFileDoesNotExist, "无法读取文件 " + path + "。");
    return false;
  }
  appendPart(name, *data, fileName.empty() ? base::files::lastComponent(path) : fileName, mimeType);
  return true;
}

void MultipartFormData::appendParameters(const nlohmann::json& parameters) {
  for (auto& [name, value] : formPairs(parameters)) appendPart(name, value);
}

std::string MultipartFormData::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

std::string MultipartFormData::body() const {
  std::string out;
  for (const auto& part : parts_) {
    // Each part is a delimiter line, the disposition header, a Content-Type only for file parts, a
    // blank line, the raw data and a line break; with no parts the body is just the closing
    // delimiter.
    out += "--" + boundary_ + "\r\n";
    out += "Content-Disposition: form-data; name=\"" + quoted(part.name) + "\"";
    if (part.isFile) out += "; filename=\"" + quoted(part.fileName) + "\"";
    out += "\r\n";
    if (part.isFile) out += "Content-Type: " + quoted(part.mimeType) + "\r\n";
    out += "\r\n";
    out += part.data;
    out += "\r\n";
  }
  out += "--" + boundary_ + "--\r\n";
  return out;
}

}  // namespace net
