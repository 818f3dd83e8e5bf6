#pragma once
// An event-driven XML parser: it reads a whole document and tells its delegate, in document
// order, of each element's start (with its attributes), its text (possibly in several pieces)
// and its end, then of the document's end; a malformed document stops with a parse error
// instead (the events before it were delivered). Expat stays in the .cpp. Any thread; one
// parse at a time per parser.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/error.h"

namespace base {

class XMLParser;

class XMLParserDelegate {
 public:
  virtual ~XMLParserDelegate() = default;
  virtual void parserDidStartDocument(XMLParser&) {}
  virtual void parserDidEndDocument(XMLParser&) {}
  virtual void didStartElement(XMLParser&, const std::string& /*name*/,
                               const std::map<std::string, std::string>& /*attributes*/) {}
  virtual void didEndElement(XMLParser&, const std::string& /*name*/) {}
  virtual void foundCharacters(XMLParser&, const std::string& /*text*/) {}
  virtual void parseErrorOccurred(XMLParser&, const Error& /*error*/) {}
};

class XMLParser {
 public:
  static constexpr const char* kErrorDomain = "XMLParserErrorDomain";
  // No external entities or document types are read; a document over kLargestDocument bytes
  // is refused.
  static constexpr std::size_t kLargestDocument = 64 * 1024 * 1024;

  explicit XMLParser(std::string document);
  // The document in a file; nullptr when it cannot be read.
  static std::unique_ptr<XMLParser> fromFile(const std::string& path);

  void setDelegate(std::weak_ptr<XMLParserDelegate> delegate) { delegate_ = std::move(delegate); }
  // Parses the whole document; false on a parse error (parserError() says which).
  bool parse();
  const std::optional<Error>& parserError() const { return error_; }

 private:
  std::string document_;
  std::weak_ptr<XMLParserDelegate> delegate_;
  std::optional<Error> error_;
};

}  // namespace base
