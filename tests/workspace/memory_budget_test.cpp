#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "formats/png/png_encoder.h"
#include "support/quiet_host.h"
#include "support/test_support.h"
#include "workspace/workspace.h"

namespace pixmend {
namespace {

// A photo-like picture: a gradient that differs by seed, with noise, so
// that every fit and turn has real work and any mix-up shows.
Bitmap photo(int width, int height, std::uint32_t seed) {
  const std::vector<std::uint8_t> noise =
      test::randomBytes(static_cast<std::size_t>(width) * height * 3, seed);
  Bitmap picture;
  picture.setPixelFormat(PixelFormat::Format24Bit);
  picture.setSize(width, height);
  std::size_t next = 0;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < width * 3; ++x) {
      row[x] = static_cast<std::uint8_t>(
          (x / 3 * 200 / width + y * 40 / height + seed * 17 + (noise[next++] & 15)) & 0xFF);
    }
  }
  return picture;
}

constexpr int kWidth = 300;
constexpr int kHeight = 200;
constexpr std::size_t kOriginalBytes = std::size_t{kWidth} * 3 * kHeight;
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// Two workspaces over the same folder of photos, one with a budget that holds
// about two originals, one with no limit: whatever the first releases, both
// must show and write the same.
class MemoryBudgetTest : public ::testing::Test {
 protected:
  MemoryBudgetTest() {
    for (int i = 0; i < kCount; ++i) {
      const std::string path = folder.file("photo-" + std::to_string(i + 10) + ".png");
      writePngFile(photo(kWidth, kHeight, static_cast<std::uint32_t>(i)), path);
      paths.push_back(path);
    }
    for (Workspace* workspace : {&limited, &unlimited}) workspace->setPreviewSize(120, 90);
    limited.options().memoryBudgetOverride = 2 * kOriginalBytes + 200'000;
    unlimited.options().memoryBudgetOverride = kUnlimited;
  }

  // Runs the same step on both workspaces.
  void both(const std::function<void(Workspace&)>& step) {
    step(limited);
    step(unlimited);
  }

  void expectSameView() {
    EXPECT_EQ(test::rgbPixels(limited.display()), test::rgbPixels(unlimited.display()));
    EXPECT_EQ(limited.statusText(), unlimited.statusText());
  }

  int residentOriginals() const {
    int resident = 0;
    for (const Document& document : limited.documents()) {
      resident += document.original.isResident() ? 1 : 0;
    }
    return resident;
  }

  static constexpr int kCount = 10;
  test::TemporaryFolder folder;
  std::vector<std::string> paths;
  test::QuietHost host;
  Workspace limited{host};
  Workspace unlimited{host};
};

TEST_F(MemoryBudgetTest, ManyDocumentsOpenWithinTheBudgetEachKeepingItsView) {
  both([&](Workspace& w) { w.openFiles(paths, false); });
  ASSERT_EQ(limited.documentCount(), kCount);
  EXPECT_LE(limited.memoryHeld(), limited.options().memoryBudget());
  EXPECT_GT(unlimited.memoryHeld(), limited.options().memoryBudget());
  EXPECT_LE(residentOriginals(), 2);
  // The one on screen keeps its original.
  EXPECT_TRUE(limited.currentDocument()->original.isResident());
  // Showing each in turn needs no original: its view was kept.
  for (int i = kCount - 1; i >= 0; --i) {
    both([&](Workspace& w) { w.selectDocument(i); });
    expectSameView();
    EXPECT_LE(limited.memoryHeld(), limited.options().memoryBudget());
  }
}

// A command on a document whose original was released.
struct ReleasedCommand {
  const char* name;
  std::function<void(Workspace&)> run;
};

class MemoryBudgetCommandTest : public MemoryBudgetTest,
                                public ::testing::WithParamInterface<ReleasedCommand> {};

