/*
 * Checks that window settings survive the trip between controls and INI text. A FakeWindow builds
 * one FakeControl for each row of a settings section, TAutoIni writes from it or reads into it,
 * and the tests compare the whole text, the control values or the log of setter calls. Tests
 * preset controls by assigning value_ directly, so the log shows only what a read did. The last
 * two tests turn to files outside the table: where the settings file and the manual are looked
 * for.
 */
#include "settings/auto_ini.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "settings/settings_location.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// A stored control with its value in a plain field; every change is logged
// so the tests see that loading goes through the setter.
class FakeControl : public SettingsControl {
 public:
  // The log is borrowed from the window, so a control must not outlive it. The starting value goes
  // straight into the field and leaves no entry.
  FakeControl(std::string name, int value, std::vector<std::string>* log)
      : name_(std::move(name)), value_(value), log_(log) {}

  int tag() const override { return tag_; }
  int value() const override { return value_; }
  // Logs the call even when the value stays the same, since reading is expected to set unchanged
  // controls again. Setting HistoryMax to 12 adds the entry "HistoryMax 12".
  void setValue(int value) override {
    value_ = value;
    log_->push_back(name_ + " " + std::to_string(value));
  }

  std::string name_;
  int value_;
  std::vector<std::string>* log_;
  // Matters only while the options check tags; HonoursItsSwitches gives two controls the tag 1 and
  // leaves the others at 0.
  int tag_ = 0;
};

// A window with a control for each setting of its section at the default,
// made in the reverse of the table's order (so any order seen comes from the
// table), and one control that is no setting.
class FakeWindow : public SettingsWindow {
 public:
  // The section picks the rows that become controls, while the name is merely what name() returns.
  // The two may differ, as with kUserSizeSection and "PMUserSize".
  explicit FakeWindow(std::string_view section = kMainFormSection, std::string name = "MainForm")
      : name_(std::move(name)) {
    const std::span<const Setting> settings = settingsOf(section);
    for (auto it = settings.rbegin(); it != settings.rend(); ++it) add(it->key, it->defaultValue);
    // A key without a table row. The write tests expect it to be missing from the text, and the
    // read test stores a 3 for it that must not arrive.
    add("CompressionQualityBar", 75);
  }

  std::string name() const override { return name_; }
  int top() const override { return top_; }
  int left() const override { return left_; }
  int height() const override { return height_; }
  int width() const override { return width_; }
  void setPlacement(int top, int left, int height, int width) override {
    top_ = top;
    left_ = left;
    height_ = height;
    width_ = width;
  }
  // Gives null for an unknown key, so a caller can tell a missing control from one that holds 0.
  // The window keeps ownership of the control.
  SettingsControl* control(std::string_view key) const override {
    const auto found = controls_.find(key);
    return found != controls_.end() ? found->second.get() : nullptr;
  }

  // The key must be one that the constructor added, because the result of find is dereferenced
  // without a look at end().
  FakeControl& fake(std::string_view key) { return *controls_.find(key)->second; }

  // One log for all controls, so the entries stand in call order across them. The controls point
  // at this member: the window has to stay where it was built, and the log is declared before
  // controls_ so that it outlives them.
  std::vector<std::string> log;
  // The height and width are those a first start stores; the fresh-file test writes them without
  // calling setPlacement.
  int top_ = 0, left_ = 0, height_ = 440, width_ = 560;

 private:
  void add(std::string_view key, int value) {
    controls_.emplace(std::string(key),
                      std::make_unique<FakeControl>(std::string(key), value, &log));
  }

  std::string name_;
  // Sorted by key, so the map does not keep the order of insertion. The transparent std::less<>
  // lets find take a string_view without building a string first.
  std::map<std::string, std::unique_ptr<FakeControl>, std::less<>> controls_;
};

