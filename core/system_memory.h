#pragma once

#include <cstddef>

namespace pixmend {

// The machine's physical memory in bytes; 0 when the system does not say.
std::size_t physicalMemory();

// Gives the heap's free pages back to the system. Pictures freed in the
// middle of the heap (fitted views, compressed forms) otherwise leave pages
// the process still holds, which a memory budget would not see.
void returnFreeMemory();

// The memory budget when the user has set none: a quarter of the physical
// memory, at least 1 GiB.
std::size_t automaticMemoryBudget();

}  // namespace pixmend
