#pragma once
// VRXMLParse: reads danmaku items from an XML danmaku file of the app's bundle. Each element
// "d" holds one item: its text is the content and its attribute "p" eight fields split at ","
// (time, mode, font size, colour as a decimal number, creation time, pool, author, id). Items
// come in document order; a "p" with fewer than eight fields, or without a text beside it, is
// left out; a content that is exactly one line break reads "欢迎收看". A malformed document
// gives the items read before the fault. BarrageItemModel::barrageItemsArrayWithXMLName is the
// way in. Any thread.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/media/data/barrage_item_model.h"
#include "platform/base/xml_parser.h"

class VRXMLParse : public base::XMLParserDelegate, public std::enable_shared_from_this<VRXMLParse> {
 public:
  static constexpr const char* kLineBreakContent = "欢迎收看";

  // Parses the bundle resource of that name (no extension) at once; nothing when there is none.
  void startWithFlieName(const std::string& name);
  // Parses a document given as text.
  void startWithDocument(std::string document);
  const std::vector<BarrageItemPtr>& barragesArray() const { return barragesArray_; }

  void didStartElement(base::XMLParser&, const std::string& name,
                       const std::map<std::string, std::string>& attributes) override;
  void didEndElement(base::XMLParser&, const std::string& name) override;
  void foundCharacters(base::XMLParser&, const std::string& text) override;

 private:
  void makeItems();
  std::vector<std::string> pValues_;
  std::vector<std::string> contents_;
  std::string text_;
  bool inItem_ = false;
  std::vector<BarrageItemPtr> barragesArray_;
};
