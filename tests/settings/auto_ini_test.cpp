#include "settings/auto_ini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "settings/settings_location.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// A control of any kind with its state in plain fields; every change is logged
// so the tests see that loading goes through the setters.
class FakeControl : public SettingsControl {
 public:
  FakeControl(std::string name, ControlKind kind, std::vector<std::string>* log)
      : name_(std::move(name)), kind_(kind), log_(log) {}

  std::string name() const override { return name_; }
  int tag() const override { return tag_; }
  ControlKind kind() const override { return kind_; }
  std::string text() const override { return text_; }
  void setText(const std::string& text) override {
    text_ = text;
    log_->push_back(name_ + " text " + text);
  }
  bool checked() const override { return checked_; }
  void setChecked(bool checked) override {
    checked_ = checked;
    log_->push_back(name_ + (checked ? " on" : " off"));
  }
  int itemIndex() const override { return index_; }
  int itemCount() const override { return count_; }
  void setItemIndex(int index) override {
    index_ = index;
    log_->push_back(name_ + " index " + std::to_string(index));
  }
  int integer() const override { return integer_; }
  void setInteger(int value) override { integer_ = value; }
  std::vector<SettingsControl*> children() const override {
    std::vector<SettingsControl*> result;
    for (const auto& child : children_) result.push_back(child.get());
    return result;
  }

  FakeControl& add(std::string name, ControlKind kind) {
    children_.push_back(std::make_unique<FakeControl>(std::move(name), kind, log_));
    return *children_.back();
  }

  std::string name_;
  ControlKind kind_;
  std::vector<std::string>* log_;
  int tag_ = 0;
  std::string text_;
  bool checked_ = false;
  int index_ = 0;
  int count_ = 0;
  int integer_ = 0;
  std::vector<std::unique_ptr<FakeControl>> children_;
};

// The main window's settings controls, in the order the window creates them.
class FakeWindow : public SettingsWindow {
 public:
  FakeWindow() : root_("", ControlKind::Other, &log) {
    FakeControl& page = root_.add("SettingsSheet", ControlKind::Other);
    FakeControl& jpeg = page.add("JpegGroup", ControlKind::Other);
    jpeg.add("UseProgressiveEncoding", ControlKind::ccCheckBox);
    jpeg.add("CompressionQualityBar", ControlKind::Other);
    jpeg.add("CompressionQualityValue", ControlKind::ccEdit).text_ = "75";
    FakeControl& mode = page.add("ResampleMode", ControlKind::ccRadioGroup);
    mode.count_ = 5;
    mode.add("Inner", ControlKind::ccRadioButton);  // a group's buttons belong to it
    page.add("UseZoomMode", ControlKind::ccCheckBox);
    page.add("ReduceColorMode", ControlKind::ccRadioGroup).count_ = 3;
    page.add("ResampleReductionOnly", ControlKind::ccCheckBox);
    page.add("", ControlKind::ccEdit);  // unnamed: never stored
    page.add("HistoryMax", ControlKind::ccEdit).text_ = "100";
  }

  std::string name() const override { return "MainForm"; }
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
  std::vector<SettingsControl*> controls() const override { return root_.children(); }

  FakeControl& control(const std::string& path) {
    std::function<FakeControl*(FakeControl&)> find = [&](FakeControl& c) -> FakeControl* {
      if (c.name_ == path) return &c;
      for (auto& child : c.children_) {
        if (FakeControl* found = find(*child)) return found;
      }
      return nullptr;
    };
    return *find(root_);
  }

  std::vector<std::string> log;
  int top_ = 0, left_ = 0, height_ = 440, width_ = 560;

 private:
  FakeControl root_;
};

TEST(TAutoIni, WritesTheWindowKeysThenTheControlsInWalkingOrder) {
  FakeWindow window;
  window.setPlacement(5, 6, 440, 560);
  IniFile file;
  TAutoIni(std::string(), AutoIniOptions{"MainForm"}).write(file, window);
  EXPECT_EQ(file.text(),
            "[MainForm]\nMainFormTop=5\nMainFormLeft=6\nMainFormheight=440\nMainFormwidth=560\n"
            "UseProgressiveEncoding=0\nCompressionQualityValue=75\nResampleMode=0\n"
            "UseZoomMode=0\nReduceColorMode=0\nResampleReductionOnly=0\nHistoryMax=100\n");
}

TEST(TAutoIni, ReadsThroughTheSettersAndRadioIndicesOutsideTheItemsAsTheFirst) {
  FakeWindow window;
  const IniFile file = IniFile::parse(
      "[MainForm]\nMainFormTop=0x10\nMainFormLeft=bad\nMainFormheight=300\n"
      "ResampleMode=7\nReduceColorMode=-5\nUseZoomMode=1\nHistoryMax=12\n"
      "UseProgressiveEncoding=junk\n");
  TAutoIni(std::string(), AutoIniOptions{"MainForm"}).read(file, window);
  EXPECT_EQ(window.top_, 16);
  EXPECT_EQ(window.left_, 0);  // does not parse: the default 0
  EXPECT_EQ(window.height_, 300);
  EXPECT_EQ(window.width_, 560);  // missing: the current width
  EXPECT_EQ(window.control("ResampleMode").index_, 0);
  EXPECT_EQ(window.control("ReduceColorMode").index_, 0);
  EXPECT_TRUE(window.control("UseZoomMode").checked_);
  EXPECT_FALSE(window.control("UseProgressiveEncoding").checked_);
  EXPECT_EQ(window.control("HistoryMax").text_, "12");
  EXPECT_EQ(window.control("CompressionQualityValue").text_, "75");
  const std::vector<std::string> expected{
      "UseProgressiveEncoding off", "CompressionQualityValue text 75",
      "ResampleMode index 0",       "UseZoomMode on",
      "ReduceColorMode index 0",    "ResampleReductionOnly off",
      "HistoryMax text 12"};
  EXPECT_EQ(window.log, expected);
}

