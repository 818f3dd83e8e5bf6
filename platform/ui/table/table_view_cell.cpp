/*
 * Builds the cells and the section header and footer views that a table shows. A cell owns a
 * content view for its standard slots (text label, detail label, image view), each made only when
 * first asked for. It also owns a background view, a lazily made selected background, an accessory
 * (a caller's view or a drawn standard one), a hairline separator and an optional delete button.
 * Views made in the constructor are attached only by later calls, such as layout, once the view is
 * held by a shared pointer. Selection and highlight both go through updateSelectionLook, and
 * layoutSubviews sizes every part from the bounds.
 */
#include "platform/ui/table/table_view_cell.h"

#include <algorithm>

#include "platform/ui/image/graphics_context.h"
#include "platform/ui/window/screen.h"

namespace ui {

namespace {

// Right inset of the accessory, gap after an image, and the side inset of header and footer
// labels.
constexpr double kSideMargin = 15;
// Between the content and a standard accessory.
constexpr double kAccessoryGap = 10;
// The delete button keeps this width, pinned to the cell's right edge over the height above the
// separator.
constexpr double kDeleteButtonWidth = 80;
const Color kSelectedGrey = Color::white(0.85);
const Color kDetailGrey = Color::white(0.56);

// Adds a subview made in a constructor once the parent is shared (at first layout, move or
// use): a view cannot take subviews while it is still being made.
void ensureSubview(View& parent, const ViewPtr& child, size_t index) {
  // Returns at once when there is no child or it is already attached here, so repeating the call
  // at every layout costs little.
  if (!child || child->superview().get() == &parent) return;
  // A parent not yet held by a shared pointer skips the insert; a later call retries it.
  if (!parent.sharedAs<View>()) return;
  parent.insertSubview(child, index);
}

std::shared_ptr<Label> makeLabel(double size, const Color& color) {
  auto l = Label::make();
  l->setFont(Font::system(size));
  l->setTextColor(color);
  l->setHighlightedTextColor(Color::white());
  return l;
}

// The standard accessories, drawn in their box: a grey chevron, a checkmark in the tint
// colour, a circled "i" in the tint colour (followed by the chevron for the detail
// disclosure button). It takes no touches: a tap on it selects the row.
class StandardAccessoryView : public View {
 public:
  // Box sizes: the detail disclosure button is 22 + 12 + 8 = 42 wide and 22 high, the info circle
  // first and the chevron at the right end.
  static constexpr double kChevronWidth = 8, kChevronHeight = 13, kInfoSide = 22, kInfoToChevron = 12;
  explicit StandardAccessoryView(TableViewCellAccessoryType type) : View(Rect(Point(), sizeFor(type))), type_(type) {
    setUserInteractionEnabled(false);
  }

  static Size sizeFor(TableViewCellAccessoryType type) {
    switch (type) {
      case TableViewCellAccessoryType::DisclosureIndicator: return Size(kChevronWidth, kChevronHeight);
      case TableViewCellAccessoryType::Checkmark: return Size(14, 11);
      case TableViewCellAccessoryType::DetailButton: return Size(kInfoSide, kInfoSide);
      case TableViewCellAccessoryType::DetailDisclosureButton:
        return Size(kInfoSide + kInfoToChevron + kChevronWidth, kInfoSide);
      case TableViewCellAccessoryType::None: break;
    }
    // None has an empty box; makeAccessory never builds a view for it.
    return Size();
  }

  void draw(GraphicsContext& c, const Rect& b) override {
    c.setRoundLineCap(true);
    c.setRoundLineJoin(true);
    switch (type_) {
      case TableViewCellAccessoryType::DisclosureIndicator:
        // Right-aligned and vertically centred, so the chevron sits at the same place in either
        // box that holds it.
        chevron(c, Point(b.maxX() - kChevronWidth, b.midY() - kChevronHeight / 2));
        break;
      case TableViewCellAccessoryType::Checkmark:
        c.setStrokeColor(tintColor());
        c.setLineWidth(2);
        c.beginPath();
        // Two strokes inside the 14×11 box: a short one down, then a long one up to the right.
        c.moveTo(Point(b.x() + 1, b.y() + 6));
        c.lineTo(Point(b.x() + 5, b.y() + 10));
        c.lineTo(Point(b.x() + 13, b.y() + 1));
        c.strokePath();
        break;
      case TableViewCellAccessoryType::DetailButton:
        info(c, Point(b.x(), b.midY() - kInfoSide / 2));
        break;
      case TableViewCellAccessoryType::DetailDisclosureButton:
        info(c, Point(b.x(), b.midY() - kInfoSide / 2));
        chevron(c, Point(b.maxX() - kChevronWidth, b.midY() - kChevronHeight / 2));
        break;
      case TableViewCellAccessoryType::None: break;
    }
  }

