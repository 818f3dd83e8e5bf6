#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/missing_resources.h"
#include "platform/base/sandbox.h"
#include "platform/ui/image/bitmap_scaling.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/image/image_codec.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/screen.h"
#include "tests/support/fixture.h"

namespace {

using ui::Bitmap;
using ui::EdgeInsets;
using ui::Image;
using ui::ImageOrientation;
using ui::Rect;
using ui::RGBA;
using ui::Size;

constexpr RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// A noisy photo-like picture, so that JPEG sizes react to the quality.
Bitmap photo(int w, int h) {
  Bitmap b(w, h);
  unsigned seed = 7;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245 + 12345;
      auto noise = static_cast<std::uint8_t>((seed >> 16) & 0x3F);
      b.setRGBA(x, y, {static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h + noise / 4),
                       static_cast<std::uint8_t>(128 + noise), 255});
    }
  return b;
}

bool near(RGBA a, RGBA b, int tolerance = 8) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

// A 4 × 4 GIF of red (index 0) and green (index 1), one frame per entry of `frames`: its
// height (each frame is 4 wide, at the top left), colour index and delay in hundredths.
struct GifFrame {
  int height;
  int colour;
  int delay;
};
std::string gifOfFrames(const std::vector<GifFrame>& frames) {
  struct Sink {
    std::string bytes;
  } sink;
  int error = 0;
  GifFileType* gif = EGifOpen(&sink, [](GifFileType* g, const GifByteType* data, int n) {
    static_cast<Sink*>(g->UserData)->bytes.append(reinterpret_cast<const char*>(data), n);
    return n;
  }, &error);
  GifColorType colors[2] = {{255, 0, 0}, {0, 255, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 4, 4, 1, 0, map);
  for (const auto& frame : frames) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, frame.delay, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    size_t len = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext);
    EGifPutImageDesc(gif, 0, 0, 4, frame.height, false, nullptr);
    GifPixelType line[4] = {GifPixelType(frame.colour), GifPixelType(frame.colour), GifPixelType(frame.colour),
                            GifPixelType(frame.colour)};
    for (int y = 0; y < frame.height; ++y) EGifPutLine(gif, line, 4);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return sink.bytes;
}

// A two-frame GIF: a red frame for 0.2 s and a green one for 0.3 s.
std::string twoFrameGif() { return gifOfFrames({{4, 0, 20}, {4, 1, 30}}); }

// The JPEG with an EXIF APP1 segment carrying an orientation tag, put after SOI.
std::string withExifOrientation(const std::string& jpeg, int tag) {
  std::string tiff("II*\0\x08\0\0\0", 8);
  tiff += std::string("\x01\0", 2);                                   // one entry
  tiff += std::string("\x12\x01\x03\0\x01\0\0\0", 8);                 // orientation, SHORT, count 1
  tiff += std::string{static_cast<char>(tag), 0, 0, 0};               // value
  tiff += std::string(4, '\0');                                       // no next IFD
  std::string payload = std::string("Exif\0\0", 6) + tiff;
  size_t len = payload.size() + 2;
  std::string app1 = std::string("\xFF\xE1", 2) + static_cast<char>(len >> 8) + static_cast<char>(len & 0xFF) + payload;
  return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

// A PNG of any kind written by libpng: `colourType` and `bitDepth` as in its header, each row's
// bytes as stored from `row(y)`, interlaced or not; `palette` entries (and their alpha) for a
// palette picture.
struct PngKind {
  int colourType = PNG_COLOR_TYPE_RGBA, bitDepth = 8;
  bool interlaced = false;
  std::vector<RGBA> palette;
};
std::string pngWritten(int width, int height, const PngKind& kind, const std::function<std::string(int y)>& row) {
  struct Sink {
    std::string bytes;
  } sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  png_set_write_fn(
      png, &sink,
      [](png_structp p, png_bytep data, size_t n) {
        static_cast<Sink*>(png_get_io_ptr(p))->bytes.append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), kind.bitDepth,
               kind.colourType, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  std::vector<png_byte> alphas;
  for (const RGBA& c : kind.palette) {
    colours.push_back({c.r, c.g, c.b});
    alphas.push_back(c.a);
  }
  if (!colours.empty()) {
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  }
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      std::string bytes = row(y);
      png_write_row(png, reinterpret_cast<png_const_bytep>(bytes.data()));
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return sink.bytes;
}

class ImageTest : public test::KestrelTest {};

TEST_F(ImageTest, PNGKeepsEveryPixelAndItsAlpha) {
  Bitmap b(3, 2);
  b.setRGBA(0, 0, kRed);
  b.setRGBA(1, 0, {10, 200, 30, 128});
  b.setRGBA(2, 1, kBlue);
  auto image = Image::withBitmap(b, 2);
  auto back = Image::withData(image->pngData(), 2);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), Size(1.5, 1));
  EXPECT_EQ(back->pixel(0, 0), kRed);
  EXPECT_TRUE(near(back->pixel(1, 0), {10, 200, 30, 128}, 2));
  EXPECT_EQ(back->pixel(2, 1), kBlue);
  EXPECT_EQ(back->pixel(0, 1).a, 0);
}

