/*
 * Copies a text line by line, swapping placeholders for the media types the program can read. The
 * list is built anew at each placeholder, and text outside the placeholders passes through
 * unchanged.
 */
#include "formats/format_lists.h"

#include <vector>

#include "core/error.h"
#include "formats/image_formats.h"

namespace pixmend {

namespace {

std::string mimeTypeList() {
  std::string list;
  for (std::string_view type : readableMediaTypes()) list.append(type).append(";");
  return list;
}

// The placeholder's line without the placeholder is its indentation.
std::string mediaTypeElements(std::string_view indentation) {
  std::string elements;
  for (std::string_view type : readableMediaTypes()) {
    // The first element gets no indentation here, because the caller keeps the blanks before the
    // placeholder.
    if (!elements.empty()) elements.append("\n").append(indentation);
    elements.append("<mediatype>").append(type).append("</mediatype>");
  }
  return elements;
}

}  // namespace

std::string fillFormatLists(std::string_view text) {
  std::string filled;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    // Counting the newline into the line carries it to the output; a last line without one runs to
    // the end of the text.
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string line(text.substr(from, end - from));
    from = end;
    if (const std::size_t at = line.find(kMediaTypeElementsPlaceholder); at != std::string::npos) {
      const std::string_view before = std::string_view(line).substr(0, at);
      const std::string_view after =
          std::string_view(line).substr(at + kMediaTypeElementsPlaceholder.size());
      // A carriage return may follow, so CRLF lines pass, but a trailing blank throws.
      if (before.find_first_not_of(" \t") != std::string_view::npos ||
          after.find_first_not_of("\r\n") != std::string_view::npos)
        throw Error(std::string(kMediaTypeElementsPlaceholder) +
                    " must stand on a line of its own");
      line = std::string(before) + mediaTypeElements(before) + std::string(after);
    }
    // Each search starts again at the line's beginning, so the inserted list must not contain the
    // placeholder, or the loop would never end.
    for (std::size_t at; (at = line.find(kMimeTypeListPlaceholder)) != std::string::npos;)
      line.replace(at, kMimeTypeListPlaceholder.size(), mimeTypeList());
    filled += line;
  }
  return filled;
}

}  // namespace pixmend
