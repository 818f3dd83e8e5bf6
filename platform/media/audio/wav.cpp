/*
 * Reads and writes RIFF WAVE files of linear PCM. Writing is wavHeader's 44 bytes followed by
 * encodePCM's bytes, which encodeWAV joins. Reading walks the chunks, takes the format chunk's
 * fields, checks them with PCMFormat::problem, and converts the first data chunk to floats. All
 * multi-byte fields are little-endian, built and read byte by byte, so host byte order does not
 * matter.
 */
#include "platform/media/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media {
namespace {

void put16(std::string& out, std::uint16_t v) {
  // Low byte first: put16(out, 0x0102) appends 0x02 then 0x01.
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
std::uint32_t get32(std::string_view d, size_t at) {
  std::uint32_t v = 0;
  // Assembled from the highest address down, so the byte at `at` ends up least significant.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
  return v;
}
std::uint16_t get16(std::string_view d, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8));
}
base::Error corrupt(const std::string& why) { return base::Error(kAudioErrorDomain, kAudioErrorCorruptData, why); }

}  // namespace

std::string PCMFormat::problem() const {
  // The negated range test also rejects a NaN rate.
  if (!(sampleRate >= 1 && sampleRate <= 384000)) return "sample rate out of range";
  if (channels < 1 || channels > 8) return "channel count out of range";
  // Floats must be 32-bit; integers may be 8, 16, 24 or 32 bits.
  if (floatingPoint ? bitDepth != 32 : (bitDepth != 8 && bitDepth != 16 && bitDepth != 24 && bitDepth != 32))
    return "unsupported bit depth";
  return {};
}

std::string wavHeader(const PCMFormat& format, std::uint32_t dataBytes) {
  std::string out;
  out.reserve(44);
  out += "RIFF";
  // The RIFF size counts everything after its own 8 bytes: the remaining 36 header bytes plus the
  // samples.
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  // The plain 16-byte format body with no extension; tag 3 marks floats and 1 marks integers.
  put32(out, 16);
  put16(out, format.floatingPoint ? 3 : 1);
  put16(out, static_cast<std::uint16_t>(format.channels));
  auto rate = static_cast<std::uint32_t>(std::lround(format.sampleRate));
  put32(out, rate);
  // Byte rate and block align; for 16000 Hz mono 16-bit these are 32000 and 2.
  put32(out, rate * static_cast<std::uint32_t>(format.bytesPerFrame()));
  put16(out, static_cast<std::uint16_t>(format.bytesPerFrame()));
  put16(out, static_cast<std::uint16_t>(format.bitDepth));
  out += "data";
  put32(out, dataBytes);
  return out;
}

std::string encodePCM(const PCMFormat& format, const float* samples, size_t count) {
  std::string out;
  out.reserve(count * format.bytesPerSample());
  for (size_t i = 0; i < count; ++i) {
    // Clamping first keeps the integer conversions in range, so 1.5 is written as full scale.
    float s = std::clamp(samples[i], -1.0f, 1.0f);
    if (format.floatingPoint) {
      std::uint32_t bits;
      std::memcpy(&bits, &s, 4);
      put32(out, bits);
      continue;
    }
    switch (format.bitDepth) {
      case 8:
        // 8-bit is unsigned around 128: -1 gives 1, 0 gives 128, 1 gives 255.
        out += static_cast<char>(static_cast<std::uint8_t>(std::lround(s * 127.0f) + 128));
        break;
      case 16:
        // Going through int16 keeps two's-complement bits for negatives: -0.5 rounds to -16384,
        // written as 0x00 0xC0.
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0f))));
        break;
      case 24: {
        // Only the low three bytes of the 32-bit pattern are written, low byte first.
        auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(s * 8388607.0)));
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
        out += static_cast<char>((v >> 16) & 0xff);
        break;
      }
      default:
        // Here for bitDepth 32, the only other depth problem() allows; s = 1 gives 2147483647.
        put32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::llround(s * 2147483647.0))));
    }
  }
  return out;
}

std::string encodeWAV(const PCMBuffer& buffer) {
  std::string body = encodePCM(buffer.format, buffer.samples.data(), buffer.samples.size());
  // The header's length comes from the encoded body, so it matches the bytes that follow.
  return wavHeader(buffer.format, static_cast<std::uint32_t>(body.size())) + body;
}

