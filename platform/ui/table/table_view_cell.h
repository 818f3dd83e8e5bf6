#pragma once
// A table row's view. Its content goes into the content view (the cell's bounds less the
// accessory and the separator line); the standard styles lay out a text label, a detail
// label and an image view there (made on first use). A standard accessory (a grey
// chevron, a checkmark or a circled "i" in the tint colour, or the "i" and the chevron)
// sits 15 points from the right edge, 10 points after the content. While selected or highlighted (and
// the selection style is not None) the selected-background view shows behind the content
// and the standard labels and image show highlighted. The table places a hairline
// separator at the bottom (the separator view), inset by the cell's separator inset or,
// when the cell has none of its own, the table's.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/nib.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/views/view.h"

namespace ui {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewCell : public View, public NibObject {
 public:
  static constexpr double kDefaultHeight = 44;

  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
  static std::shared_ptr<TableViewCell> make(TableViewCellStyle style = TableViewCellStyle::Default,
                                             std::string reuseIdentifier = {}) {
    return std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
  }

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // For nib builders and class-name registrations, which make cells without one.
  void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

  // ---- Content ---------------------------------------------------------------------------
  const ViewPtr& contentView() const { return contentView_; }
  const std::shared_ptr<Label>& textLabel();
  // Null for the default style.
  std::shared_ptr<Label> detailTextLabel();
  const std::shared_ptr<ImageView>& imageView();

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  // A custom accessory replaces the accessory type's.
  const ViewPtr& accessoryView() const { return accessoryView_; }
  void setAccessoryView(ViewPtr view);

  // ---- Selection -------------------------------------------------------------------------
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style);
  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);
  // Without one of its own, a grey view is made when the cell is first selected.
  const ViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(ViewPtr view);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);

  // ---- Editing ---------------------------------------------------------------------------
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);
  bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
  // The red button shown after a swipe to delete (null while not shown).
  const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }

  // ---- Separator and margins -------------------------------------------------------------
  std::optional<EdgeInsets> separatorInset() const { return separatorInset_; }
  void setSeparatorInset(std::optional<EdgeInsets> inset);
  EdgeInsets layoutMargins() const { return layoutMargins_; }
  void setLayoutMargins(const EdgeInsets& margins);
  const ViewPtr& separatorView() const { return separator_; }

  // ---- Hooks -----------------------------------------------------------------------------
  // Before a queued cell is handed out again: clears the selection, highlight, editing and
  // delete confirmation. Subclasses clear their own content (calling this first).
  virtual void prepareForReuse();
  void awakeFromNib() override {}

  void layoutSubviews() override;
  // The height the content needs at a width: the bottom of the content view's lowest
  // subview, else the standard labels' height, else 44.
  Size sizeThatFits(const Size& size) const override;

  // Called by the table.
  void placeSeparator(bool visible, const Color& color, const EdgeInsets& inset);
  // The table's configuration this cell was last placed for; 0 once the cell's own
  // separator inset changed (the table then places it again).
  unsigned long tableConfiguration() const { return tableConfiguration_; }
  void setTableConfiguration(unsigned long configuration) { tableConfiguration_ = configuration; }
  // How many times any cell's mark was reset (a table compares it with the count at its
  // last placement of its cells).
  static unsigned long tableConfigurationResets() { return configurationResets_; }
  void showDeleteConfirmation(const std::string& title, std::function<void()> onTap);
  void hideDeleteConfirmation();

 protected:
  // Width the accessory takes at the right; the content view is that much narrower. A cell
  // with a mark of its own at the right (shown while editing) answers the room it takes too.
  virtual double accessoryWidth() const;

 private:
  void updateSelectionLook();
  ViewPtr makeAccessory() const;

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  ViewPtr contentView_;
  std::shared_ptr<Label> textLabel_, detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  ViewPtr accessoryView_, standardAccessory_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  ViewPtr backgroundView_, selectedBackgroundView_;
  ViewPtr separator_;
  std::shared_ptr<Button> deleteButton_;
  std::optional<EdgeInsets> separatorInset_;
  EdgeInsets layoutMargins_{8, 15, 8, 15};
  bool selected_ = false, highlighted_ = false, editing_ = false;
  unsigned long tableConfiguration_ = 0;
  static inline unsigned long configurationResets_ = 0;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

// A section header or footer with a content view and standard labels.
class TableViewHeaderFooterView : public View, public NibObject {
 public:
  explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
  const ViewPtr& contentView() const { return contentView_; }
  const std::shared_ptr<Label>& textLabel();
  const std::shared_ptr<Label>& detailTextLabel();
  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);
  virtual void prepareForReuse() {}
  void awakeFromNib() override {}
  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  ViewPtr contentView_, backgroundView_;
  std::shared_ptr<Label> textLabel_, detailTextLabel_;
};

using TableViewHeaderFooterViewPtr = std::shared_ptr<TableViewHeaderFooterView>;

}  // namespace ui