// Stored index and the item read, the group's choice before reading being 2;
// a value that does not parse leaves that choice.
TEST(TAutoIni, RadioIndicesAreKeptOnlyWhenTheyNameAnItem) {
  const std::pair<const char*, int> cases[] = {
      {"0", 0}, {"3", 3}, {"4", 4}, {"5", 0}, {"7", 0}, {"-1", 0}, {"-5", 0}, {"x", 2},
  };
  for (const auto& [stored, read] : cases) {
    FakeWindow window;
    window.control("ResampleMode").index_ = 2;
    const IniFile file = IniFile::parse(std::string("[MainForm]\nResampleMode=") + stored + "\n");
    TAutoIni(std::string(), AutoIniOptions{"MainForm"}).read(file, window);
    EXPECT_EQ(window.control("ResampleMode").index_, read) << stored;
  }
  // A group that starts without a choice keeps none for an index outside it.
  for (const auto& [stored, read] : {std::pair{"-1", -1}, {"7", -1}, {"1", 1}}) {
    FakeWindow window;
    window.control("ResampleMode").index_ = -1;
    const IniFile file = IniFile::parse(std::string("[MainForm]\nResampleMode=") + stored + "\n");
    TAutoIni(std::string(), AutoIniOptions{"MainForm"}).read(file, window);
    EXPECT_EQ(window.control("ResampleMode").index_, read) << stored;
  }
}

TEST(TAutoIni, HonoursItsSwitches) {
  FakeWindow window;
  window.control("SettingsSheet").tag_ = 1;
  window.control("UseZoomMode").tag_ = 1;
  AutoIniOptions options{"UserSize", false, false, kindBit(ControlKind::ccCheckBox), true, 1};
  IniFile file;
  TAutoIni(std::string(), options).write(file, window);
  EXPECT_EQ(file.text(), "[UserSize]\nUseZoomMode=0\n");

  options.checkTag = false;
  options.checkWinState = true;
  IniFile second;
  TAutoIni(std::string(), options).write(second, window);
  // Without the size switch only the position is stored.
  EXPECT_EQ(second.text(),
            "[UserSize]\nMainFormTop=0\nMainFormLeft=0\nUseProgressiveEncoding=0\nUseZoomMode=0\n"
            "ResampleReductionOnly=0\n");
}

TEST(TAutoIni, SavesIntoTheFileKeepingOtherSections) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("pixmend.ini");
  {
    IniFile other;
    other.writeString("PMPreviewSize", "PreviewWidth", "320");
    other.save(path);
  }
  FakeWindow window;
  const TAutoIni ini(path, AutoIniOptions{"MainForm"});
  ini.save(window);
  const IniFile saved = IniFile::load(path);
  EXPECT_EQ(saved.readString("PMPreviewSize", "PreviewWidth", ""), "320");
  EXPECT_EQ(saved.readInteger("MainForm", "HistoryMax", 0), 100);

  FakeWindow restored;
  // Moved in from a string: g++ 12 at -O3 warns falsely (-Wrestrict) about
  // assigning the literal itself here.
  restored.control("HistoryMax").text_ = std::string("5");
  ini.load(restored);
  EXPECT_EQ(restored.control("HistoryMax").text_, "100");
}

TEST(SettingsLocation, BesideAWritableExecutableElseTheConfigFolder) {
  test::TemporaryFolder folder;
  EXPECT_EQ(settingsFilePath(folder.file("pixmend")), folder.file("pixmend.ini"));
  EXPECT_EQ(besideExecutable(folder.file("tool.exe"), ".pdf"), folder.file("tool.pdf"));

  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string savedValue = saved != nullptr ? saved : "";
  setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
  EXPECT_EQ(settingsFilePath("/proc/no-such-folder/pixmend"),
            folder.file("config") + "/pixmend/pixmend.ini");
  if (saved != nullptr) {
    setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }

  const std::string nested = folder.file("a/b/pixmend.ini");
  ensureParentFolder(nested);
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("a/b")));
}

}  // namespace
TEST(SettingsLocation, TheManualBesideTheExecutableElseTheInstalledOne) {
  test::TemporaryFolder folder;
  std::filesystem::create_directories(folder.file("usr/bin"));
  std::filesystem::create_directories(folder.file("usr/share/doc/pixmend"));
  const std::string program = folder.file("usr/bin/pixmend");
  const std::string beside = folder.file("usr/bin/pixmend.pdf");
  const std::string installed = folder.file("usr/share/doc/pixmend/pixmend.pdf");
  const std::string fromBin = "../share/doc/pixmend";

  // Neither exists: the path beside the executable (the shell reports nothing).
  EXPECT_EQ(helpDocumentPath(program, fromBin), beside);
  std::ofstream(installed) << "%PDF";
  EXPECT_EQ(helpDocumentPath(program, fromBin), installed);
  EXPECT_EQ(helpDocumentPath(program, ""), beside);
  std::ofstream(beside) << "%PDF";
  EXPECT_EQ(helpDocumentPath(program, fromBin), beside);
}

}  // namespace pixmend
