#pragma once

#include <string>

namespace pixmend {

// Where a program keeps its settings: beside the executable, named after it
// with the extension ".ini" (/opt/pixmend/pixmend gives
// /opt/pixmend/pixmend.ini). When that folder cannot be written, the file is
// $XDG_CONFIG_HOME/pixmend/pixmend.ini (~/.config when the variable is unset
// or not absolute).
std::string settingsFilePath(const std::string& executable);

// The executable's path with its extension (if any) replaced by `extension`.
std::string besideExecutable(const std::string& executable, const std::string& extension);

// The user manual that the help command opens: the executable's path with
// ".pdf" when that file exists; else, when it exists, the manual of an
// installed program, `installedFolder` (relative to the executable's folder,
// "../share/doc/pixmend" for <prefix>/bin) with the file name
// "pixmend.pdf"; else the path beside the executable.
std::string helpDocumentPath(const std::string& executable, const std::string& installedFolder);

// Makes the folder of path if it is missing; raises Error when it cannot.
void ensureParentFolder(const std::string& path);

}  // namespace pixmend