// Compares complete texts, so the header, the spelling of the keys, their order and the line ends
// all count. CompressionQualityValue has to come after UseProgressiveEncoding, as in the table,
// although the window's map sorts it the other way round.
TEST(TAutoIni, WritesTheWindowKeysThenTheControlsInWalkingOrder) {
  FakeWindow window;
  // Four different numbers, so that two swapped placement keys would show in the text.
  window.setPlacement(5, 6, 440, 560);
  IniFile file;
  TAutoIni(std::string(), sectionOptions(kMainFormSection)).write(file, window);
  EXPECT_EQ(file.text(),
            "[MainForm]\nMainFormTop=5\nMainFormLeft=6\nMainFormheight=440\nMainFormwidth=560\n"
            "UseProgressiveEncoding=0\nCompressionQualityValue=75\nResampleMode=0\n"
            "UseZoomMode=0\nReduceColorMode=0\nResampleReductionOnly=0\nHistoryMax=100\n"
            "UseExifOrientation=1\nSaveColorMode=0\nSaveMetadataMode=0\n"
            "TransparentBackgroundColor=16777215\nTransparencyDisplay=0\nMemoryLimit=0\n");
  // The dialogs store no placement.
  FakeWindow dialog(kUserSizeSection, "PMUserSize");
  IniFile dialogFile;
  TAutoIni(std::string(), sectionOptions(kUserSizeSection)).write(dialogFile, dialog);
  EXPECT_EQ(dialogFile.text(),
            "[UserSize]\nPreviewWidth=640\nPreviewHeight=480\nUserResizeAspect=1\nResMode=-1\n"
            "UserNewTab=1\nUserResample=0\n");
}

// Follows one text through a read: 0x10 is hexadecimal and puts the top at 16, HistoryMax goes
// from 100 to 12, and the radio indices 7 and -5 both end as 0. Thirteen setters run although only
// UseZoomMode and HistoryMax end with a new value.
TEST(TAutoIni, ReadsThroughTheSettersAndRadioIndicesOutsideTheItemsAsTheFirst) {
  FakeWindow window;
  const IniFile file = IniFile::parse(
      "[MainForm]\nMainFormTop=0x10\nMainFormLeft=bad\nMainFormheight=300\n"
      "ResampleMode=7\nReduceColorMode=-5\nUseZoomMode=1\nHistoryMax=12\n"
      "UseProgressiveEncoding=junk\nCompressionQualityBar=3\n");
  TAutoIni(std::string(), sectionOptions(kMainFormSection)).read(file, window);
  EXPECT_EQ(window.top_, 16);
  EXPECT_EQ(window.left_, 0);  // does not parse: the default 0
  EXPECT_EQ(window.height_, 300);
  EXPECT_EQ(window.width_, 560);  // missing: the current width
  // In the table's order, each through its setter; a missing key or a value
  // that does not parse sets the current value again.
  const std::vector<std::string> expected{"UseProgressiveEncoding 0",
                                          "CompressionQualityValue 75",
                                          "ResampleMode 0",
                                          "UseZoomMode 1",
                                          "ReduceColorMode 0",
                                          "ResampleReductionOnly 0",
                                          "HistoryMax 12",
                                          "UseExifOrientation 1",
                                          "SaveColorMode 0",
                                          "SaveMetadataMode 0",
                                          "TransparentBackgroundColor 16777215",
                                          "TransparencyDisplay 0",
                                          "MemoryLimit 0"};
  // Comparing the complete log also shows that no setter ran twice, which the final values could
  // not tell.
  EXPECT_EQ(window.log, expected);
  EXPECT_EQ(window.fake("CompressionQualityBar").value_, 75);  // no setting: never read
}

