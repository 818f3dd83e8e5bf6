#pragma once
// A row of equally wide segments with titles or images. A tap on an enabled segment selects
// it and sends value-changed (only when the selection changes, unless momentary; a
// momentary control forgets the selection after the tap).
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/control.h"
#include "platform/ui/image/image.h"

namespace ui {

class SegmentedControl : public Control {
 public:
  static constexpr long kNoSegment = -1;
  explicit SegmentedControl(const std::vector<std::string>& titles = {}, const Rect& frame = Rect());
  static std::shared_ptr<SegmentedControl> make(const std::vector<std::string>& titles = {}) {
    return std::make_shared<SegmentedControl>(titles);
  }

  size_t numberOfSegments() const { return segments_.size(); }
  void insertSegment(const std::string& title, size_t index);
  void insertSegment(ImagePtr image, size_t index);
  void removeSegment(size_t index);
  void removeAllSegments();
  std::optional<std::string> titleForSegment(size_t index) const;
  void setTitle(const std::string& title, size_t index);
  ImagePtr imageForSegment(size_t index) const;
  void setImage(ImagePtr image, size_t index);
  bool isEnabledForSegment(size_t index) const;
  void setEnabled(bool enabled, size_t index);
  using Control::setEnabled;
  long selectedSegmentIndex() const { return selected_; }
  // kNoSegment or an index; other values are ignored. Sends nothing.
  void setSelectedSegmentIndex(long index);
  // The titles' colour in the normal or the selected state; unset: the tint (normal) and
  // white (selected).
  std::optional<Color> titleColor(unsigned state) const;
  void setTitleColor(std::optional<Color> color, unsigned state);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool momentary) { momentary_ = momentary; }
  // The segment's rectangle in the bounds.
  Rect segmentRect(size_t index) const;
  // The segment under a point (kNoSegment outside).
  long segmentAt(const Point& point) const;
  Size sizeThatFits(const Size& size) const override;
  void endTracking(const Touch* touch, const Event* event) override;

 private:
  struct Segment {
    std::optional<std::string> title;
    ImagePtr image;
    bool enabled = true;
  };
  std::vector<Segment> segments_;
  long selected_ = kNoSegment;
  std::optional<Color> normalTitleColor_, selectedTitleColor_;
  bool momentary_ = false;
};

}  // namespace ui
