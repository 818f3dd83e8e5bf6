#pragma once
// Inside the HTTP server only: how a reply or a websocket frame held back by a delay fault
// waits (exchange.h, websocket_session.h).
#include <algorithm>
#include <chrono>
#include <cstdint>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "services/core/faults.h"

namespace services::http_internal {

// Waits `seconds` (a delay fault's), or less when the faults' delays are released meanwhile
// (`releases` is their release count when the delayed reply or frame was made): it looks at
// the count every few milliseconds.
inline boost::asio::awaitable<void> waitOutDelay(double seconds, const FaultTable& faults, std::uint64_t releases) {
  if (seconds <= 0) co_return;
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  boost::system::error_code ec;
  while (faults.releases() == releases && std::chrono::steady_clock::now() < end) {
    timer.expires_after(std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(5),
                                                                        end - std::chrono::steady_clock::now()));
    co_await timer.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  }
}

}  // namespace services::http_internal
