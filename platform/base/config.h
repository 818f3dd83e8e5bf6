#pragma once
// The deliverable's configuration: service base addresses, signing and application keys,
// CA files. Values come, highest first, from the environment (KESTREL_<KEY>, with dots and
// dashes as underscores and letters upper-cased), from set() (tests and the hosts'
// command-line options), and from configuration files loaded at start-up (a JSON object in
// the sandbox, and the addresses file that kestrel-services writes), then from the
// defaults the caller passes.
#include <map>
#include <optional>
#include <string>

namespace base {

class Config {
 public:
  static std::optional<std::string> get(const std::string& key);
  static std::string get(const std::string& key, const std::string& fallback);
  // Appends the value of `key` to `out` (no string of its own); false, and `out` untouched,
  // when it has none.
  static bool appendValue(const std::string& key, std::string& out);
  static void set(const std::string& key, const std::string& value);
  static void unset(const std::string& key);

  // Loads a JSON object of key → value (nested objects are flattened with dots:
  // {"service": {"community": "..."}} gives "service.community"). Returns false when
  // the file is missing or unreadable; nothing is changed then.
  static bool loadFile(const std::string& path);
  // Loads an addresses file (service name → base address) as "service.<name>" keys. A service
  // whose address differs from the one loaded before has moved (the services came back on
  // other ports): what is addressed to its former host and port goes to its new ones (currentAddress).
  static bool loadServicesFile(const std::string& path);
  // `address` with the host and port of a service that moved replaced by the service's host and
  // port now (whatever the scheme); as given otherwise. The transports ask it before each connection, so
  // that clients made with the former base, and addresses the services handed out before, reach
  // the services where they are now.
  static std::string currentAddress(const std::string& address);

  // The base address of a named service ("community", "account", ...), or empty.
  static std::string serviceAddress(const std::string& service);
  // The extra CA certificate file that TLS peers are verified against (key "tls.ca_file").
  static std::string caFile();

  static void reset();
};

}  // namespace base