TEST_F(ImageTest, JPEGSizeFallsAsTheQualityFalls) {
  auto image = Image::withBitmap(photo(160, 120));
  size_t previous = SIZE_MAX;
  for (double q : {1.0, 0.8, 0.5, 0.2, 0.0}) {
    std::string data = image->jpegData(q);
    ASSERT_FALSE(data.empty());
    EXPECT_LT(data.size(), previous) << "quality " << q;
    previous = data.size();
  }
  auto decoded = Image::withData(image->jpegData(0.9));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size(), Size(160, 120));
  EXPECT_TRUE(near(decoded->pixel(80, 60), image->pixel(80, 60), 40));
}

TEST_F(ImageTest, BadDataGivesAnErrorNotACrash) {
  std::string png = Image::withBitmap(photo(20, 20))->pngData();
  std::string jpeg = Image::withBitmap(photo(20, 20))->jpegData(0.8);
  std::string gif = twoFrameGif();
  struct Case {
    const char* name;
    std::string data;
    int code;
  } cases[] = {
      {"empty", "", ui::kImageErrorUnknownFormat},
      {"text", "hello, not a picture", ui::kImageErrorUnknownFormat},
      {"png header only", png.substr(0, 40), ui::kImageErrorCorrupt},
      {"jpeg header only", jpeg.substr(0, 4), ui::kImageErrorCorrupt},
      {"gif header only", gif.substr(0, 8), ui::kImageErrorCorrupt},
      {"huge png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\x7f\xff\xff\xff\x7f\xff\xff\xff\x08\x06\0\0\0", 29),
       ui::kImageErrorCorrupt},
  };
  for (const auto& c : cases) {
    auto result = ui::decodeImage(c.data);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error->code, c.code) << c.name;
    EXPECT_EQ(Image::withData(c.data), nullptr) << c.name;
  }
}

TEST_F(ImageTest, GIFFramesBeyondThePicturesLimitsAreRefusedAndLargerOnesCut) {
  // A frame that says it is 65,535 × 65,535 pixels (beyond a picture's side and size): refused
  // before a byte of it is kept.
  std::string huge(gifOfFrames({{4, 1, 0}}));
  const size_t descriptor = huge.find('\x2c');
  ASSERT_NE(descriptor, std::string::npos);
  huge.replace(descriptor + 5, 4, "\xff\xff\xff\xff");
  auto refused = ui::decodeImage(huge);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error->code, ui::kImageErrorTooLarge);
  // The same behind an extension whose first sub-block is empty, which giflib reads on past to
  // the next end: 40,000 × 40,000, within what giflib takes (it asked for 1.6 GB).
  std::string hidden(gifOfFrames({{4, 1, 0}}));
  hidden.insert(hidden.find('\x2c'), std::string("\x21\xf9\x00\x00", 4));
  hidden.replace(hidden.find('\x2c') + 5, 4, "\x40\x9c\x40\x9c");
  auto hiddenRefused = ui::decodeImage(hidden);
  ASSERT_FALSE(hiddenRefused);
  EXPECT_EQ(hiddenRefused.error->code, ui::kImageErrorTooLarge);
  // A frame taller than the picture but within the limits: what falls inside is drawn, the rest
  // is never visited (it used to be, pixel by pixel).
  auto tall = Image::withData(gifOfFrames({{16000, 1, 0}}));
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->bitmap().width(), 4);
  EXPECT_EQ(tall->bitmap().height(), 4);
  EXPECT_EQ(tall->pixel(3, 3), kGreen);
}

