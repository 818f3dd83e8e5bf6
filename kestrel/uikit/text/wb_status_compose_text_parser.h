#pragma once
// The composer's text parser: after every edit it colours #topics# and @mentions, turns a
// topic that ends in a card word ("[电影]#" …) into a card (the card's picture and the title)
// and [emoticon] codes into inline pictures. Cards and emoticons are bound ranges, edited as
// one unit (a card asks before it is deleted) and backed by the typed text, which copying
// gives back. The selection follows every replacement. Already bound ranges are left alone,
// so parsing a parsed text changes only colours and font. Main thread only.
#include "platform/ui/text/rich_text_view.h"

class WBStatusComposeTextParser : public ui::TextParser {
 public:
  WBStatusComposeTextParser();

  ui::Font font = ui::Font::system(17);
  ui::Color textColor = ui::Color(0.2, 0.2, 0.2, 1);
  ui::Color highlightTextColor = ui::Color::rgb255(82, 126, 173);

  // Always true.
  bool parseText(ui::AttributedString& text, ui::Range* selectedRange) override;

  // Where a selection goes when `replaced` becomes `newLength` characters long.
  static ui::Range correctedSelection(ui::Range replaced, size_t newLength, ui::Range selection);
};
