/*
 * Holds premultiplied 32-bit pixels in a vector sized width times height. Constructors and copy
 * assignment check the size with sizeAllowed, reserve through bitmapReserve, and then fill the
 * vector. Coordinate accessors ignore points outside the bitmap. premultiply and unpremultiply
 * convert between straight RGBA and the stored form.
 */
#include "platform/ui/image/bitmap.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ui {

namespace {

// Room for `count` pixels, asked for in large pages where the system has them (Linux's
// transparent huge pages), not yet touched.
void bitmapReserve(std::vector<std::uint32_t>& pixels, size_t count) {
  // Clearing first means reserve has no old pixels to move.
  pixels.clear();
  pixels.reserve(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLarge = 2u << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(pixels.data());
  // from rounds the buffer's start up and to rounds its end down to 2 MiB boundaries, so only
  // whole large pages inside the buffer are advised.
  const std::uintptr_t from = (start + kLarge - 1) & ~(kLarge - 1), to = (start + count * 4) & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace

bool Bitmap::sizeAllowed(std::int64_t width, std::int64_t height) {
  // The 64-bit arguments keep width times height from overflowing. 16384 × 16384 exceeds
  // kMaxPixels, so both limits apply.
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

Bitmap::Bitmap(int width, int height) : Bitmap(width, height, RGBA{0, 0, 0, 0}) {}

Bitmap::Bitmap(int width, int height, RGBA fill) {
  // A refused size leaves both sides 0 and no pixels.
  if (!sizeAllowed(width, height)) return;
  width_ = width;
  height_ = height;
  const size_t count = static_cast<size_t>(width) * height;
  bitmapReserve(pixels_, count);
  pixels_.assign(count, premultiply(fill));
}

Bitmap::Bitmap(const Bitmap& other) : width_(other.width_), height_(other.height_) {
  bitmapReserve(pixels_, other.pixels_.size());
  pixels_.assign(other.pixels_.begin(), other.pixels_.end());
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this == &other) return *this;
  width_ = other.width_;
  height_ = other.height_;
  bitmapReserve(pixels_, other.pixels_.size());
  pixels_.assign(other.pixels_.begin(), other.pixels_.end());
  return *this;
}

std::uint32_t Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return row(y)[x];
}

void Bitmap::setPixel(int x, int y, std::uint32_t premultiplied) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  row(y)[x] = premultiplied;
}

RGBA Bitmap::rgba(int x, int y) const { return unpremultiply(pixel(x, y)); }

void Bitmap::setRGBA(int x, int y, RGBA value) { setPixel(x, y, premultiply(value)); }

bool Bitmap::isOpaque() const {
  return std::all_of(pixels_.begin(), pixels_.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

void Bitmap::fill(RGBA value) { std::fill(pixels_.begin(), pixels_.end(), premultiply(value)); }

std::uint32_t Bitmap::premultiply(RGBA v) {
  // Rounds to nearest. For example, c 255 with a 128 gives (32640+127)/255, which is 128.
  auto mul = [a = v.a](std::uint8_t c) -> std::uint32_t { return (c * a + 127) / 255; };
  return (std::uint32_t(v.a) << 24) | (mul(v.r) << 16) | (mul(v.g) << 8) | mul(v.b);
}

RGBA Bitmap::unpremultiply(std::uint32_t p) {
  std::uint8_t a = p >> 24;
  // At zero alpha the colour is lost, so the result is transparent black.
  if (a == 0) return {};
  // The minimum keeps a colour stored above its alpha from exceeding 255.
  auto div = [a](std::uint32_t c) -> std::uint8_t { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return {div((p >> 16) & 0xFF), div((p >> 8) & 0xFF), div(p & 0xFF), a};
}

}  // namespace ui
