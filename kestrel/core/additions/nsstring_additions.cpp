#include "kestrel/core/additions/nsstring_additions.h"

#include <cstdio>

namespace NSStringAdditions {

std::string controlThousandCountWithCount(long long count) {
  if (count < 1000) return std::to_string(count);
  long long hundreds = count / 100;
  char buffer[64];
  if (hundreds % 10 == 0) {
    std::snprintf(buffer, sizeof buffer, "%lldk", hundreds / 10);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld.%lldk", hundreds / 10, hundreds % 10);
  }
  return buffer;
}

}  // namespace NSStringAdditions
