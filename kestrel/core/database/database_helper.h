#pragma once
// Turns JSON-mapped models into objects of the content database and back, and sets the
// store up at launch.
//
// A model class that is stored has a managed-object mapping: its entity, the attribute of
// each stored property, and the properties that identify an object. Storing a model whose
// identifying values are stored already updates that object.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/core/database/managed_object.h"

class JSONModel;

struct ManagedObjectMapping {
  std::string entityName;
  std::vector<std::pair<std::string, std::string>> attributesByProperty;  // property → attribute
  std::vector<std::string> uniquePropertyKeys;                            // properties
};

class DatabaseHelper {
 public:
  // The store file: "<bundle name>.sqlite" ("CoreDataStore.sqlite" without a name) in
  // Documents when a file of that name is there, else in Application Support/<bundle name>.
  static std::string storePath();
  // Opens the store. Called once at launch, before any list shows.
  static std::optional<base::Error> setupDatabase();
  // Closes the store; the file stays.
  static void destroyDatabase();

  // The mapping of a model class (the core's stored models are built in; features add
  // theirs). Nothing for a class that is not stored.
  static std::optional<ManagedObjectMapping> managedObjectMapping(const std::string& className);
  static void registerMapping(const std::string& className, const ManagedObjectMapping& mapping);

  // The context's object for the model: the stored one with the model's identifying values,
  // else a new one; every mapped attribute set from the model (nil clears it). Null with the
  // error when the model has no mapping, the fetch fails or a value does not suit its
  // attribute; the context is then left as it was. The context is not saved.
  static ManagedObjectPtr translatorManagerObjectWithModel(const std::shared_ptr<JSONModel>& model,
                                                           ManagedObjectContext& context, base::Error* error = nullptr);

  // Call on the context's queue. The completion gets the stored object (null when it
  // failed); saving the context is the caller's business.
  using Completion = std::function<void(const ManagedObjectPtr& object)>;
  static void addStoreModel(const std::shared_ptr<JSONModel>& model, ManagedObjectContext& localContext,
                            const Completion& completion = {});
  // The same as addStoreModel.
  static void updateStoreModel(const std::shared_ptr<JSONModel>& model, ManagedObjectContext& localContext,
                               const Completion& completion = {});
  // Deletes the model's object from the context (an object made only for this goes again).
  static void deleteStoreModel(const std::shared_ptr<JSONModel>& model, ManagedObjectContext& localContext,
                               const Completion& completion = {});
};
