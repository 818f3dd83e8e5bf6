/*
 * Keeps two process-wide tables behind one mutex: nib name to builder, and type to registered
 * class name. instantiate copies the builder out under the lock, runs it unlocked, drops null
 * views, then calls awakeFromNib depth-first through each top-level view tree and last on the
 * owner. className prefers a registered name and otherwise demangles the type's name and trims it.
 */
#include "platform/ui/controllers/nib.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <typeindex>

#include "platform/base/log.h"

namespace ui {

namespace {

// The mutex and both tables are function-local statics, so each is built on first use whatever the
// static initialisation order.
std::mutex& lock() {
  static std::mutex m;
  return m;
}

std::map<std::string, Nib::Builder>& builders() {
  static std::map<std::string, Nib::Builder> table;
  return table;
}

std::map<std::type_index, std::string>& names() {
  static std::map<std::type_index, std::string> table;
  return table;
}

void awaken(const ViewPtr& view) {
  if (auto* object = dynamic_cast<NibObject*>(view.get())) object->awakeFromNib();
  // Walks a copy of the subview list, so an awake hook that adds or removes subviews cannot
  // invalidate the loop.
  for (const auto& sub : std::vector<ViewPtr>(view->subviews())) awaken(sub);
}

}  // namespace

void Nib::registerBuilder(const std::string& name, Builder builder) {
  std::lock_guard guard(lock());
  // An empty builder unregisters the name.
  if (builder) {
    builders()[name] = std::move(builder);
  } else {
    builders().erase(name);
  }
}

bool Nib::exists(const std::string& name) {
  std::lock_guard guard(lock());
  return builders().count(name) > 0;
}

std::vector<ViewPtr> Nib::instantiate(const std::string& name, const std::shared_ptr<Responder>& owner) {
  Builder builder;
  {
    std::lock_guard guard(lock());
    auto it = builders().find(name);
    // Copying the builder out lets it run without the lock held, so a builder may itself register
    // or instantiate nibs without deadlocking.
    if (it != builders().end()) builder = it->second;
  }
  if (!builder) {
    base::log::error("ui", "no nib named \"" + name + "\"");
    return {};
  }
  auto views = builder(owner);
  std::erase(views, nullptr);
  for (const auto& v : views) awaken(v);
  if (auto* object = dynamic_cast<NibObject*>(owner.get())) object->awakeFromNib();
  return views;
}

void registerClassName(const std::type_info& type, const std::string& name) {
  std::lock_guard guard(lock());
  names()[std::type_index(type)] = name;
}

std::string className(const std::type_info& type) {
  {
    std::lock_guard guard(lock());
    auto it = names().find(std::type_index(type));
    if (it != names().end()) return it->second;
  }
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string full = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // Drop template arguments, then namespaces.
  if (auto angle = full.find('<'); angle != std::string::npos) full.erase(angle);
  if (auto colon = full.rfind("::"); colon != std::string::npos) full.erase(0, colon + 2);
  return full;
}

}  // namespace ui