// An animation's frames are kept while they fit their budget together: each is a whole
// canvas once decoded, however small the file (a few bytes a frame on a vast canvas).
TEST_F(ImageTest, AnAnimationKeepsTheFramesThatFitItsByteBudget) {
  struct Case {
    int width, height, frames;
    int kept;  // 0: refused as too large
  } cases[] = {
      {1024, 1024, 20, static_cast<int>(ui::kMaxAnimationBytes / (1024 * 1024 * 4 + 4))},
      {3000, 3000, 1, 1},  // one frame is a still picture
      {3000, 3000, 2, 0},  // not even the first frame of the animation fits
      {2557, 11263, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " + std::to_string(c.frames));
    std::string gif = gifOfFrames(std::vector<GifFrame>(c.frames, GifFrame{1, 1, 0}));
    gif[6] = static_cast<char>(c.width & 0xff);
    gif[7] = static_cast<char>(c.width >> 8);
    gif[8] = static_cast<char>(c.height & 0xff);
    gif[9] = static_cast<char>(c.height >> 8);
    auto decoded = ui::decodeImage(gif);
    if (c.kept == 0) {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error->code, ui::kImageErrorTooLarge);
      continue;
    }
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value->frames.size(), static_cast<size_t>(c.kept));
    EXPECT_EQ(decoded.value->frames.back().bitmap.width(), c.width);
    EXPECT_EQ(decoded.value->frames.back().bitmap.rgba(3, 0), kGreen);
  }
}

TEST_F(ImageTest, GIFFramesBecomeAnAnimatedImage) {
  auto image = Image::withData(twoFrameGif());
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->isAnimated());
  ASSERT_EQ(image->images().size(), 2u);
  EXPECT_DOUBLE_EQ(image->duration(), 0.5);
  EXPECT_EQ(image->images()[0]->pixel(1, 1), kRed);
  EXPECT_EQ(image->images()[1]->pixel(1, 1), kGreen);
  EXPECT_EQ(image->frameAt(0.3), image->images()[1]);
  EXPECT_EQ(image->frameAt(0.6), image->images()[0]);  // loops
}

TEST_F(ImageTest, OrientationTable) {
  // Stored 3 x 2: red at the top-left, blue at the top-right.
  Bitmap stored(3, 2);
  stored.fill(kWhite);
  stored.setRGBA(0, 0, kRed);
  stored.setRGBA(2, 0, kBlue);
  struct Case {
    ImageOrientation orientation;
    int exif;
    Size size;
    int redX, redY, blueX, blueY;  // where the stored corners show
  } cases[] = {
      {ImageOrientation::Up, 1, {3, 2}, 0, 0, 2, 0},
      {ImageOrientation::Down, 3, {3, 2}, 2, 1, 0, 1},
      {ImageOrientation::Left, 8, {2, 3}, 0, 2, 0, 0},
      {ImageOrientation::Right, 6, {2, 3}, 1, 0, 1, 2},
      {ImageOrientation::UpMirrored, 2, {3, 2}, 2, 0, 0, 0},
      {ImageOrientation::DownMirrored, 4, {3, 2}, 0, 1, 2, 1},
      {ImageOrientation::LeftMirrored, 5, {2, 3}, 0, 0, 0, 2},
      {ImageOrientation::RightMirrored, 7, {2, 3}, 1, 2, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    EXPECT_EQ(ui::orientationFromExif(c.exif), c.orientation);
    auto image = Image::withBitmap(stored, 1, c.orientation);
    EXPECT_EQ(image->size(), c.size);
    auto up = image->upright();
    EXPECT_EQ(up->orientation(), ImageOrientation::Up);
    EXPECT_EQ(up->size(), c.size);
    EXPECT_EQ(up->pixel(c.redX, c.redY), kRed);
    EXPECT_EQ(up->pixel(c.blueX, c.blueY), kBlue);
  }
  auto already = Image::withBitmap(stored);
  EXPECT_EQ(already->upright(), already);
}

TEST_F(ImageTest, JPEGExifOrientationIsRead) {
  std::string jpeg = withExifOrientation(Image::withBitmap(photo(40, 30))->jpegData(0.9), 6);
  auto image = Image::withData(jpeg);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->orientation(), ImageOrientation::Right);
  EXPECT_EQ(image->size(), Size(30, 40));
  EXPECT_EQ(image->upright()->size(), Size(30, 40));
}

