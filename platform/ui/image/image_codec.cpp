#include "platform/ui/image/image_codec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "platform/ui/image/bitmap_scaling.h"

namespace ui {

namespace {

base::Error imageError(int code, const std::string& description) {
  return base::Error(kImageErrorDomain, code, description);
}

template <class T>
base::Result<T> failure(int code, const std::string& description) {
  return base::Result<T>::failure(imageError(code, description));
}

// Whether a picture of that size may be held decoded.
bool codecWithinBudget(std::int64_t width, std::int64_t height) {
  return Bitmap::sizeAllowed(width, height) && width * height <= kMaxDecodedPixels;
}

// The size a picture `width` × `height` is decoded at when it may take any size: no smaller than
// covers `box`, within the budget, never larger than stored.
std::pair<int, int> codecCoveringSize(int width, int height, DecodeBox box) {
  const double w = width, h = height;
  double scale = 1;
  if (box.width > 0 || box.height > 0) scale = std::min(1.0, std::max(box.width / w, box.height / h));
  if (w * h * scale * scale > static_cast<double>(kMaxDecodedPixels)) {
    scale = std::sqrt(static_cast<double>(kMaxDecodedPixels) / (w * h));
    const auto side = [&](double stored) { return std::max(1, static_cast<int>(stored * scale + 1e-6)); };
    return {side(w), side(h)};
  }
  const auto side = [&](double stored) {
    return std::clamp(static_cast<int>(std::ceil(stored * scale - 1e-9)), 1, static_cast<int>(stored));
  };
  return {side(w), side(h)};
}

// ---- EXIF orientation -------------------------------------------------------------------

int readExifOrientation(const unsigned char* data, size_t size) {
  // "Exif\0\0" then a TIFF header.
  if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
  const unsigned char* tiff = data + 6;
  size_t n = size - 6;
  bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  auto u16 = [&](size_t at) -> unsigned {
    if (at + 2 > n) return 0;
    return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
  };
  auto u32 = [&](size_t at) -> size_t {
    if (at + 4 > n) return 0;
    return little ? size_t(tiff[at]) | (size_t(tiff[at + 1]) << 8) | (size_t(tiff[at + 2]) << 16) |
                        (size_t(tiff[at + 3]) << 24)
                  : (size_t(tiff[at]) << 24) | (size_t(tiff[at + 1]) << 16) | (size_t(tiff[at + 2]) << 8) |
                        size_t(tiff[at + 3]);
  };
  size_t ifd = u32(4);
  if (ifd == 0 || ifd + 2 > n) return 1;
  unsigned count = u16(ifd);
  for (unsigned i = 0; i < count; ++i) {
    size_t entry = ifd + 2 + size_t(i) * 12;
    if (entry + 12 > n) break;
    if (u16(entry) == 0x0112) return static_cast<int>(u16(entry + 8));
  }
  return 1;
}

// ---- PNG --------------------------------------------------------------------------------

// The decoder's state lives outside the function that calls setjmp, so that a longjmp
// leaves nothing of it in an indeterminate state.
struct PngDecodeState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string_view source;
  std::string problem;
  int width = 0, height = 0;
  Bitmap bitmap;
  std::vector<std::uint32_t> row;  // straight 0xAARRGGBB pixels, as libpng gives them
  std::unique_ptr<RowScaler> scaler;
  std::vector<int> shownRow, shownColumn;  // of an interlaced picture: where a stored pixel goes, or -1

