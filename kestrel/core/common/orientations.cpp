/*
 * Holds the flag in a process-state singleton slot; it starts false, so portrait only until it is
 * set.
 */
#include "kestrel/core/common/orientations.h"

#include "platform/base/process_state.h"

namespace {
struct OrientationState {
  bool allowAll = false;
};
base::SingletonSlot<OrientationState> orientationSlot;
}  // namespace

bool allowAllOrientations() { return orientationSlot.get()->allowAll; }

void setAllowAllOrientations(bool allow) { orientationSlot.get()->allowAll = allow; }