// Stored index and the item read, the group's choice before reading being 2;
// a value that does not parse leaves that choice.
TEST(TAutoIni, RadioIndicesAreKeptOnlyWhenTheyNameAnItem) {
  // The items of this group are 0 to 4, so 4 is the last index kept and 5 the first one replaced.
  const std::pair<const char*, int> cases[] = {
      {"0", 0}, {"3", 3}, {"4", 4}, {"5", 0}, {"7", 0}, {"-1", 0}, {"-5", 0}, {"x", 2},
  };
  for (const auto& [stored, read] : cases) {
    FakeWindow window;
    // The 2 differs from the default 0, so a choice left alone by "x" can be told from a fall back
    // to the default.
    window.fake("ResampleMode").value_ = 2;
    const IniFile file = IniFile::parse(std::string("[MainForm]\nResampleMode=") + stored + "\n");
    TAutoIni(std::string(), sectionOptions(kMainFormSection)).read(file, window);
    EXPECT_EQ(window.fake("ResampleMode").value_, read) << stored;
  }
  // A group that starts without a choice keeps none for an index outside it.
  for (const auto& [stored, read] : {std::pair{"-1", -1}, {"7", -1}, {"6", -1}, {"1", 1}}) {
    // ResMode has the default -1, which stands for no choice. Indices 6 and 7 therefore give -1
    // here, where the group above gave 0, and only 1 is kept as stored.
    FakeWindow window(kPreviewSizeSection, "PMWindowSize");
    const IniFile file = IniFile::parse(std::string("[PMPreviewSize]\nResMode=") + stored + "\n");
    TAutoIni(std::string(), sectionOptions(kPreviewSizeSection)).read(file, window);
    EXPECT_EQ(window.fake("ResMode").value_, read) << stored;
  }
}

