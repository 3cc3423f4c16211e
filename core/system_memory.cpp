/*
 * Asks the system for the machine's memory and derives the default budget from it.
 */
#include "core/system_memory.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>

namespace pixmend {

std::size_t physicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 for a value it cannot tell.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

void returnFreeMemory() { malloc_trim(0); }

std::size_t automaticMemoryBudget() {
  constexpr std::size_t kAtLeast = std::size_t{1} << 30;
  // An unknown size, 0, gives the 1 GiB floor.
  return std::max(kAtLeast, physicalMemory() / 4);
}

}  // namespace pixmend