TEST_P(MemoryBudgetCommandTest, GivesTheSamePixelsAsWithoutALimit) {
  both([&](Workspace& w) {
    w.openFiles(paths, false);
    for (int i = 5; i < kCount; ++i) w.selectDocument(i);
  });
  ASSERT_FALSE(limited.documents()[5].original.isResident());
  both([&](Workspace& w) {
    w.selectDocument(5);
    GetParam().run(w);
  });
  expectSameView();
  EXPECT_EQ(test::rgbPixels(limited.currentDocument()->original.picture()),
            test::rgbPixels(unlimited.currentDocument()->original.picture()));
  EXPECT_EQ(limited.history().count(), unlimited.history().count());
  // Its saved file is the same, byte for byte.
  const std::string limitedFile = folder.file("limited.png");
  const std::string unlimitedFile = folder.file("unlimited.png");
  limited.save(limitedFile, 1);
  unlimited.save(unlimitedFile, 1);
  EXPECT_EQ(readFileBytes(limitedFile), readFileBytes(unlimitedFile));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MemoryBudgetCommandTest,
    ::testing::Values(
        ReleasedCommand{"Show", [](Workspace&) {}},
        ReleasedCommand{"FitWidth", [](Workspace& w) { w.fitWidth(); }},
        ReleasedCommand{"FitPreview", [](Workspace& w) { w.fitPreview(); }},
        ReleasedCommand{"ResampleMode", [](Workspace& w) { w.applyResampleMode(2); }},
        ReleasedCommand{"ExactSize", [](Workspace& w) { w.resampleToSize(77, 55, 3, false); }},
        ReleasedCommand{"ExactSizeNewTab", [](Workspace& w) { w.resampleToSize(64, 40, 1, true); }},
        ReleasedCommand{"Turn", [](Workspace& w) { w.turn(90, kWhite); }},
        ReleasedCommand{"WindowResized",
                        [](Workspace& w) {
                          w.setPreviewSize(150, 70);
                          w.refitAfterWindowChange();
                        }},
        ReleasedCommand{"TurnThenUndo",
                        [](Workspace& w) {
                          w.turn(-90, kWhite);
                          w.selectDocument(0);
                          w.selectDocument(1);
                          w.selectDocument(5);
                          w.undo();
                          w.undo();
                          w.fitPreview();
                        }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MemoryBudgetTest, UndoAcrossAReleasedTurnedOriginalGivesEachOrientationBack) {
  // The turned original exists only in memory: while other documents are
  // shown it is kept compressed, and steps back still give every state.
  both([&](Workspace& w) {
    w.openFiles(paths, false);
    w.selectDocument(2);
    w.turn(90, kWhite);
    w.turn(90, kWhite);
    for (int i = 3; i < kCount; ++i) w.selectDocument(i);
  });
  const KeptPicture& turned = limited.documents()[2].original;
  EXPECT_FALSE(turned.isResident());
  EXPECT_GT(turned.compressedBytes(), 0u);
  both([](Workspace& w) { w.selectDocument(2); });
  for (int step = 0; step < 4; ++step) {
    both([](Workspace& w) {
      w.undo();
      w.fitHeight();
    });
    SCOPED_TRACE(step);
    expectSameView();
    EXPECT_EQ(test::rgbPixels(limited.currentDocument()->original.picture()),
              test::rgbPixels(unlimited.currentDocument()->original.picture()));
  }
}

TEST_F(MemoryBudgetTest, APastedPictureIsKeptCompressedNotDropped) {
  const Bitmap pasted = photo(kWidth, kHeight, 77);
  limited.paste(pasted);
  limited.openFiles(paths, false);
  for (int i = 1; i <= kCount; ++i) limited.selectDocument(i);
  const KeptPicture& original = limited.documents()[0].original;
  EXPECT_FALSE(original.isResident());
  EXPECT_GT(original.compressedBytes(), 0u);
  limited.selectDocument(0);
  limited.fitWidth();
  EXPECT_EQ(test::rgbPixels(original.picture()), test::rgbPixels(pasted));
}

// What happens to a released document's file.
struct FileFate {
  const char* name;
  std::function<void(const std::string&)> befall;
};

class MemoryBudgetFileTest : public MemoryBudgetTest,
                             public ::testing::WithParamInterface<FileFate> {};

TEST_P(MemoryBudgetFileTest, AChangedFileIsToldOnceItsOriginalIsNeededAndNothingElseBreaks) {
  limited.openFiles(paths, false);
  for (int i = 1; i < kCount; ++i) limited.selectDocument(i);
  ASSERT_FALSE(limited.documents()[0].original.isResident());
  GetParam().befall(paths[0]);

  // Its view was kept: showing it needs no file.
  limited.selectDocument(0);
  const std::vector<std::uint8_t> view = test::rgbPixels(limited.display());
  const std::string status = limited.statusText();
  // A command that needs the original says why it cannot have it.
  for (const auto& command : std::vector<std::function<void()>>{
           [&] { limited.fitWidth(); }, [&] { limited.turn(90, kWhite); },
           [&] { limited.resampleToSize(50, 50, 0, false); }}) {
    try {
      command();
      ADD_FAILURE() << "a command used an original whose file changed";
    } catch (const CommandFailure& failure) {
      const std::string message = failure.what();
      EXPECT_NE(message.find(paths[0]), std::string::npos) << message;
      EXPECT_NE(message.find("変更されたか、なくなりました"), std::string::npos) << message;
    }
    EXPECT_EQ(test::rgbPixels(limited.display()), view);
    EXPECT_EQ(limited.statusText(), status);
  }
  // The window's border moved: no message, the view stays.
  limited.setPreviewSize(140, 100);
  EXPECT_NO_THROW(limited.refitAfterWindowChange());
  EXPECT_EQ(test::rgbPixels(limited.display()), view);
  // What needs only the display goes on working, and so do the others.
  EXPECT_NO_THROW(limited.reduceDisplayColours());
  EXPECT_NO_THROW(limited.save(folder.file("kept.png"), 1));
  EXPECT_NO_THROW(limited.undo());
  EXPECT_NO_THROW(limited.selectDocument(3));
  EXPECT_NO_THROW(limited.fitWidth());
  EXPECT_EQ(limited.documentCount(), kCount);
}

INSTANTIATE_TEST_SUITE_P(
    Fates, MemoryBudgetFileTest,
    ::testing::Values(FileFate{"Rewritten",
                               [](const std::string& path) {
                                 const auto time = std::filesystem::last_write_time(path);
                                 writePngFile(photo(kWidth, kHeight, 999), path);
                                 std::filesystem::last_write_time(path,
                                                                  time + std::chrono::seconds(3));
                               }},
                      FileFate{"Deleted",
                               [](const std::string& path) { std::filesystem::remove(path); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MemoryBudgetTest, HistoryLetsGoOfItsOldestOriginalsAndMarksTheirEntries) {
  // A palette picture's entry keeps its own original (a turn makes it
  // 24-bit, so the turn back would not give it back). With no room at all,
  // history lets go of what no document holds.
  limited.options().memoryBudgetOverride = 1;
  Bitmap indexed = photo(kWidth, kHeight, 5);
  indexed.setPixelFormat(PixelFormat::Format8Bit);
  limited.paste(indexed);
  for (int turn = 0; turn < 6; ++turn) limited.turn(90, kWhite);
  limited.openFiles(paths, false);
  const History& history = limited.history();
  int marked = 0;
  bool newerMarked = false;
  for (int i = history.count() - 1; i >= 0; --i) {
    const bool gone = history.entry(i).source.original.isForgotten();
    EXPECT_EQ(entryLabel(history.entry(i)),
              history.entry(i).caption + (gone ? "（元画像なし）" : ""));
    // Oldest first: once one is kept, every newer one is kept.
    if (!gone) newerMarked = true;
    EXPECT_FALSE(gone && newerMarked) << i;
    marked += gone ? 1 : 0;
  }
  EXPECT_GT(marked, 0);
  // The newest entry holds the shown document's original, which stays.
  EXPECT_FALSE(history.entry(0).source.original.isForgotten());
  // Stepping back onto a marked entry gives its picture, and the document
  // goes on with the original it has.
  limited.selectDocument(0);
  while (limited.enabledCommands(false).contains(Command::acUndo)) limited.undo();
  EXPECT_FALSE(limited.display().isEmpty());
  EXPECT_NO_THROW(limited.fitPreview());
}

}  // namespace
}  // namespace pixmend