  ~PngDecodeState() { png_destroy_read_struct(&png, &info, nullptr); }
};

void pngRead(png_structp png, png_bytep out, size_t length) {
  auto* s = static_cast<PngDecodeState*>(png_get_io_ptr(png));
  if (length > s->source.size()) png_error(png, "the data ends early");
  std::memcpy(out, s->source.data(), length);
  s->source.remove_prefix(length);
}

void pngError(png_structp png, png_const_charp message) {
  static_cast<PngDecodeState*>(png_get_error_ptr(png))->problem = message;
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Each kept stored row or column, the place it goes in a picture `shown` long; the others -1.
// The stored pixel nearest the middle of each new one is kept.
std::vector<int> pngSampling(int stored, int shown) {
  std::vector<int> place(static_cast<size_t>(stored), -1);
  for (int i = 0; i < shown; ++i) {
    const int from = std::min(stored - 1, static_cast<int>((i + 0.5) * stored / shown));
    place[static_cast<size_t>(from)] = i;
  }
  return place;
}

// Straight pixels premultiplied (opaque and clear ones, most of most pictures, need no multiplying).
KESTREL_PIXEL_LOOP void pngPremultiply(const std::uint32_t* p, int count, std::uint32_t* out) {
  for (int x = 0; x < count; ++x) {
    const std::uint32_t a = p[x] >> 24;
    if (a == 0xFF) {
      out[x] = p[x];
    } else {
      out[x] = a == 0 ? 0 : Bitmap::premultiply({static_cast<std::uint8_t>(p[x] >> 16), static_cast<std::uint8_t>(p[x] >> 8),
                                                 static_cast<std::uint8_t>(p[x]), static_cast<std::uint8_t>(a)});
    }
  }
}

bool runPngDecode(PngDecodeState& s, DecodeBox box) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_read_fn(s.png, &s, pngRead);
  // Each chunk's CRC already checks its bytes; the stream's own checksum over all of them again
  // would cost a tenth of reading a large picture.
  png_set_option(s.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(s.png, s.info);
  s.width = static_cast<int>(std::min<png_uint_32>(png_get_image_width(s.png, s.info), INT32_MAX));
  s.height = static_cast<int>(std::min<png_uint_32>(png_get_image_height(s.png, s.info), INT32_MAX));
  if (!Bitmap::sizeAllowed(s.width, s.height)) {
    s.problem = "too large";
    return false;
  }
  // A picture with neither an alpha channel nor a transparent colour comes all opaque, its
  // pixels premultiplied as they are.
  const bool opaque = !(png_get_color_type(s.png, s.info) & PNG_COLOR_MASK_ALPHA) &&
                      !png_get_valid(s.png, s.info, PNG_INFO_tRNS);
  // Any kind of PNG comes as 8-bit pixels 0xAARRGGBB in the machine's byte order (the bitmap's)
  // with straight alpha, in the screen's gamma.
  png_set_expand(s.png);
  png_set_scale_16(s.png);
  png_set_gray_to_rgb(s.png);
  if constexpr (std::endian::native == std::endian::little) {
    png_set_bgr(s.png);
    png_set_add_alpha(s.png, 0xFF, PNG_FILLER_AFTER);
  } else {
    png_set_add_alpha(s.png, 0xFF, PNG_FILLER_BEFORE);
    png_set_swap_alpha(s.png);
  }
  png_set_alpha_mode(s.png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  png_read_update_info(s.png, s.info);
  if (png_get_rowbytes(s.png, s.info) != static_cast<size_t>(s.width) * 4) png_error(s.png, "unexpected row layout");
  const auto [width, height] = codecCoveringSize(s.width, s.height, box);
  s.bitmap = Bitmap(width, height);
  s.row.resize(static_cast<size_t>(s.width));
  png_bytep row = reinterpret_cast<png_bytep>(s.row.data());
  const bool whole = width == s.width && height == s.height;
  if (png_get_interlace_type(s.png, s.info) == PNG_INTERLACE_NONE) {
    if (!whole) s.scaler = std::make_unique<RowScaler>(s.width, s.height, s.bitmap);
    for (int y = 0; y < s.height; ++y) {
      png_read_row(s.png, row, nullptr);
      if (whole && opaque) {
        std::memcpy(s.bitmap.row(y), s.row.data(), s.row.size() * sizeof s.row[0]);
      } else if (whole) {
        pngPremultiply(s.row.data(), s.width, s.bitmap.row(y));
      } else if (opaque) {
        s.scaler->addRow(s.row.data());
      } else {
        s.scaler->addStraightRow(s.row.data());
      }
    }
  } else {
    // The seven passes come one after the other, each a sparse part of the picture: the pixel
    // nearest the middle of each new one is kept as it comes.
    s.shownRow = pngSampling(s.height, height);
    s.shownColumn = pngSampling(s.width, width);
    for (int pass = 0; pass < 7; ++pass) {
      const int rows = static_cast<int>(PNG_PASS_ROWS(s.height, pass));
      const int columns = static_cast<int>(PNG_PASS_COLS(s.width, pass));
      if (rows == 0 || columns == 0) continue;  // libpng skips an empty pass
      for (int r = 0; r < rows; ++r) {
        png_read_row(s.png, row, nullptr);
        const int shownY = s.shownRow[PNG_ROW_FROM_PASS_ROW(r, pass)];
        if (shownY < 0) continue;
        std::uint32_t* target = s.bitmap.row(shownY);
        for (int c = 0; c < columns; ++c) {
          const int shownX = s.shownColumn[PNG_COL_FROM_PASS_COL(c, pass)];
          if (shownX >= 0) pngPremultiply(s.row.data() + c, 1, target + shownX);
        }
      }
    }
  }
  return true;
}

base::Result<DecodedImage> decodePNG(std::string_view data, DecodeBox box) {
  auto s = std::make_unique<PngDecodeState>();
  s->source = data;
  s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s.get(), pngError, pngWarning);
  if (s->png) s->info = png_create_info_struct(s->png);
  if (!s->info) return failure<DecodedImage>(kImageErrorCorrupt, "Unreadable PNG data: out of memory");
  if (!runPngDecode(*s, box)) {
    if (s->problem == "too large") return failure<DecodedImage>(kImageErrorTooLarge, "The PNG picture is too large");
    return failure<DecodedImage>(kImageErrorCorrupt, "Unreadable PNG data: " + s->problem);
  }
  DecodedImage result;
  result.format = ImageFormat::PNG;
  result.width = s->width;
  result.height = s->height;
  result.frames.push_back(DecodedFrame{std::move(s->bitmap), 0});
  return base::Result<DecodedImage>::success(std::move(result));
}

// ---- JPEG -------------------------------------------------------------------------------

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

void jpegSilence(j_common_ptr, int) {}

// A coder's state with errors that jump back instead of exiting and no warnings printed.
template <class State>
std::unique_ptr<State> newJpegState() {
  auto s = std::make_unique<State>();
  std::memset(&s->cinfo, 0, sizeof s->cinfo);
  s->cinfo.err = jpeg_std_error(&s->error.base);
  s->error.base.error_exit = jpegErrorExit;
  s->error.base.emit_message = jpegSilence;
  return s;
}

// The decoder's state lives outside the function that calls setjmp, so that a longjmp
// leaves nothing of it in an indeterminate state.
struct JpegDecodeState {
  jpeg_decompress_struct cinfo;
  JpegErrorManager error;
  Bitmap bitmap;
  int exif = 1;
  std::vector<std::uint8_t> row;
};

// The eighths (1 to 8) of its stored size a JPEG `width` × `height` (upright) is decoded at: the
// fewest that cover `box`, fewer while the picture is larger than the budget; 0 when even an
// eighth is.
int jpegEighths(int width, int height, DecodeBox box) {
  const auto scaled = [](std::int64_t side, int eighths) { return (side * eighths + 7) / 8; };
  int eighths = 8;
  if (box.width > 0 || box.height > 0) {
    eighths = 1;
    while (eighths < 8 && (scaled(width, eighths) < box.width || scaled(height, eighths) < box.height)) ++eighths;
  }
  while (eighths > 0 && scaled(width, eighths) * scaled(height, eighths) > kMaxDecodedPixels) --eighths;
  return eighths;
}

// Reads the header and the EXIF orientation (the size refused when too large); false on bad data.
bool readJpegHeader(JpegDecodeState& s, std::string_view data) {
  jpeg_create_decompress(&s.cinfo);
  jpeg_mem_src(&s.cinfo, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  jpeg_save_markers(&s.cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&s.cinfo, TRUE);
  for (jpeg_saved_marker_ptr m = s.cinfo.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1) s.exif = readExifOrientation(m->data, m->data_length);
  }
  return Bitmap::sizeAllowed(s.cinfo.image_width, s.cinfo.image_height);
}

bool runJpegInfo(JpegDecodeState& s, std::string_view data, std::string& problem) {
  if (setjmp(s.error.jump)) {
    problem = s.error.message;
    return false;
  }
  if (!readJpegHeader(s, data)) {
    problem = "too large";
    return false;
  }
  return true;
}

bool runJpegDecode(JpegDecodeState& s, std::string_view data, DecodeBox box, std::string& problem) {
  if (setjmp(s.error.jump)) {
    problem = s.error.message;
    return false;
  }
  if (!readJpegHeader(s, data)) {
    problem = "too large";
    return false;
  }
  const bool sideways = isSideways(orientationFromExif(s.exif));
  const int width = static_cast<int>(s.cinfo.image_width), height = static_cast<int>(s.cinfo.image_height);
  const int eighths = jpegEighths(sideways ? height : width, sideways ? width : height, box);
  if (eighths == 0) {
    problem = "too large";
    return false;
  }
  s.cinfo.scale_num = static_cast<unsigned>(eighths);
  s.cinfo.scale_denom = 8;
  s.cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&s.cinfo);
  s.bitmap = Bitmap(static_cast<int>(s.cinfo.output_width), static_cast<int>(s.cinfo.output_height));
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(s.bitmap.row(static_cast<int>(s.cinfo.output_scanline)));
    jpeg_read_scanlines(&s.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&s.cinfo);
  return true;
}

base::Result<DecodedImage> decodeJPEG(std::string_view data, DecodeBox box) {
  auto s = newJpegState<JpegDecodeState>();
  std::string problem;
  bool ok = runJpegDecode(*s, data, box, problem);
  jpeg_destroy_decompress(&s->cinfo);
  if (!ok) {
    if (problem == "too large") return failure<DecodedImage>(kImageErrorTooLarge, "The JPEG picture is too large");
    return failure<DecodedImage>(kImageErrorCorrupt, "Unreadable JPEG data: " + problem);
  }
  // libjpeg fills a short file's missing rows with grey; the picture is still shown.
  DecodedImage result;
  result.format = ImageFormat::JPEG;
  result.width = static_cast<int>(s->cinfo.image_width);
  result.height = static_cast<int>(s->cinfo.image_height);
  result.orientation = orientationFromExif(s->exif);
  result.frames.push_back(DecodedFrame{std::move(s->bitmap), 0});
  return base::Result<DecodedImage>::success(std::move(result));
}

struct JpegEncodeState {
  jpeg_compress_struct cinfo;
  JpegErrorManager error;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

bool runJpegEncode(JpegEncodeState& s, const Bitmap& bitmap, int quality, std::string& problem) {
  if (setjmp(s.error.jump)) {
    problem = s.error.message;
    return false;
  }
  jpeg_create_compress(&s.cinfo);
  jpeg_mem_dest(&s.cinfo, &s.buffer, &s.size);
  s.cinfo.image_width = static_cast<JDIMENSION>(bitmap.width());
  s.cinfo.image_height = static_cast<JDIMENSION>(bitmap.height());
  s.cinfo.input_components = 4;
  s.cinfo.in_color_space = JCS_EXT_BGRX;  // premultiplied pixels read as over black
  jpeg_set_defaults(&s.cinfo);
  jpeg_set_quality(&s.cinfo, quality, TRUE);
  jpeg_start_compress(&s.cinfo, TRUE);
  while (s.cinfo.next_scanline < s.cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(
        reinterpret_cast<const unsigned char*>(bitmap.row(static_cast<int>(s.cinfo.next_scanline))));
    jpeg_write_scanlines(&s.cinfo, &row, 1);
  }
  jpeg_finish_compress(&s.cinfo);
  return true;
}

// ---- GIF --------------------------------------------------------------------------------

int gifRead(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<std::string_view*>(gif->UserData);
  size_t n = std::min<size_t>(static_cast<size_t>(std::max(length, 0)), source->size());
  std::memcpy(out, source->data(), n);
  source->remove_prefix(n);
  return static_cast<int>(n);
}

// What giflib may read of a GIF stream, judged from its block structure before giflib keeps a
// byte of it (giflib keeps a byte per pixel of every frame at the size its descriptor declares,
// whatever the picture's own size). A frame beyond a picture's limits refuses the picture. One
// frame is a still picture; the frames of an animation are kept while they fit
// kMaxAnimationBytes together (each its decoded canvas and giflib's bytes of it), and the
// stream is cut before the first that does not (`cut`); an animation whose first frame alone
// does not fit is refused. A stream that ends or breaks early is left for giflib to judge.
struct GifReading {
  bool allowed = true;
  size_t cut = std::string_view::npos;
};

GifReading gifReading(std::string_view data) {
  auto byte = [&](size_t at) { return at < data.size() ? static_cast<unsigned char>(data[at]) : 0u; };
  auto word = [&](size_t at) { return byte(at) | (byte(at + 1) << 8); };
  // The bytes of a table whose flags byte declares one (bit 7, size in bits 0-2).
  auto table = [&](unsigned flags) -> size_t { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0; };
  // Skips data sub-blocks up to and with the empty one.
  auto subBlocks = [&](size_t at) {
    while (at < data.size() && byte(at) != 0) at += byte(at) + 1;
    return at + 1;
  };
  const std::uint64_t canvasBytes = std::uint64_t{word(6)} * word(8) * 4;
  std::uint64_t bytes = 0;
  int frames = 0, kept = 0;
  GifReading reading;
  size_t at = 13 + table(byte(10));
  while (at < data.size() && !(reading.cut != std::string_view::npos && frames > 1)) {
    switch (byte(at)) {
      case 0x21:  // extension: label, sub-blocks (giflib reads past an empty first one to the next end)
        at = byte(at + 2) == 0 ? subBlocks(at + 3) : subBlocks(at + 2);
        break;
      case 0x2C: {  // image descriptor, local table, code size, sub-blocks
        const std::int64_t width = word(at + 5), height = word(at + 7);
        if (width > 0 && height > 0 && !codecWithinBudget(width, height)) return {false};
        ++frames;
        bytes += canvasBytes + static_cast<std::uint64_t>(width * height);
        if (bytes <= kMaxAnimationBytes) {
          ++kept;
        } else if (reading.cut == std::string_view::npos) {
          reading.cut = at;
        }
        at = subBlocks(at + 10 + table(byte(at + 9)) + 1);
        break;
      }
      default:  // the trailer, or what giflib refuses
        at = data.size();
        break;
    }
  }
  if (frames <= 1) reading.cut = std::string_view::npos;  // a still picture
  if (reading.cut != std::string_view::npos && kept == 0) reading.allowed = false;
  return reading;
}

base::Result<DecodedImage> decodeGIF(std::string_view data) {
  const GifReading reading = gifReading(data);
  if (!reading.allowed) return failure<DecodedImage>(kImageErrorTooLarge, "The GIF picture is too large");
  // The frames that fit, then the trailer.
  std::string cut;
  if (reading.cut != std::string_view::npos) cut = std::string(data.substr(0, reading.cut)) + '\x3B';
  std::string_view source = reading.cut != std::string_view::npos ? std::string_view(cut) : data;
  int error = 0;
  GifFileType* gif = DGifOpen(&source, gifRead, &error);
  if (!gif) return failure<DecodedImage>(kImageErrorCorrupt, "Unreadable GIF data");
  struct Closer {
    GifFileType* g;
    ~Closer() {
      int e = 0;
      DGifCloseFile(g, &e);
    }
  } closer{gif};
  if (!codecWithinBudget(gif->SWidth, gif->SHeight)) {
    return failure<DecodedImage>(kImageErrorTooLarge, "The GIF picture is too large");
  }
  // A damaged tail still leaves the frames read before it.
  if (DGifSlurp(gif) != GIF_OK && gif->ImageCount == 0) {
    return failure<DecodedImage>(kImageErrorCorrupt, "Unreadable GIF data");
  }
  const int width = gif->SWidth, height = gif->SHeight;
  const std::uint64_t canvasBytes = static_cast<std::uint64_t>(width) * height * 4;
  DecodedImage result;
  result.format = ImageFormat::GIF;
  result.width = width;
  result.height = height;
  Bitmap canvas(width, height);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& frame = gif->SavedImages[i];
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif, i, &control);
    const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    if (!map || !frame.RasterBits) continue;
    Bitmap before = control.DisposalMode == DISPOSE_PREVIOUS ? canvas : Bitmap();
    const GifImageDesc& d = frame.ImageDesc;
    // What lies outside the picture is never shown.
    const int shownWidth = std::clamp(width - d.Left, 0, d.Width);
    const int shownHeight = std::clamp(height - d.Top, 0, d.Height);
    for (int y = 0; y < shownHeight; ++y) {
      for (int x = 0; x < shownWidth; ++x) {
        int index = frame.RasterBits[static_cast<size_t>(y) * d.Width + x];
        if (index == control.TransparentColor || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        canvas.setRGBA(d.Left + x, d.Top + y, {c.Red, c.Green, c.Blue, 255});
      }
    }
    // Browsers show frames with no or a tiny delay at 0.1 s; so does this.
    double delay = control.DelayTime <= 1 ? 0.1 : control.DelayTime / 100.0;
    // An animation's frames together stay within their budget, whatever giflib made of the stream.
    if (!result.frames.empty() && (result.frames.size() + 1) * canvasBytes > kMaxAnimationBytes) break;
    // The last frame takes the canvas itself (a still picture's whole, never copied).
    if (i + 1 == gif->ImageCount) {
      result.frames.push_back(DecodedFrame{std::move(canvas), delay});
      break;
    }
    result.frames.push_back(DecodedFrame{canvas, delay});
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = 0; y < shownHeight; ++y)
        for (int x = 0; x < shownWidth; ++x) canvas.setPixel(d.Left + x, d.Top + y, 0);
    } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
      canvas = std::move(before);
    }
  }
  if (result.frames.empty()) return failure<DecodedImage>(kImageErrorCorrupt, "The GIF data holds no frame");
  return base::Result<DecodedImage>::success(std::move(result));
}

}  // namespace

