#pragma once
// Tells the application when the system's memory runs short: the kernel's pressure stall
// information (/proc/pressure/memory) wakes a watching thread when tasks waited on memory for
// 150 ms within 2 s, and a memory warning (ViewController::simulateMemoryWarning) runs on the
// main queue, at most one each 10 s. On a system without that information it watches nothing.
#include <memory>

namespace ui {

class MemoryPressureWatch {
 public:
  MemoryPressureWatch();  // starts watching
  ~MemoryPressureWatch();  // stops
  MemoryPressureWatch(const MemoryPressureWatch&) = delete;
  MemoryPressureWatch& operator=(const MemoryPressureWatch&) = delete;
  bool isWatching() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
