/*
 * Maps a batch of list updates from old positions to new ones and checks that the data source's
 * new counts agree with it. The constructor validates once and keeps the result. mapSection and
 * map work out each answer on demand: they rank an old section or row among those that stay in
 * place, then place it in the rank-th new slot that insertions and move destinations leave free
 * (nthFree). map uses mapSection for the section and oldSurvivorRank for the row.
 */
#include "platform/ui/scroll/batch_updates.h"

#include <algorithm>
#include <set>

namespace ui {

namespace {

// The n-th (0-based) slot of 0, 1, 2, … that is not among `taken`.
long nthFree(long n, const std::set<long>& taken) {
  // Each taken slot at or below the current candidate pushes it up by one; because the set is
  // sorted, the first taken slot above it ends the search. Example: n = 1, taken {0, 2}: slot 1
  // becomes 2 (0 ≤ 1), then 3 (2 ≤ 2), and 3 is returned, the second free slot after 1.
  long slot = n;
  for (long t : taken) {
    if (t <= slot) {
      ++slot;
    } else {
      break;
    }
  }
  return slot;
}

}  // namespace

BatchUpdatePlan::BatchUpdatePlan(std::vector<long> oldCounts, std::vector<long> newCounts, BatchUpdates updates)
    : oldCounts_(std::move(oldCounts)), newCounts_(std::move(newCounts)), u_(std::move(updates)) {
  // Worked out once from the copies the plan owns; check() only returns this value.
  valid_ = validate();
}

std::optional<long> BatchUpdatePlan::mapSection(long s) const {
  if (s < 0 || s >= static_cast<long>(oldCounts_.size())) return std::nullopt;
  // A reloaded section gets no new section here, even though it keeps its place in the ranking
  // below.
  if (u_.deletedSections.count(s) || u_.reloadedSections.count(s)) return std::nullopt;
  // A moved section goes straight to its named destination, whatever the other updates are.
  for (const auto& [from, to] : u_.movedSections)
    if (from == s) return to;
  // Rank among the old sections that stay in place, then the rank-th free new slot.
  long rank = 0;
  // Reloaded sections are not counted as gone, so they keep their place. Example: four old
  // sections, section 1 deleted, section 0 inserted: old section 2 has rank 1, and nthFree(1, {0})
  // gives 2.
  for (long i = 0; i < s; ++i) {
    bool gone = u_.deletedSections.count(i) > 0;
    for (const auto& m : u_.movedSections) gone = gone || m.first == i;
    if (!gone) ++rank;
  }
  std::set<long> taken = u_.insertedSections;
  for (const auto& m : u_.movedSections) taken.insert(m.second);
  return nthFree(rank, taken);
}

long BatchUpdatePlan::oldSurvivorRank(long section, long row) const {
  // Counts the rows before `row` in its section that were deleted or moved away; the rest keep
  // their order. Example: row 4 with row 1 deleted and row 3 moved out has rank 2.
  long before = 0;
  for (const auto& d : u_.deletedRows)
    if (d.section == section && d.row < row) ++before;
  for (const auto& m : u_.movedRows)
    if (m.first.section == section && m.first.row < row) ++before;
  return row - before;
}

std::optional<IndexPath> BatchUpdatePlan::map(const IndexPath& old, bool* reloaded) const {
  if (reloaded) *reloaded = false;
  if (old.section < 0 || old.section >= static_cast<long>(oldCounts_.size())) return std::nullopt;
  if (old.row < 0 || old.row >= oldCounts_[old.section]) return std::nullopt;
  // Moves are looked at before deletions, so a row named by both follows its move.
  for (const auto& m : u_.movedRows)
    if (m.first == old) return m.second;
  if (std::find(u_.deletedRows.begin(), u_.deletedRows.end(), old) != u_.deletedRows.end()) return std::nullopt;
  auto section = mapSection(old.section);
  if (!section) return std::nullopt;
  // Set only for a row that survives, because a deleted row or one in a deleted or reloaded
  // section has already returned.
  if (reloaded) *reloaded = std::find(u_.reloadedRows.begin(), u_.reloadedRows.end(), old) != u_.reloadedRows.end();
  // The slots that surviving rows cannot take in the new section are its insertions and the
  // destinations of rows moved into it.
  std::set<long> taken;
  for (const auto& i : u_.insertedRows)
    if (i.section == *section) taken.insert(i.row);
  for (const auto& m : u_.movedRows)
    if (m.second.section == *section) taken.insert(m.second.row);
  // Example: old {0, 2} with old row 0 deleted and new row 0 inserted: rank 1, and nthFree(1, {0})
  // puts it at row 2.
  return IndexPath(*section, nthFree(oldSurvivorRank(old.section, old.row), taken));
}

bool BatchUpdatePlan::validate() const {
  long oldN = static_cast<long>(oldCounts_.size()), newN = static_cast<long>(newCounts_.size());
  auto inOld = [&](long s) { return s >= 0 && s < oldN; };
  auto inNew = [&](long s) { return s >= 0 && s < newN; };
  for (long s : u_.deletedSections)
    if (!inOld(s)) return false;
  for (long s : u_.reloadedSections)
    if (!inOld(s)) return false;
  for (long s : u_.insertedSections)
    if (!inNew(s)) return false;
  std::set<long> movedFrom, movedTo;
  for (const auto& [from, to] : u_.movedSections) {
    if (!inOld(from) || !inNew(to) || u_.deletedSections.count(from)) return false;
    if (!movedFrom.insert(from).second || !movedTo.insert(to).second) return false;
  }
  // Moves do not change the number of sections, so only deletions and insertions are counted.
  if (newN != oldN - static_cast<long>(u_.deletedSections.size()) + static_cast<long>(u_.insertedSections.size()))
    return false;

  // Rows: old positions inside the old list, new ones inside the new list.
  auto oldRowOk = [&](const IndexPath& p) { return inOld(p.section) && p.row >= 0 && p.row < oldCounts_[p.section]; };
  auto newRowOk = [&](const IndexPath& p) { return inNew(p.section) && p.row >= 0 && p.row < newCounts_[p.section]; };
  for (const auto& p : u_.deletedRows)
    if (!oldRowOk(p)) return false;
  for (const auto& p : u_.reloadedRows)
    if (!oldRowOk(p)) return false;
  for (const auto& p : u_.insertedRows)
    if (!newRowOk(p)) return false;
  for (const auto& [from, to] : u_.movedRows)
    if (!oldRowOk(from) || !newRowOk(to)) return false;
  // Duplicates collapse in a set, so a smaller set than its list means a position was named twice,
  // and the batch is rejected.
  std::set<IndexPath> deleted(u_.deletedRows.begin(), u_.deletedRows.end());
  std::set<IndexPath> inserted(u_.insertedRows.begin(), u_.insertedRows.end());
  if (deleted.size() != u_.deletedRows.size() || inserted.size() != u_.insertedRows.size()) return false;

  // Each new section that comes from an old one holds the old rows less those that left
  // plus those that arrived.
  for (long s = 0; s < oldN; ++s) {
    // Deleted and reloaded sections have no new counterpart and are not checked.
    auto to = mapSection(s);
    if (!to) continue;
    // Example: 5 old rows, 1 deleted, 1 moved out, 2 inserted, none moved in: the new section must
    // hold 5 − 1 − 1 + 2 = 5.
    long expected = oldCounts_[s];
    for (const auto& p : deleted) expected -= p.section == s;
    for (const auto& m : u_.movedRows) expected -= m.first.section == s;
    for (const auto& p : inserted) expected += p.section == *to;
    for (const auto& m : u_.movedRows) expected += m.second.section == *to;
    if (expected != newCounts_[*to]) return false;
  }
  return true;
}

}  // namespace ui
