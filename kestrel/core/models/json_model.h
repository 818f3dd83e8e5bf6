#pragma once
// The JSON model layer: each model class declares, property by property, the JSON key that
// feeds it and how the value is read, and the layer applies that declaration.
//
// Reading rules (every model relies on them):
//  1. A missing key leaves the property as it was after construction.
//  2. A JSON null is "no value": a text, number, model or list property becomes nil; a
//     bool or integer property that receives no value fails the whole object.
//  3. A transformer's empty result counts as "no value" under rule 2.
//  4. Without a transformer the value is kept as it came (a number stays a number in a text
//     property); bool and integer properties take the number's or the text's value.
//
// Models are archived as a JSON object: "$class", "$version" and one entry per property
// that holds a value, under the property's name. Restoring sets the properties again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/models/model_value.h"

class JSONModel;

// A list of models; a null element of the JSON array stays a null placeholder.
template <class T>
using ModelList = std::optional<std::vector<std::shared_ptr<T>>>;
// A list of texts.
using TextList = std::optional<std::vector<std::string>>;

class ModelSchema {
 public:
  struct Property {
    std::string name;
    std::string key;  // the JSON key; empty when the property is never read from JSON
    // Reads `value` (never a missing key) into the model; false fails the object.
    std::function<bool(JSONModel&, const nlohmann::json& value)> read;
    // Writes the archive entry, when the property holds a value.
    std::function<void(const JSONModel&, nlohmann::json& archive)> write;
    // Restores the property from its archive entry.
    std::function<void(JSONModel&, const nlohmann::json& entry)> restore;
  };

  const std::string& className() const { return className_; }
  const std::vector<Property>& properties() const { return properties_; }
  // The JSON keys that feed properties, in byte order, each with its property's index.
  const std::vector<std::pair<std::string, size_t>>& keyIndex() const { return keyIndex_; }
  // False when the key map names a property the class does not have: every translation of
  // the class then fails.
  bool valid() const { return valid_; }

 private:
  template <class T>
  friend class SchemaBuilder;
  std::string className_;
  std::vector<Property> properties_;
  std::vector<std::pair<std::string, size_t>> keyIndex_;
  bool valid_ = true;
};

class JSONModel {
 public:
  virtual ~JSONModel() = default;
  virtual const ModelSchema& schema() const = 0;
  const std::string& className() const { return schema().className(); }

  // Fills the model from a JSON object by its declaration; false when the translation
  // fails (the model may then be partly filled and must be dropped).
  bool fill(const nlohmann::json& object);

  // The archived form, and the model restored from it (nothing for an unknown class).
  nlohmann::json archive() const;
  static std::shared_ptr<JSONModel> unarchive(const nlohmann::json& archive);
  template <class T>
  static std::shared_ptr<T> unarchiveAs(const nlohmann::json& archive) {
    return std::dynamic_pointer_cast<T>(unarchive(archive));
  }
  // Restores the properties present in an archive into this model.
  void restore(const nlohmann::json& archive);

  // Equal class and equal values of every property.
  bool isEqual(const JSONModel& other) const;

  // When the model was filled (an ask order, kestrel/core/helpers/count_step.h: a request that
  // left later has its change not in the counts read here; 0: never filled, made by the app),
  // and the steps its counts took since, each by the order its request left in and the count it
  // moved: `CountStep`. Neither is a property (not archived, not compared).
  unsigned long long readOrder = 0;
  std::vector<std::pair<unsigned long long, std::ptrdiff_t>> stepsTaken;
};

// Transformers of the model layer.
enum class ValueTransformer { None, IdentifierAsText };
enum class BoolTransformer { None, Boolean };
enum class ListTransformer {
  ByName,   // any value through TranslatorHelper's collection rule (nil unless an array)
  Checked,  // only a JSON array is translated, anything else gives nil
  ByClass,  // an array of the class: a value that is not an array fails the object
};