// Made smaller, each new pixel is the average of the stored pixels it covers, by the part of each
// covered; premultiplied, so a transparent neighbour makes an edge see-through, not dark.
TEST_F(ImageTest, AScaledDownBitmapAveragesWhatEachPixelCovers) {
  Bitmap halves(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) halves.setRGBA(x, y, x < 2 ? kRed : kBlue);
  Bitmap two = ui::scaledDown(halves, 2, 1);
  EXPECT_EQ(two.rgba(0, 0), kRed);
  EXPECT_EQ(two.rgba(1, 0), kBlue);

  Bitmap stripes(3, 1);  // white, black, white into two: each covers one and a half
  stripes.setRGBA(0, 0, kWhite);
  stripes.setRGBA(1, 0, {0, 0, 0, 255});
  stripes.setRGBA(2, 0, kWhite);
  Bitmap pair = ui::scaledDown(stripes, 2, 1);
  EXPECT_EQ(pair.rgba(0, 0), (RGBA{170, 170, 170, 255}));
  EXPECT_EQ(pair.rgba(1, 0), (RGBA{170, 170, 170, 255}));

  Bitmap edge(2, 1);
  edge.setRGBA(1, 0, kRed);
  EXPECT_EQ(ui::scaledDown(edge, 1, 1).rgba(0, 0), (RGBA{255, 0, 0, 128}));

  EXPECT_EQ(ui::scaledDown(halves, 40, 1).width(), 4) << "nothing is enlarged";
  EXPECT_TRUE(ui::scaledDown(halves, 0, 1).empty());
  EXPECT_EQ(ui::heightAtWidth(800, 600, 140), 105);
  EXPECT_EQ(ui::heightAtWidth(700, 1, 140), 1);
}

// What a scaled-down pixel should be, worked out plainly: each premultiplied component of the
// stored pixels it covers weighed by the area of each covered, in doubles.
std::array<double, 4> plainlyScaled(const Bitmap& source, int width, int height, int x, int y) {
  const double sx = static_cast<double>(source.width()) / width, sy = static_cast<double>(source.height()) / height;
  std::array<double, 4> sum{};
  for (int k = static_cast<int>(std::floor(y * sy)); k < source.height() && k < (y + 1) * sy; ++k) {
    const double dy = std::min<double>(k + 1, (y + 1) * sy) - std::max<double>(k, y * sy);
    for (int j = static_cast<int>(std::floor(x * sx)); j < source.width() && j < (x + 1) * sx; ++j) {
      const double dx = std::min<double>(j + 1, (x + 1) * sx) - std::max<double>(j, x * sx);
      std::uint32_t p = source.row(k)[j];
      for (int lane = 0; lane < 4; ++lane) sum[static_cast<size_t>(lane)] += dx * dy * ((p >> (8 * lane)) & 0xFF);
    }
  }
  for (double& c : sum) c /= sx * sy;
  return sum;
}

