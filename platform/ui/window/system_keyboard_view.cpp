/*
 * Lays out, draws and handles taps for the on-screen key grid. keys() rebuilds every key's frame
 * from the current bounds and the shift and page flags on each call, so keyAt, key and draw all
 * see one layout. touchesBegan remembers the text of the key under the finger, and touchesEnded
 * presses a key only when the finger lifts on that same key. press types into the first responder
 * when it is a TextInput, flips the shift or page state, and asks for a redraw.
 */
#include "platform/ui/window/system_keyboard_view.h"

#include <optional>
#include <string>

#include "platform/ui/image/graphics_context.h"
#include "platform/ui/controls/text_input.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/views/event.h"
#include "platform/ui/views/responder.h"

namespace ui {

namespace {

constexpr const char* kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr const char* kNumberRows[] = {"1234567890", "-/:;()$&@\"", ".,?!'"};
constexpr double kSide = 3, kGap = 6, kTop = 11, kRowGap = 12, kRadius = 5;
const Color kPanel = Color::rgb255(209, 213, 219);
const Color kLetterKey = Color::white();
const Color kFunctionKey = Color::rgb255(171, 179, 189);
const Color kKeyShadow = Color::rgb255(136, 138, 142);

// Ten keys and nine gaps fill the width less both side margins; at width 375 a key is (375 − 6 −
// 54) / 10 = 31.5.
double keyWidth(double width) { return (width - 2 * kSide - 9 * kGap) / 10; }
// Where the letters page's last row starts: its seven keys centred.
double letterRowStart(double width) { return (width - (7 * keyWidth(width) + 6 * kGap)) / 2; }
// Row 3, the bottom row, starts at 11 + 3 × 54 = 173 and ends at 215, within the 216-point
// keyboard.
double rowTop(int row) { return kTop + row * (SystemKeyboardView::kKeyHeight + kRowGap); }

// The return key's type of the input that takes the typing (the plain one without such an input).
ReturnKeyType typingReturnKeyType() {
  // Read each time keys() runs, so the return label follows whichever input is first responder at
  // layout time.
  auto* input = dynamic_cast<TextInput*>(FirstResponderRegistry::current().get());
  return input ? input->returnKeyType() : ReturnKeyType::Default;
}

// The shadow is filled one point lower first, leaving a 1-point edge under the key.
void drawKey(GraphicsContext& c, const Rect& r, const Color& fill) {
  c.setFillColor(kKeyShadow);
  c.beginPath();
  c.addRoundedRect(r.offsetBy(0, 1), kRadius);
  c.fillPath();
  c.setFillColor(fill);
  c.beginPath();
  c.addRoundedRect(r, kRadius);
  c.fillPath();
}

void label(GraphicsContext& c, const Rect& r, const std::string& text, double size) {
  Font font = Font::system(size);
  // The layout is used only for its line height, to centre the text vertically in the key.
  TextLayout line = layoutText(text, font, r.width(), 1, LineBreakMode::Clip);
  c.drawText(text, Rect(r.x(), r.midY() - line.size.height / 2, r.width(), line.size.height), font, Color::black(),
             TextAlignment::Center);
}

}  // namespace

SystemKeyboardView::SystemKeyboardView(const Rect& frame) : View(frame) { setBackgroundColor(kPanel); }

std::vector<Rect> SystemKeyboardView::letterKeyFrames(int row) const {
  std::vector<Rect> out;
  // A row outside 0–2 gives no frames.
  if (row < 0 || row > 2) return out;
  double w = keyWidth(bounds().width());
  size_t n = std::string((numbers_ ? kNumberRows : kLetterRows)[row]).size();
  // The numbers page's last row has wider keys across the same span as the letters'.
  if (numbers_ && row == 2) w = (7 * w + 6 * kGap - double(n - 1) * kGap) / double(n);
  // Numbers row 2 at width 375: (220.5 + 36 − 24) / 5 = 46.5 per key, spanning 5 × 46.5 + 24 =
  // 256.5, the same as seven letter keys.
  double span = double(n) * w + double(n - 1) * kGap;
  // Each row is centred; a full ten-key row spans 369 at width 375 and so starts at 3, the side
  // margin.
  double x = (bounds().width() - span) / 2;
  for (size_t i = 0; i < n; ++i) out.push_back(Rect(x + double(i) * (w + kGap), rowTop(row), w, kKeyHeight));
  return out;
}

std::vector<SystemKeyboardView::Key> SystemKeyboardView::keys() const {
  std::vector<Key> out;
  Rect b = bounds();
  for (int row = 0; row < 3; ++row) {
    auto frames = letterKeyFrames(row);
    const char* letters = (numbers_ ? kNumberRows : kLetterRows)[row];
    for (size_t i = 0; i < frames.size(); ++i) {
      char c = letters[i];
      // Only a–z are raised, so digits and punctuation are never changed.
      if (shifted_ && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      out.push_back({KeyKind::Character, std::string(1, c), frames[i]});
    }
  }
  // Shift (letters only) and delete beside the last character row.
  double fw = std::max(0.0, letterRowStart(b.width()) - kSide - 2 * kGap);
  // At width 375 the last letters row starts at 59.25, so shift and delete are 59.25 − 3 − 12 =
  // 44.25 wide, each 12 points from the row. Delete keeps this width on the numbers page, where
  // there is no shift.
  if (!numbers_) out.push_back({KeyKind::Shift, "shift", Rect(kSide, rowTop(2), fw, kKeyHeight)});
  out.push_back({KeyKind::Delete, "delete", Rect(b.width() - kSide - fw, rowTop(2), fw, kKeyHeight)});
  // The bottom row: the other page, space, return.
  double y = rowTop(3), w = keyWidth(b.width());
  // At width 375: the page key is 69 wide (3 to 72), return is 90.75 wide from 281.25, and space
  // fills 78 to 275.25; space is clamped at zero width when the view is narrow.
  double side = 2 * w + kGap, wide = 2.5 * w + 2 * kGap;
  Rect page(kSide, y, side, kKeyHeight), ret(b.width() - kSide - wide, y, wide, kKeyHeight);
  Rect space(page.maxX() + kGap, y, std::max(0.0, ret.minX() - kGap - page.maxX() - kGap), kKeyHeight);
  out.push_back({KeyKind::Page, numbers_ ? "ABC" : "123", page});
  out.push_back({KeyKind::Space, "space", space});
  out.push_back({KeyKind::Return, returnKeyLabel(typingReturnKeyType()), ret});
  return out;
}

std::optional<SystemKeyboardView::Key> SystemKeyboardView::key(const std::string& text) const {
  // Returns the first match in keys() order: the character rows come first, then shift, delete and
  // the bottom row.
  for (auto& k : keys()) {
    if (k.text == text) return k;
  }
  return std::nullopt;
}

std::optional<SystemKeyboardView::Key> SystemKeyboardView::keyAt(const Point& point) const {
  std::optional<Key> nearest;
  double best = 0;
  for (auto& k : keys()) {
    // A touch in a gap goes to the nearest key of its row.
    if (point.y < k.frame.minY() - kRowGap / 2 || point.y > k.frame.maxY() + kRowGap / 2) continue;
    double distance = point.x < k.frame.minX() ? k.frame.minX() - point.x
                      : point.x > k.frame.maxX() ? point.x - k.frame.maxX()
                                                 : 0;
    // Horizontally the touch must be within 6 points of the key. The strict less-than keeps the
    // earlier key on a tie, and a touch farther from every key hits nothing.
    if (distance <= kGap && (!nearest || distance < best)) {
      nearest = k;
      best = distance;
    }
  }
  return nearest;
}

void SystemKeyboardView::press(const Key& key) {
  auto responder = FirstResponderRegistry::current();
  auto* input = dynamic_cast<TextInput*>(responder.get());
  switch (key.kind) {
    case KeyKind::Character:
      if (input) input->insertText(key.text);
      shifted_ = false;
      break;
    case KeyKind::Shift: shifted_ = !shifted_; break;
    case KeyKind::Page:
      numbers_ = !numbers_;
      // Switching page drops shift, so returning to the letters starts in lower case.
      shifted_ = false;
      break;
    case KeyKind::Space:
      if (input) input->insertText(" ");
      break;
    case KeyKind::Delete:
      if (input) input->deleteBackward();
      break;
    case KeyKind::Return:
      if (input) input->insertText("\n");
      break;
  }
  // Every kind of key can change what is drawn (shift state, page, or the return label), so each
  // press redraws.
  setNeedsDisplay();
}

void SystemKeyboardView::touchesBegan(const TouchSet& touches, const Event&) {
  // Cleared first, so a touch that lands off every key leaves nothing to press.
  pressed_.reset();
  if (touches.empty()) return;
  if (auto k = keyAt(touches.front()->locationInView(sharedAs<View>()))) pressed_ = k->text;
}

void SystemKeyboardView::touchesEnded(const TouchSet& touches, const Event&) {
  // Moved out and cleared, so one touch can press a key at most once.
  auto pressed = std::move(pressed_);
  pressed_.reset();
  if (touches.empty() || !pressed) return;
  // A key types when the finger lifts on the key it went down on.
  auto k = keyAt(touches.front()->locationInView(sharedAs<View>()));
  if (k && k->text == *pressed) press(*k);
}

void SystemKeyboardView::draw(GraphicsContext& c, const Rect&) {
  Rect b = bounds();
  // Below 100 wide or 215 high, only the panel background shows.
  if (b.width() < 100 || b.height() < rowTop(3) + kKeyHeight) return;
  for (const auto& k : keys()) {
    switch (k.kind) {
      case KeyKind::Character:
        drawKey(c, k.frame, kLetterKey);
        label(c, k.frame.offsetBy(0, -1), k.text, 22);
        break;
      case KeyKind::Shift: {
        // While shifted, the shift key turns white and its arrow is filled rather than outlined.
        drawKey(c, k.frame, shifted_ ? kLetterKey : kFunctionKey);
        Point s = k.frame.center();
        c.setStrokeColor(Color::black());
        c.setLineWidth(1.5);
        c.setRoundLineJoin(true);
        c.beginPath();  // an upward arrow
        c.moveTo(Point(s.x, s.y - 8));
        c.lineTo(Point(s.x + 8, s.y));
        c.lineTo(Point(s.x + 4, s.y));
        c.lineTo(Point(s.x + 4, s.y + 7));
        c.lineTo(Point(s.x - 4, s.y + 7));
        c.lineTo(Point(s.x - 4, s.y));
        c.lineTo(Point(s.x - 8, s.y));
        c.closePath();
        if (shifted_) {
          c.setFillColor(Color::black());
          c.fillPath();
        } else {
          c.strokePath();
        }
        break;
      }
      case KeyKind::Delete: {
        drawKey(c, k.frame, kFunctionKey);
        Point d = k.frame.center();
        c.setStrokeColor(Color::black());
        c.setLineWidth(1.5);
        c.setRoundLineJoin(true);
        c.beginPath();  // a left-pointing tag with a cross
        c.moveTo(Point(d.x - 11, d.y));
        c.lineTo(Point(d.x - 5, d.y - 7));
        c.lineTo(Point(d.x + 10, d.y - 7));
        c.lineTo(Point(d.x + 10, d.y + 7));
        c.lineTo(Point(d.x - 5, d.y + 7));
        c.closePath();
        c.moveTo(Point(d.x - 1, d.y - 3));
        c.lineTo(Point(d.x + 5, d.y + 3));
        c.moveTo(Point(d.x + 5, d.y - 3));
        c.lineTo(Point(d.x - 1, d.y + 3));
        c.strokePath();
        break;
      }
      case KeyKind::Space:
        drawKey(c, k.frame, kLetterKey);
        label(c, k.frame, k.text, 16);
        break;
      case KeyKind::Page:
      case KeyKind::Return:
        drawKey(c, k.frame, kFunctionKey);
        label(c, k.frame, k.text, 16);
        break;
    }
  }
}

}  // namespace ui
