/*
 * Checks how IniFile turns text into values and back: which integers it reads, when a fallback
 * applies, in what order the text comes out and how failures on disk are reported. All but the
 * last test work on strings in memory.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/error.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

TEST(IniFile, ReadsIntegersByTheReadingRules) {
  struct Case {
    const char* text;
    int expected;  // with fallback 99
  };
  // No text here stands for 99, so that result always means a refusal. Hexadecimal may fill all 32
  // bits, which makes 0xFFFFFFFF read as -1, while the decimal 2147483648 is one past the largest
  // int and is refused.
  const Case cases[] = {
      {"42", 42},
      {"-5", -5},
      {"0x1F", 31},
      {"$10", 16},
      {"$ff", 255},
      {" 7 ", 7},
      {"", 99},
      {"abc", 99},
      {"12a", 99},
      {"0x", 99},
      {"$", 99},
      {"1.5", 99},
      {"0xFFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"2147483648", 99},
      {"-2147483648", -2147483647 - 1},
      {"99999999999", 99},
  };
  for (const Case& c : cases) {
    const IniFile file = IniFile::parse(std::string("[S]\nKey=") + c.text + "\n");
    EXPECT_EQ(file.readInteger("S", "Key", 99), c.expected) << '"' << c.text << '"';
  }
}

TEST(IniFile, MissingKeysAndSectionsGiveTheFallback) {
  const IniFile file = IniFile::parse("[Main]\nA=1\nB=0\nC=2\n");
  EXPECT_EQ(file.readInteger("Main", "Missing", 7), 7);
  EXPECT_EQ(file.readInteger("Other", "A", 7), 7);
  EXPECT_EQ(file.readString("Main", "Missing", "x"), "x");
  EXPECT_TRUE(file.readBool("Main", "A", false));
  EXPECT_FALSE(file.readBool("Main", "B", true));
  EXPECT_TRUE(file.readBool("Main", "C", false));  // any integer but 0
  EXPECT_TRUE(file.readBool("Main", "Missing", true));
  // Names compare without regard to case, as the platform's INI files do.
  EXPECT_EQ(file.readInteger("main", "a", 7), 1);
}

TEST(IniFile, WritesSectionsAndKeysInTheOrderFirstWritten) {
  // The comment and the carriage return are expected to be gone from the text written.
  IniFile file = IniFile::parse("; comment\n[Keep]\nX=1\r\n");
  file.writeInteger("MainForm", "MainFormTop", -3);
  file.writeBool("MainForm", "UseZoomMode", true);
  file.writeString("MainForm", "HistoryMax", "100");
  // A second write replaces the value where the key stands: MainFormTop stays first and shows 12.
  file.writeInteger("MainForm", "MainFormTop", 12);
  EXPECT_EQ(file.text(),
            "[Keep]\nX=1\n\n[MainForm]\nMainFormTop=12\nUseZoomMode=1\nHistoryMax=100\n");
}

TEST(IniFile, SavesAndLoadsFilesAndReportsFailures) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("settings.ini");
  EXPECT_EQ(IniFile::load(path).text(), "");  // a missing file reads as empty
  IniFile file;
  file.writeString("A", "B", "c");
  file.save(path);
  EXPECT_EQ(IniFile::load(path).readString("A", "B", ""), "c");
  // Saving does not create missing folders. Loading a folder is an error too, although a missing
  // file is not.
  EXPECT_THROW(file.save(folder.file("no/such/folder/x.ini")), Error);
  EXPECT_THROW(IniFile::load(folder.path().string()), Error);
}

}  // namespace
}  // namespace pixmend
