/*
 * Shows a dimmed, rounded box holding an optional indicator, a title label and a wrapping details
 * label, centred over the parent view it fills. Setters store a value and either restyle a part
 * directly or request a layout. layoutSubviews then sizes the box from whichever parts have
 * content. show and hide animate the HUD's alpha, and optionally the box's scale. A generation
 * counter lets only the latest hide finish, by removing the HUD and running its completion. The
 * static helpers find HUDs among a view's subviews, scanning from the top-most.
 */
#include "platform/ui/components/progress_hud.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kPadding = 4;
const Color kBoxColor = Color::black().withAlpha(0.8);
}  // namespace

// A null view gives an empty frame; layoutSubviews later stretches the HUD to its parent's bounds
// anyway.
ProgressHUD::ProgressHUD(const ViewPtr& view) : ProgressHUD(view ? view->bounds() : Rect()) {}

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
  setAutoresizingMask(Autoresizing::FlexibleSize);
  // Starts fully transparent, so nothing is visible until show raises the alpha.
  setAlpha(0);
  box_ = View::make();
  box_->setBackgroundColor(kBoxColor);
  box_->layer()->setCornerRadius(cornerRadius_);
  box_->setUserInteractionEnabled(false);
  label_ = Label::make();
  label_->setFont(Font::boldSystem(16));
  label_->setTextColor(Color::white());
  label_->setTextAlignment(TextAlignment::Center);
  details_ = Label::make();
  details_->setFont(Font::boldSystem(12));
  details_->setTextColor(Color::white());
  details_->setTextAlignment(TextAlignment::Center);
  details_->setNumberOfLines(0);
  // Builds the indicator for the default Indeterminate mode. If attachParts cannot add the parts
  // yet, layoutSubviews and show try again.
  updateIndicator();
}

void ProgressHUD::attachParts() {
  // Parts can only be added once sharedAs yields a pointer to this view; until then this is a
  // no-op.
  if (!sharedAs<View>()) return;
  if (box_->superview().get() != this) addSubview(box_);
  // Stacks indicator, label and details inside the box. A null indicator (Text mode, or CustomView
  // with no view set) is skipped, and parts already in the box are not re-added.
  for (const ViewPtr& part : {indicator_, ViewPtr(label_), ViewPtr(details_)})
    if (part && part->superview() != box_) box_->addSubview(part);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const ViewPtr& view, bool animated) {
  if (!view) return nullptr;
  auto hud = std::make_shared<ProgressHUD>(view);
  // Marks the HUD for removal, so hiding it also takes it out of the view.
  hud->setRemoveFromSuperViewOnHide(true);
  view->addSubview(hud);
  hud->show(animated);
  return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const ViewPtr& view) {
  if (!view) return nullptr;
  const auto& subs = view->subviews();
  // Scans backwards because the last subview is the top-most one, so the most recently added HUD
  // is returned.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) return hud;
  return nullptr;
}

bool ProgressHUD::hideHUDForView(const ViewPtr& view, bool animated) {
  auto hud = HUDForView(view);
  if (!hud) return false;
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(animated);
  return true;
}

// Counts every HUD found, including ones already hidden, for which hide is a no-op.
size_t ProgressHUD::hideAllHUDsForView(const ViewPtr& view, bool animated) {
  if (!view) return 0;
  size_t n = 0;
  // Iterates over a copy because an unanimated hide removes the HUD from these subviews during the
  // loop.
  for (const auto& v : std::vector<ViewPtr>(view->subviews())) {
    auto hud = std::dynamic_pointer_cast<ProgressHUD>(v);
    if (!hud) continue;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    ++n;
  }
  return n;
}

