#pragma once
// TVQGameScretSegmentView: a rounded strip of equal segments, one per title, that can also
// show a password one character per segment. A touch selects its segment alone and tells the
// delegate. A light grey cover with rounded windows over the segments makes each segment look
// like a separate key. ScretSegmentItem is one segment. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/ui/controls/label.h"

class ScretSegmentItem;

class TVQSegmentViewDelegate {
 public:
  virtual ~TVQSegmentViewDelegate() = default;
  virtual void segmentViewSelectIndex(std::int64_t index) = 0;
};

// Told by a segment that a touch began on it.
class ScretSegmentItemDelegate {
 public:
  virtual ~ScretSegmentItemDelegate() = default;
  virtual void ItemStateChanged(ScretSegmentItem& item, std::int64_t index, bool isSelected) = 0;
};

class ScretSegmentItem : public ui::View {
 public:
  static std::shared_ptr<ScretSegmentItem> make(const ui::Rect& frame, std::int64_t index, const std::string& title,
                                                const ui::Color& norColor, const ui::Color& selColor, bool isSelected);
  explicit ScretSegmentItem(const ui::Rect& frame) : ui::View(frame) {}

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  std::optional<ui::Color> norColor() const { return norColor_; }
  void setNorColor(const ui::Color& color) { norColor_ = color; }
  std::optional<ui::Color> selColor() const { return selColor_; }
  // Stores a new colour; the background stays clear.
  void setSelColor(const ui::Color& color);
  std::int64_t index() const { return index_; }
  void setIndex(std::int64_t index) { index_ = index; }
  bool isSelected() const { return isSelected_; }
  void setIsSelected(bool selected);
  void setDelegate(std::weak_ptr<ScretSegmentItemDelegate> delegate) { delegate_ = std::move(delegate); }

  void updateText(const std::string& text);
  // Turns the selection over and tells the delegate.
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::optional<ui::Color> norColor_;
  std::optional<ui::Color> selColor_;
  std::int64_t index_ = 0;
  bool isSelected_ = false;
  std::weak_ptr<ScretSegmentItemDelegate> delegate_;
};

class TVQGameScretSegmentView : public ui::View, public ScretSegmentItemDelegate {
 public:
  static constexpr double kStripHeight = 41;
  static constexpr const char* kItemsCountError = "items count error";
  static constexpr const char* kItemsCountReason = "items count at least 2";

  // initWithFrame:items: — fails ("items count error" / "items count at least 2") with
  // fewer than two titles.
  static base::Result<std::shared_ptr<TVQGameScretSegmentView>> make(const ui::Rect& frame,
                                                                      const std::vector<std::string>& items);
  explicit TVQGameScretSegmentView(const ui::Rect& frame) : ui::View(frame) {}

  std::optional<ui::Color> tintColor() const { return tintColor_; }
  // Colours the strip's border and the separator lines (once per new colour).
  void setTintColor(const ui::Color& color);
  void setDelegate(std::weak_ptr<TVQSegmentViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void ItemStateChanged(ScretSegmentItem& item, std::int64_t index, bool isSelected) override;
  // Character i becomes the title of segment i (as far as both go).
  void updateSecretString(const std::string& text);

  const ui::ViewPtr& bgView() const { return bgView_; }
  const ui::ViewPtr& coverView() const { return coverView_; }
  const std::vector<std::shared_ptr<ScretSegmentItem>>& itemsArray() const { return itemsArray_; }
  const std::vector<ui::ViewPtr>& linesArray() const { return linesArray_; }
  // Kept for the owner: the control neither fills nor reads it (empty at first).
  const std::vector<std::string>& titlesArray() const { return titlesArray_; }
  void setTitlesArray(std::vector<std::string> titles) { titlesArray_ = std::move(titles); }

 private:
  std::optional<ui::Color> tintColor_;
  std::weak_ptr<TVQSegmentViewDelegate> delegate_;
  ui::ViewPtr bgView_;
  ui::ViewPtr coverView_;
  std::vector<std::shared_ptr<ScretSegmentItem>> itemsArray_;
  std::vector<ui::ViewPtr> linesArray_;
  std::vector<std::string> titlesArray_;
};
