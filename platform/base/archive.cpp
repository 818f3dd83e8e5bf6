/*
 * Turns Archivable object graphs into versioned JSON text and rebuilds them from it. Encoding goes
 * archivedData, encodeValue, then ArchiverAccess::encode, which gives the object a fresh Archiver
 * whose Node collects its keys; nested objects recurse through encodeObject with one more level of
 * depth. Decoding goes unarchiveObject, unwrap, then decodeValue and ArchiverAccess::decode, which
 * creates the object from ClassRegistry by its "$class" name and lets it read its keys through a
 * Node pointing into the parsed JSON. Depth is counted from 1 at the root and capped at
 * kMaxObjectDepth in both directions.
 */
#include "platform/base/archive.h"

#include <nlohmann/json.hpp>

#include "platform/base/class_registry.h"
#include "platform/base/codec.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace base {

using nlohmann::json;

namespace {

// The reserved keys all begin with "$", which is why storedKey escapes an object's own keys that
// do.
constexpr const char* kArchiveKey = "$archive";
constexpr int kArchiveVersion = 1;
constexpr const char* kRootKey = "root";
constexpr const char* kClassKey = "$class";
constexpr const char* kDataKey = "$data";
constexpr const char* kJSONKey = "$json";
// Deeper object graphs (or a cycle) are cut here rather than overflowing the stack.
constexpr int kMaxObjectDepth = 100;

// Adds one more "$" to a key that starts with one, so "$class" is stored as "$$class" and cannot
// replace the reserved entry, while "name" or "" stay as they are; reads apply the same mapping,
// so both sides agree.
std::string storedKey(const std::string& key) { return !key.empty() && key[0] == '$' ? "$" + key : key; }

}  // namespace

// One per object being written or read; read does not own the JSON it points to, and depth is that
// object's nesting level.
struct Archiver::Node {
  const json* read = nullptr;  // the object being decoded
  json write = json::object();  // the object being encoded
  int depth = 0;
};

Archiver::Archiver(std::unique_ptr<Node> node) : node_(std::move(node)) {}
Archiver::~Archiver() = default;

// Makes the archiver that one object writes into or reads from.
struct ArchiverAccess {
  static json encode(const Archivable& object, int depth) {
    auto node = std::make_unique<Archiver::Node>();
    node->depth = depth;
    Archiver archiver(std::move(node));
    // The class name is set after the object's keys; because storedKey escapes them, none of those
    // keys can be "$class".
    object.encode(archiver);
    json out = std::move(archiver.node_->write);
    out[kClassKey] = object.archiveClassName();
    return out;
  }
  static std::shared_ptr<Archivable> decode(const json& value, int depth) {
    // Numbers, strings and arrays give null without asking the registry; a name that is not
    // registered logs a warning and gives null.
    if (!value.is_object()) return nullptr;
    auto name = JSON::string(value, kClassKey);
    auto object = ClassRegistry::create<Archivable>(name);
    if (!object) {
      log::warning("archive", "no archivable class named \"" + name + "\"");
      return nullptr;
    }
    auto node = std::make_unique<Archiver::Node>();
    // Points into `value`, which outlives this Archiver since both end with this call.
    node->read = &value;
    node->depth = depth;
    Archiver archiver(std::move(node));
    object->decode(archiver);
    return object;
  }
};

namespace {

json encodeValue(const std::shared_ptr<const Archivable>& object, int depth) {
  if (!object) return nullptr;
  // The root is at depth 1, so an object at depth 101 is written as JSON null; a cycle of shared
  // pointers ends here instead of recursing forever.
  if (depth > kMaxObjectDepth) {
    log::error("archive", "object graph too deep (or cyclic) at " + object->archiveClassName());
    return nullptr;
  }
  return ArchiverAccess::encode(*object, depth);
}

std::shared_ptr<Archivable> decodeValue(const json& value, int depth) {
  // Past the cap, reading gives null without logging.
  if (depth > kMaxObjectDepth) return nullptr;
  return ArchiverAccess::decode(value, depth);
}

json encodeList(const Archiver::ObjectList& objects, int depth) {
  json list = json::array();
  // A null element becomes JSON null, keeping its place so decodeList can restore it.
  for (const auto& object : objects) list.push_back(encodeValue(object, depth));
  return list;
}

// Restores the elements of a list; archived nulls stay null, failures are left out.
Archiver::ObjectList decodeList(const json& list, int depth) {
  Archiver::ObjectList out;
  if (!list.is_array()) return out;
  for (const auto& element : list) {
    if (element.is_null()) {
      out.push_back(nullptr);
    } else if (auto object = decodeValue(element, depth)) {
      out.push_back(std::move(object));
    }
  }
  return out;
}

std::string wrap(json root) {
  return JSON::stringify(json{{kArchiveKey, kArchiveVersion}, {kRootKey, std::move(root)}});
}

// The root of an archive, or null when the text is not one of ours.
std::optional<json> unwrap(std::string_view data) {
  auto parsed = JSON::parse(data);
  // Text that parses but has no "$archive" entry, or another version than 1, is rejected.
  if (!parsed || !parsed->is_object() || JSON::integer(*parsed, kArchiveKey) != kArchiveVersion) {
    return std::nullopt;
  }
  return JSON::value(*parsed, kRootKey);
}

}  // namespace

