// Every list of the program's file types outside the code follows the format
// table: the desktop entry's and the metainfo's are made from it when the
// program is built, and the lists in prose (README, manual, metainfo, package
// description) are read here and compared with it, so a row that a text
// does not name, or a type a text names that the table lacks, fails.
#include "formats/format_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "formats/image_formats.h"

namespace pixmend {
namespace {

std::string sourceText(const std::string& relative) {
  std::ifstream in(std::string(PIXMEND_SOURCE_DIR) + "/" + relative);
  EXPECT_TRUE(in) << relative;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs of blanks and line ends as one blank, so that a list may be wrapped.
std::string oneLine(std::string_view text) {
  std::string line;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (!blank) {
      line.push_back(c);
    } else if (!line.empty() && line.back() != ' ') {
      line.push_back(' ');
    }
  }
  return line;
}

enum class Kind {
  Read,               // the labels of every type
  Written,            // the labels of the types with a writer
  OnlyRead,           // the labels of the types without one
  ReadExtensions,     // every extension
  WrittenExtensions,  // the extensions of the types with a writer
  WrittenNames,       // pixmend-cli's -f names
  CodecFolders,       // the folders under formats/, by name
};

std::vector<std::string> sorted(std::vector<std::string> items) {
  std::ranges::sort(items);
  return items;
}

std::vector<std::string> expectedItems(Kind kind) {
  std::vector<std::string> items;
  if (kind == Kind::CodecFolders) {
    const std::filesystem::path formats = std::filesystem::path(PIXMEND_SOURCE_DIR) / "formats";
    for (const auto& entry : std::filesystem::directory_iterator(formats)) {
      if (entry.is_directory()) items.push_back(entry.path().filename().string());
    }
    return sorted(items);
  }
  for (const ImageFormat& format : imageFormats()) {
    const bool writes = format.write != nullptr;
    switch (kind) {
      case Kind::Read:
        items.emplace_back(format.label);
        break;
      case Kind::Written:
      case Kind::OnlyRead:
        if (writes == (kind == Kind::Written)) items.emplace_back(format.label);
        break;
      case Kind::ReadExtensions:
      case Kind::WrittenExtensions:
        if (writes || kind == Kind::ReadExtensions)
          items.insert(items.end(), format.extensions.begin(), format.extensions.end());
        break;
      case Kind::WrittenNames:
        if (writes) items.emplace_back(format.name());
        break;
      case Kind::CodecFolders:
        break;
    }
  }
  return sorted(items);
}

// The items of a list in prose: split at commas (of either script), "and",
// "or" and " / "; folders without their backquotes, "formats/" and slash.
std::vector<std::string> itemsOf(std::string list, Kind kind) {
  for (std::string_view separator : {"、", ", ", " and ", " or ", " / "}) {
    for (std::size_t at; (at = list.find(separator)) != std::string::npos;)
      list.replace(at, separator.size(), "|");
  }
  std::vector<std::string> items;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, '|');) {
    if (kind == Kind::CodecFolders) {
      std::erase(item, '`');
      if (item.starts_with("formats/")) item.erase(0, 8);
      if (item.ends_with('/')) item.pop_back();
    }
    items.push_back(item);
  }
  return sorted(items);
}

TEST(FormatLists, EveryListOfTypesInProseNamesTheTablesTypes) {
  // Each list lies between the nearest `before` and `after`, a text that
  // occurs once in its file (blanks and line ends counted as one blank).
  const struct {
    const char* file;
    const char* before;
    const char* after;
    Kind kind;
  } lists[] = {
      {"README.md", "for Linux. Open ", " files as tabs", Kind::Read},
      {"README.md", "and save as ", ", with a history", Kind::Written},
      {"README.md", "offer Pixmend for ", " files), the icons", Kind::Read},
      {"README.md", "Saving writes ", " (JPEG with the quality", Kind::Written},
      {"README.md", "Formats: ", " in and out;", Kind::Written},
      {"README.md", " in and out; ", " in. JPEG and TIFF", Kind::OnlyRead},
      {"README.md", "| ", " | one codec each |", Kind::CodecFolders},
      {"docs/manual.md", "デスクトップツールです。", " の画像を開き", Kind::Read},
      {"docs/manual.md", "への変換ができ、", " で保存できます", Kind::Written},
      {"docs/manual.md", "拡張子で決まります：", "。大文字でもかまいません。それ以外",
       Kind::ReadExtensions},
      {"docs/manual.md", "ファイルの種類で選びます：", "（WebP の画質", Kind::Written},
      {"docs/manual.md", "拡張子（", "。大文字でもかまいません）で形式が決まります",
       Kind::WrittenExtensions},
      {"docs/manual.md", "`-f` で形式（", "）を指定できます", Kind::WrittenNames},
      {"desktop/pixmend.metainfo.xml.in", "Pixmend opens ", " images as tabs", Kind::Read},
      {"desktop/pixmend.metainfo.xml.in", "Pixmend は ", " の画像をタブで開き", Kind::Read},
      {"desktop/pixmend.metainfo.xml.in", "<li>Save as ", "; print;", Kind::Written},
      {"desktop/pixmend.metainfo.xml.in", "<li xml:lang=\"ja\">", " で保存、印刷", Kind::Written},
      {"CMakeLists.txt", "\"Pixmend opens ", " images\\n\"", Kind::Read},
      {"CMakeLists.txt", "It saves as ", ", and\\n\"", Kind::Written},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(std::string(list.file) + ": " + list.after);
    const std::string text = oneLine(sourceText(list.file));
    const std::size_t end = text.find(list.after);
    ASSERT_NE(end, std::string::npos);
    ASSERT_EQ(text.find(list.after, end + 1), std::string::npos) << "not once";
    const std::size_t before = text.rfind(list.before, end);
    ASSERT_NE(before, std::string::npos);
    const std::size_t start = before + std::string_view(list.before).size();
    EXPECT_EQ(itemsOf(text.substr(start, end - start), list.kind), expectedItems(list.kind));
  }
}

