#pragma once
// A pixel buffer: 32 bits a pixel, alpha premultiplied, native byte order with alpha in the
// top byte (0xAARRGGBB as a number), rows top to bottom. This is the layout cairo draws into,
// so a bitmap can be drawn on and read back without conversion.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ui {

// One pixel with straight (not premultiplied) components from 0 to 255.
struct RGBA {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const RGBA&) const = default;
};

class Bitmap {
 public:
  // The largest side and pixel count a bitmap may have; decoders refuse larger pictures.
  static constexpr int kMaxSide = 16384;
  static constexpr std::int64_t kMaxPixels = 64LL * 1024 * 1024;

  Bitmap() = default;
  // A transparent bitmap (or one of `fill`); sizes outside the limits give an empty bitmap.
  Bitmap(int width, int height);
  Bitmap(int width, int height, RGBA fill);
  // (A large bitmap's memory comes in large pages where the system has them: some 16,000 pages
  // of 4 KiB touched for the first time cost more than decoding a picture into them.)
  Bitmap(const Bitmap& other);
  Bitmap& operator=(const Bitmap& other);
  Bitmap(Bitmap&&) noexcept = default;
  Bitmap& operator=(Bitmap&&) noexcept = default;

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  int strideBytes() const { return width_ * 4; }

  std::uint32_t* data() { return pixels_.data(); }
  const std::uint32_t* data() const { return pixels_.data(); }
  std::uint32_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

  // Premultiplied 0xAARRGGBB; 0 outside the bitmap.
  std::uint32_t pixel(int x, int y) const;
  void setPixel(int x, int y, std::uint32_t premultiplied);
  // Straight components; transparent black outside the bitmap.
  RGBA rgba(int x, int y) const;
  void setRGBA(int x, int y, RGBA value);

  // True when every pixel has full alpha.
  bool isOpaque() const;
  void fill(RGBA value);

  static std::uint32_t premultiply(RGBA value);
  static RGBA unpremultiply(std::uint32_t pixel);
  static bool sizeAllowed(std::int64_t width, std::int64_t height);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace ui
