/*
 * Holds one store and its main-queue context in a process-state singleton guarded by a file-level
 * mutex. setupStack fills the stack, cleanUp empties it, and the getters read it. Every background
 * save makes a fresh private-queue context on the current store.
 */
#include "kestrel/core/database/content_database.h"

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"

namespace {

struct Stack {
  std::shared_ptr<PersistentStore> store;
  std::shared_ptr<ManagedObjectContext> mainContext;
};

std::mutex mutex;
std::shared_ptr<Stack> stack() {
  static base::SingletonSlot<Stack> slot;
  return slot.get();
}

}  // namespace

std::optional<base::Error> ContentDatabase::setupStack(const std::string& storePath) {
  base::files::createDirectories(base::files::deletingLastComponent(storePath));
  // Opened before the lock is taken, so readers are not held up while the file opens.
  auto opened = PersistentStore::open(storePath);
  std::lock_guard lock(mutex);
  auto s = stack();
  if (!opened) {
    base::log::error("content-database", "the store could not be opened: " + opened.error->debugDescription());
    // Clearing both after a failed open makes store() null, so later saves report the not-open
    // error.
    s->store.reset();
    s->mainContext.reset();
    return opened.error;
  }
  s->store = *opened.value;
  s->mainContext = ManagedObjectContext::make(ManagedObjectContext::ConcurrencyType::MainQueue, s->store);
  return std::nullopt;
}

void ContentDatabase::cleanUp() {
  std::lock_guard lock(mutex);
  auto s = stack();
  s->mainContext.reset();
  s->store.reset();
}

std::shared_ptr<PersistentStore> ContentDatabase::store() {
  std::lock_guard lock(mutex);
  return stack()->store;
}

std::shared_ptr<ManagedObjectContext> ContentDatabase::defaultContext() {
  std::lock_guard lock(mutex);
  return stack()->mainContext;
}

std::shared_ptr<ManagedObjectContext> ContentDatabase::contextForCurrentThread() {
  if (base::RunLoop::isMainThread()) return defaultContext();
  // Off the main thread and outside any context's block, each call makes a new context, so two
  // calls never share one.
  if (auto current = ManagedObjectContext::current()) return current;
  auto s = store();
  if (!s) return nullptr;
  return ManagedObjectContext::make(ManagedObjectContext::ConcurrencyType::PrivateQueue, s);
}

void ContentDatabase::saveWithBlock(std::function<void(ManagedObjectContext&)> block,
                                    std::function<void(std::optional<base::Error>)> completion) {
  auto s = store();
  if (!s) {
    if (completion) {
      // The not-open error also arrives asynchronously on the main queue, never inside this call.
      base::RunLoop::main().async([completion = std::move(completion)] {
        completion(base::Error(kContentDatabaseErrorDomain, kContentDatabaseNotOpen, "the content database is not set up"));
      });
    }
    return;
  }
  auto context = ManagedObjectContext::make(ManagedObjectContext::ConcurrencyType::PrivateQueue, s);
  // The block captures the context, which keeps it alive until its work and save are done; a save
  // error is logged and also passed to the completion.
  context->perform([context, block = std::move(block), completion = std::move(completion)]() mutable {
    if (block) block(*context);
    auto error = context->save();
    if (error) base::log::warning("content-database", "a background save failed: " + error->debugDescription());
    if (completion) base::RunLoop::main().async([completion = std::move(completion), error] { completion(error); });
  });
}
