#include "kestrel/media/media_registration.h"

#include "kestrel/media/lists/tvq_game_media_cells.h"
#include "platform/base/class_registry.h"

void registerMedia() {
  base::runRegistrationOnce("kestrel.media", [] { registerMediaCellNibs(); });
}
