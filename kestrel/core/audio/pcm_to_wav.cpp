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

constexpr std::uint32_t kSampleRate = 16000;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 8;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr std::uint32_t kByteRate = kSampleRate * kBlockAlign;
constexpr size_t kBlock = 1024;

void put16(unsigned char* at, std::uint16_t value) {
  at[0] = value & 0xff;
  at[1] = value >> 8;
}
void put32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = (value >> (8 * i)) & 0xff;
}

long fail(const char* message) {
  std::printf("%s\n", message);
  std::fflush(stdout);
  return 1;
}

}  // namespace

long PcmToWav::a_law_pcm_to_wav(const std::string& pcmPath, const std::string& wavPath) {
  File source(std::fopen(pcmPath.c_str(), "rb"));
  if (!source) return fail("!Error: Can't open pcmfile.");
  if (std::fseek(source.get(), 0, SEEK_END) != 0) return fail("!Error: Can't open pcmfile.");
  const long length = std::ftell(source.get());
  std::rewind(source.get());
  // The RIFF size field is 32 bits: a longer source would give a header that lies.
  if (length < 0 || static_cast<std::uint64_t>(length) > UINT32_MAX - 36) return fail("!Error: Can't open pcmfile.");
  const auto dataLength = static_cast<std::uint32_t>(length);

  File destination(std::fopen(wavPath.c_str(), "wb"));
  if (!destination) return fail("!Error: Can't create wavfile.");

  unsigned char header[44];
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, 36 + dataLength);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  put16(header + 20, 1);
  put16(header + 22, kChannels);
  put32(header + 24, kSampleRate);
  put32(header + 28, kByteRate);
  put16(header + 32, kBlockAlign);
  put16(header + 34, kBitsPerSample);
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, dataLength);

  bool written = std::fwrite(header, 1, sizeof header, destination.get()) == sizeof header;
  unsigned char block[kBlock];
  while (written) {
    const size_t read = std::fread(block, 1, kBlock, source.get());
    if (read > 0 && std::fwrite(block, 1, read, destination.get()) != read) written = false;
    if (read < kBlock) {
      if (std::ferror(source.get())) written = false;
      break;
    }
  }
  if (std::fclose(destination.release()) != 0) written = false;
  if (!written) {
    std::remove(wavPath.c_str());
    return fail("!Error: Can't write wavfile.");
  }
  return 0;
}
