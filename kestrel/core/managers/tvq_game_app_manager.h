#pragma once
// The app's manager: the reachability status of BaseAppManager and the data sources that
// several screens share, each created on first access and kept for the process.
//
// The data sources belong to the features (games and tools, news and media, the personal
// centre). Each registers its class by its own name with base::ClassRegistry under `void`
// (base::ClassRegistry::add<void, TVQGameChannelDataSource>("TVQGameChannelDataSource")) in
// its registration function; a getter whose class is not registered answers null.
#include <memory>
#include <string>

#include "kestrel/core/managers/base_app_manager.h"

class TVQGameChannelDataSource;
class TVQGameWatchHistoryDataSource;
class TVQGameMessageDataSource;
class TVQGameToolDataSource;
class TVQGameServerReminderDataSource;
class TVQAppGameDataSource;
class TVQGameGameDataSource;

class TVQGameAppManager : public BaseAppManager {
 public:
  // The one manager (the same instance as BaseAppManager::manager()).
  static std::shared_ptr<TVQGameAppManager> manager();

  // Bookmarked videos kept on disk.
  std::shared_ptr<TVQGameChannelDataSource> myChannelDataSource() { return get<TVQGameChannelDataSource>(slots_[0]); }
  void setMyChannelDataSource(std::shared_ptr<TVQGameChannelDataSource> v) { slots_[0].object = std::move(v); }
  // The watch history kept on disk.
  std::shared_ptr<TVQGameWatchHistoryDataSource> watchHistoryDataSource() { return get<TVQGameWatchHistoryDataSource>(slots_[1]); }
  void setWatchHistoryDataSource(std::shared_ptr<TVQGameWatchHistoryDataSource> v) { slots_[1].object = std::move(v); }
  // Messages in the local database.
  std::shared_ptr<TVQGameMessageDataSource> messageDataSource() { return get<TVQGameMessageDataSource>(slots_[2]); }
  void setMessageDataSource(std::shared_ptr<TVQGameMessageDataSource> v) { slots_[2].object = std::move(v); }
  // Game list, tool menus and account locks.
  std::shared_ptr<TVQGameToolDataSource> toolDataSource() { return get<TVQGameToolDataSource>(slots_[3]); }
  void setToolDataSource(std::shared_ptr<TVQGameToolDataSource> v) { slots_[3].object = std::move(v); }
  // Server-opening reminders.
  std::shared_ptr<TVQGameServerReminderDataSource> serverReminderDataSource() {
    return get<TVQGameServerReminderDataSource>(slots_[4]);
  }
  void setServerReminderDataSource(std::shared_ptr<TVQGameServerReminderDataSource> v) { slots_[4].object = std::move(v); }
  // Content-management game lists and details.
  std::shared_ptr<TVQAppGameDataSource> gameDataSource() { return get<TVQAppGameDataSource>(slots_[5]); }
  void setGameDataSource(std::shared_ptr<TVQAppGameDataSource> v) { slots_[5].object = std::move(v); }
  // Gift cards.
  std::shared_ptr<TVQGameGameDataSource> giftBagSource() { return get<TVQGameGameDataSource>(slots_[6]); }
  void setGiftBagSource(std::shared_ptr<TVQGameGameDataSource> v) { slots_[6].object = std::move(v); }

 private:
  struct Slot {
    const char* className;
    std::shared_ptr<void> object;
  };
  TVQGameAppManager() = default;
  // The slot's object, created by its class name on first access.
  static std::shared_ptr<void> create(const char* className);
  template <class T>
  std::shared_ptr<T> get(Slot& slot) {
    if (!slot.object) slot.object = create(slot.className);
    return std::shared_ptr<T>(slot.object, static_cast<T*>(slot.object.get()));
  }

  Slot slots_[7] = {{"TVQGameChannelDataSource", nullptr},        {"TVQGameWatchHistoryDataSource", nullptr},
                    {"TVQGameMessageDataSource", nullptr},        {"TVQGameToolDataSource", nullptr},
                    {"TVQGameServerReminderDataSource", nullptr}, {"TVQAppGameDataSource", nullptr},
                    {"TVQGameGameDataSource", nullptr}};
};