void ProgressHUD::updateIndicator() {
  // Takes the old indicator, including a previous custom view, out of the box before replacing it.
  if (indicator_) indicator_->removeFromSuperview();
  indicator_.reset();
  switch (mode_) {
    case ProgressHUDMode::Indeterminate: {
      auto spinner = ActivityIndicatorView::make(ActivityIndicatorStyle::WhiteLarge);
      spinner->startAnimating();
      indicator_ = spinner;
      break;
    }
    case ProgressHUDMode::Determinate:
    case ProgressHUDMode::AnnularDeterminate: {
      // Both progress modes use the same 37x37 ring, seeded with the current progress so a mode
      // switch keeps the value.
      auto ring = RingView::make(Rect(0, 0, 37, 37));
      ring->setTintColor(Color::white());
      ring->setProgress(progress_);
      indicator_ = ring;
      break;
    }
    case ProgressHUDMode::CustomView:
      // May be null, leaving a text-only HUD.
      indicator_ = customView_;
      break;
    case ProgressHUDMode::Text:
      break;
  }
  attachParts();
  setNeedsLayout();
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
  mode_ = mode;
  updateIndicator();
}
void ProgressHUD::setLabelText(std::optional<std::string> text) {
  labelText_ = std::move(text);
  // A nullopt shows as an empty string. layoutSubviews treats empty and missing text alike and
  // hides the label.
  label_->setText(labelText_.value_or(""));
  setNeedsLayout();
}
void ProgressHUD::setDetailsLabelText(std::optional<std::string> text) {
  detailsText_ = std::move(text);
  details_->setText(detailsText_.value_or(""));
  setNeedsLayout();
}
void ProgressHUD::setLabelFont(const Font& font) {
  label_->setFont(font);
  setNeedsLayout();
}
void ProgressHUD::setDetailsLabelFont(const Font& font) {
  details_->setFont(font);
  setNeedsLayout();
}
void ProgressHUD::setColor(std::optional<Color> color) {
  color_ = color;
  // nullopt restores the default 80 % black box.
  box_->setBackgroundColor(color_.value_or(kBoxColor));
}
void ProgressHUD::setMargin(double margin) {
  margin_ = margin;
  setNeedsLayout();
}
void ProgressHUD::setXOffset(double offset) {
  xOffset_ = offset;
  setNeedsLayout();
}
void ProgressHUD::setYOffset(double offset) {
  yOffset_ = offset;
  setNeedsLayout();
}
void ProgressHUD::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  box_->layer()->setCornerRadius(radius);
}
void ProgressHUD::setMinSize(const Size& size) {
  minSize_ = size;
  setNeedsLayout();
}
void ProgressHUD::setSquare(bool square) {
  square_ = square;
  setNeedsLayout();
}
void ProgressHUD::setDimBackground(bool dim) {
  dim_ = dim;
  // Tints the HUD itself, which spans the whole parent, rather than the box.
  setBackgroundColor(dim ? std::optional<Color>(Color::black().withAlpha(0.3)) : std::nullopt);
}
void ProgressHUD::setCustomView(ViewPtr view) {
  customView_ = std::move(view);
  // Only rebuilds the indicator when the custom view is the one being shown.
  if (mode_ == ProgressHUDMode::CustomView) updateIndicator();
}
void ProgressHUD::setProgress(double progress) {
  // Clamps the value, so 1.7 becomes 1 and -0.2 becomes 0. Only a ring indicator receives it;
  // other modes just keep it for a later switch.
  progress_ = std::clamp(progress, 0.0, 1.0);
  if (auto ring = std::dynamic_pointer_cast<RingView>(indicator_)) ring->setProgress(progress_);
}

