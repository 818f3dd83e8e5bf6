#pragma once
// A keyed archive for the models kept in caches and the keychain, written as JSON.
//
// An archivable class writes its state key by key in encode() and reads it back in
// decode(); it is registered with base::ClassRegistry under base::Archivable by the name
// that archiveClassName() returns, so that nested objects are re-created by class name.
//
// Archived form: {"$archive": 1, "root": <value>}, where an object is
// {"$class": "<name>", "<key>": <value>, ...}, binary data is {"$data": "<base64>"}, a
// plain JSON value is {"$json": <value>}, and lists are arrays. Keys an object writes that
// begin with "$" are kept with one more "$" in front.
//
// Reading never trusts the archive: a missing or mistyped entry reads as the fallback, an
// unknown class or an unreadable archive as null. Nothing throws.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace base {

class Archiver;
struct ArchiverAccess;

class Archivable {
 public:
  virtual ~Archivable() = default;
  // The name the class is registered under (ClassRegistry::add<Archivable, T>(name)).
  virtual std::string archiveClassName() const = 0;
  virtual void encode(Archiver& archiver) const = 0;
  virtual void decode(const Archiver& archiver) = 0;
};

class Archiver {
 public:
  using ObjectList = std::vector<std::shared_ptr<Archivable>>;

  // The archived form of one object, or of a list of objects (null elements stay null).
  static std::string archivedData(const std::shared_ptr<const Archivable>& root);
  static std::string archivedData(const ObjectList& roots);
  // The object of an archive, or null when the archive is unreadable, holds a list or
  // names a class that is not registered (or is not a T).
  static std::shared_ptr<Archivable> unarchiveObject(std::string_view data);
  template <class T>
  static std::shared_ptr<T> unarchiveObject(std::string_view data) {
    return std::dynamic_pointer_cast<T>(unarchiveObject(data));
  }
  // The list of an archive; std::nullopt when the archive is unreadable or holds no list.
  // Elements that cannot be restored (unknown class) are left out; null elements stay.
  static std::optional<ObjectList> unarchiveObjects(std::string_view data);

  ~Archiver();
  Archiver(const Archiver&) = delete;
  Archiver& operator=(const Archiver&) = delete;

  // Writing (inside Archivable::encode). A null object or list writes nothing.
  void encodeString(const std::string& value, const std::string& key);
  void encodeInteger(long long value, const std::string& key);
  void encodeDouble(double value, const std::string& key);
  void encodeBool(bool value, const std::string& key);
  void encodeData(std::string_view bytes, const std::string& key);
  void encodeStrings(const std::vector<std::string>& values, const std::string& key);
  void encodeJSON(const nlohmann::json& value, const std::string& key);
  void encodeObject(const std::shared_ptr<const Archivable>& object, const std::string& key);
  template <class T>
  void encodeObjects(const std::vector<std::shared_ptr<T>>& objects, const std::string& key) {
    encodeObjectList(ObjectList(objects.begin(), objects.end()), key);
  }

  // Reading (inside Archivable::decode). Numbers written as text and text written as
  // numbers are read as the JSON helpers read them.
  bool containsValue(const std::string& key) const;
  std::optional<std::string> decodeString(const std::string& key) const;
  long long decodeInteger(const std::string& key, long long fallback = 0) const;
  double decodeDouble(const std::string& key, double fallback = 0) const;
  bool decodeBool(const std::string& key, bool fallback = false) const;
  std::optional<std::string> decodeData(const std::string& key) const;
  std::vector<std::string> decodeStrings(const std::string& key) const;  // text elements only
  nlohmann::json decodeJSON(const std::string& key) const;              // null when absent
  std::shared_ptr<Archivable> decodeObject(const std::string& key) const;
  template <class T>
  std::shared_ptr<T> decodeObject(const std::string& key) const {
    return std::dynamic_pointer_cast<T>(decodeObject(key));
  }
  // Elements that cannot be restored as a T are left out; null elements stay.
  template <class T>
  std::vector<std::shared_ptr<T>> decodeObjects(const std::string& key) const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& object : decodeObjectList(key)) {
      auto typed = std::dynamic_pointer_cast<T>(object);
      if (typed || !object) out.push_back(std::move(typed));
    }
    return out;
  }

 private:
  friend struct ArchiverAccess;
  struct Node;
  explicit Archiver(std::unique_ptr<Node> node);
  void encodeObjectList(const ObjectList& objects, const std::string& key);
  ObjectList decodeObjectList(const std::string& key) const;

  std::unique_ptr<Node> node_;
};

}  // namespace base
