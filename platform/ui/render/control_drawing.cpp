// How the standard controls look when rendered.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/controls/segmented_control.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/render/view_drawing.h"

namespace ui {

namespace {

// Colours used when a control sets none of its own: the text field's placeholder text, a switch's
// track when on, the outline of a switch that is off, and the part of a slider's track past the
// thumb.
const Color kPlaceholderColor = Color::white(0.7);
const Color kSwitchOnColor = Color::rgb255(76, 217, 100);
const Color kSwitchOffOutline = Color::rgb255(218, 218, 222);
const Color kTrackColor = Color::white(0.72);

// Gives the left x of a line `width` wide in `box`. Centre splits the spare room evenly: in a box
// at x 10, 100 wide, a 60-wide line starts at 30; Right starts it at 50. Every other alignment
// starts at the box's left edge. A line wider than the box starts left of it when centred or
// right-aligned.
double alignedX(TextAlignment alignment, const Rect& box, double width) {
  if (alignment == TextAlignment::Center) return box.x() + (box.width() - width) / 2;
  if (alignment == TextAlignment::Right) return box.maxX() - width;
  return box.x();
}

// Puts line i's baseline at box.y + ascender + i × lineHeight, so the box's top is the top of the
// first line. With an ascender of 12 and a line height of 16, the third line's baseline is at
// box.y + 44. Nothing is clipped here, so callers clip.
void drawLines(GraphicsContext& c, const TextLayout& layout, const Rect& box, const Font& font, const Color& color,
               TextAlignment alignment) {
  double ascender = font.ascender();
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const TextLine& line = layout.lines[i];
    c.drawText(line.text, Point(alignedX(alignment, box, line.width), box.y() + ascender + double(i) * layout.lineHeight),
               font, color);
  }
}

// The clip keeps text that is too long from drawing outside the label. The state is saved first so
// that restoreState takes the clip off again.
void drawLabel(Label& label, GraphicsContext& c, const Rect& bounds) {
  c.saveState();
  c.clipToRect(bounds);
  Rect box = label.textRect();
  // An attributed layout takes the place of the plain text, its shadow and its colour.
  if (auto layout = label.attributedLayout()) {
    layout->draw(c, Point(bounds.x(), box.y()));
  } else if (!label.text().empty()) {
    TextLayout lines = label.textLayout();
    // The text runs across the full width of the bounds, but takes its top and height from
    // textRect.
    Rect area(bounds.x(), box.y(), bounds.width(), box.height());
    // The shadow is drawn first, so the text lies over it.
    if (auto shadow = label.shadowColor()) {
      drawLines(c, lines, area.offsetBy(label.shadowOffset().width, label.shadowOffset().height), label.font(),
                *shadow, label.textAlignment());
    }
    drawLines(c, lines, area, label.font(), label.displayedTextColor(), label.textAlignment());
  }
  c.restoreState();
}

void drawImageView(ImageView& view, GraphicsContext& c, const Rect& bounds) {
  ImagePtr image = view.displayedImage();
  if (!image) return;
  // A moving picture draws its next frame when it is due, while it shows: by design, the part
  // of a still screen that redraws.
  const double next = view.nextPictureChange();
  // A non-finite time means that no further frame is due, so the layer counts as redrawing by
  // design only while frames are still to come.
  view.layer()->setRedrawsByDesign(std::isfinite(next));
  if (std::isfinite(next)) view.setNeedsDisplayAt(next);
  // A resizable image fills the bounds. Other images are placed by the view's content mode at
  // their own size.
  Rect target = image->isResizable() ? bounds : contentRect(view.contentMode(), image->size(), bounds);
  if (view.drawsAsTemplate(*image)) {
    Color tint = view.tintColor();
    c.drawImage(*image, target, &tint);
  } else {
    c.drawImage(*image, target);
  }
}

// A button with no background image draws nothing, not even the darkening for highlight.
void drawButton(Button& button, GraphicsContext& c, const Rect& bounds) {
  ImagePtr background = button.currentBackgroundImage();
  if (!background) return;
  if (!button.isEnabled() && button.adjustsImageWhenDisabled()) c.setAlpha(0.5);
  c.drawImage(*background, bounds);
  // The darkening covers the whole bounds, transparent parts of the image included.
  if (button.isHighlighted() && button.adjustsImageWhenHighlighted()) {
    c.setFillColor(Color(0, 0, 0, 0.3));
    c.fillRect(bounds);
  }
}

void drawTextField(TextField& field, GraphicsContext& c, const Rect& bounds) {
  switch (field.borderStyle()) {
    case TextBorderStyle::RoundedRect:
      c.beginPath();
      // Insetting by 0.5 lays the 1-wide stroke exactly inside the bounds.
      c.addRoundedRect(bounds.insetBy(0.5, 0.5), 5);
      c.setFillColor(Color::white());
      c.fillPath();
      c.beginPath();
      c.addRoundedRect(bounds.insetBy(0.5, 0.5), 5);
      c.setStrokeColor(Color::white(0.8));
      c.setLineWidth(1);
      c.strokePath();
      break;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
      // Line draws a black border, and Bezel a light grey one.
      c.setStrokeColor(field.borderStyle() == TextBorderStyle::Line ? Color::black() : Color::white(0.6));
      c.setLineWidth(1);
      c.strokeRect(bounds.insetBy(0.5, 0.5));
      break;
    case TextBorderStyle::None: break;
  }
  Rect box = field.textRect();
  bool placeholder = field.isShowingPlaceholder();
  const std::string text = placeholder ? field.placeholder() : field.displayedText();
  if (!text.empty()) {
    const Font& font = field.font();
    TextLayout line = layoutText(text, font, box.width(), 1, LineBreakMode::TruncateTail);
    Rect area(box.x(), box.midY() - line.size.height / 2, box.width(), line.size.height);
    c.saveState();
    c.clipToRect(box);
    drawLines(c, line, area, font, placeholder ? kPlaceholderColor : field.textColor(), field.textAlignment());
    c.restoreState();
  }
  // The caret is drawn after restoreState, so textRect's clip does not cut it.
  if (field.showsCaret()) {
    c.setFillColor(field.tintColor());
    c.fillRect(field.caretRect());
  }
}

void drawSwitch(Switch& control, GraphicsContext& c, const Rect& bounds) {
  // The track is always 51 by 31, set at the left edge of the bounds and centred vertically. A
  // radius of 15.5, half its height, makes its ends round.
  Rect track(bounds.x(), bounds.midY() - 15.5, 51, 31);
  bool on = control.isOn();
  c.beginPath();
  c.addRoundedRect(track, 15.5);
  c.setFillColor(on ? control.onTintColor().value_or(kSwitchOnColor) : Color::white());
  c.fillPath();
  if (!on) {
    // Off: the track's outline shows where the switch is.
    c.beginPath();
    // A stroke 2 wide, centred 1 inside the edge, covers exactly the track's outer two pixels.
    c.addRoundedRect(track.insetBy(1, 1), 14.5);
    c.setStrokeColor(kSwitchOffOutline);
    c.setLineWidth(2);
    c.strokePath();
  }
  // The thumb is 27 across and sits 2 in from the track's edge. For a track at x 0, it spans 2 to
  // 29 when off and 22 to 49 when on.
  Rect thumb(on ? track.maxX() - 29 : track.x() + 2, track.y() + 2, 27, 27);
  // A soft shadow: two faint ellipses a little larger than the thumb, moved down.
  c.setFillColor(Color(0, 0, 0, 0.05));
  c.fillEllipse(thumb.insetBy(-1, -1).offsetBy(0, 2));
  c.setFillColor(Color(0, 0, 0, 0.08));
  c.fillEllipse(thumb.insetBy(-0.5, -0.5).offsetBy(0, 1));
  c.setFillColor(control.thumbTintColor().value_or(Color::white()));
  c.fillEllipse(thumb);
  c.beginPath();
  c.addEllipse(thumb.insetBy(0.25, 0.25));
  c.setStrokeColor(Color(0, 0, 0, 0.1));
  c.setLineWidth(0.5);
  c.strokePath();
}

void drawSlider(Slider& slider, GraphicsContext& c, const Rect& bounds) {
  Rect thumb = slider.thumbRect();
  double y = bounds.midY() - 1;
  c.setFillColor(slider.minimumTrackTintColor().value_or(slider.tintColor()));
  // Two tracks 2 high meet at the thumb's centre, each kept 2 in from its end of the bounds. The
  // max(0, ...) stops a width from going negative when the thumb's centre lies past an end.
  c.fillRect(Rect(bounds.x() + 2, y, std::max(0.0, thumb.midX() - bounds.x() - 2), 2));
  c.setFillColor(slider.maximumTrackTintColor().value_or(kTrackColor));
  c.fillRect(Rect(thumb.midX(), y, std::max(0.0, bounds.maxX() - 2 - thumb.midX()), 2));
  c.setFillColor(Color(0, 0, 0, 0.15));
  c.fillEllipse(thumb.offsetBy(0, 1));
  c.setFillColor(Color::white());
  c.fillEllipse(thumb);
}

void drawSegmentedControl(SegmentedControl& control, GraphicsContext& c, const Rect& bounds) {
  size_t n = control.numberOfSegments();
  if (n == 0) return;
  Color tint = control.tintColor();
  Rect box = bounds.insetBy(0.5, 0.5);
  // The segments share the width equally. Bounds 201 wide, inset to 200, give four segments 50
  // wide.
  double w = box.width() / double(n);
  Font font = Font::system(13);
  for (size_t i = 0; i < n; ++i) {
    Rect seg(box.x() + w * double(i), box.y(), w, box.height());
    // The index is compared as a long, so a negative selection marks no segment.
    bool selected = long(i) == control.selectedSegmentIndex();
    if (selected) {
      c.setFillColor(tint);
      c.fillRect(seg);
    }
    Color ink = selected ? control.titleColor(ControlState::Selected).value_or(Color::white())
                         : control.titleColor(ControlState::Normal).value_or(tint);
    // A disabled segment keeps its ink colour, but at alpha 0.4.
    if (!control.isEnabledForSegment(i)) ink = ink.withAlpha(0.4);
    // An image takes the place of the title. It is drawn centred and tinted with the ink colour.
    if (auto image = control.imageForSegment(i)) {
      Color t = ink;
      c.drawImage(*image, contentRect(ContentMode::Center, image->size(), seg), &t);
    } else if (auto title = control.titleForSegment(i)) {
      TextLayout line = layoutText(*title, font, seg.width() - 4, 1, LineBreakMode::TruncateTail);
      drawLines(c, line, Rect(seg.x() + 2, seg.midY() - line.size.height / 2, seg.width() - 4, line.size.height), font,
                ink, TextAlignment::Center);
    }
    // A 1-wide divider sits on the boundary each segment shares with the one before it.
    if (i > 0) {
      c.setFillColor(tint);
      c.fillRect(Rect(seg.x() - 0.5, seg.y(), 1, seg.height()));
    }
  }
  // The rounded border is stroked last, so it lies over the selected segment's fill.
  c.beginPath();
  c.addRoundedRect(box, 4);
  c.setStrokeColor(tint);
  c.setLineWidth(1);
  c.strokePath();
}

void drawActivityIndicator(ActivityIndicatorView& view, GraphicsContext& c, const Rect& bounds) {
  // Twelve spokes fading round the circle.
  double radius = std::min(bounds.width(), bounds.height()) / 2;
  if (radius <= 0) return;
  Point centre = bounds.center();
  Color color = view.color();
  c.setLineWidth(radius / 5);
  c.setRoundLineCap(true);
  for (int i = 0; i < 12; ++i) {
    // Spoke 0 starts at −π/2, and each next spoke is 30 degrees further on.
    double angle = i * M_PI / 6 - M_PI / 2;
    // The opacity falls from the full colour alpha at spoke 0, to 0.625 of it at spoke 6 and
    // 0.3125 at spoke 11.
    c.setStrokeColor(color.withAlpha(color.a * (0.25 + 0.75 * (12 - i) / 12.0)));
    c.beginPath();
    c.moveTo(Point(centre.x + std::cos(angle) * radius * 0.5, centre.y + std::sin(angle) * radius * 0.5));
    c.lineTo(Point(centre.x + std::cos(angle) * radius * 0.9, centre.y + std::sin(angle) * radius * 0.9));
    c.strokePath();
  }
}

void drawProgressView(ProgressView& view, GraphicsContext& c, const Rect& bounds) {
  // The track fills the whole bounds; the progress rectangle is then painted over it.
  c.setFillColor(view.trackTintColor().value_or(Color::white(0.85)));
  c.fillRect(bounds);
  c.setFillColor(view.progressTintColor().value_or(view.tintColor()));
  c.fillRect(view.progressRect());
}

}  // namespace

void registerStandardViewDrawers() {
  // call_once registers each drawer only once, however many times, or from however many threads,
  // this is called.
  static std::once_flag once;
  std::call_once(once, [] {
    registerViewDrawer<Label>(drawLabel);
    registerViewDrawer<ImageView>(drawImageView);
    registerViewDrawer<Button>(drawButton);
    registerViewDrawer<TextField>(drawTextField);
    registerViewDrawer<Switch>(drawSwitch);
    registerViewDrawer<Slider>(drawSlider);
    registerViewDrawer<SegmentedControl>(drawSegmentedControl);
    registerViewDrawer<ActivityIndicatorView>(drawActivityIndicator);
    registerViewDrawer<ProgressView>(drawProgressView);
  });
}

}  // namespace ui
