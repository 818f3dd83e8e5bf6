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

double AuthToken::timeFix() { return base::UserDefaults::standard()->doubleForKey(kTimeFixKey); }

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
  double now = my_fixed_c_time();
  // Cut towards zero; a clock beyond the 64-bit range cannot happen but must not overflow.
  constexpr double kLimit = 9.0e18;
  std::int64_t t = static_cast<std::int64_t>(std::isfinite(now) ? std::clamp(now, -kLimit, kLimit) : 0.0);
  std::int64_t slice = timeSlice;
  if (slice <= 0 || slice > std::numeric_limits<std::int32_t>::max()) slice = AuthToken::kDefaultTimeSlice;
  std::int64_t counter = t / slice;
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
  static constexpr char kDigits[] = "0123456789";
  std::string otp;
  if (!digest || length == 0 || otpLength <= 0) return otp;
  std::uint32_t count = std::min(length, static_cast<std::uint32_t>(otpLength));
  otp.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) otp += kDigits[digest[i] % 10];
  return otp;
}
