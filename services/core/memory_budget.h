#pragma once
// The one budget of memory that request bodies, replies and the work a handler does on large
// data (the image host's decoded pictures) draw from together, across all services: a share is
// taken before the memory is and given back when the reservation goes. A share beyond what is
// left is refused, and the request is answered 503 with "Retry-After: 1", so a burst of large
// requests cannot grow the process without bound.
#include <cstdint>
#include <optional>
#include <utility>

namespace services {

class MemoryReservation {
 public:
  // All services together (HttpServer::kBodyBudget).
  static constexpr std::uint64_t kBudget = 192ull * 1024 * 1024;

  MemoryReservation() = default;
  // Takes `bytes` of the budget, or nothing (false) when they are not left.
  explicit MemoryReservation(std::uint64_t bytes);
  MemoryReservation(MemoryReservation&& other) noexcept : bytes_(std::exchange(other.bytes_, std::nullopt)) {}
  MemoryReservation& operator=(MemoryReservation&&) = delete;
  ~MemoryReservation();
  explicit operator bool() const { return bytes_.has_value(); }

  // What is taken now by every reservation.
  static std::uint64_t held();

 private:
  std::optional<std::uint64_t> bytes_;
};

}  // namespace services
