#pragma once
// The bundle resources asked for by name that none of the bundle's files provides: a lookup
// that finds nothing (or nothing it can read) notes the name, so that the screenshot tour and
// the tests can fail on a picture the app asks for and does not have. A lookup that will try
// another name next notes nothing. Forgotten when the process state is reset.
#include <string>
#include <vector>

namespace base::missing_resources {

void note(const std::string& name);
// The names noted, sorted, each once.
std::vector<std::string> names();
// Forgets a name noted (a caller that asked for a missing one on purpose).
void forget(const std::string& name);

}  // namespace base::missing_resources
