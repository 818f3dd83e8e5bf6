/*
 * Shared helpers for passport calls: queuing completions on the main run loop, percent-escaping
 * path values, filling "%@" address patterns, and reading a downloaded key from a reply's "sn"
 * header and hex body.
 */
#include "kestrel/security/token/internal/support.h"

#include "kestrel/security/token/digest.h"
#include "platform/base/codec.h"
#include "platform/base/run_loop.h"

namespace token_support {

void onMain(std::function<void()> block) { base::RunLoop::main().async(std::move(block)); }

std::string escapeSegment(const std::string& value) { return base::codec::percentEncode(value, "-._~"); }

// Walks the pattern once: each "%@" takes the next value, "%%" becomes "%", and any other "%",
// including a trailing one, is copied as it is. The value count must match exactly, so "a/%@/%@"
// with one value gives nullopt, as does any value left over.
std::optional<std::string> fillPattern(const std::string& pattern, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(pattern.size() + 64);
  size_t used = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '@') {
        if (used == values.size()) return std::nullopt;
        out += values[used++];
        ++i;
        continue;
      }
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  if (used != values.size()) return std::nullopt;
  return out;
}

AuthToken::DownloadedKey parseKeyReply(const token_transport::Response& response) {
  AuthToken::DownloadedKey result;
  result.sn = response.header("sn");
  // Without an "sn" header, the reply carries no key and key stays empty.
  if (!result.sn) return result;
  std::string text = response.body;
  // Only the body's first line is decoded; "0A1B\r\nrest" gives the key {0x0A, 0x1B}, while bad
  // hex leaves key empty.
  if (auto end = text.find("\r\n"); end != std::string::npos) text.resize(end);
  result.key = NSDataHelper::dataFromHexString(text);
  return result;
}

}  // namespace token_support
