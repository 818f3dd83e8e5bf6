/*
 * Draws a line of text by decoding it into code points, asking the font faces which face and glyph
 * draws each, and placing each at the pen x that the installed font backend measures for it.
 * Outline glyphs are gathered into runs of one face and shown with cairo. A run is flushed
 * whenever the face changes, an emoji bitmap is drawn in between, or the text ends. An active
 * drawing recorder is told of each run shown. The two public entry points differ only in how they
 * decode UTF-8 or UTF-16 into code points.
 */
#include "platform/ui/text/glyph_renderer.h"

#include <mutex>
#include <vector>

#include <cairo-ft.h>
#include <cairo.h>

#include "platform/base/text.h"
#include "platform/ui/image/drawing_recorder.h"
#include "platform/ui/text/font_faces.h"

namespace ui {

namespace {

cairo_font_face_t* cairoFace(fonts::FaceKind kind) {
  static std::mutex mutex;
  static cairo_font_face_t* faces[2] = {nullptr, nullptr};
  // Bold uses slot 1 and every other kind slot 0; each cairo face is made once under the lock and
  // then reused.
  int slot = kind == fonts::FaceKind::Bold ? 1 : 0;
  std::lock_guard lock(mutex);
  if (!faces[slot]) {
    FT_Face face = fonts::drawingFace(kind);
    // A null drawing face leaves the slot empty, so the next call tries again, and flush then
    // skips the run.
    if (!face) return nullptr;
    faces[slot] = cairo_ft_font_face_create_for_ft_face(face, 0);
  }
  return faces[slot];
}

void drawEmoji(cairo_t* cr, unsigned index, double x, double y, double size) {
  fonts::EmojiBitmap bm = fonts::emojiBitmap(index);
  if (!bm.pixels) return;
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bm.pixels.get())),
                                          CAIRO_FORMAT_ARGB32, bm.width, bm.height, bm.width * 4);
  // The bitmap is in pixels at pixelsPerEm, so k maps it to the point size: 128 pixels per em at
  // 16 pt gives k = 0.125.
  double k = size / bm.pixelsPerEm;
  cairo_save(cr);
  // topEm is measured up from the baseline while cairo's y grows down, hence the subtraction.
  cairo_translate(cr, x + bm.leftEm * size, y - bm.topEm * size);
  cairo_scale(cr, k, k);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, 0, 0, bm.width, bm.height);
  cairo_fill(cr);
  cairo_restore(cr);
  // The surface borrows bm's pixels rather than copying them, so it is destroyed here while bm
  // still holds them.
  cairo_surface_destroy(surface);
}

template <class Next>
double drawRun(cairo_t* cr, const Point& baseline, const Font& font, const Color& color, Next next) {
  auto backend = fontBackend();
  const double size = font.pointSize();
  const bool bold = font.isBold();
  cairo_save(cr);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  applyGlyphOptions(cr);
  cairo_set_font_size(cr, size);

  // Holds the outline glyphs of one face at absolute positions; flush shows them with runFace and
  // empties the vector.
  std::vector<cairo_glyph_t> run;
  fonts::FaceKind runFace = fonts::FaceKind::None;
  auto flush = [&] {
    if (!run.empty()) {
      if (cairo_font_face_t* face = cairoFace(runFace)) {
        cairo_set_font_face(cr, face);
        cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
        if (auto* recorder = DrawingRecorder::active()) {
          std::vector<RecordedDrawing::Glyph> glyphs;
          for (const auto& g : run) glyphs.push_back({g.index, g.x, g.y});
          recorder->glyphRun(cr, face, size, color, std::move(glyphs));
        }
      }
      run.clear();
    }
  };
  double x = baseline.x;
  char32_t previous = 0;
  char32_t c;
  while (next(c)) {
    double advance = backend->advance(font, c);
    // A joined emoji sequence shows its first part only.
    bool joined = previous == 0x200D;
    previous = c;
    // The code point right after a U+200D joiner is neither drawn nor advanced over; the joiner
    // itself goes through the normal path.
    if (joined) continue;
    fonts::Glyph g = fonts::glyphFor(c, bold);
    if (g.face == fonts::FaceKind::Emoji) {
      // Pending outlines are shown first so that glyphs paint in text order around the bitmap.
      flush();
      drawEmoji(cr, g.index, x, baseline.y, size);
    } else if (g.face != fonts::FaceKind::None && advance > 0 && c != ' ' && c != 0x3000) {
      if (g.face != runFace) flush();
      runFace = g.face;
      run.push_back({g.index, x, baseline.y});
    }
    // Every code point not skipped by the joiner rule moves the pen, drawn or not, such as a space
    // or a glyph with no face.
    x += advance;
  }
  flush();
  cairo_restore(cr);
  // The total pen movement from the starting x, which is the width of the drawn line.
  return x - baseline.x;
}

}  // namespace

void applyGlyphOptions(cairo_t* cr) {
  // Made once: the context copies them.
  static cairo_font_options_t* const options = [] {
    cairo_font_options_t* made = cairo_font_options_create();
    // Hinting off keeps outlines and metrics linear in size, in step with the unhinted advances
    // the glyphs are placed at.
    cairo_font_options_set_hint_metrics(made, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(made, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(made, CAIRO_ANTIALIAS_GRAY);
    return made;
  }();
  cairo_set_font_options(cr, options);
}

double drawGlyphRun(cairo_t* cr, std::string_view text, const Point& baseline, const Font& font, const Color& color) {
  size_t pos = 0;
  return drawRun(cr, baseline, font, color, [&](char32_t& c) {
    if (pos >= text.size()) return false;
    // decodeNext must move pos forward on every call, or this loop would never end.
    c = base::text::decodeNext(text, pos);
    return true;
  });
}

double drawGlyphRun(cairo_t* cr, std::u16string_view text, const Point& baseline, const Font& font,
                    const Color& color) {
  size_t pos = 0;
  return drawRun(cr, baseline, font, color, [&](char32_t& c) {
    if (pos >= text.size()) return false;
    char16_t u = text[pos++];
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && pos < text.size() && text[pos] >= 0xDC00 && text[pos] <= 0xDFFF) {
      c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[pos++]) - 0xDC00);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // A lone surrogate of either half becomes U+FFFD, consuming only its one unit.
      c = 0xFFFD;
    } else {
      c = u;
    }
    return true;
  });
}

}  // namespace ui