ImageOrientation orientationFromExif(int tag) {
  switch (tag) {
    case 2: return ImageOrientation::UpMirrored;
    case 3: return ImageOrientation::Down;
    case 4: return ImageOrientation::DownMirrored;
    case 5: return ImageOrientation::LeftMirrored;
    case 6: return ImageOrientation::Right;
    case 7: return ImageOrientation::RightMirrored;
    case 8: return ImageOrientation::Left;
    default: return ImageOrientation::Up;
  }
}

Bitmap applyOrientation(const Bitmap& stored, ImageOrientation orientation) {
  if (orientation == ImageOrientation::Up || stored.empty()) return stored;
  const int w = stored.width(), h = stored.height();
  const bool sideways = isSideways(orientation);
  Bitmap out(sideways ? h : w, sideways ? w : h);
  for (int y = 0; y < out.height(); ++y) {
    std::uint32_t* row = out.row(y);
    for (int x = 0; x < out.width(); ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case ImageOrientation::Up: break;
        case ImageOrientation::Down: sx = w - 1 - x; sy = h - 1 - y; break;
        case ImageOrientation::Left: sx = w - 1 - y; sy = x; break;
        case ImageOrientation::Right: sx = y; sy = h - 1 - x; break;
        case ImageOrientation::UpMirrored: sx = w - 1 - x; break;
        case ImageOrientation::DownMirrored: sy = h - 1 - y; break;
        case ImageOrientation::LeftMirrored: sx = y; sy = x; break;
        case ImageOrientation::RightMirrored: sx = w - 1 - y; sy = h - 1 - x; break;
      }
      row[x] = stored.row(sy)[sx];
    }
  }
  return out;
}

