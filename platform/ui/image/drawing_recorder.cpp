/*
 * Turns each glyph run or picture slice being drawn into a RecordedDrawing appended to `drawings`.
 * placed() reads the cairo context's current matrix and its clip in device pixels, and glyphRun
 * and slice add what was drawn. A picture's pixels are copied once per bitmap address and size,
 * and later slices of that bitmap share the copy.
 */
#include "platform/ui/image/drawing_recorder.h"

#include <cairo.h>

namespace ui {

RecordedDrawing DrawingRecorder::placed(cairo_t* cr) const {
  RecordedDrawing d;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  d.toDevice = AffineTransform(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
  // The identity matrix is set inside a save so the clip rectangles come back in device pixels;
  // the restore puts the caller's matrix back.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  // When the clip is not made of rectangles cairo reports a failing status, and the clip's
  // bounding box is recorded instead.
  if (list->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < list->num_rectangles; ++i) {
      const auto& r = list->rectangles[i];
      d.clip.push_back(Rect(r.x, r.y, r.width, r.height));
    }
  } else {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    d.clip.push_back(Rect(x0, y0, x1 - x0, y1 - y0));
  }
  cairo_rectangle_list_destroy(list);
  cairo_restore(cr);
  return d;
}

void DrawingRecorder::glyphRun(cairo_t* cr, const void* face, double size, const Color& color,
                               std::vector<RecordedDrawing::Glyph> glyphs) {
  RecordedDrawing d = placed(cr);
  d.face = face;
  d.size = size;
  d.color = color;
  d.glyphs = std::move(glyphs);
  drawings.push_back(std::move(d));
}

void DrawingRecorder::slice(cairo_t* cr, const Bitmap& pixels, const Rect& source, const Rect& target,
                            double imageScale, bool tile, double alpha) {
  RecordedDrawing d = placed(cr);
  // Linear search of earlier copies; a copy is reused only when both the address and the
  // dimensions match.
  for (const auto& [from, copy] : kept_)
    if (from == &pixels && copy->width() == pixels.width() && copy->height() == pixels.height()) d.pixels = copy;
  if (!d.pixels) {
    d.pixels = std::make_shared<const Bitmap>(pixels);
    kept_.emplace_back(&pixels, d.pixels);
  }
  d.source = source;
  d.target = target;
  d.imageScale = imageScale;
  d.tile = tile;
  d.alpha = alpha;
  drawings.push_back(std::move(d));
}

}  // namespace ui
