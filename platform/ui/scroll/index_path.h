#pragma once
// Positions in sectioned lists: a section and a row (tables) or item (collections).
#include <compare>
#include <cstddef>
#include <functional>
#include <set>
#include <string>

namespace ui {

struct IndexPath {
  long section = 0;
  long row = 0;  // the item of a collection view

  constexpr IndexPath() = default;
  constexpr IndexPath(long section, long row) : section(section), row(row) {}
  static constexpr IndexPath forRow(long row, long section) { return {section, row}; }
  static constexpr IndexPath forItem(long item, long section) { return {section, item}; }
  constexpr long item() const { return row; }

  auto operator<=>(const IndexPath&) const = default;
  std::string description() const { return "{" + std::to_string(section) + ", " + std::to_string(row) + "}"; }
};

// A sorted set of section (or row) numbers.
using IndexSet = std::set<long>;

struct IndexPathHash {
  size_t operator()(const IndexPath& p) const {
    return std::hash<long>()(p.section) * 1000003u ^ std::hash<long>()(p.row);
  }
};

}  // namespace ui
