#pragma once
// A page's elements within the bounds browsers keep them in, and its size within a budget, so
// that reading, styling and laying out the page cost at most a constant times its length:
// - An element that would stand deeper than kHTMLMaxElementDepth (counting <html> as 1) is
//   attached to the deepest element allowed instead, as its child: it stays, empty, and what
//   it held follows it there, in the page's order.
// - A formatting element (<a>, <b>, <font>, …) that would make the reader's list of active
//   formatting elements hold more than kHTMLMaxActiveFormattingElements after its last marker
//   is written empty the same way (as the list holds at most three of one element and
//   attributes): the reader reopens a copy of each listed element in every block that follows
//   the one that closed over it.
// - Of the copies the reader reopens in one place, each inside the one before, the first
//   kHTMLMaxReopenedFormattingElements are kept: the deeper ones are left out, what they would
//   hold standing inside the last one kept. (Blocks that each leave a formatting element of its
//   own open would otherwise make every block after them hold one more copy.)
// - Nothing of the page past its budget of kHTMLMaxNodes nodes is read: each word and space of
//   its text is one node (a character of a script without spaces counts as a word: a line may
//   break after any), each element kHTMLNodesOfElement, for reading, styling and laying out an
//   element costs about what that many words cost (time and memory alike).
// The web view lays out what this gives (docs/decisions.md, "Web view").
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

inline constexpr std::size_t kHTMLMaxElementDepth = 512;
inline constexpr std::size_t kHTMLMaxActiveFormattingElements = 16;
inline constexpr std::size_t kHTMLMaxReopenedFormattingElements = 4;
inline constexpr std::size_t kHTMLMaxNodes = 100000;
inline constexpr std::size_t kHTMLNodesOfElement = 5;

struct HTMLBounds {
  std::size_t maxDepth = kHTMLMaxElementDepth;
  std::size_t maxNodes = kHTMLMaxNodes;
};

struct HTMLBounded {
  // The page rewritten within the bounds, or nothing when it is within them as it is.
  std::optional<std::string> html;
  // Whether the page passed its node budget: it stops after the last node within it.
  bool cut = false;
  // Whether the reader reopened more formatting elements in one place than are kept.
  bool reopenedLeftOut = false;
};

// The page within the bounds. Time and memory grow with the page's length, not with its depth
// or how often it leaves formatting elements open.
HTMLBounded htmlWithinBounds(std::string_view html, const HTMLBounds& bounds = {});

}  // namespace ui
