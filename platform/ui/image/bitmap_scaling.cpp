#include "platform/ui/image/bitmap_scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// The stored pixels (and their covered parts) that make up each new pixel along one side.
struct BoxSpan {
  int first = 0;
  std::vector<double> weights;  // for first, first + 1, ...
};

std::vector<BoxSpan> boxSpans(int from, int to) {
  std::vector<BoxSpan> spans(static_cast<size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double begin = i * step, end = std::min<double>(from, (i + 1) * step);
    BoxSpan& span = spans[static_cast<size_t>(i)];
    span.first = static_cast<int>(std::floor(begin));
    for (int k = span.first; k < from && k < end; ++k) {
      span.weights.push_back(std::min<double>(k + 1, end) - std::max<double>(k, begin));
    }
  }
  return spans;
}

using ScalingSums = std::vector<std::array<double, 4>>;

// The spans of one side laid out one after another, for the loop over every stored pixel.
struct FlatSpans {
  std::vector<int> first, count;
  std::vector<double> weights;  // each span's in turn
};

FlatSpans flatSpans(const std::vector<BoxSpan>& spans) {
  FlatSpans flat;
  for (const BoxSpan& span : spans) {
    flat.first.push_back(span.first);
    flat.count.push_back(static_cast<int>(span.weights.size()));
    flat.weights.insert(flat.weights.end(), span.weights.begin(), span.weights.end());
  }
  return flat;
}

// One stored row reduced to the new width, the weights of `spans` applied (a pixel of nothing
// adds nothing).
KESTREL_PIXEL_LOOP void reduceRow(const std::uint32_t* row, const FlatSpans& spans, double weight, ScalingSums& into) {
  const double* weights = spans.weights.data();
  for (size_t x = 0; x < spans.first.size(); ++x) {
    auto& sum = into[x];
    const std::uint32_t* pixels = row + spans.first[x];
    for (int k = 0; k < spans.count[x]; ++k, ++weights) {
      const std::uint32_t p = pixels[k];
      if (p == 0) continue;
      const double w = *weights * weight;
      sum[0] += w * static_cast<double>((p >> 24) & 0xFF);
      sum[1] += w * static_cast<double>((p >> 16) & 0xFF);
      sum[2] += w * static_cast<double>((p >> 8) & 0xFF);
      sum[3] += w * static_cast<double>(p & 0xFF);
    }
  }
}

// (Sums are never negative: half up is the nearest.)
KESTREL_PIXEL_LOOP std::uint32_t channel(double value, double area, int shift) {
  const double rounded = value / area + 0.5;
  return static_cast<std::uint32_t>(rounded >= 255 ? 255 : rounded > 0 ? rounded : 0) << shift;
}

}  // namespace

int heightAtWidth(int width, int height, int newWidth) {
  if (width <= 0 || height <= 0 || newWidth <= 0) return 1;
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * newWidth / width)));
}

struct RowScaler::State {
  FlatSpans columns;
  std::vector<BoxSpan> rows;
  double area = 1;
  Bitmap* out = nullptr;
  int next = 0;  // the stored row to come
  int open = 0;  // the first new row not yet written
  ScalingSums sums[2];  // of new rows open and open + 1
};

RowScaler::RowScaler(int storedWidth, int storedHeight, Bitmap& into) : state_(std::make_unique<State>()) {
  const int width = into.width(), height = into.height();
  state_->columns = flatSpans(boxSpans(storedWidth, width));
  state_->rows = boxSpans(storedHeight, height);
  state_->area = (static_cast<double>(storedWidth) / width) * (static_cast<double>(storedHeight) / height);
  state_->out = &into;
  for (auto& sums : state_->sums) sums.assign(static_cast<size_t>(width), {0, 0, 0, 0});
}

RowScaler::~RowScaler() = default;

KESTREL_PIXEL_LOOP void RowScaler::addRow(const std::uint32_t* row) {
  State& s = *state_;
  const int y = s.next++;
  const int height = static_cast<int>(s.rows.size());
  // Nothing is enlarged, so a stored row lies in at most two new rows.
  for (int o = s.open; o < height && o <= s.open + 1; ++o) {
    const BoxSpan& span = s.rows[static_cast<size_t>(o)];
    const int k = y - span.first;
    if (k >= 0 && k < static_cast<int>(span.weights.size())) {
      reduceRow(row, s.columns, span.weights[static_cast<size_t>(k)], s.sums[o % 2]);
    }
  }
  while (s.open < height) {
    const BoxSpan& span = s.rows[static_cast<size_t>(s.open)];
    if (y != span.first + static_cast<int>(span.weights.size()) - 1) break;
    auto& sums = s.sums[s.open % 2];
    std::uint32_t* target = s.out->row(s.open);
    for (size_t x = 0; x < sums.size(); ++x) {
      const auto& sum = sums[x];
      // Averages of premultiplied pixels stay premultiplied (no component above its alpha).
      target[x] = channel(sum[0], s.area, 24) | channel(sum[1], s.area, 16) | channel(sum[2], s.area, 8) |
                  channel(sum[3], s.area, 0);
    }
    std::fill(sums.begin(), sums.end(), std::array<double, 4>{0, 0, 0, 0});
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
