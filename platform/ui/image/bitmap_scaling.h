#pragma once
// Making a bitmap smaller: each new pixel is the average of the stored pixels it covers, each
// weighed by the part of it covered (a box filter), with premultiplied components averaged as
// they are, so the edge of a transparent area neither darkens nor bleeds colour. One row of
// sums is kept at a time, so the memory taken is that of the new bitmap.
#include "platform/ui/image/bitmap.h"

namespace ui {

// `source` made `width` × `height`; a size beyond the source's on either side is taken as the
// source's on that side (nothing is enlarged). Empty for an empty source or a size below 1.
Bitmap scaledDown(const Bitmap& source, int width, int height);

// The height that keeps the aspect ratio of a picture `width` × `height` at `newWidth`
// (rounded, at least 1).
int heightAtWidth(int width, int height, int newWidth);

}  // namespace ui
