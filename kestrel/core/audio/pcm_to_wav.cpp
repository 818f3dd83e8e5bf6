/*
 * Copies a raw PCM file behind a 44-byte canonical WAVE header whose sizes come from the source's
 * length, streaming the samples in 1 KiB blocks. writeWave reports a failure as text and deletes
 * any partial output. a_law_pcm_to_wav wraps it with the default format and a 0/1 status.
 */
#include "kestrel/core/audio/pcm_to_wav.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr size_t kBlock = 1024;

void put16(unsigned char* at, std::uint16_t value) {
  at[0] = value & 0xff;
  at[1] = value >> 8;
}
void put32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = (value >> (8 * i)) & 0xff;
}

constexpr const char* kCannotOpen = "!Error: Can't open pcmfile.";
constexpr const char* kCannotCreate = "!Error: Can't create wavfile.";
constexpr const char* kCannotWrite = "!Error: Can't write wavfile.";

}  // namespace

std::optional<std::string> PcmToWav::writeWave(const std::string& pcmPath, const std::string& wavPath, Format format) {
  File source(std::fopen(pcmPath.c_str(), "rb"));
  if (!source) return kCannotOpen;
  if (std::fseek(source.get(), 0, SEEK_END) != 0) return kCannotOpen;
  const long length = std::ftell(source.get());
  std::rewind(source.get());
  // The RIFF size field is 32 bits: a longer source would give a header that lies.
  if (length < 0 || static_cast<std::uint64_t>(length) > UINT32_MAX - 36) return kCannotOpen;
  const auto dataLength = static_cast<std::uint32_t>(length);

  File destination(std::fopen(wavPath.c_str(), "wb"));
  if (!destination) return kCannotCreate;

  // Bytes per sample frame: the default 1 channel of 8 bits gives 1 and a byte rate of 16000; 2
  // channels of 16 bits at 16000 Hz give 4 and 64000.
  const std::uint16_t blockAlign = static_cast<std::uint16_t>(format.channels * format.bitsPerSample / 8);
  unsigned char header[44];
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, 36 + dataLength);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  // Format tag 1 marks uncompressed PCM.
  put16(header + 20, 1);
  put16(header + 22, format.channels);
  put32(header + 24, format.sampleRate);
  put32(header + 28, format.sampleRate * blockAlign);
  put16(header + 32, blockAlign);
  put16(header + 34, format.bitsPerSample);
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, dataLength);

  bool written = std::fwrite(header, 1, sizeof header, destination.get()) == sizeof header;
  unsigned char block[kBlock];
  while (written) {
    const size_t read = std::fread(block, 1, kBlock, source.get());
    if (read > 0 && std::fwrite(block, 1, read, destination.get()) != read) written = false;
    // A short read ends the copy, and ferror tells a read failure from end of file. A 2500-byte
    // source reads 1024, 1024, then 452 bytes and stops.
    if (read < kBlock) {
      if (std::ferror(source.get())) written = false;
      break;
    }
  }
  // release hands the stream to fclose so its result can be checked, and the unique_ptr does not
  // close it a second time.
  if (std::fclose(destination.release()) != 0) written = false;
  if (!written) {
    std::remove(wavPath.c_str());
    return kCannotWrite;
  }
  return std::nullopt;
}

long PcmToWav::a_law_pcm_to_wav(const std::string& pcmPath, const std::string& wavPath) {
  auto failure = writeWave(pcmPath, wavPath, Format{});
  if (!failure) return 0;
  std::printf("%s\n", failure->c_str());
  std::fflush(stdout);
  return 1;
}