base::Result<PCMBuffer> decodeWAV(std::string_view d) {
  using R = base::Result<PCMBuffer>;
  // The RIFF size in bytes 4–7 is not checked; the walk below relies on each chunk's own size.
  if (d.size() < 12 || d.substr(0, 4) != "RIFF" || d.substr(8, 4) != "WAVE") return R::failure(corrupt("not a WAVE file"));
  PCMFormat format;
  bool haveFormat = false;
  size_t at = 12;
  // Each chunk is an 8-byte header (a 4-byte id and a 32-bit size) followed by its body.
  while (at + 8 <= d.size()) {
    std::string_view id = d.substr(at, 4);
    // Held in 64 bits, so adding a size near 4 GB to the offset cannot wrap.
    std::uint64_t size = get32(d, at + 4);
    size_t body = at + 8;
    if (id == "fmt ") {
      // The 16 body bytes must actually be present in the data, not just declared.
      if (size < 16 || body + 16 > d.size()) return R::failure(corrupt("short format chunk"));
      std::uint16_t tag = get16(d, body);
      // For the extensible tag, the real tag is the first two bytes of the sub-format at body
      // offset 24; a chunk too short for that keeps 0xFFFE and is refused below.
      if (tag == 0xFFFE && size >= 40 && body + 40 <= d.size()) tag = get16(d, body + 24);  // extensible
      if (tag != 1 && tag != 3) {
        return R::failure(base::Error(kAudioErrorDomain, kAudioErrorUnsupportedFormat, "not linear PCM"));
      }
      format.floatingPoint = tag == 3;
      format.channels = get16(d, body + 2);
      // Fields read at body offsets 2, 4 and 14; byte rate and block align at 8 and 12 are not
      // read but recomputed from these.
      format.sampleRate = get32(d, body + 4);
      format.bitDepth = get16(d, body + 14);
      if (auto problem = format.problem(); !problem.empty()) {
        return R::failure(base::Error(kAudioErrorDomain, kAudioErrorUnsupportedFormat, problem));
      }
      haveFormat = true;
    } else if (id == "data") {
      // The format must come first, since the sample size decides how the data is cut.
      if (!haveFormat) return R::failure(corrupt("data before format"));
      // A writer that stopped early may leave a length larger than the file: take what is there.
      size_t bytes = static_cast<size_t>(std::min<std::uint64_t>(size, d.size() - body));
      size_t count = bytes / format.bytesPerSample();
      // Trimmed to whole frames: 7 bytes of 16-bit stereo give 3 samples, then 2.
      count -= count % format.channels;
      PCMBuffer out;
      out.format = format;
      out.samples.resize(count);
      const auto* p = reinterpret_cast<const unsigned char*>(d.data() + body);
      for (size_t i = 0; i < count; ++i) {
        const unsigned char* s = p + i * format.bytesPerSample();
        float v;
        if (format.floatingPoint) {
          std::uint32_t bits = s[0] | (s[1] << 8) | (s[2] << 16) | (static_cast<std::uint32_t>(s[3]) << 24);
          std::memcpy(&v, &bits, 4);
          // Infinities and NaNs become 0, so the buffer holds only finite values.
          if (!std::isfinite(v)) v = 0;
        } else if (format.bitDepth == 8) {
          // Divisors are 2^(n-1) where the encoder multiplies by 2^(n-1)-1: the most negative code
          // decodes to exactly -1, and 1.0 written as 16-bit reads back as 32767/32768.
          v = (static_cast<int>(s[0]) - 128) / 128.0f;
        } else if (format.bitDepth == 16) {
          v = static_cast<std::int16_t>(s[0] | (s[1] << 8)) / 32768.0f;
        } else if (format.bitDepth == 24) {
          std::int32_t x = s[0] | (s[1] << 8) | (s[2] << 16);
          // Sign extension from bit 23: 0xFFFFFF becomes -1.
          if (x & 0x800000) x -= 0x1000000;
          v = static_cast<float>(x / 8388608.0);
        } else {
          auto x = static_cast<std::int32_t>(s[0] | (s[1] << 8) | (s[2] << 16) | (static_cast<std::uint32_t>(s[3]) << 24));
          v = static_cast<float>(x / 2147483648.0);
        }
        out.samples[i] = v;
      }
      // Returns at the first data chunk; chunks after it are not read.
      return R::success(std::move(out));
    }
    // Odd-sized chunks carry a pad byte, so a 13-byte chunk advances 8 + 14 bytes.
    at = body + size + (size & 1);
  }
  return R::failure(corrupt(haveFormat ? "no data chunk" : "no format chunk"));
}

}  // namespace media
