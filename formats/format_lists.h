#pragma once

#include <string>
#include <string_view>

namespace pixmend {

// The desktop entry's and the metainfo's lists of the types the program
// opens come from the format table when the program is built, so that a new
// row reaches the file managers and the software centres by itself.

// The placeholder of the desktop entry's MimeType value: "image/png;...;".
inline constexpr std::string_view kMimeTypeListPlaceholder = "@PIXMEND_MIME_TYPES@";
// The placeholder of the metainfo's <mediatype> elements: a line of its own,
// which becomes one element a line at the placeholder's indentation.
inline constexpr std::string_view kMediaTypeElementsPlaceholder = "@PIXMEND_MEDIATYPES@";

// text with every placeholder replaced by readableMediaTypes(). A
// placeholder of the elements that shares its line with anything but
// leading blanks is an Error.
std::string fillFormatLists(std::string_view text);

}  // namespace pixmend
