#pragma once

#include <string>
#include <vector>

namespace pixmend {

// Attribute bits of a directory search.
inline constexpr unsigned kAttributeReadOnly = 0x01;
inline constexpr unsigned kAttributeHidden = 0x02;
inline constexpr unsigned kAttributeSystem = 0x04;
inline constexpr unsigned kAttributeVolumeLabel = 0x08;
inline constexpr unsigned kAttributeDirectory = 0x10;
inline constexpr unsigned kAttributeArchive = 0x20;
// What the folder command asks for: every ordinary file, hidden ones included.
inline constexpr unsigned kAnyFileAttributes = 0x27;

// Appends to `list` the full path of every entry directly in the folder of
// `mask` (a folder path, "/", then a file pattern such as "*.*") that matches
// the pattern and the attributes, in the order the directory listing gives.
// Ordinary files are always listed, dotfiles (the hidden ones) only with
// kAttributeHidden, folders only with kAttributeDirectory; "." and ".." never.
void findFiles(const std::string& mask, unsigned attributes, std::vector<std::string>& list);

// One text of a file's version resource: the key name of keyIndex (0-7,
// anything above 7 taken as 2), " : " and the value ("None" when the key is
// missing), or "unidentified" when the file has no version resource.
std::string versionString(const std::string& file, int keyIndex);

// The name in path without its folder ("/a/b.png" gives "b.png").
std::string fileNameOf(const std::string& path);

// The folder part of path without its last "/": "/" for a name at the root,
// empty for a bare name.
std::string folderOf(const std::string& path);

// name in folder; name alone when folder is empty.
std::string joinPath(const std::string& folder, const std::string& name);

// The extension of the file name in path: from the name's last "." to its
// end, the dot included and the case as written; empty when the name has no
// dot. The name is what follows the last "/", so a dot in a folder never
// counts ("/d.x/a" has none), a name that is only an extension is all
// extension (".png" is ".png"), and a trailing dot is an extension of its
// own ("a." is "."). Reading, saving, the captions and the command-line tool
// all take a name's extension from here.
std::string extensionOf(const std::string& path);

// The caption of a document opened from path: the file name without its
// folder and its extension ("photo.2.jpeg" gives "photo.2", ".png" gives "").
std::string baseNameOf(const std::string& path);

// The path of the running executable.
std::string executablePath();

}  // namespace pixmend