// Every pixel of `scaled` within one step of the plain average, no colour above its alpha.
void expectPlainlyScaled(const Bitmap& source, const Bitmap& scaled) {
  int wrong = 0;
  for (int y = 0; y < scaled.height(); ++y)
    for (int x = 0; x < scaled.width(); ++x) {
      const auto want = plainlyScaled(source, scaled.width(), scaled.height(), x, y);
      const std::uint32_t got = scaled.row(y)[x];
      const std::uint32_t alpha = got >> 24;
      for (int lane = 0; lane < 4; ++lane) {
        const double component = (got >> (8 * lane)) & 0xFF;
        if (std::abs(component - want[static_cast<size_t>(lane)]) > 1 || component > alpha) {
          if (++wrong <= 3) ADD_FAILURE() << "pixel " << x << ", " << y << " lane " << lane << ": " << component
                                          << ", plainly " << want[static_cast<size_t>(lane)];
        }
      }
    }
  EXPECT_EQ(wrong, 0);
}

// Scaled down, a picture of noise and of translucent edges comes as the plain average of what
// each new pixel covers, at any ratio: whole, halves, a pixel over two new ones, a single row or
// column, the widest row a picture may have into one pixel; from a bitmap, and as a PNG of
// straight components is read into the box it is shown in.
TEST_F(ImageTest, AScaledPictureIsThePlainAverageOfWhatEachPixelCovers) {
  const auto noise = [](int w, int h, unsigned seed) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        seed = seed * 1103515245 + 12345;
        const unsigned r = seed >> 8;
        const auto alpha = static_cast<std::uint8_t>((x + y) % 7 == 0 ? 0 : (x * 3 + y) % 5 == 0 ? r >> 16 : 255);
        b.setRGBA(x, y, {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r >> 8),
                         static_cast<std::uint8_t>(x * 255 / w), alpha});
      }
    return b;
  };
  const struct {
    int storedWidth, storedHeight, width, height;
  } cases[] = {{37, 23, 5, 4}, {64, 64, 64, 64}, {64, 64, 32, 32}, {301, 203, 300, 200}, {100, 1, 7, 1},
               {1, 90, 1, 13}, {25, 17, 1, 1}, {ui::Bitmap::kMaxSide, 2, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.storedWidth << " x " << c.storedHeight << " to " << c.width << " x "
                                    << c.height);
    const Bitmap source = noise(c.storedWidth, c.storedHeight, static_cast<unsigned>(c.storedWidth * 31 + c.height));
    const Bitmap scaled = ui::scaledDown(source, c.width, c.height);
    ASSERT_EQ(scaled.width(), c.width);
    ASSERT_EQ(scaled.height(), c.height);
    expectPlainlyScaled(source, scaled);

    // The same as straight components, a decoder's rows: the picture read whole, then averaged.
    const std::string png = pngWritten(c.storedWidth, c.storedHeight, PngKind{}, [&](int y) {
      std::string row;
      for (int x = 0; x < c.storedWidth; ++x) {
        const RGBA p = source.rgba(x, y);
        row += std::string{static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
      }
      return row;
    });
    auto whole = ui::decodeImage(png);
    auto shown = ui::decodeImage(png, {c.width, c.height});
    ASSERT_TRUE(whole && shown);
    const Bitmap& read = shown.value->frames[0].bitmap;
    ASSERT_LE(read.width(), c.storedWidth);
    expectPlainlyScaled(whole.value->frames[0].bitmap, read);
  }

}

// A JPEG shown smaller is decoded at the fewest eighths of its size that still cover the box it
// is shown in once upright; its header alone tells its size, and how much memory the decoding
// takes.
TEST_F(ImageTest, AJpegIsDecodedNoLargerThanTheBoxItIsShownIn) {
  const std::string jpeg = Image::withBitmap(photo(1600, 1200))->jpegData(0.8);
  auto info = ui::readImageInfo(jpeg);
  ASSERT_TRUE(info);
  EXPECT_EQ(info.value->format, ui::ImageFormat::JPEG);
  EXPECT_EQ(info.value->uprightWidth(), 1600);
  const struct {
    ui::DecodeBox box;
    int width, height;
  } cases[] = {{{140, 0}, 200, 150},   {{200, 0}, 200, 150},    {{201, 0}, 400, 300}, {{500, 0}, 600, 450},
               {{900, 0}, 1000, 750},  {{0, 400}, 600, 450},    {{300, 300}, 400, 300}, {{0, 0}, 1600, 1200},
               {{4000, 0}, 1600, 1200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box.width << " x " << c.box.height);
    auto decoded = ui::decodeImage(jpeg, c.box);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value->frames[0].bitmap.width(), c.width);
    EXPECT_EQ(decoded.value->frames[0].bitmap.height(), c.height);
    EXPECT_EQ(ui::decodingBytes(*info.value, c.box), std::uint64_t(c.width) * c.height * 4 + 1600 * 4);
  }
  // Turned upright the picture is 1200 wide: a quarter is still 300.
  const std::string sideways = withExifOrientation(jpeg, 6);
  auto turned = ui::readImageInfo(sideways);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned.value->uprightWidth(), 1200);
  EXPECT_EQ(ui::decodeImage(sideways, {300, 0}).value->frames[0].bitmap.width(), 400);
  EXPECT_FALSE(ui::readImageInfo("not a picture"));
  EXPECT_FALSE(ui::readImageInfo(jpeg.substr(0, 10)));
}

