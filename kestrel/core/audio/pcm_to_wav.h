#pragma once
// Wraps a raw PCM file into a WAVE file: the 44-byte header, then the source's bytes.
#include <cstdint>
#include <optional>
#include <string>

class PcmToWav {
 public:
  struct Format {
    std::uint32_t sampleRate = 16000;
    std::uint16_t channels = 1;
    std::uint16_t bitsPerSample = 8;
  };

  // Writes the WAVE file of the source in `format` to `wavPath`. Nothing when it was written;
  // else the failure ("!Error: ..."): a file cannot be opened, the source is too long for the
  // header's 32-bit sizes, or a write fails. No partial file is left on a failure.
  static std::optional<std::string> writeWave(const std::string& pcmPath, const std::string& wavPath, Format format);

  // 8-bit mono at 16000 Hz. Answers 0 when the WAVE file was written; 1 (printing the failure)
  // otherwise.
  static long a_law_pcm_to_wav(const std::string& pcmPath, const std::string& wavPath);
};