namespace model_detail {
// Implemented by the translator.
std::shared_ptr<JSONModel> translate(const nlohmann::json& value, const std::string& className);
std::optional<std::vector<std::shared_ptr<JSONModel>>> translateList(const nlohmann::json& value,
                                                                      const std::string& className);
// The last element of an array translated (null when the array is empty or that element
// does not translate).
std::shared_ptr<JSONModel> translateLast(const nlohmann::json& array, const std::string& className);

bool readValue(ModelValue& out, const nlohmann::json& value, ValueTransformer transformer);
bool readBool(bool& out, const nlohmann::json& value, BoolTransformer transformer);
bool readInteger(long long& out, const nlohmann::json& value);
bool readTextList(TextList& out, const nlohmann::json& value);  // the comma list
// A JSON value holding `value`'s own representation for the archive.
void writeValue(const ModelValue& value, const std::string& name, nlohmann::json& archive);
void writeBool(bool value, const std::string& name, nlohmann::json& archive);
void writeInteger(long long value, const std::string& name, nlohmann::json& archive);
void writeUnsigned(unsigned long long value, const std::string& name, nlohmann::json& archive);
void writeTextList(const TextList& value, const std::string& name, nlohmann::json& archive);
void writeModel(const JSONModel* model, const std::string& name, nlohmann::json& archive);
void writeModelList(const std::vector<const JSONModel*>* list, const std::string& name, nlohmann::json& archive);
ModelValue restoreValue(const nlohmann::json& entry);
bool restoreBool(const nlohmann::json& entry);
long long restoreInteger(const nlohmann::json& entry);
unsigned long long restoreUnsigned(const nlohmann::json& entry);
TextList restoreTextList(const nlohmann::json& entry);
std::vector<std::shared_ptr<JSONModel>> restoreModelList(const nlohmann::json& entry);
bool isArray(const nlohmann::json& value);
bool isNull(const nlohmann::json& value);
// The keys of the properties read from JSON, sorted, with the properties' indexes.
void indexKeys(const std::vector<ModelSchema::Property>& properties, std::vector<std::pair<std::string, size_t>>& index);
}  // namespace model_detail

// Builds the declaration of model class T. Properties of a base class are taken from the
// base's schema with their keys and transformers.
template <class T>
class SchemaBuilder {
 public:
  explicit SchemaBuilder(std::string className, const ModelSchema* base = nullptr) {
    schema_.className_ = std::move(className);
    if (base) schema_.properties_ = base->properties();
  }

  template <class C>
  SchemaBuilder& value(const std::string& name, ModelValue C::*member, std::string key = {},
                       ValueTransformer transformer = ValueTransformer::None) {
    return add(
        name, key,
        [member, transformer](JSONModel& m, const nlohmann::json& v) {
          return model_detail::readValue(cast<C>(m).*member, v, transformer);
        },
        [member, name](const JSONModel& m, nlohmann::json& a) { model_detail::writeValue(cast<C>(m).*member, name, a); },
        [member](JSONModel& m, const nlohmann::json& e) { cast<C>(m).*member = model_detail::restoreValue(e); });
  }

  template <class C>
  SchemaBuilder& boolean(const std::string& name, bool C::*member, std::string key = {},
                         BoolTransformer transformer = BoolTransformer::None) {
    return add(
        name, key,
        [member, transformer](JSONModel& m, const nlohmann::json& v) {
          return model_detail::readBool(cast<C>(m).*member, v, transformer);
        },
        [member, name](const JSONModel& m, nlohmann::json& a) { model_detail::writeBool(cast<C>(m).*member, name, a); },
        [member](JSONModel& m, const nlohmann::json& e) { cast<C>(m).*member = model_detail::restoreBool(e); });
  }

