#include "kestrel/games/views/game_info_texts.h"

#include <cmath>
#include <cstdlib>

#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/models/content_models.h"

namespace GameInfoTexts {

std::string sizeText(const ModelValue& gameSize) {
  double bytes = gameSize.isText() ? std::strtod(gameSize.description().c_str(), nullptr) : gameSize.doubleValue();
  // Out of range (or not a number) counts as no size rather than an undefined conversion.
  if (!std::isfinite(bytes) || bytes < 0 || bytes > 9.0e18) bytes = 0;
  return NSStringAdditions::transformedValue(static_cast<long long>(bytes));
}

std::string typeAndSizeText(const TVQGameGameInfoItem& game) {
  return game.game_type.description() + " | " + sizeText(game.gameSize);
}

}  // namespace GameInfoTexts
