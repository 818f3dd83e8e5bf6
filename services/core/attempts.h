#pragma once
// Attempts counted within a window, kept in the store (table "attempt_counts", which every
// service that counts lists in its schema as kAttemptsSchema): wrong passwords, wrong SMS
// codes, codes sent. A subject whose count reached the limit within the window is exhausted
// until the window, which starts at its first counted attempt, has passed.
#include <string>

namespace services {

class Store;

inline constexpr const char* kAttemptsSchema =
    "CREATE TABLE IF NOT EXISTS attempt_counts (kind TEXT, subject TEXT, count INTEGER NOT NULL, since REAL NOT NULL, "
    "PRIMARY KEY (kind, subject))";

class Attempts {
 public:
  // `kind` names what is counted ("password", "sms-sends", ...).
  Attempts(Store& store, std::string kind, double window, int limit)
      : store_(store), kind_(std::move(kind)), window_(window), limit_(limit) {}

  bool exhausted(const std::string& subject, double now) const;
  void add(const std::string& subject, double now);
  void clear(const std::string& subject);

 private:
  Store& store_;
  std::string kind_;
  double window_;
  int limit_;
};

// The counts every service that asks for a password and SMS codes keeps, with the same limits:
// wrong passwords and wrong codes, 5 in 10 minutes; codes sent, 5 an hour. `service` prefixes
// the kinds.
struct ProofAttempts {
  static constexpr int kWrongTries = 5;
  static constexpr double kWindow = 600;
  static constexpr int kCodesPerHour = 5;

  ProofAttempts(Store& store, const std::string& service)
      : passwords(store, service + "-password", kWindow, kWrongTries),
        wrongCodes(store, service + "-sms-failures", kWindow, kWrongTries),
        codesSent(store, service + "-sms-sends", 3600, kCodesPerHour) {}

  Attempts passwords, wrongCodes, codesSent;
};

}  // namespace services
