#pragma once
// The FreeType faces behind FreeTypeFontBackend and glyph drawing (inside platform/ui only).
// Faces are opened once per process and never change; every call is thread-safe.
#include <cstdint>
#include <memory>

#include "platform/ui/text/font.h"

typedef struct FT_FaceRec_* FT_Face;

namespace ui::fonts {

enum class FaceKind { Regular, Bold, Emoji, None };

struct Glyph {
  FaceKind face = FaceKind::None;
  unsigned index = 0;  // glyph index in that face (0: the missing-glyph box)
  double advanceEm = 0;  // advance in ems
};

// True when the CJK faces could be opened.
bool available();
// Which face draws the code point, its glyph and advance.
Glyph glyphFor(char32_t codePoint, bool bold);
// The advances in ems of `count` code points, as glyphFor gives each (one lock for all).
void advancesEm(const char32_t* codePoints, size_t count, bool bold, double* out);
// The advances in points at `size` of `count` UTF-16 units that are each a code point.
void advancesOfUnits(const char16_t* units, size_t count, bool bold, double size, double* out);
// Line metrics of the CJK face in ems (ascender > 0, descender < 0, line gap >= 0).
struct EmMetrics {
  double ascender = 0, descender = 0, lineGap = 0;
};
EmMetrics lineMetrics(bool bold);

// A colour emoji glyph as premultiplied BGRA pixels at the face's bitmap size, with its
// placement in ems relative to the pen position on the baseline (y up).
struct EmojiBitmap {
  int width = 0, height = 0;
  std::shared_ptr<const std::uint32_t[]> pixels;
  double leftEm = 0, topEm = 0, pixelsPerEm = 1;
};
EmojiBitmap emojiBitmap(unsigned glyphIndex);

// A second face for drawing (cairo takes it over), separate from the measuring faces.
FT_Face drawingFace(FaceKind kind);

}  // namespace ui::fonts
