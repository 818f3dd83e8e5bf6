#pragma once
// Fonts and the process-wide font backend that measures them.
//
// A Font is a small value: a name and a point size. Everything that depends on glyphs
// (advances, ascender, descender, leading) is answered by the installed FontBackend, so
// that tests can install a backend with exact, documented numbers while the app uses real
// glyph metrics.
#include <memory>
#include <string>

namespace ui {

struct FontMetrics {
  double ascender = 0;   // above the baseline, positive
  double descender = 0;  // below the baseline, negative
  double leading = 0;    // extra space between lines, >= 0
  double lineHeight = 0; // ascender - descender + leading
  bool operator==(const FontMetrics&) const = default;
};

class Font {
 public:
  // Name of the regular and bold system fonts.
  static constexpr const char* kSystemFontName = ".SystemFont";
  static constexpr const char* kBoldSystemFontName = ".SystemFont-Bold";
  static constexpr double kDefaultSize = 17;

  // The regular system font at 17 points.
  Font();
  static Font system(double size);
  static Font boldSystem(double size);
  // A font by name ("Heiti SC", "Helvetica-Bold"...). Every name is accepted: a backend
  // without that face draws it with its default face, in bold when the name says "Bold".
  static Font named(const std::string& name, double size);

  const std::string& name() const { return name_; }
  double pointSize() const { return size_; }
  bool isSystem() const;
  // The bold system font, or a named font whose name contains "Bold" (any case).
  bool isBold() const { return bold_; }
  Font withSize(double size) const;

  // Metrics from the installed backend.
  FontMetrics metrics() const;
  double ascender() const { return metrics().ascender; }
  double descender() const { return metrics().descender; }
  double leading() const { return metrics().leading; }
  double lineHeight() const { return metrics().lineHeight; }
  // Advance of one code point from the installed backend.
  double advance(char32_t codePoint) const;

  bool operator==(const Font&) const = default;
  std::string description() const;  // "<name> 16pt"

 private:
  Font(std::string name, double size);
  static bool boldName(const std::string& name);
  std::string name_;
  double size_ = kDefaultSize;
  bool bold_ = false;  // from the name, found once
};

// What text measurement needs to know of glyphs. Implementations must be safe to call from
// any thread (text is sometimes measured off the main thread).
class FontBackend {
 public:
  virtual ~FontBackend() = default;
  // Horizontal advance of a code point in points. Zero for code points that take no room
  // (line breaks, combining marks, joiners, variation selectors).
  virtual double advance(const Font& font, char32_t codePoint) const = 0;
  // The advances of `count` code points in one font, as advance() gives each: one call for
  // a run of text.
  virtual void advances(const Font& font, const char32_t* codePoints, size_t count, double* out) const {
    for (size_t i = 0; i < count; ++i) out[i] = advance(font, codePoints[i]);
  }
  // The same for UTF-16 units that are each a code point (no surrogates).
  virtual void advancesOfUnits(const Font& font, const char16_t* units, size_t count, double* out) const {
    for (size_t i = 0; i < count; ++i) out[i] = advance(font, units[i]);
  }
  virtual FontMetrics metrics(const Font& font) const = 0;
};

// Exact numbers for tests, for a font of size s:
//   advance: s/2 for narrow characters (Latin, digits, punctuation, the space),
//            s for wide characters (CJK ideographs, kana, Hangul, full-width forms, emoji),
//            0 for control characters, combining marks, zero-width joiners and spaces,
//            variation selectors and emoji skin-tone modifiers;
//   metrics: ascender s, descender -s/4, leading 0, line height 1.25·s.
// Bold fonts measure the same as regular ones.
class FixedAdvanceFontBackend : public FontBackend {
 public:
  double advance(const Font& font, char32_t codePoint) const override;
  FontMetrics metrics(const Font& font) const override;

  // Width class used above: 0 (no room), 1 (narrow) or 2 (wide).
  static int widthClass(char32_t codePoint);
};

// The installed backend (never null). Until one is installed, the default backend: real
// glyph metrics (FreeTypeFontBackend, text/freetype_font_backend.h), or fixed advances on a
// machine without the fonts.
std::shared_ptr<FontBackend> fontBackend();
// Installs a backend for the whole process; null puts the default back. A process-state
// reset (every test's set-up) also puts the default back.
void setFontBackend(std::shared_ptr<FontBackend> backend);

}  // namespace ui
