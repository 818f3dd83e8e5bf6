#pragma once
// Creating objects by class name (models, controllers, cells, pager pages).
//
// Each module registers its classes from an explicit registration function that the
// program calls once at start-up (and the test fixture calls as needed): nothing relies
// on static initialisers, which a static link may drop.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

namespace base {

class ClassRegistry {
 public:
  // Registers `Derived` under `name` as a kind of `Base`. Registering a name again for
  // the same base replaces the factory.
  template <class Base, class Derived>
  static void add(const std::string& name) {
    addFactory(name, typeid(Base), [] { return std::static_pointer_cast<void>(std::shared_ptr<Base>(std::make_shared<Derived>())); });
  }
  template <class Base>
  static void add(const std::string& name, std::function<std::shared_ptr<Base>()> make) {
    addFactory(name, typeid(Base), [make = std::move(make)] { return std::static_pointer_cast<void>(make()); });
  }
  // A new object of the class registered under `name` for `Base`, or null.
  template <class Base>
  static std::shared_ptr<Base> create(const std::string& name) {
    auto object = createVoid(name, typeid(Base));
    return std::static_pointer_cast<Base>(object);
  }
  // Forgets the class registered under `name` for `Base` (a test that needs it missing).
  template <class Base>
  static void remove(const std::string& name) {
    removeFactory(name, typeid(Base));
  }
  template <class Base>
  static bool contains(const std::string& name) {
    return containsName(name, typeid(Base));
  }
  // The names registered for `Base`, sorted.
  template <class Base>
  static std::vector<std::string> names() {
    return namesFor(typeid(Base));
  }

 private:
  static void addFactory(const std::string& name, std::type_index base, std::function<std::shared_ptr<void>()> make);
  static void removeFactory(const std::string& name, std::type_index base);
  static std::shared_ptr<void> createVoid(const std::string& name, std::type_index base);
  static bool containsName(const std::string& name, std::type_index base);
  static std::vector<std::string> namesFor(std::type_index base);
};

// Runs a module's registration function once per process, keyed by `key`.
void runRegistrationOnce(const char* key, const std::function<void()>& registration);

}  // namespace base