// A PNG shown smaller is read row by row into the size that covers the box it is shown in:
// each pixel the average of those it covers, or (interlaced, its passes coming one after the
// other) the one nearest its middle. It keeps its size in points.
TEST_F(ImageTest, APngIsReadIntoTheSizeThatCoversTheBoxItIsShownIn) {
  // 40 × 30: red on the left half, blue on the right.
  const auto halves = [](int) {
    std::string row;
    for (int x = 0; x < 40; ++x) row += x < 20 ? std::string("\xff\0\0\xff", 4) : std::string("\0\0\xff\xff", 4);
    return row;
  };
  const struct {
    ui::DecodeBox box;
    int width, height;
  } cases[] = {{{0, 0}, 40, 30}, {{10, 0}, 10, 8}, {{0, 15}, 20, 15}, {{10, 10}, 14, 10}, {{80, 0}, 40, 30}};
  for (bool interlaced : {false, true}) {
    const std::string png = pngWritten(40, 30, PngKind{PNG_COLOR_TYPE_RGBA, 8, interlaced, {}}, halves);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (interlaced ? "interlaced " : "") << c.box.width << " x " << c.box.height);
      auto decoded = ui::decodeImage(png, c.box);
      ASSERT_TRUE(decoded) << decoded.error->debugDescription();
      EXPECT_EQ(decoded.value->width, 40);
      EXPECT_EQ(decoded.value->height, 30);
      const Bitmap& b = decoded.value->frames[0].bitmap;
      ASSERT_EQ(b.width(), c.width);
      ASSERT_EQ(b.height(), c.height);
      for (int y = 0; y < b.height(); ++y) {
        EXPECT_EQ(b.rgba(c.width / 2 - 1, y), kRed);
        EXPECT_EQ(b.rgba(c.width / 2, y), kBlue);
      }
      EXPECT_EQ(b.rgba(0, 0), kRed);
      EXPECT_EQ(b.rgba(c.width - 1, c.height - 1), kBlue);
    }
    auto shown = Image::withData(png, 2, {10, 0});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size().width, 20);
    EXPECT_NEAR(shown->size().height, 15, 1);
  }
}

