#include "kestrel/security/token/auth_token.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "kestrel/security/token/digest.h"
#include "platform/base/clock.h"
#include "platform/base/user_defaults.h"

namespace {

constexpr std::int32_t kOTPLength = 6;

}  // namespace

std::string AuthToken::tokenDescription() const {
  // The values in this order; the first missing one ends the object.
  nlohmann::json description = nlohmann::json::object();
  if (TokenName) {
    description["TokenName"] = *TokenName;
    if (AppCodename) {
      description["AppName"] = *AppCodename;
      if (SN) {
        description["SN"] = *SN;
        description["TimeSlice"] = timeSlice;
      }
    }
  }
  return description.dump();
}

// ---- Clock ----

double AuthToken::my_c_time() { return base::Clock::now(); }

double AuthToken::timeFix() {
  // The password asks for the correction every second while it is shown: the value read is
  // kept (per thread) until the settings change.
  struct Kept {
    std::uint64_t changeCount = 0;
    double value = 0;
  };
  thread_local Kept kept;
  std::uint64_t changeCount = base::UserDefaults::changeCount();
  if (changeCount != kept.changeCount) {
    static const std::string key = kTimeFixKey;
    kept.value = base::UserDefaults::standard()->doubleForKey(key);
    kept.changeCount = changeCount;
  }
  return kept.value;
}

double AuthToken::my_fixed_c_time() const { return my_c_time() + timeFix(); }

std::string AuthToken::timestamp() { return std::to_string(static_cast<long>(std::floor(my_c_time()))); }

std::string AuthToken::timeString(double date) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", date);
  return buffer;
}

std::string AuthToken::digestMD5(const std::string& text) { return NSStringDigest::md5(text); }

void AuthToken::saveTimeFix(double seconds) {
  // Kept as a double: a 32-bit float loses whole seconds once the device clock is years off.
  if (!std::isfinite(seconds)) return;
  base::UserDefaults::standard()->setDouble(kTimeFixKey, seconds);
}

void AuthToken::saveTimeFixRel(double seconds) { saveTimeFix(timeFix() + seconds); }

// ---- Password ----

std::string AuthToken::genOTPWithLeftSeconds(std::int32_t* leftSeconds) const {
  // Only the whole seconds of the corrected clock count.
  double now = base::Clock::nowInWholeSeconds(timeFix());
  // Cut towards zero; a clock beyond the 64-bit range cannot happen but must not overflow.
  constexpr double kLimit = 9.0e18;
  std::int64_t t = static_cast<std::int64_t>(std::isfinite(now) ? std::clamp(now, -kLimit, kLimit) : 0.0);
  std::int64_t slice = timeSlice;
  if (slice <= 0 || slice > std::numeric_limits<std::int32_t>::max()) slice = AuthToken::kDefaultTimeSlice;
  // Today's clock fits 32 bits unsigned, whose division is the cheaper one.
  std::int64_t counter = t >= 0 && t <= std::numeric_limits<std::uint32_t>::max()
                             ? static_cast<std::uint32_t>(t) / static_cast<std::uint32_t>(slice)
                             : t / slice;
  if (leftSeconds) *leftSeconds = static_cast<std::int32_t>(slice - (t - counter * slice));

  // The counter as a signed 32-bit decimal, then the key bytes; a key of the usual size is
  // digested from the stack (the password is asked for every second while it is shown).
  char number[16];
  auto written = std::to_chars(number, number + sizeof number, static_cast<std::int32_t>(counter)).ptr;
  std::size_t numberLength = static_cast<std::size_t>(written - number);
  std::array<std::uint8_t, 128> stack;
  Bytes heap;
  std::uint8_t* message = stack.data();
  if (numberLength + Key.size() > stack.size()) {
    heap.resize(numberLength + Key.size());
    message = heap.data();
  }
  std::memcpy(message, number, numberLength);
  if (!Key.empty()) std::memcpy(message + numberLength, Key.data(), Key.size());
  auto digest = NSDataAdditions::MD5Bytes(message, numberLength + Key.size());
  return digest_to_otp(digest.data(), static_cast<std::uint32_t>(digest.size()), kOTPLength);
}

std::string AuthToken::digest_to_otp(const std::uint8_t* digest, std::uint32_t length, std::int32_t otpLength) {
  if (!digest || length == 0 || otpLength <= 0) return {};
  std::uint32_t count = std::min(length, static_cast<std::uint32_t>(otpLength));
  // Written in place: a password's few digits fit the string's own buffer.
  std::string otp(count, '0');
  for (std::uint32_t i = 0; i < count; ++i) otp[i] = static_cast<char>('0' + digest[i] % 10);
  return otp;
}