std::optional<ImageFormat> sniffImageFormat(std::string_view data) {
  if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::PNG;
  if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
      static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF)
    return ImageFormat::JPEG;
  if (data.size() >= 6 && (data.substr(0, 6) == "GIF87a" || data.substr(0, 6) == "GIF89a")) return ImageFormat::GIF;
  return std::nullopt;
}

base::Result<DecodedImage> decodeImage(std::string_view data) { return decodeImage(data, DecodeBox{}); }

base::Result<DecodedImage> decodeImage(std::string_view data, DecodeBox shownIn) {
  auto format = sniffImageFormat(data);
  if (!format) return failure<DecodedImage>(kImageErrorUnknownFormat, "The data is not a PNG, JPEG or GIF picture");
  switch (*format) {
    case ImageFormat::PNG: return decodePNG(data, shownIn);
    case ImageFormat::JPEG: return decodeJPEG(data, shownIn);
    case ImageFormat::GIF: return decodeGIF(data);
  }
  return failure<DecodedImage>(kImageErrorUnknownFormat, "Unknown picture format");
}

base::Result<ImageInfo> readImageInfo(std::string_view data) {
  auto format = sniffImageFormat(data);
  if (!format) return failure<ImageInfo>(kImageErrorUnknownFormat, "The data is not a PNG, JPEG or GIF picture");
  ImageInfo info;
  info.format = *format;
  switch (*format) {
    case ImageFormat::PNG: {
      png_image image;
      std::memset(&image, 0, sizeof image);
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        return failure<ImageInfo>(kImageErrorCorrupt, std::string("Unreadable PNG data: ") + image.message);
      }
      png_image_free(&image);
      if (!Bitmap::sizeAllowed(image.width, image.height)) {
        return failure<ImageInfo>(kImageErrorTooLarge, "The PNG picture is too large");
      }
      info.width = static_cast<int>(image.width);
      info.height = static_cast<int>(image.height);
      break;
    }
    case ImageFormat::JPEG: {
      auto s = newJpegState<JpegDecodeState>();
      std::string problem;
      bool ok = runJpegInfo(*s, data, problem);
      jpeg_destroy_decompress(&s->cinfo);
      if (!ok) {
        if (problem == "too large") return failure<ImageInfo>(kImageErrorTooLarge, "The JPEG picture is too large");
        return failure<ImageInfo>(kImageErrorCorrupt, "Unreadable JPEG data: " + problem);
      }
      info.width = static_cast<int>(s->cinfo.image_width);
      info.height = static_cast<int>(s->cinfo.image_height);
      info.orientation = orientationFromExif(s->exif);
      break;
    }
    case ImageFormat::GIF: {
      std::string_view source = data;
      int error = 0;
      GifFileType* gif = DGifOpen(&source, gifRead, &error);
      if (!gif) return failure<ImageInfo>(kImageErrorCorrupt, "Unreadable GIF data");
      info.width = gif->SWidth;
      info.height = gif->SHeight;
      DGifCloseFile(gif, &error);
      if (!Bitmap::sizeAllowed(info.width, info.height)) {
        return failure<ImageInfo>(kImageErrorTooLarge, "The GIF picture is too large");
      }
      break;
    }
  }
  return base::Result<ImageInfo>::success(info);
}

