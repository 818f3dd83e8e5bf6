#pragma once
// What the picking screens share: the teal finish button of their bottom bars and the white
// "n/count" page counter.
#include <cstddef>
#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace BHPictureControls {

// The bottom bars' height.
inline constexpr double kBottomBarHeight = 44;

// 66 × 35 at the right end of a bottom bar of that width: teal, corner radius 4, white title
// in the system font of size 14 (paler while disabled).
std::shared_ptr<ui::Button> finishButton(double barWidth);

// 50 × 25, white, bold system font of size 18.
std::shared_ptr<ui::Label> pageLabel();

// "n/count", n with its thousands grouped.
std::string pageText(long number, std::size_t count);

// The index of the page before (step -1) or after (step 1) page `index` of `count`, or -1 at
// either end: the pagers do not wrap.
long neighbourPage(long index, std::size_t count, long step);

}  // namespace BHPictureControls
