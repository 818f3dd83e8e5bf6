#pragma once
// Builds model objects of a class named by text from JSON values.
//
// Classes are found in base::ClassRegistry under JSONModel; registerCoreModels()
// (model_registration.h) registers the models of the core services.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/models/json_model.h"

class ManagedObject;

class TranslatorHelper {
 public:
  // One model of the named class, or nothing when the value is not a JSON object, the name
  // names no model class, or the translation fails.
  static std::shared_ptr<JSONModel> translateModelFromJSON(const nlohmann::json& value, const std::string& className);
  template <class T>
  static std::shared_ptr<T> translateModelFromJSON(const nlohmann::json& value, const std::string& className) {
    return std::dynamic_pointer_cast<T>(translateModelFromJSON(value, className));
  }

  // A list of models, or nothing when the value is not a JSON array. A null element stays
  // a null placeholder, an element that fails is dropped, the order is kept; an unknown
  // class name gives only the placeholders.
  static std::optional<std::vector<std::shared_ptr<JSONModel>>> translateCollectionFromJSON(const nlohmann::json& value,
                                                                                            const std::string& className);
  template <class T>
  static ModelList<T> translateCollectionFromJSON(const nlohmann::json& value, const std::string& className) {
    auto list = translateCollectionFromJSON(value, className);
    if (!list) return std::nullopt;
    std::vector<std::shared_ptr<T>> typed;
    typed.reserve(list->size());
    for (auto& element : *list) {
      if (!element) {
        typed.push_back(nullptr);
      } else if (auto t = std::dynamic_pointer_cast<T>(element)) {
        typed.push_back(std::move(t));
      }
    }
    return typed;
  }

  // A model read back from an object of the content database through the class's
  // managed-object mapping; nothing when the class has no mapping for the object's entity.
  // (Defined with the content database, kestrel/core/database/database_helper.cpp.)
  static std::shared_ptr<JSONModel> translateModelfromManagedObject(const std::shared_ptr<ManagedObject>& object,
                                                                   const std::string& className);
  // Models in the same order; objects that give none are skipped; nothing without a list.
  static std::optional<std::vector<std::shared_ptr<JSONModel>>> translateCollectionfromManagedObjects(
      const std::optional<std::vector<std::shared_ptr<ManagedObject>>>& objects, const std::string& className);
};