 private:
  static void chevron(GraphicsContext& c, Point at) {
    c.setStrokeColor(Color::rgb255(199, 199, 204));
    c.setLineWidth(2);
    c.beginPath();
    // Inset by 1.5 so the 2-point round-capped line stays inside the 8×13 box; the tip is at
    // mid-height of the right side.
    c.moveTo(Point(at.x + 1.5, at.y + 1.5));
    c.lineTo(Point(at.x + kChevronWidth - 1.5, at.y + kChevronHeight / 2));
    c.lineTo(Point(at.x + 1.5, at.y + kChevronHeight - 1.5));
    c.strokePath();
  }
  void info(GraphicsContext& c, Point at) const {
    Color tint = tintColor();
    c.setStrokeColor(tint);
    c.setLineWidth(1);
    c.beginPath();
    // Inset by 1 so the 1-point ring fits the 22 box; the dot and the bar below it are centred at
    // x 11.
    c.addEllipse(Rect(at.x + 1, at.y + 1, kInfoSide - 2, kInfoSide - 2));
    c.strokePath();
    c.setFillColor(tint);
    c.fillEllipse(Rect(at.x + kInfoSide / 2 - 1.25, at.y + 5, 2.5, 2.5));
    c.fillRect(Rect(at.x + kInfoSide / 2 - 1, at.y + 9, 2, 8));
  }

  TableViewCellAccessoryType type_;
};

}  // namespace

// ---- TableViewCell -----------------------------------------------------------------------

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, kDefaultHeight)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  // The content view and the separator are made here but attached later by ensureSubview; the
  // separator stays hidden until placeSeparator shows it.
  setBackgroundColor(Color::white());
  contentView_ = View::make(Rect(0, 0, 320, kDefaultHeight));
  separator_ = View::make();
  separator_->setHidden(true);
  separator_->setUserInteractionEnabled(false);
}

