#pragma once
// The deliverable's sandbox: its home folders, the app-group container it shares with
// the other deliverable, and its bundle (info and resources).
#include <optional>
#include <string>

namespace base {

struct BundleInfo {
  std::string identifier = "com.tvqgame.kestrel";
  std::string bundleName = "Kestrel";
  std::string displayName = "Kestrel";
  std::string shortVersion = "1.0.0";
  std::string build = "1";
};

struct SandboxConfig {
  std::string home;            // the deliverable's home; created with its folders
  std::string appGroupsRoot;   // parent of every app-group container
  std::string resourcesDir;    // the bundle's resources
  BundleInfo bundle;
};

class Sandbox {
 public:
  // Sets the sandbox up and creates its folders. Until called, the home is
  // $KESTREL_HOME (or ~/.kestrel/app) and the bundle resources are the project's.
  static void configure(const SandboxConfig& config);
  static const SandboxConfig& config();

  static std::string home();
  static std::string documents();           // home/Documents
  static std::string library();             // home/Library
  static std::string caches();              // home/Library/Caches
  static std::string applicationSupport();  // home/Library/Application Support
  static std::string preferences();         // home/Library/Preferences
  static std::string tmp();                 // home/tmp
  // The shared container of an app group ("group.vesko"), created on first use.
  static std::string appGroupContainer(const std::string& groupId);

  static const BundleInfo& bundleInfo();
  static std::string resourcesDirectory();
  // The path of a bundle resource by name and type ("png"), preferring the screen
  // scale's "@2x"/"@3x" variant; `name` may already carry its extension.
  static std::optional<std::string> pathForResource(const std::string& name, const std::string& type = {},
                                                    int preferredScale = 2);
};

}  // namespace base
