#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pixmend {

// The order a file manager shows names in: letters compared without regard to
// case, and each run of digits compared as a number, so "img2" comes before
// "img10" and "A.png" beside "a.png". Names equal in that sense fall back to a
// plain byte comparison, so the order is total and the same on every run.
bool naturalNameLess(std::string_view a, std::string_view b);

// Sorts paths by their file names in that order (the folder part first, so
// paths in one folder sort by name alone).
void sortByNaturalName(std::vector<std::string>& paths);

}  // namespace pixmend
