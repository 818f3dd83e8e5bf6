#pragma once
// Form encoding of request parameters and multipart bodies.
//
// Parameters are a JSON object. Keys are taken in ascending order; a text value is sent
// as it is, a number as decimal text, a boolean as 1 or 0, a null as the bare key; an
// array gives one "key[]" pair per element and a nested object one "key[name]" pair per
// member.
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/error.h"

namespace net {

// The text a single value is sent as: a text as it is, a number in decimal (a whole-number
// double without a fraction, "2"), a boolean as 1 or 0, anything else as "". Signatures over
// parameters take their values' text from here, so that what is signed is what is sent.
std::string formValueText(const nlohmann::json& value);
// The unescaped name/value pairs of a parameter object (empty for anything but an object).
std::vector<std::pair<std::string, std::string>> formPairs(const nlohmann::json& parameters);
// "a=1&b=x%20y": every byte but ASCII letters, digits and "-._~" percent-encoded.
std::string formQueryString(const nlohmann::json& parameters);

// A boundary for a multipart body: the prefix and 24 random hexadecimal digits.
std::string randomBoundary(const std::string& prefix);

// A multipart/form-data body built part by part.
class MultipartFormData {
 public:
  MultipartFormData();  // with a random boundary
  explicit MultipartFormData(std::string boundary);

  // A plain field.
  void appendPart(const std::string& name, const std::string& value);
  // A file part with its bytes.
  void appendPart(const std::string& name, const std::string& data, const std::string& fileName,
                  const std::string& mimeType);
  // A file part read from disk; false (and the error) when the file cannot be read.
  bool appendFile(const std::string& name, const std::string& path, const std::string& fileName,
                  const std::string& mimeType, base::Error* error = nullptr);
  // One plain field per form pair of the parameters.
  void appendParameters(const nlohmann::json& parameters);

  const std::string& boundary() const { return boundary_; }
  // "multipart/form-data; boundary=…"
  std::string contentType() const;
  std::string body() const;

 private:
  struct Part {
    std::string name;
    std::string data;
    std::string fileName;
    std::string mimeType;
    bool isFile = false;
  };
  std::string boundary_;
  std::vector<Part> parts_;
};

}  // namespace net
