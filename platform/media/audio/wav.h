#pragma once
// WAVE files of linear PCM: 8-bit unsigned, 16/24/32-bit signed little-endian integers and
// 32-bit floats, any sample rate and channel count. Reading accepts the files this module
// writes and those of other writers (extra chunks are skipped); anything else is an error.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.h"

namespace media {

inline constexpr const char* kAudioErrorDomain = "media.audio";
enum AudioErrorCode : long {
  kAudioErrorUnsupportedFormat = 1,
  kAudioErrorCorruptData = 2,
  kAudioErrorFile = 3,
  kAudioErrorSession = 4,
  kAudioErrorPermission = 5,
};

struct PCMFormat {
  double sampleRate = 44100;
  int channels = 2;
  int bitDepth = 16;
  bool floatingPoint = false;

  int bytesPerSample() const { return bitDepth / 8; }
  int bytesPerFrame() const { return bytesPerSample() * channels; }
  // Why the format cannot be stored in a WAVE file, or empty.
  std::string problem() const;
};

// Samples as floats in [-1, 1], interleaved by channel.
struct PCMBuffer {
  PCMFormat format;
  std::vector<float> samples;
  std::int64_t frames() const { return format.channels > 0 ? static_cast<std::int64_t>(samples.size()) / format.channels : 0; }
  double duration() const { return format.sampleRate > 0 ? frames() / format.sampleRate : 0; }
};

// The 44-byte header of a WAVE file holding `dataBytes` bytes of samples.
std::string wavHeader(const PCMFormat& format, std::uint32_t dataBytes);
// Samples in the format's encoding (clamped to [-1, 1]).
std::string encodePCM(const PCMFormat& format, const float* samples, size_t count);
std::string encodeWAV(const PCMBuffer& buffer);
base::Result<PCMBuffer> decodeWAV(std::string_view data);

}  // namespace media
