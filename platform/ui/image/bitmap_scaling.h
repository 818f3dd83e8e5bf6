#pragma once
// Making a bitmap smaller: each new pixel is the average of the stored pixels it covers, each
// weighed by the part of it covered (a box filter), with premultiplied components averaged as
// they are, so the edge of a transparent area neither darkens nor bleeds colour. One row of
// sums is kept at a time, so the memory taken is that of the new bitmap.
#include <cstdint>
#include <memory>

#include "platform/ui/image/bitmap.h"

// Marks a loop over every pixel of a picture: the fuzzers' coverage feedback learns nothing from
// its comparisons, which would take most of a large picture's time in the fuzz build.
#if defined(__clang__)
#define KESTREL_PIXEL_LOOP __attribute__((no_sanitize("coverage")))
#else
#define KESTREL_PIXEL_LOOP
#endif

namespace ui {

// The same made row by row as the stored rows come, top to bottom (a decoder's rows), so that
// the stored picture is never held whole: two rows of sums are kept at a time. Each stored pixel
// costs a few additions: the ones a new pixel covers whole are summed as integers, and only the
// two at its edges are weighed.
class RowScaler {
 public:
  // Into `into` (already `width` × `height`, no larger than the stored size on either side).
  RowScaler(int storedWidth, int storedHeight, Bitmap& into);
  ~RowScaler();
  // The next stored row: `storedWidth` premultiplied pixels.
  void addRow(const std::uint32_t* row);
  // The same with straight (not premultiplied) components, as a decoder gives them: each is
  // multiplied by its alpha as it is summed.
  void addStraightRow(const std::uint32_t* row);

 private:
  template <bool Straight>
  void add(const std::uint32_t* row);
  struct State;
  std::unique_ptr<State> state_;
};

// `source` made `width` × `height`; a size beyond the source's on either side is taken as the
// source's on that side (nothing is enlarged). Empty for an empty source or a size below 1.
Bitmap scaledDown(const Bitmap& source, int width, int height);

// The height that keeps the aspect ratio of a picture `width` × `height` at `newWidth`
// (rounded, at least 1).
int heightAtWidth(int width, int height, int newWidth);

}  // namespace ui