  template <class C, class I>
  SchemaBuilder& integer(const std::string& name, I C::*member, std::string key = {}) {
    static_assert(std::is_integral_v<I>);
    return add(
        name, key,
        [member](JSONModel& m, const nlohmann::json& v) {
          long long n = 0;
          if (!model_detail::readInteger(n, v)) return false;
          cast<C>(m).*member = static_cast<I>(n);
          return true;
        },
        [member, name](const JSONModel& m, nlohmann::json& a) {
          if constexpr (std::is_unsigned_v<I>) {
            model_detail::writeUnsigned(cast<C>(m).*member, name, a);
          } else {
            model_detail::writeInteger(cast<C>(m).*member, name, a);
          }
        },
        [member](JSONModel& m, const nlohmann::json& e) {
          if constexpr (std::is_unsigned_v<I>) {
            cast<C>(m).*member = static_cast<I>(model_detail::restoreUnsigned(e));
          } else {
            cast<C>(m).*member = static_cast<I>(model_detail::restoreInteger(e));
          }
        });
  }

  // A nested model translated with a fixed class name; nil when that fails.
  template <class C, class M>
  SchemaBuilder& model(const std::string& name, std::shared_ptr<M> C::*member, std::string key,
                       std::string className) {
    return add(
        name, key,
        [member, className](JSONModel& m, const nlohmann::json& v) {
          cast<C>(m).*member = std::dynamic_pointer_cast<M>(model_detail::translate(v, className));
          return true;
        },
        [member, name](const JSONModel& m, nlohmann::json& a) { model_detail::writeModel((cast<C>(m).*member).get(), name, a); },
        [member](JSONModel& m, const nlohmann::json& e) {
          cast<C>(m).*member = std::dynamic_pointer_cast<M>(JSONModel::unarchive(e));
        });
  }

  // The last element of a JSON array, translated with a fixed class name (null when that
  // element does not translate; earlier elements are not tried).
  template <class C, class M>
  SchemaBuilder& lastOfList(const std::string& name, std::shared_ptr<M> C::*member, std::string key,
                            std::string className) {
    return add(
        name, key,
        [member, className](JSONModel& m, const nlohmann::json& v) {
          std::shared_ptr<JSONModel> last;
          if (!model_detail::isNull(v)) {
            if (!model_detail::isArray(v)) return false;
            last = model_detail::translateLast(v, className);
          }
          cast<C>(m).*member = std::dynamic_pointer_cast<M>(last);
          return true;
        },
        [member, name](const JSONModel& m, nlohmann::json& a) { model_detail::writeModel((cast<C>(m).*member).get(), name, a); },
        [member](JSONModel& m, const nlohmann::json& e) {
          cast<C>(m).*member = std::dynamic_pointer_cast<M>(JSONModel::unarchive(e));
        });
  }

  template <class C, class M>
  SchemaBuilder& modelList(const std::string& name, ModelList<M> C::*member, std::string key, std::string className,
                           ListTransformer transformer) {
    return add(
        name, key,
        [member, className, transformer](JSONModel& m, const nlohmann::json& v) {
          auto& out = cast<C>(m).*member;
          if (transformer == ListTransformer::ByClass && !model_detail::isNull(v) && !model_detail::isArray(v)) {
            return false;
          }
          auto list = model_detail::translateList(v, className);
          if (!list) {
            out.reset();
            return true;
          }
          std::vector<std::shared_ptr<M>> typed;
          typed.reserve(list->size());
          for (auto& element : *list) {
            if (!element) {
              typed.push_back(nullptr);  // the null placeholder
            } else if (auto t = std::dynamic_pointer_cast<M>(element)) {
              typed.push_back(std::move(t));
            }
          }
          out = std::move(typed);
          return true;
        },
        [member, name](const JSONModel& m, nlohmann::json& a) {
          auto& list = cast<C>(m).*member;
          if (!list) return;
          std::vector<const JSONModel*> raw;
          for (auto& e : *list) raw.push_back(e.get());
          model_detail::writeModelList(&raw, name, a);
        },
        [member](JSONModel& m, const nlohmann::json& e) {
          std::vector<std::shared_ptr<M>> typed;
          for (auto& element : model_detail::restoreModelList(e)) {
            if (!element) {
              typed.push_back(nullptr);
            } else if (auto t = std::dynamic_pointer_cast<M>(element)) {
              typed.push_back(std::move(t));
            }
          }
          cast<C>(m).*member = std::move(typed);
        });
  }

