#pragma once
// The app's usage statistics: starts the analytics SDK once and forwards page and event
// reports to it. The application key is the setting "analytics.app_key".
#include <map>
#include <memory>
#include <string>

class TVQGameStaticsManager {
 public:
  static std::shared_ptr<TVQGameStaticsManager> sharedManager();

  void event(const std::string& name);
  void event(const std::string& name, const std::string& label);
  void event(const std::string& name, const std::map<std::string, std::string>& attributes);
  void event(const std::string& name, const std::map<std::string, std::string>& attributes, long long counter);
  void beginEvent(const std::string& name, const std::string& label);
  void endEvent(const std::string& name, const std::string& label);
  void pageStart(const std::string& page);
  void pageEnd(const std::string& page);

 private:
  TVQGameStaticsManager();
};