// Every kind of PNG comes as the same premultiplied pixels: grey of one bit, grey with alpha,
// 16-bit colour, a palette with transparent entries.
TEST_F(ImageTest, EveryKindOfPngIsRead) {
  const struct {
    const char* name;
    PngKind kind;
    std::string row;
    RGBA first, second;
  } cases[] = {
      {"grey 1", {PNG_COLOR_TYPE_GRAY, 1, false, {}}, std::string("\x40", 1), {0, 0, 0, 255}, kWhite},
      {"grey alpha 8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}}, std::string("\x80\xff\x20\x80", 4),
       {128, 128, 128, 255}, {32, 32, 32, 128}},
      {"rgb 16", {PNG_COLOR_TYPE_RGB, 16, true, {}}, std::string("\xff\xff\0\0\x80\0\0\0\0\0\xff\xff", 12),
       {255, 0, 128, 255}, kBlue},
      {"palette", {PNG_COLOR_TYPE_PALETTE, 8, false, {kRed, {0, 255, 0, 0}}}, std::string("\0\x01", 2), kRed,
       {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = ui::decodeImage(pngWritten(2, 3, c.kind, [&](int) { return c.row; }));
    ASSERT_TRUE(decoded) << decoded.error->debugDescription();
    const Bitmap& b = decoded.value->frames[0].bitmap;
    ASSERT_EQ(b.width(), 2);
    ASSERT_EQ(b.height(), 3);
    EXPECT_TRUE(near(b.rgba(0, 2), c.first, 2));
    EXPECT_TRUE(near(b.rgba(1, 2), c.second, 2));
  }
}

// No picture is held decoded beyond its budget: a PNG of 5,000 × 5,000 (a few kilobytes) comes
// at 4,096 × 4,096, never held whole; a GIF (which comes only whole) beyond the budget is refused.
TEST_F(ImageTest, APictureIsDecodedWithinItsPixelBudget) {
  const std::string png = pngWritten(5000, 5000, PngKind{PNG_COLOR_TYPE_GRAY, 1, false, {}},
                                     [](int) { return std::string(625, '\xff'); });
  ASSERT_LT(png.size(), 100000u);
  auto decoded = ui::decodeImage(png);
  ASSERT_TRUE(decoded);
  const Bitmap& b = decoded.value->frames[0].bitmap;
  EXPECT_EQ(b.width(), 4096);
  EXPECT_EQ(b.height(), 4096);
  EXPECT_EQ(b.rgba(2048, 4095), kWhite);
  auto info = ui::readImageInfo(png);
  ASSERT_TRUE(info);
  for (const auto& [box, side] : {std::pair{ui::DecodeBox{}, 4096}, {ui::DecodeBox{200, 200}, 200}}) {
    EXPECT_LT(ui::decodingBytes(*info.value, box), std::uint64_t(side) * side * 4 + (1u << 20))
        << side << ": the new pixels and a few rows";
  }

  std::string gif = gifOfFrames({{4, 1, 0}});
  ASSERT_TRUE(ui::decodeImage(gif));
  gif.replace(6, 4, "\x88\x13\xa0\x0f");  // a screen of 5,000 × 4,000
  auto refused = ui::decodeImage(gif);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error->code, ui::kImageErrorTooLarge);
  EXPECT_FALSE(Image::withData(gif));
}

TEST_F(ImageTest, StretchableImagesKeepTheirCaps) {
  // 3 x 3: red corners, blue edges, a green centre; caps of one point.
  Bitmap b(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) b.setRGBA(x, y, (x == 1 && y == 1) ? kGreen : (x == 1 || y == 1) ? kBlue : kRed);
  for (auto mode : {ui::ImageResizingMode::Stretch, ui::ImageResizingMode::Tile}) {
    auto image = Image::withBitmap(b)->resizable(EdgeInsets(1, 1, 1, 1), mode);
    ui::GraphicsContext context(Size(10, 6), 1);
    context.drawImage(*image, Rect(0, 0, 10, 6));
    const Bitmap& out = context.bitmap();
    SCOPED_TRACE(static_cast<int>(mode));
    for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {0, 5}, {9, 5}}) EXPECT_EQ(out.rgba(x, y), kRed);
    for (auto [x, y] : {std::pair{5, 0}, {0, 3}, {9, 2}, {4, 5}}) EXPECT_EQ(out.rgba(x, y), kBlue);
    EXPECT_EQ(out.rgba(5, 3), kGreen);
  }
  // The old form: left and top caps; the right and bottom caps take the rest but one point.
  auto old = Image::withBitmap(Bitmap(20, 10))->stretchable(5, 4);
  EXPECT_EQ(old->capInsets(), EdgeInsets(4, 5, 5, 14));
  EXPECT_EQ(old->resizingMode(), ui::ImageResizingMode::Stretch);
}

