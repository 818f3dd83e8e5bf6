#pragma once
// "Nibs": a screen or cell layout that the app describes once and instantiates by name.
// Here a nib is a registered builder function: it makes the views, connects the outlets
// (on the owner it is given, or on its own top-level views) and returns the top-level
// views. Instantiating then calls the awake hook on every object that has one (each
// top-level view and its subviews, and the owner), parents before children.
//
// Builders are registered from explicit registration functions (no static initialisers);
// a reset of the process state keeps them (they are code, not state).
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ui/views/view.h"

namespace ui {

// Objects with the awake hook (cells, reusable views, controllers, and any app view that
// mixes it in).
class NibObject {
 public:
  virtual ~NibObject() = default;
  // Called once the nib's views are built and connected.
  virtual void awakeFromNib() {}
};

class Nib {
 public:
  // The owner is the object that loads the nib (a controller for its view, or null).
  using Builder = std::function<std::vector<ViewPtr>(const std::shared_ptr<Responder>& owner)>;

  static void registerBuilder(const std::string& name, Builder builder);
  static bool exists(const std::string& name);
  // The top-level views (empty when no nib has that name), awakened.
  static std::vector<ViewPtr> instantiate(const std::string& name, const std::shared_ptr<Responder>& owner = nullptr);
  // The first top-level view of a kind, or null.
  template <class T>
  static std::shared_ptr<T> instantiateFirst(const std::string& name, const std::shared_ptr<Responder>& owner = nullptr) {
    for (const auto& v : instantiate(name, owner))
      if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
    return nullptr;
  }
  // The last top-level view (a nib's main view), or null when there is none or it is of
  // another kind.
  template <class T>
  static std::shared_ptr<T> instantiateLast(const std::string& name, const std::shared_ptr<Responder>& owner = nullptr) {
    auto views = instantiate(name, owner);
    return views.empty() ? nullptr : std::dynamic_pointer_cast<T>(views.back());
  }
};

// The name of a class as the registry and the app know it: the name it was registered
// under (registerClassName), else its C++ name without namespaces or template arguments.
std::string className(const std::type_info& type);
template <class T>
std::string classNameOf(const T& object) {
  return className(typeid(object));
}
// Records the name of a class for className (the class registry's names call this).
void registerClassName(const std::type_info& type, const std::string& name);

}  // namespace ui
