#pragma once
// Column values made from fuzz input, for the targets that write a stored file's rows as the
// file on disk could hold them (any type in any column) before the app reads them back.
#include <string_view>

#include "platform/store/sqlite.h"

namespace fuzz {

// A part's value by its first character: "n" null, "i" an integer and "r" a real (the rest as
// decimal text), "b" a blob of the rest; anything else is text (the rest after a "t", else the
// whole part).
store::SqlValue sqlValueOf(std::string_view part);

}  // namespace fuzz
