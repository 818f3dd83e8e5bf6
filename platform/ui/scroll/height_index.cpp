#include "platform/ui/scroll/height_index.h"

namespace ui {

void HeightIndex::assign(std::vector<double> heights) {
  values_ = std::move(heights);
  size_t n = values_.size();
  tree_.assign(n + 1, 0);
  for (size_t i = 1; i <= n; ++i) {
    tree_[i] += values_[i - 1];
    size_t parent = i + (i & (~i + 1));
    if (parent <= n) tree_[parent] += tree_[i];
  }
  topBit_ = 1;
  while (topBit_ * 2 <= n) topBit_ *= 2;
  if (n == 0) topBit_ = 0;
  total_ = prefix(n);
}

void HeightIndex::set(size_t i, double height) {
  double delta = height - values_[i];
  if (delta == 0) return;
  values_[i] = height;
  for (size_t k = i + 1; k < tree_.size(); k += k & (~k + 1)) tree_[k] += delta;
  total_ = prefix(values_.size());
}

double HeightIndex::prefix(size_t n) const {
  double sum = 0;
  for (size_t k = n; k > 0; k -= k & (~k + 1)) sum += tree_[k];
  return sum;
}

size_t HeightIndex::find(double y, double* top) const {
  if (y < 0) {
    if (top) *top = 0;
    return 0;
  }
  // The largest count of rows whose total stays at or below y: the next row holds y.
  // The nodes taken are the ones prefix(pos) adds, smallest first: kept so that the top
  // comes out as the very same sum.
  size_t pos = 0;
  double rest = y;
  double taken[64];
  int count = 0;
  for (size_t bit = topBit_; bit > 0; bit >>= 1) {
    size_t next = pos + bit;
    if (next < tree_.size() && tree_[next] <= rest) {
      pos = next;
      rest -= tree_[next];
      taken[count++] = tree_[next];
    }
  }
  if (top) {
    double sum = 0;
    while (count > 0) sum += taken[--count];
    *top = sum;
  }
  return pos;  // rows [0, pos) end at or before y
}

}  // namespace ui
