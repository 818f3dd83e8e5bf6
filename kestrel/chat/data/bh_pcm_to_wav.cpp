/*
 * Turns a file of raw PCM samples into a WAV file named after it in the sandbox Library folder,
 * always using the fixed format of 16 kHz, mono, 16-bit.
 */
#include "kestrel/chat/data/bh_pcm_to_wav.h"

#include "kestrel/core/audio/pcm_to_wav.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"

std::optional<std::string> BHPcmToWav::getAndCreatePlayableFileFromPcmData(const std::string& pcmPath) {
  std::string name = base::files::lastComponent(pcmPath);
  auto ext = base::files::extension(name);
  // Removes the extension's length plus one character for its dot, so "clip.pcm" becomes "clip"; a
  // name that is nothing but an extension keeps its full text.
  if (!ext.empty() && name.size() > ext.size()) name = name.substr(0, name.size() - ext.size() - 1);
  std::string output = base::files::join(base::Sandbox::library(), name + ".wav");
  const PcmToWav::Format format{.sampleRate = 16000, .channels = 1, .bitsPerSample = 16};
  if (PcmToWav::writeWave(pcmPath, output, format)) return std::nullopt;
  return output;
}
