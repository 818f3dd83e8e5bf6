/*
 * Keeps one process-wide counter of reserved bytes, which reservations raise with compare-and-swap
 * and lower when they are destroyed.
 */
#include "services/core/memory_budget.h"

#include <atomic>

namespace services {

namespace {

std::atomic<std::uint64_t> bytesHeld{0};

}  // namespace

MemoryReservation::MemoryReservation(std::uint64_t bytes) {
  std::uint64_t held = bytesHeld.load();
  do {
    // Comparing with kBudget - held avoids overflowing held + bytes. On refusal bytes_ stays
    // empty, so the destructor gives nothing back.
    if (bytes > kBudget - held) return;
  } while (!bytesHeld.compare_exchange_weak(held, held + bytes));
  bytes_ = bytes;
}

MemoryReservation::~MemoryReservation() {
  if (bytes_) bytesHeld -= *bytes_;
}

std::uint64_t MemoryReservation::held() { return bytesHeld.load(); }

}  // namespace services
