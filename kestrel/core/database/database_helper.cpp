/*
 * Translates models into stored objects and back through per-class mappings. Each mapping names an
 * entity, pairs every model property with an attribute, and lists the properties that identify one
 * object. Storing first converts every archived value to its attribute's kind, before it touches
 * the context. It then finds the object matching the unique values, or inserts one, and sets the
 * values. Reading rebuilds an archive from the attributes and unarchives it. Mappings for the two
 * item classes are built on first use, and others can be registered later.
 */
#include "kestrel/core/database/database_helper.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "kestrel/core/database/content_database.h"
#include "kestrel/core/models/json_model.h"
#include "kestrel/core/models/model_value.h"
#include "kestrel/core/models/translator_helper.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/sandbox.h"

namespace {


// Properties in `same` keep their own name as the attribute; `renamed` pairs are (property,
// attribute), so feedID is stored under feedId.
ManagedObjectMapping mapping(std::string entity, const std::vector<std::string>& same,
                             std::vector<std::pair<std::string, std::string>> renamed, std::vector<std::string> unique) {
  ManagedObjectMapping m;
  m.entityName = std::move(entity);
  for (const auto& name : same) m.attributesByProperty.emplace_back(name, name);
  for (auto& pair : renamed) m.attributesByProperty.push_back(std::move(pair));
  m.uniquePropertyKeys = std::move(unique);
  return m;
}

// One shared table keyed by model class name; the mutex guards lookups against registerMapping.
struct Mappings {
  std::mutex mutex;
  std::map<std::string, ManagedObjectMapping> byClass;
  Mappings() {
    byClass["TVQGameVideoItem"] =
        mapping("TVQGameVideoObject",
                {"title", "url", "createTime", "cid", "litPic", "author", "from", "weight", "aid", "summary", "urlType",
                 "gameSrc", "tabType"},
                {{"feedID", "feedId"}, {"channelID", "channelId"}}, {"aid"});
    byClass["TVQGameMessageItem"] =
        mapping("TVQGameMessageObject",
                {"content", "time", "iconURLString", "subTabId", "tabId", "title", "url", "messageType", "status",
                 "sendType", "objectId", "codeForm"},
                {{"messageDescription", "description"}, {"messageID", "messageId"}}, {"messageID"});
  }
};

Mappings& mappings() {
  static Mappings instance;
  return instance;
}

// A model's value (as archived) in the attribute's kind: numbers become their decimal text
// for a text attribute, numeric text becomes a number for a number attribute.
std::optional<nlohmann::json> attributeValue(AttributeType type, const nlohmann::json& value) {
  // Null passes for every kind, so a property missing from the archive still maps, as null.
  if (value.is_null()) return value;
  switch (type) {
    case AttributeType::Text:
      if (value.is_string()) return value;
      // Numbers and booleans become the text of their ModelValue description.
      if (value.is_number() || value.is_boolean()) return ModelValue::fromJSON(value).description();
      return std::nullopt;
    case AttributeType::Number:
      if (value.is_number()) return value;
      // true becomes 1 and false becomes 0.
      if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
      if (value.is_string()) {
        // The text is parsed as JSON: "12" becomes 12, while "abc" or "[1]" fail and reject the
        // whole model.
        auto parsed = base::JSON::parse(value.get<std::string>());
        if (parsed && parsed->is_number()) return *parsed;
      }
      return std::nullopt;
    case AttributeType::List:
      if (value.is_array()) return value;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Prefers a store already in Documents, and otherwise Application Support inside a folder named
// after the bundle. With bundle name "App" that gives Documents/App.sqlite when that file exists,
// else Application Support/App/App.sqlite. Without a bundle name, CoreDataStore.sqlite sits
// directly in Application Support.
std::string DatabaseHelper::storePath() {
  const std::string bundleName = base::Sandbox::bundleInfo().bundleName;
  const std::string file = (bundleName.empty() ? std::string("CoreDataStore") : bundleName) + ".sqlite";
  std::string inDocuments = base::files::join(base::Sandbox::documents(), file);
  if (base::files::exists(inDocuments)) return inDocuments;
  std::string folder = base::Sandbox::applicationSupport();
  if (!bundleName.empty()) folder = base::files::join(folder, bundleName);
  return base::files::join(folder, file);
}

std::optional<base::Error> DatabaseHelper::setupDatabase() { return ContentDatabase::setupStack(storePath()); }

void DatabaseHelper::destroyDatabase() { ContentDatabase::cleanUp(); }

// Returns a copy taken under the lock, so a later registerMapping does not change it.
std::optional<ManagedObjectMapping> DatabaseHelper::managedObjectMapping(const std::string& className) {
  auto& m = mappings();
  std::lock_guard lock(m.mutex);
  auto it = m.byClass.find(className);
  if (it == m.byClass.end()) return std::nullopt;
  return it->second;
}

// Replaces any mapping the class already had.
void DatabaseHelper::registerMapping(const std::string& className, const ManagedObjectMapping& mapping) {
  auto& m = mappings();
  std::lock_guard lock(m.mutex);
  m.byClass[className] = mapping;
}

// Returns the object in the given context, or null with the reason written to `error` when a
// pointer is given.
ManagedObjectPtr DatabaseHelper::translatorManagerObjectWithModel(const std::shared_ptr<JSONModel>& model,
                                                                  ManagedObjectContext& context, base::Error* error) {
  auto failWith = [error](base::Error e) -> ManagedObjectPtr {
    if (error) *error = std::move(e);
    return nullptr;
  };
  if (!model) return failWith(databaseError(kContentDatabaseNoMapping, "no model"));
  auto map = managedObjectMapping(model->className());
  if (!map) return failWith(databaseError(kContentDatabaseNoMapping, model->className() + " is not stored"));
  const EntityDescription* entity = ManagedObjectModel::entity(map->entityName);
  if (!entity) return failWith(databaseError(kContentDatabaseUnknownEntity, "no entity " + map->entityName));

  // Every value first: a model that cannot be stored leaves the context untouched.
  const nlohmann::json archive = model->archive();
  // Holds the attribute values in mapping order, and each property's attribute name for the
  // unique-key lookup below.
  std::vector<std::pair<std::string, nlohmann::json>> values;
  std::map<std::string, std::string> attributeOf;
  for (const auto& [property, attributeName] : map->attributesByProperty) {
    const EntityAttribute* attribute = entity->attribute(attributeName);
    if (!attribute) {
      return failWith(databaseError(kContentDatabaseUnknownAttribute, entity->name + " has no attribute " + attributeName));
    }
    auto it = archive.find(property);
    auto value = attributeValue(attribute->type, it == archive.end() ? nlohmann::json() : *it);
    if (!value) {
      return failWith(databaseError(kContentDatabaseInvalidValue, "a value of the wrong kind for " + entity->name + "." +
                                                                      attributeName));
    }
    values.emplace_back(attributeName, std::move(*value));
    attributeOf[property] = attributeName;
  }

  // Every unique property must be covered by the mapping, and its converted value becomes an
  // equality condition; an item with aid 7 is looked up where aid equals that converted 7.
  FetchRequest request = FetchRequest::fetchRequestWithEntityName(entity->name);
  for (const auto& property : map->uniquePropertyKeys) {
    auto it = attributeOf.find(property);
    if (it == attributeOf.end()) {
      return failWith(databaseError(kContentDatabaseUnknownAttribute, property + " is not mapped"));
    }
    for (const auto& [name, value] : values) {
      if (name == it->second) request.predicate.emplace_back(name, value);
    }
  }
  // One match is enough: a model whose unique values match a stored object updates that object
  // instead of adding another.
  request.fetchLimit = 1;
  auto found = context.executeFetchRequest(request);
  if (!found) return failWith(*found.error);

  ManagedObjectPtr object;
  if (!found.value->empty()) {
    object = found.value->front();
  } else {
    auto inserted = context.insertNewObject(entity->name);
    if (!inserted) return failWith(*inserted.error);
    object = *inserted.value;
  }
  for (const auto& [name, value] : values) {
    // Setting stops at the first value that fails, and the object is refreshed in the context
    // before the error is returned.
    if (auto e = object->setValue(value, name)) {
      context.refreshObject(object);
      return failWith(*e);
    }
  }
  return object;
}

void DatabaseHelper::addStoreModel(const std::shared_ptr<JSONModel>& model, ManagedObjectContext& localContext,
                                   const Completion& completion) {
  // A failed translation reaches the caller only as the completion's null object.
  auto object = translatorManagerObjectWithModel(model, localContext);
  if (completion) completion(object);
}

void DatabaseHelper::updateStoreModel(const std::shared_ptr<JSONModel>& model, ManagedObjectContext& localContext,
                                      const Completion& completion) {
  // Takes the same path as adding: find the object by its unique values or insert one, then set
  // the values.
  addStoreModel(model, localContext, completion);
}

void DatabaseHelper::deleteStoreModel(const std::shared_ptr<JSONModel>& model, ManagedObjectContext& localContext,
                                      const Completion& completion) {
  // The object is found, or inserted when none matches, with the model's values and then deleted;
  // the completion gets that object or null.
  auto object = translatorManagerObjectWithModel(model, localContext);
  if (object) localContext.deleteObject(object);
  if (completion) completion(object);
}

// ---- TranslatorHelper: stored objects back into models ----------------------------------------

std::shared_ptr<JSONModel> TranslatorHelper::translateModelfromManagedObject(const ManagedObjectPtr& object,
                                                                            const std::string& className) {
  if (!object) return nullptr;
  auto map = DatabaseHelper::managedObjectMapping(className);
  // The class must map to the same entity the object belongs to, or there is no model.
  if (!map || map->entityName != object->entityName()) return nullptr;
  nlohmann::json archive = nlohmann::json::object();
  // "$class" names the model class that unarchive is to build.
  archive["$class"] = className;
  for (const auto& [property, attribute] : map->attributesByProperty) {
    nlohmann::json value = object->valueForKey(attribute);
    // Null attributes are left out of the archive.
    if (!value.is_null()) archive[property] = std::move(value);
  }
  return JSONModel::unarchive(archive);
}

std::optional<std::vector<std::shared_ptr<JSONModel>>> TranslatorHelper::translateCollectionfromManagedObjects(
    const std::optional<std::vector<ManagedObjectPtr>>& objects, const std::string& className) {
  // A missing list stays missing, and objects that do not translate are dropped, so the result may
  // be shorter than the input.
  if (!objects) return std::nullopt;
  std::vector<std::shared_ptr<JSONModel>> models;
  models.reserve(objects->size());
  for (const auto& object : *objects) {
    if (auto model = translateModelfromManagedObject(object, className)) models.push_back(std::move(model));
  }
  return models;
}
