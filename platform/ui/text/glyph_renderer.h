#pragma once
// Draws text with real glyphs: outlines of the CJK faces through cairo and colour emoji
// bitmaps, placed at the advances of the installed font backend so that what is drawn
// matches what was measured.
#include <string_view>

#include "platform/ui/geometry/color.h"
#include "platform/ui/geometry/geometry.h"
#include "platform/ui/text/font.h"

typedef struct _cairo cairo_t;

namespace ui {

// Sets the font options glyph runs are drawn with (no hinting, grey antialiasing) on a context.
void applyGlyphOptions(cairo_t* cr);

// One line of UTF-8 text from the pen position on the baseline; returns its advance.
double drawGlyphRun(cairo_t* cr, std::string_view text, const Point& baseline, const Font& font, const Color& color);
// The same for UTF-16 text.
double drawGlyphRun(cairo_t* cr, std::u16string_view text, const Point& baseline, const Font& font,
                    const Color& color);

}  // namespace ui