void ProgressHUD::layoutSubviews() {
  attachParts();
  // Re-fits to the parent on every layout, so the HUD tracks parent resizes.
  if (auto parent = superview()) setFrame(parent->bounds());
  Rect b = bounds();
  // Leaves two margins on each side for the content. For example, a 320-wide parent with a margin
  // of 20 gives 240.
  double maxWidth = std::max(0.0, b.width() - 4 * margin_);
  Size is = indicator_ ? indicator_->frame().size : Size();
  // A spinner uses its natural size; a custom view keeps whatever frame it was given.
  if (auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(indicator_)) is = spinner->sizeThatFits(Size());
  // The title is measured unconstrained and then clipped to maxWidth. The details (unlimited
  // lines) are measured within maxWidth, so they wrap.
  Size ls = labelText_ && !labelText_->empty() ? label_->sizeThatFits(Size()) : Size();
  ls.width = std::min(ls.width, maxWidth);
  Size ds = detailsText_ && !detailsText_->empty() ? details_->sizeThatFits(Size(maxWidth, 0)) : Size();
  ds.width = std::min(ds.width, maxWidth);
  double width = std::max({is.width, ls.width, ds.width});
  double height = is.height;
  // Padding goes only between parts that are present. With a 37-high indicator, a 20-high label
  // and no details, the height is 37+4+20 = 61, and the box is 61+40 = 101 high.
  if (ls.height > 0) height += (height > 0 ? kPadding : 0) + ls.height;
  if (ds.height > 0) height += (height > 0 ? kPadding : 0) + ds.height;
  Size box(width + 2 * margin_, height + 2 * margin_);
  // The square option takes the larger side first; minSize can then only enlarge the box further.
  if (square_) box.width = box.height = std::max(box.width, box.height);
  box.width = std::max(box.width, minSize_.width);
  box.height = std::max(box.height, minSize_.height);
  Rect frame((b.width() - box.width) / 2 + xOffset_, (b.height() - box.height) / 2 + yOffset_, box.width, box.height);
  box_->setFrame(frame);
  // Centres the content stack vertically, which matters when square or minSize made the box taller
  // than the content.
  double y = (box.height - height) / 2;
  if (indicator_) {
    indicator_->setFrame(Rect((box.width - is.width) / 2, y, is.width, is.height));
    y += is.height + kPadding;
  }
  label_->setHidden(ls.height <= 0);
  if (ls.height > 0) {
    label_->setFrame(Rect((box.width - ls.width) / 2, y, ls.width, ls.height));
    y += ls.height + kPadding;
  }
  details_->setHidden(ds.height <= 0);
  if (ds.height > 0) details_->setFrame(Rect((box.width - ds.width) / 2, y, ds.width, ds.height));
}

void ProgressHUD::show(bool animated) {
  // Bumping the generation keeps a pending hide completion from removing a HUD that has just been
  // shown again.
  ++generation_;
  if (hideTimer_) hideTimer_->invalidate();
  showing_ = true;
  setHidden(false);
  attachParts();
  // Lays out first, so the box animates from its final frame rather than from a stale one.
  layoutIfNeeded();
  bool zoom = animation_ != ProgressHUDAnimation::Fade;
  if (!animated) {
    setAlpha(1);
    box_->setTransform(AffineTransform());
    return;
  }
  View::performWithoutAnimation([&] {
    // The start scale is set outside the animation. ZoomOut starts at 1.5 and shrinks; Zoom and
    // ZoomIn start at 0.5 and grow to the identity.
    if (zoom) box_->setTransform(AffineTransform::scale(animation_ == ProgressHUDAnimation::ZoomOut ? 1.5 : 0.5,
                                                        animation_ == ProgressHUDAnimation::ZoomOut ? 1.5 : 0.5));
  });
  View::animate(kAnimationDuration, [this, zoom] {
    setAlpha(1);
    if (zoom) box_->setTransform(AffineTransform());
  });
}

void ProgressHUD::hide(bool animated) {
  // Hiding a HUD that is not showing does nothing, so done and the completion run at most once per
  // show.
  if (!showing_) return;
  if (hideTimer_) hideTimer_->invalidate();
  showing_ = false;
  // The completion finishes only if no show or hide has run since this one.
  unsigned generation = ++generation_;
  if (!animated) {
    setAlpha(0);
    done();
    return;
  }
  // Held weakly, so a running animation does not keep a removed HUD alive.
  std::weak_ptr<ProgressHUD> weak = sharedAs<ProgressHUD>();
  View::animate(kAnimationDuration, [this] { setAlpha(0); }, [weak, generation](bool) {
    auto hud = weak.lock();
    if (hud && hud->generation_ == generation) hud->done();
  });
}

void ProgressHUD::hide(bool animated, double afterDelay) {
  if (hideTimer_) hideTimer_->invalidate();
  std::weak_ptr<ProgressHUD> weak = sharedAs<ProgressHUD>();
  // A negative delay becomes 0. The timer captures only a weak pointer, and any earlier delayed
  // hide is cancelled first.
  hideTimer_ = base::Timer::scheduled(std::max(0.0, afterDelay), false, [weak, animated](base::Timer&) {
    if (auto hud = weak.lock()) hud->hide(animated);
  }, true);
}

void ProgressHUD::done() {
  // Keeps the HUD alive while removeFromSuperview may drop the last other strong reference.
  auto keep = sharedAs<ProgressHUD>();
  if (removeOnHide_) removeFromSuperview();
  // The block is taken out and cleared before it runs, so it fires once and may install a new
  // completion.
  if (auto block = std::move(completion_)) {
    completion_ = nullptr;
    block();
  }
}

}  // namespace ui
