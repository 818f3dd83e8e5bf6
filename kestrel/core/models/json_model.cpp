/*
 * Carries out what each model's schema declares: reading from JSON, archiving and restoring. fill
 * checks the schema and that the input is an object, stamps readOrder from askOrder and clears
 * stepsTaken. It then matches the object's keys against the schema's sorted key index in one
 * merged walk, and runs the read closures in declaration order. The model_detail helpers are what
 * SchemaBuilder's closures call. archive writes "$class", a version and each property's entry;
 * unarchive creates the named class through the class registry and restore applies the entries
 * found; isEqual compares two archives.
 */
#include "kestrel/core/models/json_model.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "kestrel/core/helpers/count_step.h"
#include "kestrel/core/models/translator_helper.h"
#include "platform/base/class_registry.h"

namespace {

// unarchive reads kClassKey to choose the class to create, so each archive and each archived list
// element must carry it.
constexpr const char* kClassKey = "$class";
constexpr const char* kVersionKey = "$version";

}  // namespace

namespace model_detail {

std::shared_ptr<JSONModel> translate(const nlohmann::json& value, const std::string& className) {
  return TranslatorHelper::translateModelFromJSON(value, className);
}

std::optional<std::vector<std::shared_ptr<JSONModel>>> translateList(const nlohmann::json& value,
                                                                      const std::string& className) {
  return TranslatorHelper::translateCollectionFromJSON(value, className);
}

// Only the last element is translated; earlier elements are never a fallback when it fails.
std::shared_ptr<JSONModel> translateLast(const nlohmann::json& array, const std::string& className) {
  if (!array.is_array() || array.empty()) return nullptr;
  return translate(array.back(), className);
}

// Only properties with a read closure are indexed. stable_sort keeps equal keys next to each
// other, so fill's walk hands the same JSON value to every property sharing that key.
void indexKeys(const std::vector<ModelSchema::Property>& properties, std::vector<std::pair<std::string, size_t>>& index) {
  index.clear();
  for (size_t i = 0; i < properties.size(); ++i) {
    if (properties[i].read) index.emplace_back(properties[i].key, i);
  }
  std::stable_sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool isArray(const nlohmann::json& value) { return value.is_array(); }
bool isNull(const nlohmann::json& value) { return value.is_null(); }

// Any value that is neither nil nor text goes through description(), including a bool or a
// structure, not just a number.
bool readValue(ModelValue& out, const nlohmann::json& value, ValueTransformer transformer) {
  if (transformer == ValueTransformer::IdentifierAsText) {
    // A number becomes its decimal text; no value stays no value.
    ModelValue v = ModelValue::fromJSON(value);
    out = v.isNil() || v.isText() ? v : ModelValue(v.description());
    return true;
  }
  out = ModelValue::fromJSON(value);
  return true;
}

// For example, true gives true, 0 gives false and 2.5 gives true. A false return makes fill fail
// the whole object.
bool readBool(bool& out, const nlohmann::json& value, BoolTransformer transformer) {
  if (value.is_boolean()) {
    out = value.get<bool>();
    return true;
  }
  if (value.is_number()) {
    out = value.get<double>() != 0;
    return true;
  }
  if (transformer == BoolTransformer::None && value.is_string()) {
    out = ModelValue::fromJSON(value).boolValue();
    return true;
  }
  return false;  // null, a structure, or a text through the boolean transformer
}

// Null or a structure returns false, which fails the object; everything else converts through
// longLongValue.
bool readInteger(long long& out, const nlohmann::json& value) {
  if (value.is_number() || value.is_boolean() || value.is_string()) {
    out = ModelValue::fromJSON(value).longLongValue();
    return true;
  }
  return false;
}

// Example: "a,b," gives ["a","b",""], because after the last comma, find returns npos and the
// empty rest is still pushed.
bool readTextList(TextList& out, const nlohmann::json& value) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  out = std::move(parts);
  return true;
}

// A nil value writes no entry, so restore leaves that property as it was constructed; bools and
// integers are always written.
void writeValue(const ModelValue& value, const std::string& name, nlohmann::json& archive) {
  if (!value.isNil()) archive[name] = value.toJSON();
}
void writeBool(bool value, const std::string& name, nlohmann::json& archive) { archive[name] = value; }
void writeInteger(long long value, const std::string& name, nlohmann::json& archive) { archive[name] = value; }
void writeUnsigned(unsigned long long value, const std::string& name, nlohmann::json& archive) { archive[name] = value; }
void writeTextList(const TextList& value, const std::string& name, nlohmann::json& archive) {
  if (value) archive[name] = *value;
}
void writeModel(const JSONModel* model, const std::string& name, nlohmann::json& archive) {
  if (model) archive[name] = model->archive();
}
void writeModelList(const std::vector<const JSONModel*>* list, const std::string& name, nlohmann::json& archive) {
  if (!list) return;
  auto array = nlohmann::json::array();
  // Null elements stay JSON null, so restoreModelList puts placeholders back at the same
  // positions.
  for (auto* element : *list) array.push_back(element ? element->archive() : nlohmann::json(nullptr));
  archive[name] = std::move(array);
}

ModelValue restoreValue(const nlohmann::json& entry) { return ModelValue::fromJSON(entry); }
bool restoreBool(const nlohmann::json& entry) { return entry.is_boolean() ? entry.get<bool>() : ModelValue::fromJSON(entry).boolValue(); }
long long restoreInteger(const nlohmann::json& entry) { return ModelValue::fromJSON(entry).longLongValue(); }
// A stored unsigned number is read directly, so values above the signed range do not pass through
// longLongValue.
unsigned long long restoreUnsigned(const nlohmann::json& entry) {
  return entry.is_number_unsigned() ? entry.get<unsigned long long>()
                                    : static_cast<unsigned long long>(ModelValue::fromJSON(entry).longLongValue());
}
TextList restoreTextList(const nlohmann::json& entry) {
  if (!entry.is_array()) return std::nullopt;
  std::vector<std::string> out;
  // An element that is not text becomes an empty string, so the list keeps its length.
  for (auto& e : entry) out.push_back(e.is_string() ? e.get<std::string>() : std::string());
  return out;
}
std::vector<std::shared_ptr<JSONModel>> restoreModelList(const nlohmann::json& entry) {
  std::vector<std::shared_ptr<JSONModel>> out;
  if (!entry.is_array()) return out;
  for (auto& e : entry) {
    if (e.is_null()) {
      out.push_back(nullptr);
    } else if (auto model = JSONModel::unarchive(e)) {
      out.push_back(std::move(model));
    }
  }
  return out;
}

}  // namespace model_detail