  // A text split at "," into a list of texts.
  template <class C>
  SchemaBuilder& commaList(const std::string& name, TextList C::*member, std::string key = {}) {
    return add(
        name, key,
        [member](JSONModel& m, const nlohmann::json& v) { return model_detail::readTextList(cast<C>(m).*member, v); },
        [member, name](const JSONModel& m, nlohmann::json& a) { model_detail::writeTextList(cast<C>(m).*member, name, a); },
        [member](JSONModel& m, const nlohmann::json& e) { cast<C>(m).*member = model_detail::restoreTextList(e); });
  }

  // A property kept in the archive but never read from JSON.
  template <class C, class V>
  SchemaBuilder& archivedOnly(const std::string& name, V C::*member) {
    SchemaBuilder probe("");
    if constexpr (std::is_same_v<V, ModelValue>) {
      probe.value(name, member);
    } else if constexpr (std::is_same_v<V, bool>) {
      probe.boolean(name, member);
    } else if constexpr (std::is_integral_v<V>) {
      probe.integer(name, member);
    } else if constexpr (std::is_same_v<V, TextList>) {
      probe.commaList(name, member);
    }
    auto property = probe.schema_.properties_.back();
    property.key.clear();
    property.read = nullptr;
    schema_.properties_.push_back(std::move(property));
    return *this;
  }

  // A property with its own reading, archiving and restoring.
  SchemaBuilder& custom(const std::string& name, const std::string& key,
                        std::function<bool(JSONModel&, const nlohmann::json&)> read,
                        std::function<void(const JSONModel&, nlohmann::json&)> write,
                        std::function<void(JSONModel&, const nlohmann::json&)> restore) {
    add(name, key, std::move(read), std::move(write), std::move(restore));
    if (key.empty()) {
      for (auto& p : schema_.properties_) {
        if (p.name != name) continue;
        p.key.clear();
        p.read = nullptr;
      }
    }
    return *this;
  }

  // Replaces the key map: the named properties read the given keys, every other property
  // reads the key equal to its own name.
  SchemaBuilder& keyMap(const std::map<std::string, std::string>& map) {
    for (auto& p : schema_.properties_) {
      if (p.key.empty()) continue;
      auto it = map.find(p.name);
      p.key = it != map.end() ? it->second : p.name;
    }
    for (auto& [name, key] : map) {
      bool found = false;
      for (auto& p : schema_.properties_) found = found || p.name == name;
      if (!found) schema_.valid_ = false;
    }
    return *this;
  }

  // One inherited property reads another key (or its own name when `key` is empty).
  SchemaBuilder& rekey(const std::string& name, const std::string& key) {
    bool found = false;
    for (auto& p : schema_.properties_) {
      if (p.name == name) {
        p.key = key.empty() ? name : key;
        found = true;
      }
    }
    if (!found) schema_.valid_ = false;
    return *this;
  }

  ModelSchema build() {
    model_detail::indexKeys(schema_.properties_, schema_.keyIndex_);
    return std::move(schema_);
  }

 private:
  template <class C>
  static C& cast(JSONModel& m) {
    return static_cast<C&>(m);
  }
  template <class C>
  static const C& cast(const JSONModel& m) {
    return static_cast<const C&>(m);
  }

  SchemaBuilder& add(const std::string& name, const std::string& key,
                     std::function<bool(JSONModel&, const nlohmann::json&)> read,
                     std::function<void(const JSONModel&, nlohmann::json&)> write,
                     std::function<void(JSONModel&, const nlohmann::json&)> restore) {
    ModelSchema::Property p{name, key.empty() ? name : key, std::move(read), std::move(write), std::move(restore)};
    for (auto& existing : schema_.properties_) {
      if (existing.name == name) {
        existing = std::move(p);
        return *this;
      }
    }
    schema_.properties_.push_back(std::move(p));
    return *this;
  }

  ModelSchema schema_;
};

// Declares the schema accessors of a model class; the .cpp defines modelSchema().
#define KESTREL_MODEL(Class)                                   \
 public:                                                       \
  static const ModelSchema& modelSchema();                     \
  const ModelSchema& schema() const override { return modelSchema(); }
