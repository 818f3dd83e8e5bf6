/*
 * Keeps the skin name in a singleton slot that starts as kNormalSkinName; the getter returns a
 * copy of it.
 */
#include "kestrel/core/skin/current_skin.h"

#include <memory>

#include "platform/base/process_state.h"

namespace {

struct SkinState {
  std::string name = kNormalSkinName;
};
base::SingletonSlot<SkinState> skinSlot;

}  // namespace

std::string currentSkinName() { return skinSlot.get()->name; }

void setCurrentSkinName(std::string name) { skinSlot.get()->name = std::move(name); }
