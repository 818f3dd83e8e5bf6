// A danmaku XML file read as the video player reads one: the event parser (expat) under
// VRXMLParse, into items with their time, mode, colour and author.
#include <memory>
#include <string>

#include "fuzz/fuzz_target.h"
#include "kestrel/media/data/vr_xml_parse.h"

KESTREL_FUZZ_TARGET(danmaku_xml) {
  fuzz::environment();
  auto parse = std::make_shared<VRXMLParse>();
  parse->startWithDocument(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
