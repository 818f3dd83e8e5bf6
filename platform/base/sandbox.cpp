/*
 * Resolves the sandbox's folders and bundle resources from the environment or from a configured
 * SandboxConfig, and keeps them in one process-wide State guarded by a mutex. Every path getter
 * goes through homePath(), which creates the home's standard subfolders the first time a path is
 * asked for and never again until configure() or a reset clears the created flag. App-group
 * containers are made on demand, one per group id. Resource lookup builds a list of candidate file
 * names, ordered by screen scale, and returns the first regular file found, falling back to a
 * folder of the full name.
 */
#include "platform/base/sandbox.h"

#include <cstdlib>
#include <mutex>

#include "platform/base/files.h"
#include "platform/base/process_state.h"

#ifndef KESTREL_DEFAULT_RESOURCES
#define KESTREL_DEFAULT_RESOURCES "resources"
#endif

namespace base {
namespace {

// The root is $KESTREL_HOME when set, else $HOME/.kestrel, else /tmp/.kestrel; with HOME=/home/u
// and no KESTREL_HOME this gives home /home/u/.kestrel/app and groups /home/u/.kestrel/groups.
// Resources come from $KESTREL_RESOURCES or the compiled-in default.
SandboxConfig defaultConfig() {
  SandboxConfig c;
  const char* home = std::getenv("KESTREL_HOME");
  const char* userHome = std::getenv("HOME");
  std::string root = home ? home : std::string(userHome ? userHome : "/tmp") + "/.kestrel";
  c.home = files::join(root, "app");
  c.appGroupsRoot = files::join(root, "groups");
  const char* resources = std::getenv("KESTREL_RESOURCES");
  c.resourcesDir = resources ? resources : KESTREL_DEFAULT_RESOURCES;
  return c;
}

struct State {
  std::mutex mutex;
  SandboxConfig config = defaultConfig();
  bool created = false;
};

State& state() {
  // The State is allocated once and never freed; its reset hook puts the default config back and
  // clears created, so the next path query creates the folders again.
  static State* s = [] {
    auto* st = new State();
    registerResetHook([st] {
      std::lock_guard lock(st->mutex);
      st->config = defaultConfig();
      st->created = false;
    });
    return st;
  }();
  return *s;
}

void createFolders(const SandboxConfig& c) {
  for (const char* sub : {"Documents", "Library/Caches", "Library/Application Support", "Library/Preferences", "tmp"}) {
    files::createDirectories(files::join(c.home, sub));
  }
}

std::string homePath() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Folders are created at most once per configuration, under the lock, so two threads asking at
  // once do not both create them.
  if (!s.created) {
    createFolders(s.config);
    s.created = true;
  }
  return s.config.home;
}

}  // namespace

void Sandbox::configure(const SandboxConfig& config) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.config = config;
  // An empty group root becomes a sibling of home: home /data/app gives /data/app/../groups.
  if (s.config.appGroupsRoot.empty()) s.config.appGroupsRoot = files::join(config.home, "../groups");
  if (s.config.resourcesDir.empty()) s.config.resourcesDir = defaultConfig().resourcesDir;
  createFolders(s.config);
  // Marking created here keeps homePath() from creating the same folders a second time.
  s.created = true;
}

const SandboxConfig& Sandbox::config() {
  // Called only for its side effect of creating the folders. The returned reference points into
  // shared state, so a later configure() or reset changes what it shows.
  homePath();
  return state().config;
}

std::string Sandbox::home() { return homePath(); }
std::string Sandbox::documents() { return files::join(homePath(), "Documents"); }
std::string Sandbox::library() { return files::join(homePath(), "Library"); }
std::string Sandbox::caches() { return files::join(homePath(), "Library/Caches"); }
std::string Sandbox::applicationSupport() { return files::join(homePath(), "Library/Application Support"); }
std::string Sandbox::preferences() { return files::join(homePath(), "Library/Preferences"); }
std::string Sandbox::tmp() { return files::join(homePath(), "tmp"); }

std::string Sandbox::appGroupContainer(const std::string& groupId) {
  // The root is copied under the lock and the folder is made outside it; the home folders are not
  // created on this path.
  std::string root;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    root = s.config.appGroupsRoot;
  }
  auto path = files::join(root, groupId);
  files::createDirectories(path);
  return path;
}

const BundleInfo& Sandbox::bundleInfo() { return config().bundle; }

std::string Sandbox::resourcesDirectory() { return config().resourcesDir; }

std::optional<std::string> Sandbox::pathForResource(const std::string& name, const std::string& type,
                                                    int preferredScale) {
  if (name.empty()) return std::nullopt;
  std::string base = name;
  std::string ext = type;
  // With no type, the extension is split off the name: "icon.png" gives base "icon" and ext "png";
  // the extra one removes the dot.
  if (ext.empty()) {
    ext = files::extension(name);
    if (!ext.empty()) base = name.substr(0, name.size() - ext.size() - 1);
  }
  auto dir = resourcesDirectory();
  auto withExt = [&](const std::string& stem) { return ext.empty() ? stem : stem + "." + ext; };
  // A name that already names a scale variant is taken as it is.
  std::vector<std::string> candidates;
  if (base.find('@') == std::string::npos) {
    for (int scale = preferredScale; scale >= 2; --scale) candidates.push_back(withExt(base + "@" + std::to_string(scale) + "x"));
    candidates.push_back(withExt(base));
    for (int scale = preferredScale + 1; scale <= 3; ++scale) candidates.push_back(withExt(base + "@" + std::to_string(scale) + "x"));
  } else {
    candidates.push_back(withExt(base));
  }
  for (auto& candidate : candidates) {
    auto path = files::join(dir, candidate);
    // Directories are skipped here so that a folder of the same name does not hide a scale
    // variant.
    if (files::exists(path) && !files::isDirectory(path)) return path;
  }
  // A folder resource (a bundle inside the bundle) by its full name.
  auto folder = files::join(dir, withExt(base));
  if (files::isDirectory(folder)) return folder;
  return std::nullopt;
}

}  // namespace base
