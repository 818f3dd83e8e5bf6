/*
 * Turns JSON into models of a class named by text: the single form creates the class from
 * base::ClassRegistry and fills it, and the collection form applies it to each array element.
 */
#include "kestrel/core/models/translator_helper.h"

#include <nlohmann/json.hpp>

#include "platform/base/class_registry.h"

std::shared_ptr<JSONModel> TranslatorHelper::translateModelFromJSON(const nlohmann::json& value,
                                                                    const std::string& className) {
  if (!value.is_object()) return nullptr;
  auto model = base::ClassRegistry::create<JSONModel>(className);
  // A model whose fill fails is discarded rather than returned half-filled.
  if (!model || !model->fill(value)) return nullptr;
  return model;
}

std::optional<std::vector<std::shared_ptr<JSONModel>>> TranslatorHelper::translateCollectionFromJSON(
    const nlohmann::json& value, const std::string& className) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::shared_ptr<JSONModel>> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    if (element.is_null()) {
      out.push_back(nullptr);
    } else if (auto model = translateModelFromJSON(element, className)) {
      out.push_back(std::move(model));
    }
  }
  return out;
}
