#pragma once
// Batch updates of a sectioned list (table or collection): deletions and reloads name old
// positions, insertions new positions, moves go from an old to a new position. After the
// data source has changed, check() compares its new counts with the old counts and the
// updates; map() then follows an old position to its new one.
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/scroll/index_path.h"

namespace ui {

struct BatchUpdates {
  IndexSet deletedSections, insertedSections, reloadedSections;
  std::vector<std::pair<long, long>> movedSections;
  std::vector<IndexPath> deletedRows, insertedRows, reloadedRows;
  std::vector<std::pair<IndexPath, IndexPath>> movedRows;

  bool empty() const {
    return deletedSections.empty() && insertedSections.empty() && reloadedSections.empty() && movedSections.empty() &&
           deletedRows.empty() && insertedRows.empty() && reloadedRows.empty() && movedRows.empty();
  }
  void clear() { *this = BatchUpdates(); }
};

class BatchUpdatePlan {
 public:
  BatchUpdatePlan(std::vector<long> oldCounts, std::vector<long> newCounts, BatchUpdates updates);
  // Whether the new counts agree with the old counts and the updates (and every position
  // named is inside the list it refers to).
  bool check() const { return valid_; }
  // The new section of an old one; nullopt when deleted or reloaded.
  std::optional<long> mapSection(long oldSection) const;
  // The new position of an old one; nullopt when its row or section was deleted or
  // reloaded. `reloaded` (when given) is set for rows named by reloadedRows (which keep
  // their position but need a new cell).
  std::optional<IndexPath> map(const IndexPath& old, bool* reloaded = nullptr) const;

 private:
  bool validate() const;
  long oldSurvivorRank(long section, long row) const;

  std::vector<long> oldCounts_, newCounts_;
  BatchUpdates u_;
  bool valid_ = false;
};

}  // namespace ui
