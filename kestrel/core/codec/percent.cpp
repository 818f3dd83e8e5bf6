/*
 * Percent-encodes text with the platform codec's URL-unreserved set and percent-decodes it back.
 */
#include "kestrel/core/codec/encode_decode_helper.h"
#include "platform/base/codec.h"

std::string EncodeDecodeHelper::encodeToPercentEscapeString(const std::string& text) {
  return base::codec::percentEncode(text, base::codec::kURLUnreserved);
}

std::optional<std::string> EncodeDecodeHelper::decodedUrlString(const std::string& text) {
  return base::codec::percentDecode(text, false);
}
