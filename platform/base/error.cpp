/*
 * Formats an error for logs from its domain, numeric code and user text.
 */
#include "platform/base/error.h"

namespace base {

std::string Error::debugDescription() const {
  return domain + "(" + std::to_string(code) + "): " + localizedDescription;
}

}  // namespace base
