#pragma once
// The content database's stack: the store opened at launch, the main-queue context, the
// context of the current thread, and background saving.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kestrel/core/database/managed_object.h"

class ContentDatabase {
 public:
  // Opens the store file (creating it and its folder when missing). Replaces a store that
  // was open.
  static std::optional<base::Error> setupStack(const std::string& storePath);
  // Closes the stack; the file stays.
  static void cleanUp();
  static std::shared_ptr<PersistentStore> store();

  // The main-queue context; null before setupStack.
  static std::shared_ptr<ManagedObjectContext> defaultContext();
  // On the main thread the default context, inside a private context's block that context,
  // elsewhere a new private context.
  static std::shared_ptr<ManagedObjectContext> contextForCurrentThread();

  // Runs the block with a new private context off the main thread, then saves it to the
  // store. Saves run one after another in the order asked. The completion, when given,
  // runs on the main queue with the save's error.
  static void saveWithBlock(std::function<void(ManagedObjectContext& localContext)> block,
                            std::function<void(std::optional<base::Error>)> completion = {});
};
