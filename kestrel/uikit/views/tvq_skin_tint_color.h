#pragma once
// TVQSkinTintColor: the current skin's accent colour, one value for the whole process. The
// community tab writes it (kestrel/community/skin_tint.h); the tab scroll menu, the
// category grid and the content grids' section header read it. Empty until the community
// tab has been created. Main thread.
#include <optional>

#include "platform/ui/geometry/color.h"

// The variable itself: read and assign through the reference.
std::optional<ui::Color>& TVQSkinTintColor();
