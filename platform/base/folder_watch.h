#pragma once
// Tells, on the main run loop, when a file in a folder was written whole or moved in (as files
// are replaced atomically: written beside, then renamed). A thread waits on the kernel's file
// notifications; nothing is polled.
#include <functional>
#include <memory>
#include <string>

namespace base {

class FolderWatch {
 public:
  // Watches `folder`; `changed` runs on the main run loop after one or more files were written
  // or moved in — only those named `name`, when one is given. nullptr when the folder cannot be
  // watched (the caller may look at it on a timer instead).
  static std::unique_ptr<FolderWatch> start(const std::string& folder, std::function<void()> changed,
                                            const std::string& name = {});
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

 private:
  struct Impl;
  explicit FolderWatch(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace base
