/*
 * Gives Font its values and routes every glyph question through one process-wide backend slot. A
 * Font holds only a name, a size and a bold flag found once from the name, and its metrics and
 * advances are asked of fontBackend() on every call. FixedAdvanceFontBackend answers from a width
 * class per code point. The slot guards an installed backend with a mutex and falls back to a
 * default chosen once, while a reset hook clears only the installed one.
 */
#include "platform/ui/text/font.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

#include "platform/base/process_state.h"
#include "platform/base/text.h"
#include "platform/ui/text/freetype_font_backend.h"

namespace ui {

Font::Font() : Font(kSystemFontName, kDefaultSize) {}

Font Font::system(double size) { return Font(kSystemFontName, size); }
Font Font::boldSystem(double size) { return Font(kBoldSystemFontName, size); }
Font Font::named(const std::string& name, double size) { return Font(name, size); }

bool Font::isSystem() const { return name_ == kSystemFontName || name_ == kBoldSystemFontName; }

// bold_ is declared after name_, so name_ is already set here, whereas the moved-from `name` would
// read as empty.
Font::Font(std::string name, double size) : name_(std::move(name)), size_(size), bold_(boldName(name_)) {}

bool Font::boldName(const std::string& name) {
  if (name == kBoldSystemFontName) return true;
  if (name == kSystemFontName) return false;
  // "Helvetica-Bold" lowers to "helvetica-bold", which contains "bold", so it counts as bold.
  return base::text::asciiLower(name).find("bold") != std::string::npos;
}

Font Font::withSize(double size) const { return Font(name_, size); }

FontMetrics Font::metrics() const { return fontBackend()->metrics(*this); }

double Font::advance(char32_t codePoint) const { return fontBackend()->advance(*this, codePoint); }

std::string Font::description() const {
  char buf[32];
  // %g drops trailing zeros, so size 16 gives " 16pt" and 16.5 gives " 16.5pt".
  std::snprintf(buf, sizeof buf, " %gpt", size_);
  return name_ + buf;
}

int FixedAdvanceFontBackend::widthClass(char32_t c) {
  // The zero-width tests come before the wide ranges because skin tones (0x1F3FB–0x1F3FF) fall
  // inside 0x1F000–0x1FAFF and would otherwise count as wide.
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return 0;      // controls, line breaks
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||  // combining marks
      (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F))
    return 0;
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || c == 0x2060 || c == 0xFEFF) return 0;
  if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return 0;  // variation selectors
  if ((c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F)) return 0;  // skin tones, tags
  if ((c >= 0x1100 && c <= 0x115F) ||    // Hangul Jamo
      (c >= 0x2600 && c <= 0x27BF) ||    // symbols and dingbats shown as emoji
      (c >= 0x2E80 && c <= 0x303E) ||    // CJK radicals, punctuation
      (c >= 0x3041 && c <= 0x33FF) ||    // kana, CJK compatibility
      (c >= 0x3400 && c <= 0x4DBF) ||    // CJK extension A
      (c >= 0x4E00 && c <= 0x9FFF) ||    // CJK unified ideographs
      (c >= 0xA000 && c <= 0xA4CF) ||    // Yi
      (c >= 0xAC00 && c <= 0xD7A3) ||    // Hangul syllables
      (c >= 0xF900 && c <= 0xFAFF) ||    // CJK compatibility ideographs
      (c >= 0xFE30 && c <= 0xFE4F) ||    // CJK compatibility forms
      (c >= 0xFF00 && c <= 0xFF60) ||    // full-width forms
      (c >= 0xFFE0 && c <= 0xFFE6) ||    // full-width signs
      (c >= 0x1F000 && c <= 0x1FAFF) ||  // emoji and pictographs
      (c >= 0x20000 && c <= 0x3FFFD))    // CJK extensions B and later
    return 2;
  return 1;
}

double FixedAdvanceFontBackend::advance(const Font& font, char32_t codePoint) const {
  // At 16 points, 'A' (class 1) gives 8, an ideograph (class 2) gives 16 and a combining mark
  // gives 0.
  return font.pointSize() * widthClass(codePoint) / 2;
}

FontMetrics FixedAdvanceFontBackend::metrics(const Font& font) const {
  double s = font.pointSize();
  // At 16 points this gives ascender 16, descender -4, leading 0 and line height 20.
  return {s, -s / 4, 0, s * 1.25};
}

namespace {

struct BackendSlot {
  std::mutex mutex;
  std::shared_ptr<FontBackend> installed;
  // Real glyph metrics when the fonts are installed, fixed advances otherwise.
  std::shared_ptr<FontBackend> fallback = [] {
    std::shared_ptr<FontBackend> real = FreeTypeFontBackend::create();
    return real ? real : std::make_shared<FixedAdvanceFontBackend>();
  }();
  int hook = base::registerResetHook([this] {
    std::lock_guard lock(mutex);
    // Only the installed backend is dropped, and the fallback stays.
    installed.reset();
  });
};

BackendSlot& slot() {
  static BackendSlot s;
  return s;
}

}  // namespace

std::shared_ptr<FontBackend> fontBackend() {
  auto& s = slot();
  std::lock_guard lock(s.mutex);
  // A shared_ptr copy is returned, so a caller keeps its backend alive even if another is
  // installed meanwhile.
  return s.installed ? s.installed : s.fallback;
}

void setFontBackend(std::shared_ptr<FontBackend> backend) {
  auto& s = slot();
  std::lock_guard lock(s.mutex);
  // A null backend makes fontBackend() return the fallback again.
  s.installed = std::move(backend);
}

}  // namespace ui
