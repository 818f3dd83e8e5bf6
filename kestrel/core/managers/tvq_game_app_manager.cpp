/*
 * Builds the manager through BaseAppManager's slot and makes each data source from the class
 * registry by name.
 */
#include "kestrel/core/managers/tvq_game_app_manager.h"

#include "platform/base/class_registry.h"

std::shared_ptr<TVQGameAppManager> TVQGameAppManager::manager() {
  auto instance = BaseAppManager::manager([] { return std::shared_ptr<BaseAppManager>(new TVQGameAppManager()); });
  // Null only if the slot holds an instance of some other class.
  return std::dynamic_pointer_cast<TVQGameAppManager>(instance);
}

std::shared_ptr<void> TVQGameAppManager::create(const char* className) {
  return base::ClassRegistry::create<void>(className);
}
