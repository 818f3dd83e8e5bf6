#pragma once
// The general pasteboard: what the user last copied, as text or as an image.
//
// Each write replaces the whole content and moves the change count on by one. The
// pasteboard lives in memory and is reset with the process state.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace base {

class Pasteboard {
 public:
  static std::shared_ptr<Pasteboard> general();

  // The first text item, if any.
  std::optional<std::string> string() const;
  void setString(const std::string& text);
  // Every text item, in order. Setting an empty list clears the pasteboard.
  std::vector<std::string> strings() const;
  void setStrings(const std::vector<std::string>& texts);
  // Encoded image bytes (PNG or JPEG) of the first image item, if any.
  std::optional<std::string> imageData() const;
  void setImageData(const std::string& encodedImage);

  bool hasStrings() const;
  bool hasImages() const;
  long changeCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> strings_;
  std::optional<std::string> image_;
  long changeCount_ = 0;
};

}  // namespace base
