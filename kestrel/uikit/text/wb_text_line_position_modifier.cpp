/*
 * Places each laid-out line's baseline at a fixed pitch below the top padding and reports the
 * height a given number of lines needs, both derived only from the font's point size,
 * lineHeightMultiple and the paddings.
 */
#include "kestrel/uikit/text/wb_text_line_position_modifier.h"

#include <cstdlib>

#include "platform/ui/window/screen.h"

WBTextLinePositionModifier::WBTextLinePositionModifier() {
  double version = ui::Device::current().systemVersionNumber();
  lineHeightMultiple = version >= 9 ? 1.34 : 1.3125;
}

void WBTextLinePositionModifier::modifyLines(std::vector<ui::RichTextLine>& lines, const ui::AttributedString&,
                                              const ui::TextContainer&) const {
  double size = font.pointSize();
  for (auto& line : lines) {
    // Row 0 sits 0.86 of the size below the top padding and each later row one pitch lower: at 17
    // points and 1.34, row 0 is at paddingTop + 14.62 and row 1 at paddingTop + 37.4.
    line.position.y = paddingTop + 0.86 * size + static_cast<double>(line.row) * size * lineHeightMultiple;
  }
}

double WBTextLinePositionModifier::heightForLineCount(size_t count) const {
  if (count == 0) return 0;
  double size = font.pointSize();
  // The 0.86 above the first baseline and the 0.14 below the last add up to one point size, so one
  // line is the paddings plus the size; three 17-point lines at 1.34 add 2 × 22.78 more.
  return paddingTop + paddingBottom + 0.86 * size + 0.14 * size + static_cast<double>(count - 1) * size * lineHeightMultiple;
}
