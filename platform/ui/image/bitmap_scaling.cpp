#include "platform/ui/image/bitmap_scaling.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui {

namespace {

// The stored pixels that make up one new pixel along one side: `first` to `last`, the two at the
// ends covered by the parts given, those between them whole.
struct BoxSpan {
  int first = 0, last = 0;
  float firstWeight = 1, lastWeight = 1;

  // The part of stored pixel `k` (within the span) that this new pixel covers.
  float weight(int k) const { return k == first ? firstWeight : k == last ? lastWeight : 1; }
};

std::vector<BoxSpan> boxSpans(int from, int to) {
  std::vector<BoxSpan> spans(static_cast<size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double begin = i * step, end = std::min<double>(from, (i + 1) * step);
    BoxSpan& span = spans[static_cast<size_t>(i)];
    span.first = std::min(from - 1, static_cast<int>(std::floor(begin)));
    span.last = std::clamp(static_cast<int>(std::ceil(end)) - 1, span.first, from - 1);
    span.firstWeight = static_cast<float>(std::min<double>(span.first + 1, end) - begin);
    span.lastWeight = span.last > span.first ? static_cast<float>(end - span.last) : span.firstWeight;
  }
  return spans;
}

// A pixel's four components, its bytes in the order they lie in memory, as the lanes of one
// vector that the processor adds and multiplies at once.
using Bytes = std::uint8_t __attribute__((vector_size(4)));
using Products = std::uint16_t __attribute__((vector_size(8)));
using Whole = std::int32_t __attribute__((vector_size(16)));
using Lanes = float __attribute__((vector_size(16)));
// The lane of the alpha (the top byte of a pixel).
constexpr int kAlphaLane = std::endian::native == std::endian::little ? 3 : 0;

// Premultiplied: as they are, or (straight ones) each colour times the alpha and the alpha times
// 255, all in 255ths of what a premultiplied component would be. (With SSE2, every x86-64
// processor's, in a handful of instructions: this runs for every stored pixel.)
template <bool Straight>
inline __attribute__((always_inline)) Whole components(std::uint32_t p) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero);  // 16 bits a component
  if constexpr (Straight) c = _mm_mullo_epi16(c, _mm_insert_epi16(_mm_shufflelo_epi16(c, 0xFF), 255, kAlphaLane));
  const __m128i whole = _mm_unpacklo_epi16(c, zero);
  Whole lanes;
  std::memcpy(&lanes, &whole, sizeof lanes);
  return lanes;
#else
  Bytes bytes;
  std::memcpy(&bytes, &p, sizeof bytes);
  if constexpr (Straight) {
    Products times = Products{} + bytes[kAlphaLane];
    times[kAlphaLane] = 255;
    return __builtin_convertvector(__builtin_convertvector(bytes, Products) * times, Whole);
  }
  return __builtin_convertvector(bytes, Whole);
#endif
}

// One stored row reduced to the new width and added into the sums of the new row it lies in
// (one sum a new pixel), times the part of it that row covers; and into those of the next new
// row when it lies in that one too. The pixels a new pixel covers whole are summed as integers
// (at most 16,384 of at most 255 × 255 each stay below 2^31).
template <bool Straight>
KESTREL_PIXEL_LOOP void reduceRow(const std::uint32_t* row, const std::vector<BoxSpan>& columns, Lanes* sums,
                                  float weight, Lanes* nextSums, float nextWeight) {
  for (const BoxSpan& span : columns) {
    Lanes sum = __builtin_convertvector(components<Straight>(row[span.first]), Lanes) * span.firstWeight;
    if (span.last > span.first) {
      Whole whole{};
      for (int k = span.first + 1; k < span.last; ++k) whole += components<Straight>(row[k]);
      sum += __builtin_convertvector(whole, Lanes) +
             __builtin_convertvector(components<Straight>(row[span.last]), Lanes) * span.lastWeight;
    }
    *sums++ += sum * weight;
    if (nextSums) *nextSums++ += sum * nextWeight;
  }
}

// A new row's sums as premultiplied pixels, each sum divided by `divisor` and rounded half up
// (they are never negative), no colour above the alpha whatever the rounding; the sums are left
// at zero for the row after the next.
KESTREL_PIXEL_LOOP void writeRow(std::vector<Lanes>& sums, float divisor, std::uint32_t* target) {
  const Lanes scale = Lanes{} + 1 / divisor;
  for (size_t x = 0; x < sums.size(); ++x) {
    Lanes value = sums[x] * scale + 0.5f;
    sums[x] = Lanes{};
    const Lanes alpha = Lanes{} + std::min(value[kAlphaLane], 255.0f);
    value = value < alpha ? value : alpha;
    const Bytes bytes = __builtin_convertvector(__builtin_convertvector(value, Whole), Bytes);
    std::memcpy(target + x, &bytes, sizeof bytes);
  }
}

}  // namespace

int heightAtWidth(int width, int height, int newWidth) {
  if (width <= 0 || height <= 0 || newWidth <= 0) return 1;
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * newWidth / width)));
}

struct RowScaler::State {
  std::vector<BoxSpan> columns, rows;
  double area = 1;
  Bitmap* out = nullptr;
  int next = 0;  // the stored row to come
  int open = 0;  // the first new row not yet written
  std::vector<Lanes> sums[2];  // of new rows open and open + 1
};

RowScaler::RowScaler(int storedWidth, int storedHeight, Bitmap& into) : state_(std::make_unique<State>()) {
  const int width = into.width(), height = into.height();
  state_->columns = boxSpans(storedWidth, width);
  state_->rows = boxSpans(storedHeight, height);
  state_->area = (static_cast<double>(storedWidth) / width) * (static_cast<double>(storedHeight) / height);
  state_->out = &into;
  for (auto& sums : state_->sums) sums.assign(static_cast<size_t>(width), Lanes{});
}

RowScaler::~RowScaler() = default;

void RowScaler::addRow(const std::uint32_t* row) { add<false>(row); }

void RowScaler::addStraightRow(const std::uint32_t* row) { add<true>(row); }

template <bool Straight>
void RowScaler::add(const std::uint32_t* row) {
  State& s = *state_;
  const int y = s.next++;
  const int height = static_cast<int>(s.rows.size());
  // Nothing is enlarged, so a stored row lies in at most two new rows: the first not yet written
  // and the one after it.
  const auto within = [&](int o) { return o < height && y >= s.rows[static_cast<size_t>(o)].first && y <= s.rows[static_cast<size_t>(o)].last; };
  if (within(s.open)) {
    const bool next = within(s.open + 1);
    reduceRow<Straight>(row, s.columns, s.sums[s.open % 2].data(), s.rows[static_cast<size_t>(s.open)].weight(y),
                        next ? s.sums[(s.open + 1) % 2].data() : nullptr,
                        next ? s.rows[static_cast<size_t>(s.open + 1)].weight(y) : 0);
  }
  while (s.open < height && y == s.rows[static_cast<size_t>(s.open)].last) {
    writeRow(s.sums[s.open % 2], static_cast<float>(Straight ? s.area * 255 : s.area), s.out->row(s.open));
    ++s.open;
  }
}

Bitmap scaledDown(const Bitmap& source, int width, int height) {
  if (source.empty() || width < 1 || height < 1) return Bitmap();
  width = std::min(width, source.width());
  height = std::min(height, source.height());
  Bitmap out(width, height);
  RowScaler scaler(source.width(), source.height(), out);
  for (int y = 0; y < source.height(); ++y) scaler.addRow(source.row(y));
  return out;
}

}  // namespace ui
