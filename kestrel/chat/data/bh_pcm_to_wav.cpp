#include "kestrel/chat/data/bh_pcm_to_wav.h"

#include <cstdint>

#include "platform/base/files.h"
#include "platform/base/sandbox.h"

namespace {
void pcmWavPut(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
}  // namespace

std::optional<std::string> BHPcmToWav::getAndCreatePlayableFileFromPcmData(const std::string& pcmPath) {
  std::string name = base::files::lastComponent(pcmPath);
  auto ext = base::files::extension(name);
  if (!ext.empty() && name.size() > ext.size()) name = name.substr(0, name.size() - ext.size() - 1);
  std::string output = base::files::join(base::Sandbox::library(), name + ".wav");
  auto pcm = base::files::read(pcmPath);
  if (!pcm) return std::nullopt;

  const auto size = static_cast<std::uint32_t>(pcm->size());
  std::string wav = "RIFF";
  pcmWavPut(wav, 36 + size, 4);
  wav += "WAVEfmt ";
  pcmWavPut(wav, 16, 4);
  pcmWavPut(wav, 1, 2);       // linear PCM
  pcmWavPut(wav, 1, 2);       // mono
  pcmWavPut(wav, 16000, 4);   // samples per second
  pcmWavPut(wav, 32000, 4);   // bytes per second
  pcmWavPut(wav, 2, 2);       // block align
  pcmWavPut(wav, 16, 2);      // bits per sample
  wav += "data";
  pcmWavPut(wav, size, 4);
  wav += *pcm;
  if (!base::files::writeAtomic(output, wav)) return std::nullopt;
  return output;
}
