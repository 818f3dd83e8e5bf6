/*
 * Runs Expat over a document held in memory and turns its callbacks into XMLParserDelegate events.
 * parse() builds an XMLParseState that carries the parser, the delegate and the Expat handle. The
 * free callbacks below receive that state as Expat's user data and forward each event. Failures
 * become Errors in kErrorDomain and are reported to the delegate after parsing stops.
 */
#include "platform/base/xml_parser.h"

#include <expat.h>

#include "platform/base/files.h"

namespace base {

namespace {

struct XMLParseState {
  XMLParser* parser;
  std::shared_ptr<XMLParserDelegate> delegate;
  XML_Parser expat = nullptr;
};

void xmlStartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* state = static_cast<XMLParseState*>(data);
  std::map<std::string, std::string> values;
  // Expat passes attributes as a null-terminated array of name and value pairs; the map orders
  // them by name, so their order in the document is lost.
  for (int i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2) values[attributes[i]] = attributes[i + 1];
  state->delegate->didStartElement(*state->parser, name, values);
}

void xmlEndElement(void* data, const XML_Char* name) {
  auto* state = static_cast<XMLParseState*>(data);
  state->delegate->didEndElement(*state->parser, name);
}

void xmlCharacters(void* data, const XML_Char* text, int length) {
  auto* state = static_cast<XMLParseState*>(data);
  // Expat's text is not null-terminated, so the length bounds the copy.
  state->delegate->foundCharacters(*state->parser, std::string(text, static_cast<std::size_t>(length)));
}

// Entity declarations (and so the "billion laughs" expansion) are refused outright.
void xmlRefuseEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                     const XML_Char*, const XML_Char*) {
  // Stopping without resuming makes XML_Parse fail with XML_ERROR_ABORTED, which parse() turns
  // into its own message.
  XML_StopParser(static_cast<XMLParseState*>(data)->expat, XML_FALSE);
}

}  // namespace

XMLParser::XMLParser(std::string document) : document_(std::move(document)) {}

std::unique_ptr<XMLParser> XMLParser::fromFile(const std::string& path) {
  auto text = files::read(path);
  if (!text) return nullptr;
  return std::make_unique<XMLParser>(std::move(*text));
}

bool XMLParser::parse() {
  error_.reset();
  auto delegate = delegate_.lock();
  auto fail = [&](long code, const std::string& message) {
    error_ = Error(kErrorDomain, code, message);
    if (delegate) delegate->parseErrorOccurred(*this, *error_);
    return false;
  };
  // The limit also keeps the size within the int that XML_Parse takes below.
  if (document_.size() > kLargestDocument) return fail(1, "the document is too large");
  std::shared_ptr<XMLParserDelegate> none = std::make_shared<XMLParserDelegate>();
  // Without a live delegate, events go to a base delegate whose methods do nothing, so the
  // callbacks need no null checks.
  XMLParseState state{this, delegate ? delegate : none};
  XML_Parser expat = XML_ParserCreate("UTF-8");
  if (!expat) return fail(2, "out of memory");
  state.expat = expat;
  XML_SetUserData(expat, &state);
  XML_SetElementHandler(expat, xmlStartElement, xmlEndElement);
  XML_SetCharacterDataHandler(expat, xmlCharacters);
  XML_SetEntityDeclHandler(expat, xmlRefuseEntity);
  state.delegate->parserDidStartDocument(*this);
  auto status = XML_Parse(expat, document_.data(), static_cast<int>(document_.size()), XML_TRUE);
  bool ok = status == XML_STATUS_OK;
  std::string message;
  long code = 0;
  if (!ok) {
    code = static_cast<long>(XML_GetErrorCode(expat));
    const XML_LChar* text = XML_ErrorString(XML_GetErrorCode(expat));
    message = std::string(text ? text : "parse error") + " at line " + std::to_string(XML_GetCurrentLineNumber(expat));
    if (XML_GetErrorCode(expat) == XML_ERROR_ABORTED) message = "entity declarations are not accepted";
  }
  XML_ParserFree(expat);
  // Expat is freed before the error is reported, and its codes are offset by 100 so they stay
  // apart from codes 1 and 2 above.
  if (!ok) return fail(100 + code, message);
  state.delegate->parserDidEndDocument(*this);
  return true;
}

}  // namespace base