TEST_F(ImageTest, DerivedImages) {
  auto red = Image::withColor({1, 0, 0, 1}, Size(4, 2), 2);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->size(), Size(4, 2));
  EXPECT_EQ(red->bitmap().width(), 8);
  EXPECT_EQ(red->pixel(7, 3), kRed);

  auto gradient = Image::gradient({{1, 0, 0, 1}, {0, 0, 1, 1}}, Size(2, 10), 1);
  EXPECT_GT(gradient->pixel(0, 0).r, 200);
  EXPECT_GT(gradient->pixel(0, 9).b, 200);

  auto cropped = Image::withBitmap(photo(10, 10))->cropped(Rect(2, 3, 4, 5));
  EXPECT_EQ(cropped->size(), Size(4, 5));
  EXPECT_EQ(Image::withBitmap(photo(10, 10))->cropped(Rect(20, 20, 4, 4)), nullptr);

  auto rotated = Image::withBitmap(photo(10, 4))->rotatedByDegrees(90);
  EXPECT_EQ(rotated->size(), Size(4, 10));

  auto scaled = red->scaledTo(Size(10, 10), 1);
  EXPECT_EQ(scaled->bitmap().width(), 10);
  EXPECT_EQ(scaled->pixel(9, 9), kRed);

  auto rounded = Image::withColor({0, 0, 1, 1}, Size(20, 20), 1)->roundedRect(8);
  EXPECT_EQ(rounded->pixel(0, 0).a, 0);
  EXPECT_EQ(rounded->pixel(10, 10), kBlue);

  // Template tint: the colour where the picture has alpha, nothing elsewhere.
  Bitmap shape(2, 1);
  shape.setRGBA(0, 0, kRed);
  auto tinted = Image::withBitmap(shape)->tinted({0, 1, 0, 1});
  EXPECT_EQ(tinted->pixel(0, 0), kGreen);
  EXPECT_EQ(tinted->pixel(1, 0).a, 0);

  // An image mask: black shows the picture, white hides it.
  Bitmap mask(2, 1);
  mask.setRGBA(0, 0, {0, 0, 0, 255});
  mask.setRGBA(1, 0, kWhite);
  auto masked = Image::withColor({1, 0, 0, 1}, Size(2, 1), 1)->masked(*Image::withBitmap(mask));
  EXPECT_EQ(masked->pixel(0, 0), kRed);
  EXPECT_EQ(masked->pixel(1, 0).a, 0);
}

TEST_F(ImageTest, NamedImagesPreferTheScaleVariantAndAreCached) {
  std::string dir = root() + "/resources";
  base::files::createDirectories(dir);
  base::files::writeAtomic(dir + "/dot.png", Image::withColor({1, 0, 0, 1}, Size(3, 3), 1)->pngData());
  base::files::writeAtomic(dir + "/dot@2x.png", Image::withColor({0, 0, 1, 1}, Size(3, 3), 2)->pngData());
  base::files::writeAtomic(dir + "/broken.png", "not a png");
  auto config = base::Sandbox::config();
  config.resourcesDir = dir;
  base::Sandbox::configure(config);

  auto dot = Image::named("dot");
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->scale(), 2);
  EXPECT_EQ(dot->size(), Size(3, 3));
  EXPECT_EQ(dot->pixel(0, 0), kBlue);
  EXPECT_EQ(Image::named("dot.png"), Image::named("dot.png"));
  EXPECT_EQ(Image::named("dot"), dot);
  EXPECT_EQ(Image::named("missing"), nullptr);
  EXPECT_EQ(Image::named("broken"), nullptr);
  EXPECT_EQ(Image::named(""), nullptr);
  // A lookup that tries another name next leaves its miss unnoted; an unreadable file is noted.
  EXPECT_EQ(Image::namedIfPresent("absent"), nullptr);
  EXPECT_EQ(Image::namedIfPresent("broken"), nullptr);
  EXPECT_EQ(Image::namedIfPresent("dot"), dot);
  EXPECT_EQ(base::missing_resources::names(), (std::vector<std::string>{"broken", "missing"}));
  base::missing_resources::forget("broken");
  base::missing_resources::forget("missing");
  // On a 1x screen the plain file is taken.
  ui::Screen::setMain(Size(320, 480), 1);
  Image::clearNamedCache();
  EXPECT_EQ(Image::named("dot")->pixel(0, 0), kRed);
}

}  // namespace
