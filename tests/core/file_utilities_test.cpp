/*
 * Pins down file search by pattern and attributes, the version text read from a file, and the
 * splitting and joining of paths. The search and version tests set up small folders and pass full
 * paths, while the path tests compare plain strings and need no files. Version text is read from
 * the test program itself and from files holding a VersionResource block built in the test.
 */
#include "core/file_utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/file_io.h"
#include "core/version_resource.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the caller goes on.
void touch(const std::string& path, const std::string& content = "x") {
  std::ofstream(path) << content;
}

// Directory iteration has no specified order, so lists are sorted on both sides before they are
// compared. Taking the list by value leaves the caller's own untouched.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(FindFiles, ListsOrdinaryAndHiddenFilesButNotFoldersOrTheirContents) {
  test::TemporaryFolder folder;
  touch(folder.file("a.png"));
  touch(folder.file("b"));
  touch(folder.file(".hidden.bmp"));
  // The file inside would show up in the "*.*" and "*.png" results if the search went into
  // subfolders.
  std::filesystem::create_directory(folder.path() / "sub");
  touch(folder.file("sub/c.png"));
  const std::string prefix = folder.path().string() + "/";

  std::vector<std::string> list{"kept"};
  // "*.*" has to match "b" too, although that name has no dot.
  findFiles(prefix + "*.*", kAnyFileAttributes, list);
  EXPECT_EQ(list.front(), "kept");  // appends
  EXPECT_EQ(sorted(std::vector<std::string>(list.begin() + 1, list.end())),
            sorted({prefix + "a.png", prefix + "b", prefix + ".hidden.bmp"}));

  std::vector<std::string> visible;
  // Without the hidden attribute in the mask, the name starting with a dot drops out, while
  // ordinary files stay.
  findFiles(prefix + "*.*", kAttributeReadOnly | kAttributeArchive, visible);
  EXPECT_EQ(sorted(visible), sorted({prefix + "a.png", prefix + "b"}));

  std::vector<std::string> pngs;
  findFiles(prefix + "*.png", kAnyFileAttributes, pngs);
  EXPECT_EQ(pngs, std::vector<std::string>{prefix + "a.png"});

  std::vector<std::string> withFolders;
  findFiles(prefix + "*", kAnyFileAttributes | kAttributeDirectory, withFolders);
  // Only the presence of the folder is checked, not what else the wider mask returns.
  EXPECT_NE(std::find(withFolders.begin(), withFolders.end(), prefix + "sub"), withFolders.end());
}

TEST(FindFiles, EmptyOrMissingFolderLeavesTheListAlone) {
  test::TemporaryFolder folder;
  std::vector<std::string> list{"kept"};
  findFiles(folder.path().string() + "/*.*", kAnyFileAttributes, list);
  findFiles(folder.path().string() + "/missing/*.*", kAnyFileAttributes, list);
  EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

TEST(VersionString, OwnExecutableGivesTheBuildVersion) {
  const std::string self = executablePath();
  EXPECT_EQ(versionString(self, 2), std::string("FileVersion : ") + PIXMEND_VERSION);
  EXPECT_EQ(versionString(self, 9),
            std::string("FileVersion : ") + PIXMEND_VERSION);  // above 7: as 2
  EXPECT_EQ(versionString(self, 6), "ProductName : Pixmend");
  // This program carries no copyright text.
  EXPECT_EQ(versionString(self, 4), "LegalCopyright : None");
}

TEST(VersionString, FilesWithoutAResourceOrTranslationAreUnidentified) {
  test::TemporaryFolder folder;
  touch(folder.file("plain.txt"), "no resource here");
  EXPECT_EQ(versionString(folder.file("plain.txt"), 2), "unidentified");
  EXPECT_EQ(versionString(folder.file("missing"), 2), "unidentified");

  VersionResource withoutTranslation;
  // The string is there, but no Translation entry says which language digits to look under, so it
  // must not be found.
  withoutTranslation.add("\\StringFileInfo\\041103A4\\FileVersion", "1.0");
  writeFileBytes(folder.file("a.bin"), withoutTranslation.block());
  EXPECT_EQ(versionString(folder.file("a.bin"), 2), "unidentified");
}

TEST(VersionString, LanguageDigitsComeFirstAndAMissingKeyIsNone) {
  test::TemporaryFolder folder;
  VersionResource resource;
  // The value is two little-endian 16-bit words: bytes 11 04 give 0x0411 and A4 03 give 0x03A4,
  // which together form the 041103A4 in the string's key.
  resource.add("\\VarFileInfo\\Translation",
               std::string("\x11\x04\xA4\x03", 4));  // Japanese, code page 932
  resource.add("\\StringFileInfo\\041103A4\\CompanyName", "Maker");
  auto bytes = resource.block();
  // With 100 bytes in front, the block no longer starts at offset 0 and has to be located within
  // the file.
  bytes.insert(bytes.begin(), 100, 0x90);  // somewhere inside a file
  writeFileBytes(folder.file("a.bin"), bytes);
  EXPECT_EQ(versionString(folder.file("a.bin"), 0), "CompanyName : Maker");
  // The resource and its translation are found and only the string is absent, hence "None" and not
  // "unidentified".
  EXPECT_EQ(versionString(folder.file("a.bin"), 2), "FileVersion : None");
}

TEST(PathParts, SplitAndJoinFolderAndName) {
  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"/d/e/photo.jpg", "/d/e", "photo.jpg"},
      {"/photo.jpg", "/", "photo.jpg"},
      {"photo.jpg", "", "photo.jpg"},
      {"d/", "d", ""},
  };
  // The root folder keeps its slash, a bare name has an empty folder, and a path ending in a slash
  // has an empty name.
  for (const auto& c : cases) {
    EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
  }
  // A slash is put in only where the folder is not empty and does not already end in one.
  EXPECT_EQ(joinPath("/d/e", "x.png"), "/d/e/x.png");
  EXPECT_EQ(joinPath("/", "x.png"), "/x.png");
  EXPECT_EQ(joinPath("d/", "x.png"), "d/x.png");
  EXPECT_EQ(joinPath("", "x.png"), "x.png");
}

TEST(BaseNameOf, CutsFolderAndLastExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/pics/photo.2.jpeg", "photo.2"},
      {"/pics.d/photo", "photo"},
      {"/pics/.png", ""},
      {"photo.bmp", "photo"},
      {"a/b/c.", "c"},
  };
  // Only the last dot after the last slash counts: "photo.2.jpeg" loses just ".jpeg", the dot in
  // "/pics.d/photo" cuts nothing, and ".png" leaves an empty name.
  for (const auto& [path, caption] : cases) EXPECT_EQ(baseNameOf(path), caption) << path;
}

}  // namespace
}  // namespace pixmend