std::uint64_t decodingBytes(const ImageInfo& info, DecodeBox shownIn) {
  const auto pixels = [](std::uint64_t w, std::uint64_t h) { return w * h * 4; };
  const std::uint64_t w = static_cast<std::uint64_t>(std::max(info.width, 0));
  const std::uint64_t h = static_cast<std::uint64_t>(std::max(info.height, 0));
  switch (info.format) {
    case ImageFormat::PNG: {
      // The new pixels; a stored row as libpng reads it (twice, up to 16 bits a component) and
      // as it gives it; two rows of sums.
      const auto [width, height] = codecCoveringSize(info.width, info.height, shownIn);
      return pixels(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)) + w * 20 +
             static_cast<std::uint64_t>(width) * 64;
    }
    case ImageFormat::JPEG: {
      const bool sideways = isSideways(info.orientation);
      const std::uint64_t e = static_cast<std::uint64_t>(
          std::max(jpegEighths(sideways ? info.height : info.width, sideways ? info.width : info.height, shownIn), 1));
      return pixels((w * e + 7) / 8, (h * e + 7) / 8) + w * 4;
    }
    case ImageFormat::GIF: break;
  }
  // A still picture and giflib's byte a pixel of it, or an animation within its budget.
  return std::max(pixels(w, h) + w * h, kMaxAnimationBytes);
}