bool JSONModel::fill(const nlohmann::json& object) {
  const auto& s = schema();
  if (!s.valid() || !object.is_object()) return false;
  // readOrder is stamped before any property is read; stepsTaken restarts empty for this fill.
  readOrder = askOrder();
  stepsTaken.clear();
  const auto& properties = s.properties();
  const auto& keys = s.keyIndex();
  // The object's keys and the schema's are both in byte order: one merged walk finds every
  // property's value, which are then read in the order the properties are declared.
  constexpr size_t kOnStack = 48;
  // Up to 48 value pointers live on the stack; larger schemas use the heap vector instead.
  std::array<const nlohmann::json*, kOnStack> onStack;
  std::vector<const nlohmann::json*> onHeap;
  const nlohmann::json** values = onStack.data();
  if (properties.size() > kOnStack) {
    onHeap.resize(properties.size());
    values = onHeap.data();
  }
  // A null pointer marks a missing key, so that property's read is skipped and it keeps its value.
  std::fill_n(values, properties.size(), nullptr);
  const auto& entries = object.get_ref<const nlohmann::json::object_t&>();
  auto entry = entries.begin();
  // Keys mostly differ at their first byte: told there, without calling the library's compare.
  auto compare = [](const std::string& a, const std::string& b) {
    if (!a.empty() && !b.empty() && a[0] != b[0])
      return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]) ? -1 : 1;
    return a.compare(b);
  };
  // Example: object keys a,c,d and schema keys c,e. "a"<"c" advances the entry; "c" matches and k
  // moves on; "d"<"e" advances the entry; then the object runs out and the loop stops.
  for (size_t k = 0; entry != entries.end() && k < keys.size();) {
    int order = compare(entry->first, keys[k].first);
    if (order < 0) {
      ++entry;
    } else {
      if (order == 0) values[keys[k].second] = &entry->second;  // the next key may be the same
      ++k;
    }
  }
  for (size_t i = 0; i < properties.size(); ++i) {
    // The first failing read stops the fill; properties read before it stay changed.
    if (values[i] && !properties[i].read(*this, *values[i])) return false;
  }
  return true;
}

nlohmann::json JSONModel::archive() const {
  nlohmann::json out = nlohmann::json::object();
  out[kClassKey] = className();
  // The version is always 0, and restore never checks it.
  out[kVersionKey] = 0;
  for (const auto& p : schema().properties()) p.write(*this, out);
  return out;
}

void JSONModel::restore(const nlohmann::json& archive) {
  if (!archive.is_object()) return;
  for (const auto& p : schema().properties()) {
    // Entries are looked up by property name, not by JSON key; properties with no entry keep their
    // current values.
    auto it = archive.find(p.name);
    if (it != archive.end()) p.restore(*this, *it);
  }
}

std::shared_ptr<JSONModel> JSONModel::unarchive(const nlohmann::json& archive) {
  if (!archive.is_object()) return nullptr;
  auto it = archive.find(kClassKey);
  if (it == archive.end() || !it->is_string()) return nullptr;
  auto model = base::ClassRegistry::create<JSONModel>(it->get<std::string>());
  // If the registry gives no model, nothing is restored and null is returned.
  if (model) model->restore(archive);
  return model;
}

// "$class" is part of the archive, so models of different classes never compare equal. readOrder
// and stepsTaken are not archived and so do not affect equality, and a nil value compares the same
// as one never set.
bool JSONModel::isEqual(const JSONModel& other) const { return archive() == other.archive(); }
