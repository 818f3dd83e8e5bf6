#pragma once
// Wraps a raw PCM file (8-bit mono at 16000 Hz) into a WAVE file.
#include <string>

class PcmToWav {
 public:
  // Writes the 44-byte WAVE header and the source's bytes to `wavPath`. Answers 0 when the
  // WAVE file was written; 1 when a file cannot be opened, the source is too large for a
  // WAVE file or a write fails (no partial file is left then).
  static long a_law_pcm_to_wav(const std::string& pcmPath, const std::string& wavPath);
};
