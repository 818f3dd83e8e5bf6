#pragma once
// A playable WAV copy of a file of raw 16 kHz mono 16-bit PCM samples.
#include <optional>
#include <string>

class BHPcmToWav {
 public:
  // Writes "<input name without extension>.wav" into the sandbox's Library folder: a 44-byte
  // header, then the samples. Null when the input file is missing, too long for a WAVE file,
  // or the output cannot be written.
  static std::optional<std::string> getAndCreatePlayableFileFromPcmData(const std::string& pcmPath);
};
