/*
 * Reads danmaku items from an XML document whose "d" elements carry a comma-separated "p"
 * attribute and the item's text. The parser calls back into this object as its delegate. Starts
 * record each p value, characters are gathered while inside a d, and ends store the gathered text.
 * makeItems then pairs p values and texts by position into BarrageItemModel objects.
 */
#include "kestrel/media/data/vr_xml_parse.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/base/sandbox.h"

namespace {

std::vector<std::string> splitXMLFields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  // Empty fields are kept: "a,,b" gives three fields, and text without a comma gives one.
  for (std::size_t at; (at = text.find(',', from)) != std::string::npos; from = at + 1) {
    fields.push_back(text.substr(from, at - from));
  }
  fields.push_back(text.substr(from));
  return fields;
}

double xmlFieldNumber(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // Text with no leading number, or an infinite or NaN value, reads as 0.
  return end == text.c_str() || !std::isfinite(value) ? 0 : value;
}

long long xmlFieldInteger(const std::string& text) {
  long long value = 0;
  // from_chars does not take a leading '+', so it is skipped. On a failed or out-of-range parse
  // the value stays 0.
  auto begin = text.data() + (text.starts_with("+") ? 1 : 0);
  std::from_chars(begin, text.data() + text.size(), value);
  return value;
}

// A decimal colour number as the lower-case hexadecimal text the colour rule reads.
std::string xmlColourText(const std::string& decimal) {
  long long value = xmlFieldInteger(decimal);
  char text[24];
  // "16777215" becomes "ffffff", and a negative number prints as its 64-bit two's complement.
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

void VRXMLParse::startWithFlieName(const std::string& name) {
  auto path = base::Sandbox::pathForResource(name);
  auto parser = path ? base::XMLParser::fromFile(*path) : nullptr;
  // The list is emptied before the file check, so a missing or unreadable file leaves no items.
  barragesArray_.clear();
  if (!parser) return;
  pValues_.clear();
  contents_.clear();
  inItem_ = false;
  parser->setDelegate(weak_from_this());
  parser->parse();  // a fault ends the reading; what came before it counts
  makeItems();
}

void VRXMLParse::startWithDocument(std::string document) {
  base::XMLParser parser(std::move(document));
  barragesArray_.clear();
  pValues_.clear();
  contents_.clear();
  inItem_ = false;
  parser.setDelegate(weak_from_this());
  parser.parse();
  makeItems();
}

void VRXMLParse::didStartElement(base::XMLParser&, const std::string& name,
                                 const std::map<std::string, std::string>& attributes) {
  if (name != "d") return;
  inItem_ = true;
  text_.clear();
  // The p value is recorded only when the attribute is present.
  if (auto p = attributes.find("p"); p != attributes.end()) pValues_.push_back(p->second);
}

void VRXMLParse::foundCharacters(base::XMLParser&, const std::string& text) {
  // Text outside a d is ignored, and a d's text may come in several pieces, so the pieces are
  // appended.
  if (inItem_) text_ += text;
}

void VRXMLParse::didEndElement(base::XMLParser&, const std::string& name) {
  if (name != "d" || !inItem_) return;
  inItem_ = false;
  contents_.push_back(text_);
}

void VRXMLParse::makeItems() {
  barragesArray_.clear();
  // Pairs by index, up to the shorter of the two lists.
  for (std::size_t i = 0; i < pValues_.size() && i < contents_.size(); ++i) {
    auto fields = splitXMLFields(pValues_[i]);
    // A p value with fewer than eight fields yields no item.
    if (fields.size() < 8) continue;
    auto item = std::make_shared<BarrageItemModel>();
    item->time = xmlFieldNumber(fields[0]);
    item->style = static_cast<int>(xmlFieldInteger(fields[1]));
    item->fontsize = xmlFieldNumber(fields[2]);
    item->setColor(nlohmann::json(xmlColourText(fields[3])));
    item->creatTime = fields[4];
    item->poolMode = xmlFieldInteger(fields[5]);
    item->setAutherId(nlohmann::json(fields[6]));
    item->barrageId = fields[7];
    item->content = contents_[i] == "\n" ? kLineBreakContent : contents_[i];
    barragesArray_.push_back(std::move(item));
  }
}

std::vector<BarrageItemPtr> BarrageItemModel::barrageItemsArrayWithXMLName(const std::string& name) {
  // Held by shared_ptr because the parser gets the object through weak_from_this, which needs
  // shared ownership.
  auto parse = std::make_shared<VRXMLParse>();
  parse->startWithFlieName(name);
  return parse->barragesArray();
}
