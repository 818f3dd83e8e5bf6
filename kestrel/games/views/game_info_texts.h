#pragma once
// Texts of a game that its card and its row both show.
#include <string>

class ModelValue;
class TVQGameGameInfoItem;

namespace GameInfoTexts {

// A download size in bytes (a number or a numeric text), truncated to whole bytes, as
// "%4.2f %@" in bytes, KB, MB, GB or TB.
std::string sizeText(const ModelValue& gameSize);
// "<type> | <size>".
std::string typeAndSizeText(const TVQGameGameInfoItem& game);

}  // namespace GameInfoTexts
