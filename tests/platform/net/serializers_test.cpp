/*
 * Checks the request and response serializers without a network. The form serializer sorts
 * parameters by key and percent-encodes them. For GET and DELETE they go into the URL; for POST
 * they become a form-encoded body, and the serializer's timeout and headers are carried along. The
 * multipart builder writes fields in name order, then file parts with escaped filenames. The JSON
 * response serializer rejects a reply by status, content type or body, and attaches the status
 * code and URL to the error.
 */
#include "platform/net/serializers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/net/errors.h"

namespace {

using nlohmann::json;

TEST(FormSerializer, EncodesParametersInTheQueryOrTheBody) {
  net::HTTPRequestSerializer serializer;
  json parameters = {{"b", "x y&z=1"}, {"a", 7}, {"c", true}, {"d", false}, {"e", 2.5}, {"f", "游"},
                     {"g", nullptr}, {"h", json::array({1, "2"})}, {"i", {{"k", -3}}}, {"j", 18446744073709551615ull}};
  // Keys come out sorted. true/false become 1/0, null becomes a bare key, arrays become repeated
  // h[] pairs and objects become i[k]. Non-ASCII text is percent-encoded byte by byte as UTF-8,
  // and the largest unsigned 64-bit value keeps all its digits.
  const char* expected =
      "a=7&b=x%20y%26z%3D1&c=1&d=0&e=2.5&f=%E6%B8%B8&g&h%5B%5D=1&h%5B%5D=2&i%5Bk%5D=-3&j=18446744073709551615";

  auto get = serializer.request("GET", "http://h/api/init?sign=s", parameters);
  // An existing query is kept, and the parameters are appended after '&'.
  EXPECT_EQ(get.url, std::string("http://h/api/init?sign=s&") + expected);
  EXPECT_TRUE(get.body.empty());
  // The fragment moves behind the added query.
  EXPECT_EQ(serializer.request("GET", "http://h/p#frag", {{"a", 1}}).url, "http://h/p?a=1#frag");
  // Null parameters leave the URL exactly as given.
  EXPECT_EQ(serializer.request("GET", "http://h/p", nullptr).url, "http://h/p");
  EXPECT_EQ(serializer.request("DELETE", "http://h/p", {{"a", 1}}).url, "http://h/p?a=1");

  auto post = serializer.request("POST", "http://h/index.php?app=api", parameters);
  EXPECT_EQ(post.url, "http://h/index.php?app=api");
  EXPECT_EQ(post.body, expected);
  EXPECT_EQ(post.headers.get("Content-Type").value_or(""), "application/x-www-form-urlencoded; charset=utf-8");
  // Null and an empty object both give an empty body.
  EXPECT_EQ(serializer.request("POST", "http://h/", nullptr).body, "");
  EXPECT_EQ(serializer.request("POST", "http://h/", json::object()).body, "");
}

TEST(FormSerializer, CarriesTheManagersHeadersAndTimeOut) {
  net::HTTPRequestSerializer serializer;
  serializer.setTimeoutInterval(10);
  serializer.setValue("zh-Hans", "Accept-Language");
  auto request = serializer.request("GET", "http://h/", nullptr);
  EXPECT_EQ(request.timeoutInterval, 10);
  // Header lookup ignores case.
  EXPECT_EQ(request.headers.get("accept-language").value_or(""), "zh-Hans");
  // Setting an empty value removes the header instead of sending it empty.
  serializer.setValue("", "Accept-Language");
  EXPECT_FALSE(serializer.request("GET", "http://h/", nullptr).headers.has("Accept-Language"));
}

TEST(MultipartBody, HoldsFieldsThenFilesWithSafeHeaders) {
  net::MultipartFormData form("BOUNDARY");
  form.appendParameters({{"token", "t 1"}, {"n", 2}});
  // The length argument keeps the embedded NUL. The quote and CR LF in the filename must come out
  // as %22 and %0D%0A so they cannot end the header line.
  form.appendPart("file", std::string("\x89PNG\0\r\n", 7), "a\"b\r\n.png", "image/png");
  EXPECT_EQ(form.contentType(), "multipart/form-data; boundary=BOUNDARY");
  // Parameters are sorted by name, so "n" precedes "token", and the file part follows them. The
  // closing boundary ends in "--".
  EXPECT_EQ(form.body(),
            "--BOUNDARY\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n2\r\n"
            "--BOUNDARY\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\nt 1\r\n"
            "--BOUNDARY\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a%22b%0D%0A.png\"\r\n"
            "Content-Type: image/png\r\n\r\n" +
                std::string("\x89PNG\0\r\n", 7) + "\r\n--BOUNDARY--\r\n");
  base::Error error;
  // A missing file makes appendFile return false and fill the error, rather than adding a part.
  EXPECT_FALSE(form.appendFile("f", "/nonexistent/file", "", "", &error));
  EXPECT_EQ(error.code, net::kErrorFileDoesNotExist);
  // Each default-constructed form draws its own boundary.
  EXPECT_NE(net::MultipartFormData().boundary(), net::MultipartFormData().boundary());
}

// Every reply shares one URL, so each error can be checked for it. An empty content type leaves
// the header out.
net::Response reply(long status, const std::string& contentType) {
  net::Response response;
  response.statusCode = status;
  response.url = "http://h/x";
  if (!contentType.empty()) response.headers.set("Content-Type", contentType);
  return response;
}

TEST(JSONSerializer, JudgesStatusContentTypeAndBody) {
  struct Case {
    long status;
    const char* contentType;
    const char* body;
    bool fragments;
    long error;  // 0: success
    const char* object;
  };
  // A leading BOM is skipped. Empty or whitespace-only bodies give null. A top-level scalar is
  // accepted only with fragments allowed, and invalid UTF-8 fails to parse. Content types match
  // without regard to case or parameters such as charset. Only statuses 200 to 299 pass.
  const Case cases[] = {
      {200, "application/json", R"({"code":1,"n":1.5,"s":"1","b":true,"z":null})", false, 0,
       R"({"b":true,"code":1,"n":1.5,"s":"1","z":null})"},
      {201, "text/html; charset=UTF-8", "[1,\"1\",false]", false, 0, R"([1,"1",false])"},
      {299, "TEXT/JSON", "\xEF\xBB\xBF{}", false, 0, "{}"},
      {204, "", "", false, 0, "null"},
      {200, "application/json", "  ", false, 0, "null"},
      {200, "application/json", "\"text\"", true, 0, "\"text\""},
      {200, "application/json", "3", true, 0, "3"},
      {200, "application/json", "3", false, net::kErrorCannotParseResponse, nullptr},
      {200, "application/json", "{\"a\":", false, net::kErrorCannotParseResponse, nullptr},
      {200, "application/json", "{\"a\":\"\xff\"}", false, net::kErrorCannotParseResponse, nullptr},
      {200, "application/javascript", "{}", false, net::kErrorUnacceptableContentType, nullptr},
      {200, "", "{}", false, net::kErrorUnacceptableContentType, nullptr},
      {199, "application/json", "{}", false, net::kErrorBadServerResponse, nullptr},
      {300, "application/json", "{}", false, net::kErrorBadServerResponse, nullptr},
      {404, "text/html", "<html>", false, net::kErrorBadServerResponse, nullptr},
      {500, "application/json", "{\"code\":0}", false, net::kErrorBadServerResponse, nullptr},
  };
  net::JSONResponseSerializer serializer;
  // The configured types are given in mixed case, which the "TEXT/JSON" case relies on.
  serializer.setAcceptableContentTypes({"application/json", "Text/JSON", "text/html"});
  for (const auto& c : cases) {
    serializer.setAllowsFragments(c.fragments);
    json object;
    base::Error error;
    bool ok = serializer.serialize(reply(c.status, c.contentType), c.body, object, error);
    SCOPED_TRACE(std::to_string(c.status) + " " + c.contentType + " " + c.body);
    if (c.error == 0) {
      ASSERT_TRUE(ok) << error.debugDescription();
      EXPECT_EQ(object, json::parse(c.object));
    } else {
      ASSERT_FALSE(ok);
      EXPECT_EQ(error.domain, net::kErrorDomain);
      EXPECT_EQ(error.code, c.error);
      // The status is stored as its decimal string, e.g. "404".
      EXPECT_EQ(error.userInfo[base::kErrorStatusCodeKey], std::to_string(c.status));
      EXPECT_EQ(error.userInfo[base::kErrorFailingURLKey], "http://h/x");
    }
  }
}

TEST(JSONSerializer, DefaultsToTheJSONContentTypes) {
  net::JSONResponseSerializer serializer;
  json object;
  base::Error error;
  // The default set accepts text/javascript but not text/plain. The rejection names the offending
  // type under kErrorContentTypeKey.
  EXPECT_TRUE(serializer.serialize(reply(200, "text/javascript"), "{}", object, error));
  EXPECT_FALSE(serializer.serialize(reply(200, "text/plain"), "{}", object, error));
  EXPECT_EQ(error.userInfo[net::kErrorContentTypeKey], "text/plain");
}

}  // namespace