const std::shared_ptr<Label>& TableViewCell::textLabel() {
  // Made on first use; setNeedsLayout lets the next layout give it a frame.
  if (!textLabel_) {
    textLabel_ = makeLabel(17, Color::black());
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  // The Default style has no detail label: every call returns null. Subtitle gets 12-point black
  // text under the title, Value1 and Value2 17-point grey.
  if (style_ == TableViewCellStyle::Default) return nullptr;
  if (!detailTextLabel_) {
    double size = style_ == TableViewCellStyle::Subtitle ? 12 : 17;
    detailTextLabel_ = makeLabel(size, style_ == TableViewCellStyle::Subtitle ? Color::black() : kDetailGrey);
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = ImageView::make();
    // Inserted at index 0 so it sits under the labels.
    contentView_->insertSubview(imageView_, 0);
    setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  // The same type returns early and keeps the existing view; otherwise the old one is detached and
  // replaced (null for None).
  if (type == accessoryType_) return;
  accessoryType_ = type;
  if (standardAccessory_) standardAccessory_->removeFromSuperview();
  standardAccessory_ = makeAccessory();
  setNeedsLayout();
}

ViewPtr TableViewCell::makeAccessory() const {
  if (accessoryType_ == TableViewCellAccessoryType::None) return nullptr;
  return std::make_shared<StandardAccessoryView>(accessoryType_);
}

void TableViewCell::setAccessoryView(ViewPtr view) {
  if (view == accessoryView_) return;
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  setNeedsLayout();
}

double TableViewCell::accessoryWidth() const {
  // Width taken from the content view. A 50-wide custom view takes 50 + 2 × 15 = 80; a chevron
  // takes 8 + 15 + 10 = 33.
  if (accessoryView_) return accessoryView_->frame().width() + 2 * kSideMargin;
  if (accessoryType_ == TableViewCellAccessoryType::None) return 0;
  return StandardAccessoryView::sizeFor(accessoryType_).width + kSideMargin + kAccessoryGap;
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
  selectionStyle_ = style;
  updateSelectionLook();
}

void TableViewCell::setBackgroundView(ViewPtr view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(ViewPtr view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  updateSelectionLook();
}

void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  highlighted_ = highlighted;
  updateSelectionLook();
}

void TableViewCell::updateSelectionLook() {
  // Shown while selected or highlighted unless the style is None. The grey view is made the first
  // time it is needed and kept; hiding only detaches it.
  bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
  if (show && !selectedBackgroundView_) {
    selectedBackgroundView_ = View::make(bounds());
    selectedBackgroundView_->setBackgroundColor(kSelectedGrey);
  }
  if (selectedBackgroundView_) {
    if (show) {
      if (selectedBackgroundView_->superview().get() != this && sharedAs<View>()) {
        // Inserted just above an attached background view, else at the bottom, so it always lies
        // under the content view.
        size_t index = backgroundView_ && backgroundView_->superview().get() == this ? 1 : 0;
        insertSubview(selectedBackgroundView_, index);
      }
      selectedBackgroundView_->setFrame(bounds());
    } else if (selectedBackgroundView_->superview().get() == this) {
      selectedBackgroundView_->removeFromSuperview();
    }
  }
  if (textLabel_) textLabel_->setHighlighted(show);
  if (detailTextLabel_) detailTextLabel_->setHighlighted(show);
  if (imageView_) imageView_->setHighlighted(show);
}

void TableViewCell::setEditing(bool editing, bool) {
  editing_ = editing;
  // Leaving editing removes any delete button.
  if (!editing) hideDeleteConfirmation();
  setNeedsLayout();
}

void TableViewCell::setSeparatorInset(std::optional<EdgeInsets> inset) {
  separatorInset_ = inset;
  // Both fields change with the inset, so a placement made for the old inset no longer matches.
  tableConfiguration_ = 0;
  ++configurationResets_;
  setNeedsLayout();
}

void TableViewCell::setLayoutMargins(const EdgeInsets& margins) {
  layoutMargins_ = margins;
  setNeedsLayout();
}

void TableViewCell::prepareForReuse() {
  // Clears the delete button, selection, highlight and editing, so a dequeued cell shows nothing
  // of its former row; updateSelectionLook detaches the selected background.
  hideDeleteConfirmation();
  selected_ = highlighted_ = editing_ = false;
  updateSelectionLook();
}

void TableViewCell::placeSeparator(bool visible, const Color& color, const EdgeInsets& inset) {
  bool wasVisible = !separator_->isHidden();
  // One physical pixel when visible (0.5 at scale 2), zero when hidden. Cell 320 wide with left
  // inset 15: x 15, width 305, never negative.
  double h = visible ? 1 / Screen::main().scale() : 0;
  Rect b = bounds();
  Rect frame(inset.left, b.height() - h, std::max(0.0, b.width() - inset.left - inset.right), h);
  // Most find it in place. (Whether it is a subview is looked up among the cell's few
  // subviews: asking the separator for its superview would lock a weak pointer.)
  const auto& subs = subviews();
  bool attached = std::find(subs.begin(), subs.end(), separator_) != subs.end();
  // Nothing changed: leave the separator as it is.
  if (wasVisible == visible && attached && separator_->backgroundColor() == color &&
      separator_->layer()->hasFrame(frame))
    return;
  separator_->setHidden(!visible);
  separator_->setBackgroundColor(color);
  separator_->setFrame(frame);
  if (!attached) ensureSubview(*this, separator_, subviews().size());
  // Visibility changes the separator height that layoutSubviews subtracts from the content view,
  // so the cell needs another layout.
  if (wasVisible != visible) setNeedsLayout();
}

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onTap) {
  if (!deleteButton_) {
    deleteButton_ = Button::make(ButtonType::Custom);
    deleteButton_->setBackgroundColor(Color(1, 59.0 / 255, 48.0 / 255));
    addSubview(deleteButton_);
  }
  deleteButton_->setTitle(title, 0);
  // Old targets are dropped so repeated calls do not stack; only the latest onTap fires, and a
  // null onTap does nothing.
  deleteButton_->removeAllTargets();
  deleteButton_->addTarget([onTap = std::move(onTap)](Control&, const Event*) { if (onTap) onTap(); },
                           ControlEvent::TouchUpInside);
  setNeedsLayout();
  // Lays out at once so the button is placed before it is seen.
  layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation() {
  if (!deleteButton_) return;
  deleteButton_->removeFromSuperview();
  // The next showDeleteConfirmation builds a new button.
  deleteButton_.reset();
  setNeedsLayout();
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  // The content view goes to index 0, then the background view is inserted below it.
  ensureSubview(*this, contentView_, 0);
  if (backgroundView_) {
    ensureSubview(*this, backgroundView_, 0);
    backgroundView_->setFrame(b);
  }
  if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this)
    selectedBackgroundView_->setFrame(b);
  // The content view, the accessory and the delete button all stop above a visible separator.
  double sepH = separator_->isHidden() ? 0 : separator_->frame().height();
  double aw = accessoryWidth();
  // Example: 320×44 with a chevron and a 0.5 separator gives a content view 287 wide and 43.5
  // high.
  contentView_->setFrame(Rect(0, 0, std::max(0.0, b.width() - aw), std::max(0.0, b.height() - sepH)));

  ViewPtr accessory = accessoryView_ ? accessoryView_ : standardAccessory_;
  // A custom accessory view replaces an attached standard one.
  if (standardAccessory_ && accessoryView_ && standardAccessory_->superview().get() == this)
    standardAccessory_->removeFromSuperview();
  if (accessory) {
    ensureSubview(*this, accessory, subviews().size());
    Size s = accessory->frame().size;
    // Right edge 15 from the cell's edge, centred in the height above the separator.
    accessory->setFrame(Rect(b.width() - kSideMargin - s.width, (b.height() - sepH - s.height) / 2, s.width, s.height));
  }
  if (deleteButton_) {
    deleteButton_->setFrame(Rect(b.width() - kDeleteButtonWidth, 0, kDeleteButtonWidth, b.height() - sepH));
    // Kept frontmost so it covers the content and the accessory.
    if (subviews().back() != deleteButton_) bringSubviewToFront(deleteButton_);
  }

  // The standard slots.
  Rect c = contentView_->bounds();
  // Slots start at the left margin; an image is clamped to the content height, centred, and pushes
  // the labels 15 past it.
  double x = layoutMargins_.left;
  if (imageView_ && imageView_->image()) {
    Size s = imageView_->image()->size();
    s.height = std::min(s.height, c.height());
    imageView_->setFrame(Rect(x, (c.height() - s.height) / 2, s.width, s.height));
    x += s.width + kSideMargin;
  }
  // With an accessory the right margin is dropped, since accessoryWidth already holds its gap.
  double right = c.width() - (aw > 0 ? 0 : layoutMargins_.right);
  double width = std::max(0.0, right - x);
  if (style_ == TableViewCellStyle::Subtitle && textLabel_) {
    double th = textLabel_->font().lineHeight();
    double dh = detailTextLabel_ ? detailTextLabel_->font().lineHeight() : 0;
    // The two lines are stacked and centred together as one block.
    double top = (c.height() - th - dh) / 2;
    textLabel_->setFrame(Rect(x, top, width, th));
    if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x, top + th, width, dh));
  } else if ((style_ == TableViewCellStyle::Value1 || style_ == TableViewCellStyle::Value2) && detailTextLabel_) {
    // Value1 gives the title its fitted width, Value2 a fixed 67 column; the detail starts 6 after
    // it (no gap when the title is empty) and runs to the right edge.
    double tw = textLabel_ ? std::min(width, textLabel_->sizeThatFits(Size()).width) : 0;
    if (style_ == TableViewCellStyle::Value2) tw = std::min(width, 67.0);
    if (textLabel_) textLabel_->setFrame(Rect(x, 0, tw, c.height()));
    double dx = x + tw + (tw > 0 ? 6 : 0);
    detailTextLabel_->setFrame(Rect(dx, 0, std::max(0.0, right - dx), c.height()));
    detailTextLabel_->setTextAlignment(style_ == TableViewCellStyle::Value1 ? TextAlignment::Right : TextAlignment::Left);
  } else if (textLabel_) {
    textLabel_->setFrame(Rect(x, 0, width, c.height()));
  }
}

