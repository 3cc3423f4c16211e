// Fills the lists of types in the desktop entry and the metainfo from the
// format table, at build time:
//   pixmend_format_lists TEMPLATE OUTPUT
// Qt-free: it stands on the formats library alone.
#include "formats/format_lists.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pixmend_format_lists TEMPLATE OUTPUT\n";
    return 2;
  }
  try {
    const std::vector<std::uint8_t> bytes = pixmend::readFileBytes(argv[1]);
    const std::string filled = pixmend::fillFormatLists(std::string(bytes.begin(), bytes.end()));
    pixmend::writeFileBytes(argv[2],
                            {reinterpret_cast<const std::uint8_t*>(filled.data()), filled.size()});
  } catch (const pixmend::Error& e) {
    std::cerr << "pixmend_format_lists: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
