#include "platform/ui/text/font_faces.h"

#include <algorithm>
#include <iterator>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <unicode/uchar.h>

#include "platform/base/log.h"
#include "platform/ui/text/freetype_font_backend.h"

namespace ui::fonts {

namespace {

FT_Face openFamily(FT_Library lib, const char* path, const char* family) {
  FT_Face probe = nullptr;
  if (FT_New_Face(lib, path, -1, &probe) != 0) return nullptr;
  long count = probe->num_faces;
  FT_Done_Face(probe);
  FT_Face fallback = nullptr;
  for (long i = 0; i < count; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, i, &face) != 0) continue;
    if (face->family_name && std::strcmp(face->family_name, family) == 0) {
      if (fallback) FT_Done_Face(fallback);
      return face;
    }
    if (!fallback) {
      fallback = face;
    } else {
      FT_Done_Face(face);
    }
  }
  return fallback;
}

// The advances in ems of 256 consecutive code points in one face. An entry is negative until
// measured; once written it never changes (the faces never do), so it is read without the lock.
struct AdvancePage {
  std::atomic<double> em[256];
  AdvancePage() {
    for (auto& e : em) e.store(-1, std::memory_order_relaxed);
  }
};
constexpr char32_t kAdvancePageCount = 0x110000 / 256;

EmMetrics emMetricsOf(FT_Face face) {
  if (!face || face->units_per_EM == 0) return {0.8, -0.2, 0};
  double em = face->units_per_EM;
  double asc = face->ascender / em, desc = face->descender / em;
  double gap = std::max(0.0, face->height / em - (asc - desc));
  return {asc, desc, gap};
}

struct Faces {
  std::mutex mutex;
  FT_Library lib = nullptr;
  FT_Face regular = nullptr, bold = nullptr, emoji = nullptr;
  FT_Face drawRegular = nullptr, drawBold = nullptr;
  std::unordered_map<char32_t, Glyph> glyphs[2];
  std::unordered_map<unsigned, EmojiBitmap> emojiBitmaps;
  // Per weight (regular, bold): the measured advances by page of code points, made on first
  // use and kept for the process; and the line metrics, fixed once the faces are open.
  std::atomic<AdvancePage*> advancePages[2][kAdvancePageCount] = {};
  EmMetrics lineMetrics[2];

  Faces() {
    if (FT_Init_FreeType(&lib) != 0) return;
    regular = openFamily(lib, kCJKRegularFontPath, kCJKFamilyName);
    bold = openFamily(lib, kCJKBoldFontPath, kCJKFamilyName);
    if (!bold) bold = openFamily(lib, kCJKRegularFontPath, kCJKFamilyName);
    drawRegular = openFamily(lib, kCJKRegularFontPath, kCJKFamilyName);
    drawBold = openFamily(lib, kCJKBoldFontPath, kCJKFamilyName);
    if (!drawBold) drawBold = openFamily(lib, kCJKRegularFontPath, kCJKFamilyName);
    if (FT_New_Face(lib, kEmojiFontPath, 0, &emoji) != 0) emoji = nullptr;
    if (emoji && emoji->num_fixed_sizes > 0) FT_Select_Size(emoji, 0);
    if (!regular) base::log::warning("ui", "The CJK font is missing: text is measured with fixed advances");
    lineMetrics[0] = emMetricsOf(regular);
    lineMetrics[1] = emMetricsOf(bold);
  }
};

Faces& faces() {
  static Faces* f = new Faces();  // opened once, kept for the process (cairo may hold faces)
  return *f;
}

double emAdvance(FT_Face face, unsigned index) {
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0 || face->units_per_EM == 0) return 0;
  return static_cast<double>(advance) / face->units_per_EM;
}

// The emoji face has bitmaps only: its advance comes from the glyph at its strike size.
double emojiAdvance(FT_Face face, unsigned index) {
  double ppem = face->size ? face->size->metrics.y_ppem : 0;
  if (ppem <= 0 || FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0) return 1;
  return face->glyph->advance.x / 64.0 / ppem;
}

bool takesNoRoom(char32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return true;
  if (c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF) return true;
  if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
  if (c >= 0xE0020 && c <= 0xE007F) return true;
  return false;
}

}  // namespace

bool available() { return faces().regular != nullptr; }

namespace {

// glyphFor with the faces' lock held.
Glyph glyphLocked(Faces& f, char32_t c, bool bold) {
  auto& cache = f.glyphs[bold ? 1 : 0];
  if (auto it = cache.find(c); it != cache.end()) return it->second;
  Glyph g;
  if (takesNoRoom(c)) {
    g.face = FaceKind::None;
  } else {
    FT_Face cjk = bold ? f.bold : f.regular;
    unsigned cjkIndex = cjk ? FT_Get_Char_Index(cjk, c) : 0;
    unsigned emojiIndex = f.emoji ? FT_Get_Char_Index(f.emoji, c) : 0;
    bool emojiStyle = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION) ||
                      (c >= 0x1F3FB && c <= 0x1F3FF);
    if (emojiIndex != 0 && (emojiStyle || cjkIndex == 0)) {
      g.face = FaceKind::Emoji;
      g.index = emojiIndex;
      g.advanceEm = emojiAdvance(f.emoji, emojiIndex);
      // Skin-tone modifiers join the emoji before them.
      if (c >= 0x1F3FB && c <= 0x1F3FF) g.advanceEm = 0;
    } else if (cjk) {
      g.face = bold ? FaceKind::Bold : FaceKind::Regular;
      g.index = cjkIndex;  // 0 draws the missing-glyph box
      g.advanceEm = emAdvance(cjk, cjkIndex);
    }
  }
  cache.emplace(c, g);
  return g;
}

}  // namespace

