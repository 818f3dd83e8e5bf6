/*
 * Starts the service bundle in-process for each test and wraps the raw client so a test can
 * address a service by name and path. SetUp points `options.dataDir` into the test's own folder,
 * then calls `start()`, which asserts that the bundle came up. Every request helper passes the
 * bundle's CA file, so https services are checked against that CA. The form helpers build
 * urlencoded bodies, the admin helpers add the token header, and `raw` and `webSocketUrl` reach
 * the same base address below the HTTP layer.
 */
#pragma once
// kestrel-services started in-process under the test's folder, with a raw HTTP client aimed
// at its services, and the admin token its /_admin/ calls carry.
#include <map>
#include <memory>
#include <string>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "services/core/context.h"
#include "services/kestrel_services.h"
#include "tests/services/raw_client.h"
#include "tests/support/fixture.h"

namespace test {

class KestrelServicesTest : public KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    // Each test gets its own data folder under its root.
    options.dataDir = base::files::join(root(), "services");
    start();
  }

  void start() {
    base::Error error;
    services = services::KestrelServices::start(options, &error);
    ASSERT_TRUE(services) << error.debugDescription();
  }

  std::string url(const std::string& service, const std::string& path) const {
    return services->baseAddress(service) + path;
  }
  rawclient::Response get(const std::string& service, const std::string& path,
                          const std::map<std::string, std::string>& headers = {}) const {
    // Passing the bundle's CA path lets https services be verified against their own CA.
    return rawclient::request("GET", url(service, path), "", headers, services->caCertificatePath());
  }
  rawclient::Response post(const std::string& service, const std::string& path, const std::string& body = "",
                           const std::map<std::string, std::string>& headers = {}) const {
    return rawclient::request("POST", url(service, path), body, headers, services->caCertificatePath());
  }
  // A form POST: the fields percent-encoded as "application/x-www-form-urlencoded".
  rawclient::Response postForm(const std::string& service, const std::string& path,
                               const std::map<std::string, std::string>& form) const {
    std::string body;
    // std::map iterates in key order, so {"b":"2","a":"1"} gives "a=1&b=2". Only "-", "." and "_"
    // are left unescaped besides what percentEncode keeps.
    for (const auto& [key, value] : form) {
      body += (body.empty() ? "" : "&") + base::codec::percentEncode(key, "-._") + "=" +
              base::codec::percentEncode(value, "-._");
    }
    return post(service, path, body, {{"Content-Type", "application/x-www-form-urlencoded"}});
  }
  // A form whose bytes go as they are ("%", "&", "=" and "+" escaped), so that any bytes, also
  // those that are no UTF-8, reach the service.
  rawclient::Response postRawForm(const std::string& service, const std::string& path,
                                  const std::map<std::string, std::string>& form) const {
    auto escape = [](const std::string& text) {
      std::string out;
      // Only the four characters that would change how the form splits or decodes are escaped:
      // "a+b=c" becomes "a%2Bb%3Dc", and every other byte, invalid UTF-8 included, passes as is.
      for (char c : text) out += c == '%' ? "%25" : c == '&' ? "%26" : c == '=' ? "%3D" : c == '+' ? "%2B" : std::string(1, c);
      return out;
    };
    std::string body;
    for (const auto& [key, value] : form) body += (body.empty() ? "" : "&") + escape(key) + "=" + escape(value);
    return post(service, path, body, {{"Content-Type", "application/x-www-form-urlencoded"}});
  }
  // The same with the admin token.
  std::map<std::string, std::string> admin(std::map<std::string, std::string> headers = {}) const {
    // The map is taken by value, so the caller's headers stay unchanged; a header of the same name
    // is overwritten by the token.
    headers[services::kAdminTokenHeader] = services->adminToken();
    return headers;
  }
  rawclient::Response adminGet(const std::string& service, const std::string& path) const {
    return get(service, path, admin());
  }
  rawclient::Response adminPost(const std::string& service, const std::string& path, const std::string& body = "",
                                const std::map<std::string, std::string>& headers = {}) const {
    return post(service, path, body, admin(headers));
  }
  rawclient::Response raw(const std::string& service, const std::string& bytes) const {
    // Each call opens a fresh connection and reads one response to the bytes as written.
    return rawclient::sendRaw(services->baseAddress(service), bytes, services->caCertificatePath());
  }
  std::string webSocketUrl(const std::string& service, const std::string& path) const {
    std::string base = services->baseAddress(service);
    return (base.rfind("https", 0) == 0 ? "wss" : "ws") + base.substr(base.find(':')) + path;
  }

  // Read by start(); SetUp sets dataDir before the first start.
  services::Options options;
  // Null until start() succeeds.
  std::unique_ptr<services::KestrelServices> services;
};

}  // namespace test
