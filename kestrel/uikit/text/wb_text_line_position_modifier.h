#pragma once
// The composer's line placement: every baseline at a fixed pitch (the font's point size
// times lineHeightMultiple) below a top padding, and n lines as tall as their rows plus both
// paddings.
#include <vector>

#include "platform/ui/text/font.h"
#include "platform/ui/text/rich_text_layout.h"

class WBTextLinePositionModifier : public ui::TextLinePositionModifier {
 public:
  // The multiple the device's system expects: 1.34 from version 9 on, else 1.3125.
  WBTextLinePositionModifier();

  ui::Font font = ui::Font::system(ui::Font::kDefaultSize);
  double paddingTop = 0;
  double paddingBottom = 0;
  double lineHeightMultiple = 1.34;

  void modifyLines(std::vector<ui::RichTextLine>& lines, const ui::AttributedString& text,
                   const ui::TextContainer& container) const override;
  double heightForLineCount(size_t count) const override;
};