Glyph glyphFor(char32_t c, bool bold) {
  Faces& f = faces();
  std::lock_guard lock(f.mutex);
  return glyphLocked(f, c, bold);
}

void advancesEm(const char32_t* codePoints, size_t count, bool bold, double* out) {
  Faces& f = faces();
  auto& pages = f.advancePages[bold ? 1 : 0];
  // Read what is measured already without the lock; measure the rest under it.
  bool missing = false;
  for (size_t i = 0; i < count; ++i) {
    char32_t c = codePoints[i];
    AdvancePage* page = c < 0x110000 ? pages[c >> 8].load(std::memory_order_acquire) : nullptr;
    out[i] = page ? page->em[c & 0xFF].load(std::memory_order_relaxed) : -1;
    missing |= out[i] < 0;
  }
  if (!missing) return;
  std::lock_guard lock(f.mutex);
  for (size_t i = 0; i < count; ++i) {
    if (out[i] >= 0) continue;
    char32_t c = codePoints[i];
    out[i] = glyphLocked(f, c, bold).advanceEm;
    if (c >= 0x110000 || out[i] < 0) continue;
    AdvancePage* page = pages[c >> 8].load(std::memory_order_relaxed);
    if (!page) {
      page = new AdvancePage();  // kept for the process, like the faces
      pages[c >> 8].store(page, std::memory_order_release);
    }
    page->em[c & 0xFF].store(out[i], std::memory_order_relaxed);
  }
}

void advancesOfUnits(const char16_t* units, size_t count, bool bold, double size, double* out) {
  auto& pages = faces().advancePages[bold ? 1 : 0];
  bool missing = false;
  for (size_t i = 0; i < count; ++i) {
    // The page is read for every unit: keeping the last one's pointer costs more in
    // mispredicted branches (mixed text changes pages often) than the load saves.
    char16_t u = units[i];
    AdvancePage* page = pages[u >> 8].load(std::memory_order_acquire);
    double em = page ? page->em[u & 0xFF].load(std::memory_order_relaxed) : -1;
    missing |= em < 0;
    out[i] = em * size;
  }
  if (!missing) return;
  // Some were never measured: measured now, the whole call through the code-point path.
  char32_t chunk[256];
  for (size_t from = 0; from < count; from += std::size(chunk)) {
    size_t n = std::min(std::size(chunk), count - from);
    std::copy(units + from, units + from + n, chunk);
    advancesEm(chunk, n, bold, out + from);
    for (size_t i = 0; i < n; ++i) out[from + i] *= size;
  }
}

EmMetrics lineMetrics(bool bold) { return faces().lineMetrics[bold ? 1 : 0]; }

EmojiBitmap emojiBitmap(unsigned index) {
  Faces& f = faces();
  std::lock_guard lock(f.mutex);
  if (auto it = f.emojiBitmaps.find(index); it != f.emojiBitmaps.end()) return it->second;
  EmojiBitmap out;
  if (f.emoji && FT_Load_Glyph(f.emoji, index, FT_LOAD_COLOR) == 0) {
    FT_GlyphSlot slot = f.emoji->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    double ppem = f.emoji->size ? f.emoji->size->metrics.y_ppem : 0;
    if (bm.pixel_mode == FT_PIXEL_MODE_BGRA && bm.width > 0 && bm.rows > 0 && ppem > 0) {
      auto pixels = std::shared_ptr<std::uint32_t[]>(new std::uint32_t[size_t(bm.width) * bm.rows]);
      for (unsigned y = 0; y < bm.rows; ++y) {
        std::memcpy(pixels.get() + size_t(y) * bm.width, bm.buffer + static_cast<long>(y) * bm.pitch, bm.width * 4);
      }
      out.width = static_cast<int>(bm.width);
      out.height = static_cast<int>(bm.rows);
      out.pixels = std::move(pixels);
      out.pixelsPerEm = ppem;
      out.leftEm = slot->bitmap_left / ppem;
      out.topEm = slot->bitmap_top / ppem;
    }
  }
  f.emojiBitmaps.emplace(index, out);
  return out;
}

FT_Face drawingFace(FaceKind kind) {
  Faces& f = faces();
  return kind == FaceKind::Bold ? f.drawBold : kind == FaceKind::Regular ? f.drawRegular : nullptr;
}

}  // namespace ui::fonts
