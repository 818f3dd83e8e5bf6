#pragma once
// Records the glyph runs and the picture slices a drawing puts on its surface, in device
// pixels with the clip in force, so that a benchmark can put the very same on a surface with
// cairo alone (the floor of a frame, bench/frame_bench.cpp). Nothing is recorded unless a
// recorder is installed; the drawing code asks `DrawingRecorder::active()` once per run or slice.
#include <memory>
#include <vector>

#include "platform/ui/geometry/affine_transform.h"
#include "platform/ui/geometry/color.h"
#include "platform/ui/geometry/geometry.h"
#include "platform/ui/image/bitmap.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ui {

struct RecordedDrawing {
  struct Glyph {
    unsigned long index;
    double x, y;
  };
  AffineTransform toDevice;  // user space to device pixels, as drawn
  std::vector<Rect> clip;    // the clip in device pixels (its box when not rectangles); empty: none
  // A glyph run (face set), or a slice of a picture.
  const void* face = nullptr;  // the cairo font face
  double size = 0;
  Color color;
  std::vector<Glyph> glyphs;
  std::shared_ptr<const Bitmap> pixels;
  Rect source, target;  // the slice's pixels of the picture, and where they go (user space)
  double imageScale = 1;
  bool tile = false;
  double alpha = 1;
};

class DrawingRecorder {
 public:
  // The installed recorder, or null.
  static DrawingRecorder* active() { return installed_; }
  // Installs (or, with null, removes) the recorder.
  static void install(DrawingRecorder* recorder) { installed_ = recorder; }

  std::vector<RecordedDrawing> drawings;

  // Called by the drawing code with the cairo context as it draws.
  void glyphRun(cairo_t* cr, const void* face, double size, const Color& color,
                std::vector<RecordedDrawing::Glyph> glyphs);
  void slice(cairo_t* cr, const Bitmap& pixels, const Rect& source, const Rect& target, double imageScale, bool tile,
             double alpha);

 private:
  static inline DrawingRecorder* installed_ = nullptr;
  RecordedDrawing placed(cairo_t* cr) const;
  // The pictures recorded, by the bitmap they were drawn from (a copy each, kept once).
  std::vector<std::pair<const Bitmap*, std::shared_ptr<const Bitmap>>> kept_;
};

}  // namespace ui
