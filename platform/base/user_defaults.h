#pragma once
// Small typed settings, kept in one JSON file per domain.
//
// The standard domain lives in the deliverable's Library/Preferences; a suite named after
// an app group ("group.vesko") lives in that group's container and is shared by the
// processes of both deliverables: every write replaces the file atomically, and a suite
// re-reads the file when it is opened and on synchronize().
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace base {

class UserDefaults {
 public:
  static std::shared_ptr<UserDefaults> standard();
  // The suite of an app group, or of any other named domain.
  static std::shared_ptr<UserDefaults> suite(const std::string& name);

  // Opens the domain stored at `path` (tests use this to play a second process).
  explicit UserDefaults(std::string path);
  ~UserDefaults();

  bool contains(const std::string& key) const;
  void remove(const std::string& key);

  std::optional<std::string> stringForKey(const std::string& key) const;
  long long integerForKey(const std::string& key) const;  // 0 when absent; numeric text is read
  double doubleForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;
  std::optional<std::vector<std::uint8_t>> dataForKey(const std::string& key) const;
  // Any value (arrays and dictionaries too); null when absent.
  nlohmann::json objectForKey(const std::string& key) const;

  void setString(const std::string& key, const std::string& value);
  void setInteger(const std::string& key, long long value);
  void setDouble(const std::string& key, double value);
  void setBool(const std::string& key, bool value);
  void setData(const std::string& key, const std::vector<std::uint8_t>& value);
  void setObject(const std::string& key, const nlohmann::json& value);

  // Values answered for absent keys; never written to the file.
  void registerDefaults(const nlohmann::json& defaults);

  // Re-reads the file, taking what another process wrote. Returns false if it is unreadable.
  bool synchronize();

  const std::string& path() const { return path_; }

  // A number that changes whenever a domain's values may have changed in this process (a
  // write, a removal, a re-read of the file, registered defaults, a domain opened, the
  // domains dropped). A reader that keeps a value taken from the settings takes this number
  // before reading and reads again once it differs.
  static std::uint64_t changeCount();

 private:
  const nlohmann::json* find(const std::string& key) const;
  void write();
  void load();
  static void noteChange();

  std::string path_;
  mutable std::recursive_mutex mutex_;
  std::unique_ptr<nlohmann::json> values_;
  std::unique_ptr<nlohmann::json> defaults_;
};

}  // namespace base
