/*
 * Keeps failed posts as a draft box: a list of archived tweet items stored under one key of a
 * named object cache. Every read and write goes through one serial queue; runSync runs a block
 * inline when already on that queue and waits for it otherwise, while the async methods queue
 * their work and call their completions on that queue. Items go in as archive copies, so the box
 * shares no objects with callers, and each write announces the new draft count on the main run
 * loop. Drafts are matched by their tweet id text, with a nil id counting as the empty text.
 */
#include "kestrel/community/data/tvq_game_draft_box_manager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/models/community_models.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"

namespace {

std::string draftIDOf(const TVQGameTweetItem& item) { return item.tweetID.isNil() ? std::string() : item.tweetID.description(); }

template <class T>
std::shared_ptr<T> draftCopyOf(const std::shared_ptr<T>& model) {
  // An archive round trip makes an independent copy; a null model stays null.
  return model ? JSONModel::unarchiveAs<T>(model->archive()) : nullptr;
}

// The first kept item with the id, when there is one.
TVQGameDraftBoxManager::Items::iterator findDraftByID(TVQGameDraftBoxManager::Items& items, const std::string& tweetID) {
  return std::find_if(items.begin(), items.end(), [&](const auto& kept) { return kept && draftIDOf(*kept) == tweetID; });
}

// Removes the first item with the id and every item equal to it.
bool removeDraftByID(TVQGameDraftBoxManager::Items& items, const std::string& tweetID) {
  auto found = findDraftByID(items, tweetID);
  // False means no draft had the id, and callers then skip the write.
  if (found == items.end()) return false;
  auto match = *found;
  // Equal duplicates go too: with A, B and a copy A2 equal to A, removing A's id leaves only B.
  std::erase_if(items, [&](const auto& kept) { return kept && kept->isEqual(*match); });
  return true;
}

}  // namespace

std::shared_ptr<TVQGameDraftBoxManager> TVQGameDraftBoxManager::manager() {
  static base::SingletonSlot<TVQGameDraftBoxManager> slot;
  return slot.get();
}

TVQGameDraftBoxManager::TVQGameDraftBoxManager() : queue_(base::Queue::serial("draft box")) {}

std::shared_ptr<store::ObjectCache> TVQGameDraftBoxManager::tweetCache() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // The named cache is opened on first use; a cache set through setTweetCache is used instead when
  // present.
  if (!cache_) cache_ = store::ObjectCache::named(kCacheName);
  return cache_;
}

void TVQGameDraftBoxManager::setTweetCache(std::shared_ptr<store::ObjectCache> cache) { cache_ = std::move(cache); }

void TVQGameDraftBoxManager::runSync(const std::function<void()>& block) {
  // A sync onto the serial queue from a block already running on it would wait on itself, so such
  // calls run inline.
  if (queue_->isCurrent()) {
    block();
  } else {
    queue_->sync(block);
  }
}

std::optional<TVQGameDraftBoxManager::Items> TVQGameDraftBoxManager::readList() {
  auto cache = tweetCache();
  if (!cache) return std::nullopt;
  auto stored = cache->jsonForKey(kListKey);
  // No cache or no stored array gives no list at all, which callers treat differently from an
  // empty box: deleting several drafts then fails and clearing writes nothing.
  if (!stored || !stored->is_array()) return std::nullopt;
  Items items;
  for (const auto& entry : *stored) {
    // An entry that does not restore as a tweet item is skipped, not the whole box.
    if (auto item = JSONModel::unarchiveAs<TVQGameTweetItem>(entry)) items.push_back(item);
  }
  return items;
}

void TVQGameDraftBoxManager::writeList(const Items& items) {
  auto cache = tweetCache();
  if (!cache) return;
  nlohmann::json list = nlohmann::json::array();
  for (const auto& item : items) {
    if (item) list.push_back(item->archive());
  }
  cache->setJSON(list, kListKey);
  // Every screen that shows how many drafts there are (the personal tab's "草稿箱" row) takes
  // the number written, whoever wrote it.
  base::RunLoop::main().async([count = list.size()] { SharedChange::post(SharedChange::Kind::Drafts, "", std::to_string(count)); });
}

long TVQGameDraftBoxManager::numberOfFailureTweetItem() {
  long count = 0;
  runSync([&] { count = static_cast<long>(readList().value_or(Items{}).size()); });
  return count;
}

std::shared_ptr<TVQGameTweetItem> TVQGameDraftBoxManager::findTweetItemByID(const std::string& tweetID) {
  std::shared_ptr<TVQGameTweetItem> found;
  runSync([&] {
    auto items = readList().value_or(Items{});
    if (auto it = findDraftByID(items, tweetID); it != items.end()) found = *it;
  });
  return found;
}