// Every MIME type of the table, each once, sorted.
std::vector<std::string> tableMediaTypes() {
  std::vector<std::string> types;
  for (const ImageFormat& format : imageFormats()) {
    for (std::string_view type : format.mediaTypes) {
      if (std::ranges::find(types, type) == types.end()) types.emplace_back(type);
    }
  }
  return sorted(types);
}

TEST(FormatLists, TheDesktopFilesDeclareEveryTypeOfTheTable) {
  const std::string desktop = fillFormatLists(sourceText("desktop/pixmend.desktop.in"));
  const std::size_t key = desktop.find("\nMimeType=");
  ASSERT_NE(key, std::string::npos) << desktop;
  const std::size_t start = key + 10;
  const std::string value = desktop.substr(start, desktop.find('\n', start) - start);
  ASSERT_TRUE(value.ends_with(';')) << value;  // the entry's list ends in ";"
  std::vector<std::string> declared;
  std::istringstream in(value);
  for (std::string type; std::getline(in, type, ';');) declared.push_back(type);
  EXPECT_EQ(sorted(declared), tableMediaTypes());

  // One <mediatype> a line, indented like the <binary> lines beside them.
  const std::string metainfo = fillFormatLists(sourceText("desktop/pixmend.metainfo.xml.in"));
  std::vector<std::string> provided;
  std::istringstream lines(metainfo);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<mediatype>") == std::string::npos) continue;
    ASSERT_TRUE(line.starts_with("    <mediatype>") && line.ends_with("</mediatype>")) << line;
    provided.push_back(line.substr(15, line.size() - 15 - 12));
  }
  EXPECT_EQ(sorted(provided), tableMediaTypes());
  EXPECT_EQ(metainfo.find(kMediaTypeElementsPlaceholder), std::string::npos);

  // The MAG type, which the shared MIME database lacks, comes with the
  // program: its type and globs are the table's.
  const ImageFormat* mag = imageFormatOf(kImageMag);
  ASSERT_NE(mag, nullptr);
  const std::string package = sourceText("desktop/pixmend-mag.xml");
  EXPECT_NE(package.find("<mime-type type=\"" + std::string(mag->mediaTypes.at(0)) + "\">"),
            std::string::npos);
  for (std::string_view extension : mag->extensions) {
    EXPECT_NE(package.find("<glob pattern=\"*" + std::string(extension) + "\"/>"),
              std::string::npos)
        << extension;
  }
}

TEST(FormatLists, PlaceholdersAreFilledWhereTheyStand) {
  const std::string filled = fillFormatLists(
      "Name=x\nMimeType=@PIXMEND_MIME_TYPES@\n<provides>\n\t  @PIXMEND_MEDIATYPES@\n</provides>\n");
  EXPECT_TRUE(filled.starts_with("Name=x\nMimeType=image/")) << filled;
  EXPECT_NE(filled.find(";\n<provides>\n\t  <mediatype>image/"), std::string::npos) << filled;
  EXPECT_TRUE(filled.ends_with("</mediatype>\n</provides>\n")) << filled;
  EXPECT_EQ(filled.find('@'), std::string::npos) << filled;
  std::istringstream lines(filled);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("mediatype") != std::string::npos) {
      EXPECT_TRUE(line.starts_with("\t  <mediatype>image/")) << line;
    }
  }
  for (const char* misplaced : {"<provides>@PIXMEND_MEDIATYPES@\n", "  @PIXMEND_MEDIATYPES@ x\n"})
    EXPECT_THROW(fillFormatLists(misplaced), Error) << misplaced;
  // Text without placeholders passes through as it is, last line unended.
  EXPECT_EQ(fillFormatLists("a\n\nb"), "a\n\nb");
}

}  // namespace
}  // namespace pixmend