// Section, key, stored text, value read. Every control starts at its
// default, and a control that holds another value (a radio group's 2) says
// so; edits are kept within their ranges, radio indices that name no item
// read as the default, text that does not parse keeps the control's value.
TEST(TAutoIni, TheTableDrivesReadingOfOutOfRangeAndMalformedValues) {
  struct Case {
    std::string_view section;
    const char* key;
    const char* stored;  // nullptr: the key is missing
    int read;
    // INT_MIN serves as the mark for "not given" because no row needs it as a value, whereas -1 is
    // a real state of a radio group.
    int before = INT_MIN;  // the control's value before reading, when not the default
  };
  // Rows with a preset value tell two results apart that would otherwise look alike. "12a" must
  // leave the preset 60, not bring back the default 75, and a MemoryLimit of "-1" must turn 512
  // into 0. The colour is not moved to the nearest bound: "-1" gives 0xFFFFFF, its default, not 0.
  // The same key can have other limits in another section, so a PreviewWidth of "0" reads as 1 for
  // the preview size but stays 0 for the user size.
  const Case cases[] = {
      {kMainFormSection, "CompressionQualityValue", "150", 100},
      {kMainFormSection, "CompressionQualityValue", "0", 1},
      {kMainFormSection, "CompressionQualityValue", "0x20", 32},
      {kMainFormSection, "CompressionQualityValue", "abc", 75},
      {kMainFormSection, "CompressionQualityValue", nullptr, 75},
      {kMainFormSection, "CompressionQualityValue", "12a", 60, 60},
      {kMainFormSection, "HistoryMax", "5000", 1000},
      {kMainFormSection, "HistoryMax", "-3", 1},
      {kMainFormSection, "HistoryMax", "", 100},
      {kMainFormSection, "ResampleMode", "5", 0, 2},
      {kMainFormSection, "ReduceColorMode", "3", 0, 2},
      {kMainFormSection, "ReduceColorMode", "2", 2},
      {kMainFormSection, "UseExifOrientation", "0", 0},
      {kMainFormSection, "UseExifOrientation", "-7", 1, 0},
      {kMainFormSection, "UseExifOrientation", "yes", 1},
      {kMainFormSection, "UseZoomMode", "$0", 0, 1},
      {kMainFormSection, "SaveColorMode", "1", 1},
      {kMainFormSection, "SaveColorMode", "2", 0, 1},
      {kMainFormSection, "SaveMetadataMode", "2", 2},
      {kMainFormSection, "SaveMetadataMode", "3", 0, 1},
      {kMainFormSection, "TransparentBackgroundColor", "255", 255},
      {kMainFormSection, "TransparentBackgroundColor", "0", 0, 0x123456},
      {kMainFormSection, "TransparentBackgroundColor", "16777216", 0xFFFFFF, 0x123456},
      {kMainFormSection, "TransparentBackgroundColor", "-1", 0xFFFFFF, 0x123456},
      {kMainFormSection, "TransparentBackgroundColor", "red", 0x123456, 0x123456},
      {kMainFormSection, "TransparencyDisplay", "2", 2},
      {kMainFormSection, "TransparencyDisplay", "3", 0, 1},
      {kMainFormSection, "MemoryLimit", "2048", 2048},
      {kMainFormSection, "MemoryLimit", "-1", 0, 512},
      {kPreviewSizeSection, "PreviewWidth", "0", 1},
      {kPreviewSizeSection, "PreviewWidth", "123456", 99999},
      {kPreviewSizeSection, "PreviewHeight", "1.5", 480},
      {kPreviewSizeSection, "ResMode", "6", -1, 2},
      {kUserSizeSection, "PreviewWidth", "0", 0},
      {kUserSizeSection, "PreviewHeight", "-4", 0},
      {kUserSizeSection, "UserResample", "5", 0, 3},
      {kUserSizeSection, "UserResample", "4", 4},
      {kUserSizeSection, "UserNewTab", "0", 0},
      {kShareSection, "ShareLongEdge", "1600", 1600},
      {kShareSection, "ShareLongEdge", "70000", 65535},
      {kShareSection, "ShareLongEdge", "-1", 0, 800},
      {kShareSection, "ShareMaxBytes", "500000", 500'000},
      {kShareSection, "ShareMaxBytes", "3000000000", 1'000'000},  // no int: unread
      {kShareSection, "ShareMaxBytes", "1M", 200'000, 200'000},
      {kShareSection, "ShareFormat", "2", 0, 1},
      {kShareSection, "ShareToSrgb", "0", 0},
  };
  for (const Case& c : cases) {
    // A new window for each row, so no value carries over from the row before.
    FakeWindow window(c.section, "Window");
    if (c.before != INT_MIN) window.fake(c.key).value_ = c.before;
    // The header is written even when the key is left out, so a nullptr row tests a missing key in
    // a section that exists.
    std::string text = "[" + std::string(c.section) + "]\n";
    if (c.stored != nullptr) text += std::string(c.key) + "=" + c.stored + "\n";
    TAutoIni(std::string(), sectionOptions(c.section)).read(IniFile::parse(text), window);
    EXPECT_EQ(window.fake(c.key).value_, c.read)
        << c.section << " " << c.key << "=" << (c.stored != nullptr ? c.stored : "(missing)");
  }
}

// Files that the program wrote before its settings became a table, the
// sections each holds in its order, and whether they hold the defaults (a
// first start closed at once, a dialog's first OK).
struct WrittenFile {
  const char* name;
  // Has to name each section of the file in the file's order. The round trip writes them back one
  // after another, and a section left out or moved would change the bytes.
  std::vector<std::string_view> sections;
  // True only for files with a single section, because the test of the defaults looks at
  // sections.front() and no further.
  bool defaults;
};

const WrittenFile kWrittenFiles[] = {
    {"main-form-fresh.ini", {kMainFormSection}, true},
    {"preview-size-fresh.ini", {kPreviewSizeSection}, true},
    {"user-size-fresh.ini", {kUserSizeSection}, true},
    {"changed.ini", {kPreviewSizeSection, kUserSizeSection, kMainFormSection}, false},
};

// Binary mode keeps the line ends as stored, which matters because callers compare bytes. A file
// that cannot be opened gives an empty string, and the round trip test asserts against that before
// it goes on.
std::string readSettingsFile(const char* name) {
  std::ifstream in(test::testDataPath(std::string("settings/") + name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes each section through a fake window and writes it into an empty IniFile, so the result
// holds only what passed through the controls. A setting that is lost, forced into a range or
// written in another place makes the texts differ.
TEST(TAutoIni, FilesWrittenBeforeReadBackToTheSameBytes) {
  for (const WrittenFile& written : kWrittenFiles) {
    const std::string text = readSettingsFile(written.name);
    ASSERT_FALSE(text.empty()) << written.name;
    const IniFile file = IniFile::parse(text);
    // Shared by all sections of one file, since changed.ini has to come out as one text with three
    // sections.
    IniFile again;
    for (const std::string_view section : written.sections) {
      FakeWindow window(section, section == kMainFormSection ? "MainForm" : "Dialog");
      const TAutoIni ini(std::string(), sectionOptions(section));
      ini.read(file, window);
      ini.write(again, window);
    }
    EXPECT_EQ(again.text(), text) << written.name;
  }
}

// Nothing is read into the windows: their values come from the table alone. A default changed in
// the table but not in the stored files therefore fails here, even where the round trip still
// passes.
TEST(TAutoIni, TheDefaultsOfTheTableAreThoseOfAFreshFile) {
  for (const WrittenFile& written : kWrittenFiles) {
    if (!written.defaults) continue;
    const std::string_view section = written.sections.front();
    // The main window's first start: at the top-left corner, 560 x 440.
    FakeWindow window(section, "MainForm");
    IniFile file;
    TAutoIni(std::string(), sectionOptions(section)).write(file, window);
    EXPECT_EQ(file.text(), readSettingsFile(written.name)) << written.name;
  }
}

// Uses options made by hand so that single switches can be flipped. In the first write a control
// must be a check box and carry the tag 1. UseZoomMode meets both, HistoryMax has the tag but is
// an edit, and UseProgressiveEncoding is a check box with the tag 0.
TEST(TAutoIni, HonoursItsSwitches) {
  FakeWindow window;
  window.fake("UseZoomMode").tag_ = 1;
  window.fake("HistoryMax").tag_ = 1;
  AutoIniOptions options{"MainForm", false, false, kindBit(ControlKind::ccCheckBox), true, 1};
  IniFile file;
  TAutoIni(std::string(), options).write(file, window);
  EXPECT_EQ(file.text(), "[MainForm]\nUseZoomMode=0\n");

  // Without the tag check all four check boxes are stored, still in the table's order, and the
  // other kinds stay out.
  options.checkTag = false;
  options.checkWinState = true;
  IniFile second;
  TAutoIni(std::string(), options).write(second, window);
  // Without the size switch only the position is stored.
  EXPECT_EQ(second.text(),
            "[MainForm]\nMainFormTop=0\nMainFormLeft=0\nUseProgressiveEncoding=0\nUseZoomMode=0\n"
            "ResampleReductionOnly=0\nUseExifOrientation=1\n");

  // Reading skips the same controls.
  const IniFile stored = IniFile::parse("[MainForm]\nUseZoomMode=1\nHistoryMax=5\n");
  // The window state switch is still on from above. It leaves no trace in the log, which records
  // control setters only.
  options.checkTag = true;
  TAutoIni(std::string(), options).read(stored, window);
  EXPECT_EQ(window.fake("UseZoomMode").value_, 1);
  EXPECT_EQ(window.fake("HistoryMax").value_, 100);  // an edit, not stored here
  // A single entry: a control that the options skip is not even given its current value again,
  // unlike one whose key is merely missing from the file.
  EXPECT_EQ(window.log, std::vector<std::string>{"UseZoomMode 1"});
}

TEST(TAutoIni, SavesIntoTheFileKeepingOtherSections) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("pixmend.ini");
  {
    // This object is gone before the window is saved, so the 320 checked below can only have come
    // through the file on disk.
    IniFile other;
    other.writeString("PMPreviewSize", "PreviewWidth", "320");
    other.save(path);
  }
  FakeWindow window;
  const TAutoIni ini(path, sectionOptions(kMainFormSection));
  ini.save(window);
  const IniFile saved = IniFile::load(path);
  // The fallbacks in these two reads, an empty text and 0, differ from the expected values, so a
  // key that is missing fails the test.
  EXPECT_EQ(saved.readString("PMPreviewSize", "PreviewWidth", ""), "320");
  EXPECT_EQ(saved.readInteger("MainForm", "HistoryMax", 0), 100);

  FakeWindow restored;
  // Moves the value away from the default 100; without this the check below would pass even if
  // load did nothing.
  restored.fake("HistoryMax").value_ = 5;
  ini.load(restored);
  EXPECT_EQ(restored.fake("HistoryMax").value_, 100);
}

// In a writable folder the file lies beside the program, pixmend giving pixmend.ini, and an
// extension already there is replaced, as tool.exe becomes tool.pdf. Otherwise the path is built
// under XDG_CONFIG_HOME.
TEST(SettingsLocation, BesideAWritableExecutableElseTheConfigFolder) {
  test::TemporaryFolder folder;
  EXPECT_EQ(settingsFilePath(folder.file("pixmend")), folder.file("pixmend.ini"));
  EXPECT_EQ(besideExecutable(folder.file("tool.exe"), ".pdf"), folder.file("tool.pdf"));

  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because a later setenv may change or release the text that getenv points to.
  const std::string savedValue = saved != nullptr ? saved : "";
  // The environment belongs to the whole process, so the former state is put back below. A
  // variable that was not set is removed again, which is not the same as leaving it empty.
  setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
  // Linux lets nobody create folders in /proc, not even root, so this place is not writable
  // whoever runs the test.
  EXPECT_EQ(settingsFilePath("/proc/no-such-folder/pixmend"),
            folder.file("config") + "/pixmend/pixmend.ini");
  if (saved != nullptr) {
    setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }

  const std::string nested = folder.file("a/b/pixmend.ini");
  // Two levels are missing, a and a/b, so creating just the last folder would not be enough.
  ensureParentFolder(nested);
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("a/b")));
}

}  // namespace
// Adds the files one at a time to show the order of preference: with neither the path beside the
// program comes back, with only the installed manual that one does, and with both the one beside
// wins again.
TEST(SettingsLocation, TheManualBesideTheExecutableElseTheInstalledOne) {
  test::TemporaryFolder folder;
  // These folders must exist first, since an ofstream creates a file but no folders.
  std::filesystem::create_directories(folder.file("usr/bin"));
  std::filesystem::create_directories(folder.file("usr/share/doc/pixmend"));
  const std::string program = folder.file("usr/bin/pixmend");
  const std::string beside = folder.file("usr/bin/pixmend.pdf");
  const std::string installed = folder.file("usr/share/doc/pixmend/pixmend.pdf");
  // Relative to the folder of the program: from usr/bin it leads to usr/share/doc/pixmend. The
  // result is expected without the ".." in it.
  const std::string fromBin = "../share/doc/pixmend";

  // Neither exists: the path beside the executable (the shell reports nothing).
  EXPECT_EQ(helpDocumentPath(program, fromBin), beside);
  // The unnamed stream closes at the end of the statement, so the file is complete before the next
  // lookup.
  std::ofstream(installed) << "%PDF";
  EXPECT_EQ(helpDocumentPath(program, fromBin), installed);
  // The installed manual exists by now, but without a relative folder it is not considered.
  EXPECT_EQ(helpDocumentPath(program, ""), beside);
  std::ofstream(beside) << "%PDF";
  EXPECT_EQ(helpDocumentPath(program, fromBin), beside);
}

}  // namespace pixmend
