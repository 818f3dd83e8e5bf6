#pragma once
// Random numbers (NSNumberAdditions) and highlighted texts (NSAttributedStringAdditions).
#include <string>
#include <vector>

#include "platform/ui/geometry/color.h"
#include "platform/ui/text/attributed_string.h"

namespace NSNumberAdditions {

// Uniform in [0, 1): one 32-bit random value times 2^-32.
double randomFloat();
// min + (max − min) × randomFloat, the fraction dropped.
long long randomIntBetweenMin(long long min, long long max);
// (max − min) × r + min with r the low 31 bits of a random value times 2^-31.
double randomFloatBetweenMin(double min, double max);

}  // namespace NSNumberAdditions

namespace NSAttributedStringAdditions {

// The text with the last occurrence of each key (searched from the end) in the colour;
// keys that do not occur are skipped.
ui::AttributedString loadHighlightedAttributedStringWithText(const std::string& text, const ui::Color& color,
                                                             const std::vector<std::string>& keys);

}  // namespace NSAttributedStringAdditions
