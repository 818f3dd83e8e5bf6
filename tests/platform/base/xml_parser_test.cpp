// The event XML parser: events in document order with attributes and decoded text, a
// malformed document stopping with a parse error after the events before it, and entity
// declarations refused.
#include <gtest/gtest.h>

#include "platform/base/xml_parser.h"

namespace {

// Records each delegate callback as a line so a whole parse compares as one vector; attributes
// come out in the map's key order.
struct XMLEvents : base::XMLParserDelegate {
  void didStartElement(base::XMLParser&, const std::string& name,
                       const std::map<std::string, std::string>& attributes) override {
    std::string line = "<" + name;
    for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
    events.push_back(line + ">");
  }
  void didEndElement(base::XMLParser&, const std::string& name) override { events.push_back("</" + name + ">"); }
  void foundCharacters(base::XMLParser&, const std::string& text) override {
    // Joins consecutive character callbacks into one text event, so the expectations do not depend
    // on how the parser splits a run of text.
    if (!events.empty() && events.back().starts_with("text:")) {
      events.back() += text;
    } else {
      events.push_back("text:" + text);
    }
  }
  void parserDidEndDocument(base::XMLParser&) override { events.push_back("end"); }
  void parseErrorOccurred(base::XMLParser&, const base::Error&) override { events.push_back("error"); }
  std::vector<std::string> events;
};

TEST(XMLParserTest, ReportsElementsTextAndFaultsInDocumentOrder) {
  struct Case {
    const char* name;
    std::string document;
    std::vector<std::string> events;
    bool parsed;
  } cases[] = {
      {"elements, attributes and entities",
       R"(<i a="1" b="x &amp; y"><d>弹幕 &lt;1&gt;</d><e/></i>)",
       {"<i a=1 b=x & y>", "<d>", "text:弹幕 <1>", "</d>", "<e>", "</e>", "</i>", "end"},
       true},
      {"unclosed element", "<i><d>一</i>", {"<i>", "<d>", "text:一", "error"}, false},
      {"not UTF-8", "<i>\xFF</i>", {"<i>", "error"}, false},
      {"an entity declaration",
       R"(<!DOCTYPE i [<!ENTITY a "aaaaaaaaaa">]><i>&a;</i>)",
       {"error"},
       false},
      {"empty", "", {"error"}, false},
  };
  // Each case gets a fresh parser and delegate, so no events carry over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto events = std::make_shared<XMLEvents>();
    base::XMLParser parser(c.document);
    parser.setDelegate(events);
    // A failed parse returns false, sets parserError() and ends with "error" instead of "end",
    // keeping the events reported before the fault.
    EXPECT_EQ(parser.parse(), c.parsed);
    EXPECT_EQ(parser.parserError().has_value(), !c.parsed);
    EXPECT_EQ(events->events, c.events);
  }
}

}  // namespace
