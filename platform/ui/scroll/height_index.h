#pragma once
// Heights of a run of rows with their running sums, so that the position of a row and the
// row at a position are found in logarithmic time even for 100,000 rows whose heights are
// measured as they come on screen (a Fenwick tree).
#include <cstddef>
#include <vector>

namespace ui {

class HeightIndex {
 public:
  HeightIndex() = default;
  explicit HeightIndex(std::vector<double> heights) { assign(std::move(heights)); }

  void assign(std::vector<double> heights);
  size_t size() const { return values_.size(); }
  double at(size_t i) const { return values_[i]; }
  void set(size_t i, double height);
  // Sum of the first n heights (the top of row n).
  double prefix(size_t n) const;
  double total() const { return total_; }
  // The row whose span [top, top + height) holds y (rows of zero height are skipped);
  // size() when y is at or beyond the end, 0 when y is negative. With `top`, also that
  // row's top (what prefix() of the row gives).
  size_t find(double y, double* top = nullptr) const;

 private:
  std::vector<double> values_;
  std::vector<double> tree_;  // 1-based
  size_t topBit_ = 0;
  double total_ = 0;  // prefix(size()), kept
};

}  // namespace ui
