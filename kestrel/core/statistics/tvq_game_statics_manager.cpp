/*
 * Provides one shared statistics object that starts the analytics SDK when it is first asked for
 * and then passes page and event reports straight to that SDK. sharedManager() builds it lazily
 * through a SingletonSlot. Building it is what starts the SDK, so every report goes through
 * sharedManager() after the start.
 */
#include "kestrel/core/statistics/tvq_game_statics_manager.h"

#include "kestrel/core/additions/nsstring_additions.h"
#include "platform/base/config.h"
#include "platform/base/process_state.h"
#include "platform/sdk/analytics.h"

std::shared_ptr<TVQGameStaticsManager> TVQGameStaticsManager::sharedManager() {
  static base::SingletonSlot<TVQGameStaticsManager> slot;
  return slot.get([] { return std::shared_ptr<TVQGameStaticsManager>(new TVQGameStaticsManager()); });
}

// Reads the application key from the settings. An unset key arrives here as an empty string and
// the SDK is still started; service_settings::unsetNotice names that case at launch.
TVQGameStaticsManager::TVQGameStaticsManager() {
  sdk::AnalyticsConfiguration configuration;
  configuration.appKey = base::Config::get("analytics.app_key", "");
  configuration.reportPolicy = 0;
  configuration.channelId = "appstore";
  configuration.crashReportEnabled = true;
  configuration.appVersion = NSStringAdditions::appCurrentVersion();
  sdk::Analytics::start(configuration);
}

// Each event overload forwards unchanged to the SDK overload with the same arguments; nothing is
// buffered or checked here.
void TVQGameStaticsManager::event(const std::string& name) { sdk::Analytics::event(name); }

void TVQGameStaticsManager::event(const std::string& name, const std::string& label) {
  sdk::Analytics::event(name, label);
}

void TVQGameStaticsManager::event(const std::string& name, const std::map<std::string, std::string>& attributes) {
  sdk::Analytics::event(name, attributes);
}

void TVQGameStaticsManager::event(const std::string& name, const std::map<std::string, std::string>& attributes,
                                  long long counter) {
  sdk::Analytics::event(name, attributes, counter);
}

// beginEvent and endEvent forward separately, so the caller keeps each begin paired with an end of
// the same name and label.
void TVQGameStaticsManager::beginEvent(const std::string& name, const std::string& label) {
  sdk::Analytics::beginEvent(name, label);
}

void TVQGameStaticsManager::endEvent(const std::string& name, const std::string& label) {
  sdk::Analytics::endEvent(name, label);
}

// pageStart and pageEnd map to the SDK's page-view begin and end, so they are called in pairs for
// the same page name.
void TVQGameStaticsManager::pageStart(const std::string& page) { sdk::Analytics::beginLogPageView(page); }
void TVQGameStaticsManager::pageEnd(const std::string& page) { sdk::Analytics::endLogPageView(page); }
