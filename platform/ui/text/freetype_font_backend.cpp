/*
 * Turns the per-em glyph advances and line metrics of the shared font faces into points by
 * multiplying each by the font's point size, so every value scales linearly with it. create gives
 * null when the faces cannot be opened, so a caller can pick another backend.
 */
#include "platform/ui/text/freetype_font_backend.h"

#include "platform/ui/text/font_faces.h"

namespace ui {

std::shared_ptr<FreeTypeFontBackend> FreeTypeFontBackend::create() {
  if (!fonts::available()) return nullptr;
  return std::make_shared<FreeTypeFontBackend>();
}

double FreeTypeFontBackend::advance(const Font& font, char32_t codePoint) const {
  return fonts::glyphFor(codePoint, font.isBold()).advanceEm * font.pointSize();
}

void FreeTypeFontBackend::advances(const Font& font, const char32_t* codePoints, size_t count, double* out) const {
  fonts::advancesEm(codePoints, count, font.isBold(), out);
  // advancesEm fills `out` with em values under one lock; they are scaled to points in place
  // afterwards.
  for (size_t i = 0; i < count; ++i) out[i] *= font.pointSize();
}

void FreeTypeFontBackend::advancesOfUnits(const Font& font, const char16_t* units, size_t count, double* out) const {
  fonts::advancesOfUnits(units, count, font.isBold(), font.pointSize(), out);
}

FontMetrics FreeTypeFontBackend::metrics(const Font& font) const {
  fonts::EmMetrics em = fonts::lineMetrics(font.isBold());
  double s = font.pointSize();
  FontMetrics m;
  m.ascender = em.ascender * s;
  m.descender = em.descender * s;
  m.leading = em.lineGap * s;
  // The descender is negative, so subtracting it adds its depth: ascender 0.88, descender -0.12
  // and gap 0 at 10 pt give 8.8 + 1.2 + 0 = 10.
  m.lineHeight = m.ascender - m.descender + m.leading;
  return m;
}

}  // namespace ui