Size TableViewCell::sizeThatFits(const Size& size) const {
  // The height is the lowest bottom among visible content subviews, or the default height when
  // there are none; a width of zero or less takes the current width.
  double bottom = 0;
  for (const auto& v : contentView_->subviews())
    if (!v->isHidden()) bottom = std::max(bottom, v->frame().maxY());
  if (bottom <= 0) bottom = kDefaultHeight;
  return Size(size.width > 0 ? size.width : bounds().width(), bottom);
}

// ---- TableViewHeaderFooterView -----------------------------------------------------------

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 22)), reuseIdentifier_(std::move(reuseIdentifier)) {
  // Only made here; layoutSubviews attaches it.
  contentView_ = View::make(bounds());
}

const std::shared_ptr<Label>& TableViewHeaderFooterView::textLabel() {
  if (!textLabel_) {
    textLabel_ = makeLabel(14, Color::white(0.3));
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

const std::shared_ptr<Label>& TableViewHeaderFooterView::detailTextLabel() {
  if (!detailTextLabel_) {
    detailTextLabel_ = makeLabel(12, kDetailGrey);
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

void TableViewHeaderFooterView::setBackgroundView(ViewPtr view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  setNeedsLayout();
}

void TableViewHeaderFooterView::layoutSubviews() {
  Rect b = bounds();
  ensureSubview(*this, contentView_, 0);
  if (backgroundView_) {
    ensureSubview(*this, backgroundView_, 0);
    backgroundView_->setFrame(b);
  }
  contentView_->setFrame(b);
  double w = std::max(0.0, b.width() - 2 * kSideMargin);
  // With both labels each takes half the height; the title alone takes all of it, and a detail
  // label alone gets no frame here.
  if (textLabel_ && detailTextLabel_) {
    textLabel_->setFrame(Rect(kSideMargin, 0, w, b.height() / 2));
    detailTextLabel_->setFrame(Rect(kSideMargin, b.height() / 2, w, b.height() / 2));
  } else if (textLabel_) {
    textLabel_->setFrame(Rect(kSideMargin, 0, w, b.height()));
  }
}

}  // namespace ui
