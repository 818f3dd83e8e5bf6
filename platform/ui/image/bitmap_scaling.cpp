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

using Sums = std::vector<std::array<double, 4>>;

// One stored row reduced to the new width, the weights of `spans` applied.
void reduceRow(const std::uint32_t* row, const std::vector<BoxSpan>& spans, double weight, Sums& into) {
  for (size_t x = 0; x < spans.size(); ++x) {
    const BoxSpan& span = spans[x];
    auto& sum = into[x];
    for (size_t k = 0; k < span.weights.size(); ++k) {
      const std::uint32_t p = row[span.first + static_cast<int>(k)];
      const double w = span.weights[k] * weight;
      sum[0] += w * static_cast<double>((p >> 24) & 0xFF);
      sum[1] += w * static_cast<double>((p >> 16) & 0xFF);
      sum[2] += w * static_cast<double>((p >> 8) & 0xFF);
      sum[3] += w * static_cast<double>(p & 0xFF);
    }
  }
}

std::uint32_t channel(double value, double area, int shift) {
  const long rounded = std::lround(value / area);
  return static_cast<std::uint32_t>(std::clamp(rounded, 0L, 255L)) << shift;
}

}  // namespace

int heightAtWidth(int width, int height, int newWidth) {
  if (width <= 0 || height <= 0 || newWidth <= 0) return 1;
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * newWidth / width)));
}

Bitmap scaledDown(const Bitmap& source, int width, int height) {
  if (source.empty() || width < 1 || height < 1) return Bitmap();
  width = std::min(width, source.width());
  height = std::min(height, source.height());
  Bitmap out(width, height);
  const auto columns = boxSpans(source.width(), width);
  const auto rows = boxSpans(source.height(), height);
  const double area = (static_cast<double>(source.width()) / width) * (static_cast<double>(source.height()) / height);
  Sums sums(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), std::array<double, 4>{0, 0, 0, 0});
    const BoxSpan& span = rows[static_cast<size_t>(y)];
    for (size_t k = 0; k < span.weights.size(); ++k) {
      reduceRow(source.row(span.first + static_cast<int>(k)), columns, span.weights[k], sums);
    }
    std::uint32_t* target = out.row(y);
    for (int x = 0; x < width; ++x) {
      const auto& sum = sums[static_cast<size_t>(x)];
      // Averages of premultiplied pixels stay premultiplied (no component above its alpha).
      target[x] = channel(sum[0], area, 24) | channel(sum[1], area, 16) | channel(sum[2], area, 8) | channel(sum[3], area, 0);
    }
  }
  return out;
}

}  // namespace ui