std::string Archiver::archivedData(const std::shared_ptr<const Archivable>& root) { return wrap(encodeValue(root, 1)); }

std::string Archiver::archivedData(const ObjectList& roots) { return wrap(encodeList(roots, 1)); }

std::shared_ptr<Archivable> Archiver::unarchiveObject(std::string_view data) {
  auto root = unwrap(data);
  return root ? decodeValue(*root, 1) : nullptr;
}

std::optional<Archiver::ObjectList> Archiver::unarchiveObjects(std::string_view data) {
  auto root = unwrap(data);
  // An archive of a single object has an object as its root, so it gives std::nullopt here, not a
  // one-element list.
  if (!root || !root->is_array()) return std::nullopt;
  return decodeList(*root, 1);
}

void Archiver::encodeString(const std::string& value, const std::string& key) { node_->write[storedKey(key)] = value; }
void Archiver::encodeInteger(long long value, const std::string& key) { node_->write[storedKey(key)] = value; }
void Archiver::encodeDouble(double value, const std::string& key) { node_->write[storedKey(key)] = value; }
void Archiver::encodeBool(bool value, const std::string& key) { node_->write[storedKey(key)] = value; }

void Archiver::encodeData(std::string_view bytes, const std::string& key) {
  node_->write[storedKey(key)] = json{{kDataKey, codec::base64Encode(bytes)}};
}

void Archiver::encodeStrings(const std::vector<std::string>& values, const std::string& key) {
  node_->write[storedKey(key)] = values;
}

void Archiver::encodeJSON(const json& value, const std::string& key) {
  // A null value writes nothing, so decodeJSON reads it back as null, the same as an absent key.
  if (value.is_null()) return;
  node_->write[storedKey(key)] = json{{kJSONKey, value}};
}

void Archiver::encodeObject(const std::shared_ptr<const Archivable>& object, const std::string& key) {
  // A null object leaves the key absent, so containsValue returns false for it.
  if (!object) return;
  node_->write[storedKey(key)] = encodeValue(object, node_->depth + 1);
}

void Archiver::encodeObjectList(const ObjectList& objects, const std::string& key) {
  // Written even when empty, so an empty list reads back as an empty list.
  node_->write[storedKey(key)] = encodeList(objects, node_->depth + 1);
}

namespace {

const json& entry(const json* object, const std::string& key) {
  static const json kNull;
  // While encoding, read is null, so any key read from this Archiver comes back as the shared
  // null.
  return object ? JSON::value(*object, storedKey(key)) : kNull;
}

}  // namespace

// A key stored as JSON null counts as absent.
bool Archiver::containsValue(const std::string& key) const { return !entry(node_->read, key).is_null(); }

std::optional<std::string> Archiver::decodeString(const std::string& key) const {
  const json& v = entry(node_->read, key);
  // Only text or numbers are converted; a stored 42 reads as the text the JSON helper makes of it.
  if (!v.is_string() && !v.is_number()) return std::nullopt;
  return JSON::asString(v);
}

long long Archiver::decodeInteger(const std::string& key, long long fallback) const {
  return JSON::asInteger(entry(node_->read, key), fallback);
}

double Archiver::decodeDouble(const std::string& key, double fallback) const {
  return JSON::asDouble(entry(node_->read, key), fallback);
}

bool Archiver::decodeBool(const std::string& key, bool fallback) const {
  return JSON::asBool(entry(node_->read, key), fallback);
}

std::optional<std::string> Archiver::decodeData(const std::string& key) const {
  const json& v = entry(node_->read, key);
  // Binary data must be wrapped as {"$data": text}; a bare string or anything else gives
  // std::nullopt.
  const json& text = JSON::value(v, kDataKey);
  if (!text.is_string()) return std::nullopt;
  return codec::base64Decode(text.get_ref<const std::string&>());
}

std::vector<std::string> Archiver::decodeStrings(const std::string& key) const {
  std::vector<std::string> out;
  const json& v = entry(node_->read, key);
  if (!v.is_array()) return out;
  for (const auto& element : v) {
    // Elements that are not text are skipped, so the result may be shorter than the stored array.
    if (element.is_string()) out.push_back(element.get<std::string>());
  }
  return out;
}

json Archiver::decodeJSON(const std::string& key) const { return JSON::value(entry(node_->read, key), kJSONKey); }

std::shared_ptr<Archivable> Archiver::decodeObject(const std::string& key) const {
  // Uses this object's depth plus one, so the cap counts from the root through every nested level.
  return decodeValue(entry(node_->read, key), node_->depth + 1);
}

Archiver::ObjectList Archiver::decodeObjectList(const std::string& key) const {
  return decodeList(entry(node_->read, key), node_->depth + 1);
}

}  // namespace base
