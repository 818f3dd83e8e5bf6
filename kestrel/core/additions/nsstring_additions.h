#pragma once
// Count texts of the app's string additions.
#include <string>

namespace NSStringAdditions {

// Below 1000 the decimal number; from 1000 on the count in thousands with one decimal,
// truncated ("1.2k"), and without the decimal when it is 0 ("1k").
std::string controlThousandCountWithCount(long long count);

}  // namespace NSStringAdditions
