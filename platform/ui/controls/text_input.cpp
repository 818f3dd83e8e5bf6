/*
 * Maps return-key types to labels, blinks the caret and keeps editable text with its selection.
 * CaretBlink::restart records a start time and schedules a repeating half-period timer that
 * redraws only the caret rectangle. The timer holds the view weakly and invalidates itself once
 * the view is gone. isVisible works out the blink phase from the clock, not from timer ticks.
 * EditableText stores UTF-8 but measures length and selection in UTF-16 units, converting offsets
 * through base::text before each splice.
 */
#include "platform/ui/controls/text_input.h"

#include <algorithm>

#include <cmath>

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/ui/views/view.h"

namespace ui {

const char* returnKeyLabel(ReturnKeyType type) {
  switch (type) {
    case ReturnKeyType::Default: return "return";
    case ReturnKeyType::Go: return "go";
    // Google, Search and Yahoo share the one label "search".
    case ReturnKeyType::Google:
    case ReturnKeyType::Search:
    case ReturnKeyType::Yahoo: return "search";
    case ReturnKeyType::Join: return "join";
    case ReturnKeyType::Next: return "next";
    case ReturnKeyType::Route: return "route";
    case ReturnKeyType::Send: return "send";
    case ReturnKeyType::Done: return "done";
    case ReturnKeyType::EmergencyCall: return "call";
    case ReturnKeyType::Continue: return "continue";
  }
  // Every enumerator returns inside the switch, so only a value outside them reaches this default.
  return "return";
}

// Stopping clears the layer's redraw flag on a view that is still alive and invalidates the timer.
CaretBlink::~CaretBlink() { stop(); }

void CaretBlink::restart(View& view, std::function<Rect()> caretRect) {
  since_ = base::Clock::monotonic();
  running_ = true;
  // The old timer is invalidated before it is replaced, so two timers never drive one caret.
  if (timer_) timer_->invalidate();
  std::weak_ptr<View> weak = view.sharedAs<View>();
  view_ = weak;
  // The caret's rectangle is the part of the view that redraws by itself.
  view.layer()->setRedrawsByDesign(true, caretRect());
  // The view is captured weakly so the timer does not keep it alive, and caretRect is asked again
  // on each tick because the caret may have moved since.
  timer_ = base::Timer::scheduled(kHalfPeriod, true, [weak, caretRect = std::move(caretRect)](base::Timer& timer) {
    if (auto shown = weak.lock()) {
      const Rect caret = caretRect();
      shown->layer()->setRedrawsByDesign(true, caret);
      shown->setNeedsDisplayInRect(caret);
    } else {
      timer.invalidate();
    }
  });
  // A full redraw shows the caret at once, before the first tick.
  view.setNeedsDisplay();
}

void CaretBlink::stop() {
  running_ = false;
  if (auto view = view_.lock()) view->layer()->setRedrawsByDesign(false);
  view_.reset();
  if (timer_) timer_->invalidate();
  timer_.reset();
}

bool CaretBlink::isVisible() const {
  if (!running_) return false;
  // Example: 1.3 s after restart, fmod(1.3, 1.0) is 0.3, below 0.5, so the caret shows; at 1.7 s
  // it is 0.7, so it hides. max keeps a clock reading before since_ in the shown half.
  double elapsed = std::max(0.0, base::Clock::monotonic() - since_);
  return std::fmod(elapsed, 2 * kHalfPeriod) < kHalfPeriod;
}

void EditableText::setText(std::string text) {
  text_ = std::move(text);
  length_ = base::text::utf16Length(text_);
  selection_ = {length_, 0};
}

base::Range EditableText::clip(base::Range r) const {
  size_t start = std::min(r.location, length_);
  // Example: length 5 and range {3, 10} give start 3, min(10, 2) = 2 and end 5, so {3, 2}; a
  // location past the end gives {5, 0}.
  size_t end = std::min(start + std::min(r.length, length_ - start), length_);
  return {start, end - start};
}

void EditableText::setSelection(base::Range range) {
  base::Range r = clip(range);
  size_t start = r.location, end = r.end();
  // The start snaps back to the first unit of the composed character that contains it.
  if (start < length_) start = base::text::rangeOfComposedCharacter(text_, start).location;
  if (end > start && end < length_) {
    auto c = base::text::rangeOfComposedCharacter(text_, end);
    // If end falls inside a character (that character starts before end), end moves to the
    // character's end, so the selection only grows.
    if (c.location < end) end = c.end();
  }
  selection_ = {start, end - start};
}

std::optional<base::Range> EditableText::deletionRange() const {
  if (selection_.length > 0) return selection_;
  if (selection_.location == 0) return std::nullopt;
  // With no selection, this is the whole composed character just before the cursor, so a
  // multi-unit character goes in one step.
  return base::text::rangeOfComposedCharacter(text_, selection_.location - 1);
}

void EditableText::replace(base::Range range, const std::string& replacement) {
  base::Range r = clip(range);
  // The range is in UTF-16 units, but the string is spliced at UTF-8 byte offsets.
  size_t from = base::text::utf8Offset(text_, r.location);
  size_t to = base::text::utf8Offset(text_, r.end());
  text_.replace(from, to - from, replacement);
  length_ = base::text::utf16Length(text_);
  // Example: replacing {2, 3} with "ab" puts the cursor at 4, with nothing selected.
  selection_ = {std::min(r.location + base::text::utf16Length(replacement), length_), 0};
}

}  // namespace ui