void TVQGameDraftBoxManager::saveFailTweetItem(const std::shared_ptr<TVQGameTweetItem>& item, Completion completion) {
  if (!item) {
    // A null item saves nothing, but the completion still runs on the draft queue.
    if (completion) queue_->async(completion);
    return;
  }
  // The caller's item is marked at once; the stored copy is taken then, so later changes to
  // the caller's object do not leak into the box.
  runSync([&] {
    auto items = readList().value_or(Items{});
    // An item equal to one already kept is not added again, yet the list is still rewritten and
    // its count announced.
    bool kept = std::any_of(items.begin(), items.end(), [&](const auto& k) { return k && k->isEqual(*item); });
    if (!kept) {
      item->isInDraftBox = true;
      items.push_back(draftCopyOf(item));
    }
    writeList(items);
  });
  if (completion) queue_->async(completion);
}

void TVQGameDraftBoxManager::saveFailTweetItems(const Items& given, Completion completion) {
  // Copies are taken on the caller's thread before queuing; unlike the single save, nothing is
  // deduplicated or marked as in the draft box.
  Items copies;
  for (const auto& item : given) {
    if (item) copies.push_back(draftCopyOf(item));
  }
  queue_->async([this, copies, completion] {
    auto items = readList().value_or(Items{});
    items.insert(items.end(), copies.begin(), copies.end());
    writeList(items);
    if (completion) completion();
  });
}

void TVQGameDraftBoxManager::deleteFailTweetItem(const std::shared_ptr<TVQGameTweetItem>& item, Completion completion) {
  // A null item searches for the empty id, which matches a draft whose id is nil.
  std::string tweetID = item ? draftIDOf(*item) : std::string();
  queue_->async([this, tweetID, completion] {
    if (auto items = readList(); items && removeDraftByID(*items, tweetID)) writeList(*items);
    if (completion) completion();
  });
}

void TVQGameDraftBoxManager::deleteFailTweetItemAtIndex(long index, Completion completion) {
  queue_->async([this, index, completion] {
    auto items = readList();
    // An index outside the list, such as 3 in a list of three, changes nothing, and the completion
    // still runs.
    if (items && index >= 0 && static_cast<size_t>(index) < items->size()) {
      items->erase(items->begin() + index);
      writeList(*items);
    }
    if (completion) completion();
  });
}

void TVQGameDraftBoxManager::deleteFailTweetItems(const Items& given, Completion success, Completion failure) {
  std::vector<std::string> ids;
  for (const auto& item : given) {
    if (item) ids.push_back(draftIDOf(*item));
  }
  queue_->async([this, ids, success, failure] {
    auto items = readList();
    // Only an unreadable list fails; ids not in the box are passed over, and the list is rewritten
    // regardless.
    if (!items) {
      if (failure) failure();
      return;
    }
    for (const auto& id : ids) removeDraftByID(*items, id);
    writeList(*items);
    if (success) success();
  });
}

void TVQGameDraftBoxManager::clearTweetCache() {
  queue_->async([this] {
    // Only an existing list is emptied, so a box that was never stored stays absent.
    if (readList()) writeList({});
  });
}

void TVQGameDraftBoxManager::getTweetCached(std::function<void(const Items&)> success, Completion failure) {
  queue_->async([this, success, failure] {
    auto items = readList();
    if (items) {
      if (success) success(*items);
    } else if (failure) {
      failure();
    }
  });
}

void TVQGameDraftBoxManager::updateTweetItem(const std::string& tweetID, const std::shared_ptr<TVQGameTweetItem>& newItem,
                                             Completion success, Completion failure) {
  bool updated = false;
  runSync([&] {
    auto items = readList();
    // No stored list, no new item or no draft with the id leaves updated false, and the failure
    // callback runs.
    if (!items || !newItem) return;
    auto found = findDraftByID(*items, tweetID);
    if (found == items->end()) return;
    // The element changed is the one written back.
    auto& kept = *found;
    // Audio and each image are stored as copies; a new item without images clears the kept ones.
    kept->audioItem = draftCopyOf(newItem->audioItem);
    kept->images.reset();
    if (newItem->images) {
      kept->images.emplace();
      for (const auto& image : *newItem->images) kept->images->push_back(draftCopyOf(image));
    }
    kept->text = newItem->text;
    kept->assets = newItem->assets;
    writeList(*items);
    updated = true;
  });
  // Success or failure runs within this call after the synchronous update, not queued on the draft
  // queue.
  if (updated) {
    if (success) success();
  } else if (failure) {
    failure();
  }
}
