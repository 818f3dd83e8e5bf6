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
}

void HeightIndex::set(size_t i, double height) {
  double delta = height - values_[i];
  if (delta == 0) return;
  values_[i] = height;
  for (size_t k = i + 1; k < tree_.size(); k += k & (~k + 1)) tree_[k] += delta;
}

double HeightIndex::prefix(size_t n) const {
  double sum = 0;
  for (size_t k = n; k > 0; k -= k & (~k + 1)) sum += tree_[k];
  return sum;
}

size_t HeightIndex::find(double y) const {
  if (y < 0) return 0;
  // The largest count of rows whose total stays at or below y: the next row holds y.
  size_t pos = 0;
  double rest = y;
  for (size_t bit = topBit_; bit > 0; bit >>= 1) {
    size_t next = pos + bit;
    if (next < tree_.size() && tree_[next] <= rest) {
      pos = next;
      rest -= tree_[next];
    }
  }
  return pos;  // rows [0, pos) end at or before y
}

}  // namespace ui
