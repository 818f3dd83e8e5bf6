#pragma once
// A page's elements nested no deeper than browsers nest them. An element that would stand
// deeper than kHTMLMaxElementDepth (counting <html> as 1) is attached to the deepest element
// allowed instead, as its child: it stays, empty, and what it held follows it there, in the
// page's order.
// The web view lays out what this gives, so that neither the HTML reading nor the layout nor
// the drawing goes deeper than that, however the page nests (docs/decisions.md, "Web view").
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

inline constexpr std::size_t kHTMLMaxElementDepth = 512;

// The page rewritten with its depth capped, or nothing when no element of it stands deeper
// than `maxDepth` (the page is used as it is). Time and memory grow with the page's length,
// not with its depth.
std::optional<std::string> htmlWithDepthCap(std::string_view html, std::size_t maxDepth = kHTMLMaxElementDepth);

}  // namespace ui