base::Result<std::string> encodePNG(const Bitmap& bitmap) {
  if (bitmap.empty()) return failure<std::string>(kImageErrorEncoding, "Nothing to encode");
  std::vector<std::uint8_t> straight(static_cast<size_t>(bitmap.width()) * bitmap.height() * 4);
  std::uint8_t* p = straight.data();
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x, p += 4) {
      RGBA c = Bitmap::unpremultiply(bitmap.row(y)[x]);
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width());
  image.height = static_cast<png_uint_32>(bitmap.height());
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, straight.data(), 0, nullptr)) {
    return failure<std::string>(kImageErrorEncoding, std::string("PNG encoding failed: ") + image.message);
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, straight.data(), 0, nullptr)) {
    return failure<std::string>(kImageErrorEncoding, std::string("PNG encoding failed: ") + image.message);
  }
  out.resize(size);
  return base::Result<std::string>::success(std::move(out));
}

base::Result<std::string> encodeJPEG(const Bitmap& bitmap, double quality) {
  if (bitmap.empty()) return failure<std::string>(kImageErrorEncoding, "Nothing to encode");
  if (!(quality >= 0)) quality = 0;  // NaN too
  quality = std::min(quality, 1.0);
  // libjpeg's scale starts at 1.
  int q = std::max(1, static_cast<int>(std::lround(quality * 100)));
  auto s = newJpegState<JpegEncodeState>();
  std::string problem;
  bool ok = runJpegEncode(*s, bitmap, q, problem);
  jpeg_destroy_compress(&s->cinfo);
  std::string out;
  if (ok && s->buffer) out.assign(reinterpret_cast<const char*>(s->buffer), s->size);
  std::free(s->buffer);
  if (!ok) return failure<std::string>(kImageErrorEncoding, "JPEG encoding failed: " + problem);
  return base::Result<std::string>::success(std::move(out));
}

}  // namespace ui
