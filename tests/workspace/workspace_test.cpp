/*
 * Drives a Workspace through its commands with pictures made on the spot, then checks what is left
 * behind: documents, display, history, status text, files on disk and the failure raised. The
 * fixture gives each test a fresh folder, host and workspace, and several table-driven tests build
 * a workspace for each row so that no state leaks between rows. Tests set the preview area before
 * showing a picture, because the fit made on showing it depends on that area. Expected pictures
 * are computed by calling the image functions directly, so the tests check how the workspace uses
 * them rather than their arithmetic.
 */
#include "workspace/workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>

#include "colour/colour_conversion.h"
#include "core/canvas.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_limit.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/image_formats.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_test_streams.h"
#include "imageops/colour_reduction.h"
#include "imageops/rotation.h"
#include "resample/view_fitting.h"
#include "support/colour_support.h"
#include "support/test_support.h"
#include "workspace/command_failure.h"

namespace pixmend {
namespace {

// depth is begins less ends, so 0 after a command proves the calls were paired, also when the
// command threw. busyCount only grows and shows that the host was told at all.
class RecordingHost : public WorkspaceHost {
 public:
  void beginBusy() override {
    ++depth;
    ++busyCount;
  }
  void endBusy() override { --depth; }

  int depth = 0;
  int busyCount = 0;
};

// The fill is done in 24 bits and the change of format comes last, so a caller gives a plain
// colour and the conversion finds its place in an indexed format.
Bitmap solid(int width, int height, ColourValue colour,
             PixelFormat format = PixelFormat::Format24Bit) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  bitmap.setSize(width, height);
  bitmap.canvas().fillRect(Rect{0, 0, width, height}, colour);
  if (format != PixelFormat::Format24Bit) bitmap.setPixelFormat(format);
  return bitmap;
}

// The message a command fails with; "no error" when it does not.
std::string failureOf(const std::function<void()>& command) {
  // Error and the types derived from it become text here. Any other exception passes through and
  // fails the test.
  try {
    command();
  } catch (const Error& error) {
    return error.what();
  }
  return "no error";
}

// The text and the details of the one box a workspace command's failure
// shows; {"no error", ""} when it does not fail.
FailureReport reportFrom(const std::function<void()>& command) {
  // Narrower than failureOf: it takes CommandFailure alone, so a reader's or writer's plain error
  // that escaped a command unwrapped would fail the test instead of passing as a report.
  try {
    command();
  } catch (const CommandFailure& failure) {
    return {failure.what(), failure.details()};
  }
  return {"no error", ""};
}

// The order of the members matters: the workspace is built on the host, and it is destroyed before
// the host and before the folder is removed.
class WorkspaceTest : public ::testing::Test {
 protected:
  // The content is a bitmap whatever extension the name carries. Tests rely on this to show that a
  // name such as notes.txt is turned away for its extension, not for what is in the file. A second
  // call with the same name overwrites the first file.
  std::string image(const std::string& name, int width, int height,
                    ColourValue colour = makeColour(90, 140, 200),
                    PixelFormat format = PixelFormat::Format24Bit) {
    const std::string path = folder.file(name);
    writeBmpFile(solid(width, height, colour, format), path);
    return path;
  }

  std::vector<std::string> captions() const {
    std::vector<std::string> result;
    for (const Document& d : workspace.documents()) result.push_back(d.caption);
    return result;
  }

  test::TemporaryFolder folder;
  RecordingHost host;
  Workspace workspace{host};
};

TEST_F(WorkspaceTest, FitsALargeImageIntoThePreviewArea) {
  // The height is the tighter limit: 306 / 1200 is 0.255, against 536 / 1600, which is 0.335. The
  // result is 1600 x 0.255 = 408 by 306, and the status text cuts 25.5 down to 25 per cent.
  workspace.setPreviewSize(536, 306);
  workspace.openFiles({image("big.bmp", 1600, 1200)}, false);
  EXPECT_EQ(workspace.display().width(), 408);
  EXPECT_EQ(workspace.display().height(), 306);
  EXPECT_EQ(workspace.statusText(), "元画像1600x1200(24bit)→保存対象画像408x306(24bit)25％");
  EXPECT_EQ(workspace.documents()[0].original.width(), 1600);
  EXPECT_EQ(host.depth, 0);
  EXPECT_GT(host.busyCount, 0);
}

TEST_F(WorkspaceTest, ReducingFitsCanReplaceTheOriginal) {
  workspace.setPreviewSize(536, 306);
  // This has to be set before the open, since the fit made while opening is what replaces the
  // original. The percentage is then measured from the reduced 408 x 306 picture, hence 100.
  workspace.options().reduceOriginal = true;
  workspace.openFiles({image("big.bmp", 1600, 1200)}, false);
  EXPECT_EQ(workspace.documents()[0].original.width(), 408);
  EXPECT_EQ(workspace.statusText(), "元画像408x306(24bit)→保存対象画像408x306(24bit)100％");
}

TEST_F(WorkspaceTest, AnImageOfThePreviewSizeIsNotResampled) {
  workspace.setPreviewSize(40, 30);
  workspace.openFiles({image("fit.bmp", 40, 30)}, false);
  // The display still shares its pixels with the original: no engine ran.
  EXPECT_EQ(workspace.display().row(0), workspace.documents()[0].original.picture().row(0));
}

TEST_F(WorkspaceTest, SmallImagesAreEnlargedOnlyWhenAskedTo) {
  workspace.setPreviewSize(400, 400);
  // With zoom off, a 100 x 50 picture in a 400 x 400 area is left at its size. The explicit fit
  // below enlarges it four times, to 400 x 200, without needing the setting.
  workspace.openFiles({image("small.bmp", 100, 50)}, false);
  EXPECT_EQ(workspace.display().width(), 100);
  workspace.fitPreview();
  EXPECT_EQ(workspace.display().width(), 400);
  EXPECT_EQ(workspace.display().height(), 200);
  EXPECT_FALSE(workspace.options().zoom);  // the fit's own zoom is given back

  workspace.toggleZoom();
  EXPECT_TRUE(workspace.options().zoom);
  EXPECT_EQ(workspace.display().width(), 400);
  workspace.toggleZoom();
  EXPECT_EQ(workspace.display().width(), 100);
  // One entry each for the open, the fit and the two toggles. A toggle refits the picture, so it
  // counts as a command even when it brings back the earlier size.
  EXPECT_EQ(workspace.history().count(), 4);
}

TEST_F(WorkspaceTest, FitsToTheWidthOrHeightWhateverTheZoom) {
  workspace.setPreviewSize(536, 306);
  workspace.openFiles({image("small.bmp", 100, 50)}, false);
  for (const bool zoom : {false, true}) {
    workspace.options().zoom = zoom;
    // Each of these fits looks at one side only. Width 536 gives height 50 x 5.36 = 268, and
    // height 306 gives width 612, which is wider than the area and is not cut back.
    workspace.fitWidth();
    EXPECT_EQ(workspace.display().width(), 536);
    EXPECT_EQ(workspace.display().height(), 268);
    workspace.fitHeight();
    EXPECT_EQ(workspace.display().width(), 612);
    EXPECT_EQ(workspace.display().height(), 306);
  }
  // An enlarging fit never replaces the original.
  workspace.options().reduceOriginal = true;
  workspace.fitWidth();
  EXPECT_EQ(workspace.documents()[0].original.width(), 100);
}

TEST_F(WorkspaceTest, ReducingWidthFitReplacesTheOriginalWhenAsked) {
  workspace.setPreviewSize(200, 100);
  workspace.options().reduceOriginal = true;
  workspace.options().zoom = true;
  workspace.openFiles({image("wide.bmp", 400, 100)}, false);
  ASSERT_EQ(workspace.documents()[0].original.width(), 200);  // the view fit reduced it
  // The new area only matters to later fits. The original is already down to 200 x 50 here, so
  // fitting to the height doubles it, and an enlargement leaves the original as it is.
  workspace.setPreviewSize(150, 100);
  workspace.fitHeight();  // 400x100 reduced before: 200x50 to height 100 = 400x100
  EXPECT_EQ(workspace.documents()[0].original.width(), 200);
  // 150 is less than the original's 200, so this fit does reduce and the original takes the fitted
  // width.
  workspace.fitWidth();
  EXPECT_EQ(workspace.display().width(), 150);
  EXPECT_EQ(workspace.documents()[0].original.width(), 150);
}

TEST_F(WorkspaceTest, ResampleModeChangesAreTemporaryOrGlobal) {
  workspace.setPreviewSize(536, 306);
  workspace.openFiles({image("big.bmp", 1600, 1200)}, false);
  // One number carries both meanings: from kResampleModeCount upwards the choice applies to this
  // command and the option stays at 0, while a smaller number is stored as the option. Either way
  // the picture is fitted again and an entry is recorded.
  workspace.applyResampleMode(kResampleModeCount + 2);  // the button face: once
  EXPECT_EQ(workspace.options().resampleMode, 0);
  EXPECT_EQ(workspace.display().width(), 408);  // the view keeps its size
  workspace.applyResampleMode(3);               // the drop-down arrow: the new default
  EXPECT_EQ(workspace.options().resampleMode, 3);
  EXPECT_EQ(workspace.display().height(), 306);
  EXPECT_EQ(workspace.history().count(), 3);
}

TEST_F(WorkspaceTest, AnEngineFailureIsReportedAndTheImageKept) {
  workspace.setPreviewSize(100000, 100);
  // With zoom off the open does not enlarge anything, so the huge area does no harm yet and the
  // failure belongs to fitWidth alone.
  workspace.openFiles({image("small.bmp", 100, 50)}, false);
  // 100000 x 50000 pixels: more than a Bitmap takes. The command still
  // records its entry, then fails with the engine's message alone.
  const FailureReport report = reportFrom([&] { workspace.fitWidth(); });
  EXPECT_EQ(report.text, kResampleFailedMessage);
  EXPECT_EQ(report.details, "");
  EXPECT_EQ(workspace.display().width(), 100);
  EXPECT_EQ(workspace.history().count(), 2);
  EXPECT_EQ(host.depth, 0);
}

TEST_F(WorkspaceTest, OpensABatchInOrderWithOneHistoryEntry) {
  workspace.setPreviewSize(300, 300);
  // The missing file and the unknown extension are passed over without raising a failure, unlike a
  // file that is found but damaged. A caption drops only the last extension, so photo.2.bmp
  // becomes photo.2.
  workspace.openFiles(
      {image("one.bmp", 10, 10), folder.file("missing.bmp"), image("photo.2.bmp", 20, 10),
       image("three.txt", 5, 5), image("a.b", 30, 10)},
      false);
  // ".b" is a prefix of ".bmp", so a.b reads as a bitmap; ".txt" is unknown.
  EXPECT_EQ(captions(), (std::vector<std::string>{"one", "photo.2", "a"}));
  EXPECT_EQ(workspace.current(), 0);
  EXPECT_EQ(workspace.display().width(), 10);
  EXPECT_EQ(workspace.history().count(), 1);

  // The open dialog selects its first file and records even when cancelled.
  workspace.openFromDialog({image("four.bmp", 40, 10), image("five.bmp", 50, 10)});
  // The three documents already open hold indices 0 to 2, so the first file of the dialog is at 3.
  // The dialog moves to its own first file even though another document was being shown.
  EXPECT_EQ(workspace.current(), 3);
  EXPECT_EQ(workspace.documentCount(), 5);
  EXPECT_EQ(workspace.history().count(), 2);
  workspace.openFromDialog({});
  EXPECT_EQ(workspace.history().count(), 3);
}

// The same list for a workspace other than the fixture's, as the table rows below each make their
// own.
std::vector<std::string> captionsOf(const Workspace& workspace) {
  std::vector<std::string> result;
  for (const Document& d : workspace.documents()) result.push_back(d.caption);
  return result;
}

TEST_F(WorkspaceTest, FilesThatFailArePassedOverAndReportedTogether) {
  const std::string broken = folder.file("broken.bmp");
  const std::string cut = folder.file("cut.png");
  std::ofstream(broken) << "BM broken";
  std::ofstream(cut) << "\x89PNG";
  // The expected reason is taken from the reader itself, so the test checks that the workspace
  // passes it on and does not depend on its wording.
  const std::string cutMessage = failureOf([&] { readPngFile(cut); });
  // Each file a line of the details; the box says how many, and why.
  const std::string both = broken + ": ビットマップイメージが不正です\n" + cut + ": " + cutMessage;
  const std::string twoDamaged =
      "2 個のファイルを開けませんでした（壊れているか途中で切れています）";
  const std::string one = image("one.bmp", 10, 10), two = image("two.bmp", 12, 10);
  // Opening a folder takes the images in it, so this case needs a folder apart from the fixture's,
  // which already holds other files.
  test::TemporaryFolder pictures;  // a folder whose first-listed file is damaged
  std::ofstream(pictures.file("a.bmp")) << "BM broken";
  writeBmpFile(solid(6, 4, kWhite), pictures.file("b.bmp"));
  writeBmpFile(solid(8, 4, kWhite), pictures.file("c.bmp"));
  const std::string damaged = pictures.file("a.bmp");

  const struct {
    const char* name;
    std::function<void(Workspace&)> open;
    std::vector<std::string> opened;
    std::string message;
    std::string details;
  } cases[] = {
      {"command line, second and fourth broken",
       [&](Workspace& w) {
         w.openFiles({one, broken, two, cut}, false);
       },
       {"one", "two"},
       twoDamaged,
       both},
      {"dropped, the first broken",
       [&](Workspace& w) {
         w.openDropped({broken, two, cut, one});
       },
       {"two", "one"},
       twoDamaged,
       both},
      {"folder, the first file broken",
       [&](Workspace& w) { w.openFolder(pictures.path().string()); },
       {"b", "c"},
       "「a.bmp」は壊れているか、途中で切れています。\nビットマップイメージが不正です",
       damaged + ": ビットマップイメージが不正です"},
      {"open dialog",
       [&](Workspace& w) { w.openFromDialog({cut}); },
       {},
       "「cut.png」は壊れているか、途中で切れています。\n" + cutMessage,
       cut + ": " + cutMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost caseHost;
    Workspace w(caseHost);
    w.setPreviewSize(100, 100);
    // A row that opens some files still ends in a failure: the good files are in place by the time
    // it is raised, which the checks after this line confirm.
    const FailureReport report = reportFrom([&] { c.open(w); });
    EXPECT_EQ(report.text, c.message);
    EXPECT_EQ(report.details, c.details);
    EXPECT_EQ(captionsOf(w), c.opened);
    // The index is 0 even where the first path was the broken one, because the first file that did
    // open takes its place. With nothing opened there is no current document, and no entry either.
    EXPECT_EQ(w.current(), c.opened.empty() ? -1 : 0);
    // The batch keeps its one entry: the first file that opened, as shown.
    EXPECT_EQ(w.history().count(), c.opened.empty() ? 0 : 1);
    EXPECT_EQ(caseHost.depth, 0);
  }
}

// Every command ends the same way: what failed while it ran is raised once,
// after the command has done the rest of its work (its history entry too).
TEST_F(WorkspaceTest, EveryCommandRaisesWhatFailedOnceAtItsEnd) {
  const std::string small = image("small.bmp", 100, 50);
  const std::string more = image("more.bmp", 60, 40);
  const std::string gif = folder.file("wide.gif");
  // Open small at an ordinary size, then make the preview area (and with
  // zoom, every fit) larger than a Bitmap can be.
  const auto oversized = [&](int width, int height, bool zoom) {
    // The copies are needed: width, height and zoom are parameters of the outer lambda and are
    // gone by the time a row runs its setup.
    return [=](Workspace& w) {
      // The picture is first shown at an ordinary size, so there is a display to keep. The area
      // and zoom are then changed without a refit, which leaves the failure to the command under
      // test.
      w.setPreviewSize(100, 100);
      w.openFiles({small}, false);
      w.setPreviewSize(width, height);
      w.options().zoom = zoom;
    };
  };
  // A display wider than JPEG and GIF can hold.
  const auto wide = [](Workspace& w) {
    // The area is as wide as the picture, so adding it makes no reduction and the display keeps
    // all 70000 columns.
    w.setPreviewSize(70000, 10);
    w.addDocument("wide", solid(70000, 1, makeColour(1, 2, 3)));
  };
  // The writer's own message for the same picture, which the GIF row expects inside the text of
  // the box and behind the path in the details.
  const std::string tooLargeForGif =
      failureOf([] { writeImage(solid(70000, 1, makeColour(1, 2, 3)), "", kImageGif); });
  const struct {
    const char* name;
    std::function<void(Workspace&)> setup;
    std::function<void(Workspace&)> command;
    std::string text;
    std::string details;
    // Commands that record do so even when they fail. The window change records nothing in any
    // case, and the failed exact size leaves neither an entry nor the new tab it was asked for.
    int entriesAdded;
    int documentsAdded;
  } cases[] = {
      {"fit to the preview area", oversized(100000, 100000, false),
       [](Workspace& w) { w.fitPreview(); }, kResampleFailedMessage, "", 1, 0},
      {"fit to the width", oversized(100000, 100, false), [](Workspace& w) { w.fitWidth(); },
       kResampleFailedMessage, "", 1, 0},
      {"fit to the height", oversized(100, 100000, false), [](Workspace& w) { w.fitHeight(); },
       kResampleFailedMessage, "", 1, 0},
      {"zoom switched on", oversized(100000, 100000, false), [](Workspace& w) { w.toggleZoom(); },
       kResampleFailedMessage, "", 1, 0},
      {"window changed", oversized(100000, 100000, true),
       [](Workspace& w) { w.refitAfterWindowChange(); }, kResampleFailedMessage, "", 0, 0},
      {"tab picked", oversized(100000, 100000, true), [](Workspace& w) { w.selectDocument(0); },
       kResampleFailedMessage, "", 1, 0},
      {"turned", oversized(100000, 100000, true), [](Workspace& w) { w.turn(90, kWhite); },
       kResampleFailedMessage, "", 1, 0},
      {"exact size", oversized(100, 100, false),
       [](Workspace& w) { w.resampleToSize(100000, 100000, 0, true); }, kResampleFailedMessage, "",
       0, 0},
      {"a file opened", oversized(100000, 100000, true),
       [&](Workspace& w) { w.openFiles({more}, true); }, kResampleFailedMessage, "", 1, 1},
      // Three fits fail in one batch: one message, once.
      {"every file of a batch", oversized(100000, 100000, true),
       [&](Workspace& w) {
         // All three files count as opened although none could be fitted: three documents are
         // added, with one entry for the batch and the message once.
         w.openFiles({more, small, more}, true);
       },
       kResampleFailedMessage, "", 1, 3},
      {"256 colours through JPEG", wide, [](Workspace& w) { w.reduceDisplayColours(); },
       kReductionFailedMessage, "", 1, 0},
      // The reduction fails inside the save, then the writer: one box for both.
      {"GIF save", wide, [&](Workspace& w) { w.save(gif, 4); },
       "「wide.gif」を保存できませんでした。\n" + tooLargeForGif + "\n" + kReductionFailedMessage,
       gif + ": " + tooLargeForGif, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost caseHost;
    Workspace w(caseHost);
    c.setup(w);
    // Counted after the setup, which opens a document and may record an entry of its own.
    const int entries = w.history().count();
    const int documents = w.documentCount();
    const FailureReport report = reportFrom([&] { c.command(w); });
    EXPECT_EQ(report.text, c.text);
    EXPECT_EQ(report.details, c.details);
    EXPECT_EQ(w.history().count(), entries + c.entriesAdded);
    EXPECT_EQ(w.documentCount(), documents + c.documentsAdded);
    // A failed fit or reduction must leave the earlier picture on show, not an empty one.
    EXPECT_FALSE(w.display().isEmpty());
    EXPECT_EQ(caseHost.depth, 0);
    // Nothing is left over for the next command to raise.
    EXPECT_EQ(failureOf([&] { w.setActivePage(Page::Image); }), "no error");
  }
}

// Holds the readers' pixel limit at pixels for its life: a picture above
// it fails as one that does not fit in memory.
class PixelLimit {
 public:
  // The limit is global to the readers, not held by a workspace, so it has to be put back before
  // another test reads a picture.
  explicit PixelLimit(std::uint64_t pixels) { setMaxPixels(pixels); }
  // This restores the default rather than the value found at construction. Two of these objects
  // must therefore not overlap, or the end of one would lift the limit of the other.
  ~PixelLimit() { setMaxPixels(kDefaultMaxPixels); }
  // A copy would reset the limit when it went, while the first object was still meant to hold it.
  PixelLimit(const PixelLimit&) = delete;
  PixelLimit& operator=(const PixelLimit&) = delete;
};

// The line above a reader's message says what happened, in words a user can
// act on, told by the error's type; the reader's message stays as it is.
TEST_F(WorkspaceTest, AFailedFileIsExplainedAboveItsReadersMessage) {
  const Bitmap picture = solid(40, 30, makeColour(200, 100, 50));
  // The first half of a file written in type.
  const auto cutShort = [&](const std::string& name, ImageType type) {
    // The whole picture is written under another name and half of its bytes are copied to the
    // wanted one, so the file starts as a genuine one of its type and then stops.
    const std::string whole = folder.file("whole-" + name);
    writeImage(picture, whole, type);
    const std::vector<std::uint8_t> bytes = readFileBytes(whole);
    const std::string path = folder.file(name);
    writeFileBytes(path, std::span(bytes).first(bytes.size() / 2));
    return path;
  };
  const std::string damagedBmp = folder.file("damaged.bmp");
  std::ofstream(damagedBmp) << "BM broken";
  const std::string tooWide = folder.file("wide.png");
  // This stream is complete but has a line of 70000 pixels. The row expects it to be reported as
  // an unsupported kind of image, not as a damaged file.
  writeFileBytes(tooWide, test::pngStream(test::ihdrData(70000, 1, 8, 2), test::Bytes(70001, 0)));
  const std::string large = image("large.bmp", 200, 100);
  const struct {
    std::string path;
    std::string line;
  } cases[] = {
      {cutShort("cut.png", kImagePng), "「cut.png」は壊れているか、途中で切れています。"},
      {cutShort("cut.jpg", kImageJpeg), "「cut.jpg」は壊れているか、途中で切れています。"},
      {cutShort("cut.gif", kImageGif), "「cut.gif」は壊れているか、途中で切れています。"},
      {damagedBmp, "「damaged.bmp」は壊れているか、途中で切れています。"},
      {tooWide, "「wide.png」は対応していない種類の画像です。"},
      {large, "メモリが不足しているため「large.bmp」を開けませんでした。"},
  };
  // The 200 x 100 bitmap has 20000 pixels and runs into this limit, while the cut files come from
  // a 40 x 30 picture of 1200 and fail for their own reason. The wide PNG is over the limit too,
  // but its unsupported width is what gets reported.
  const PixelLimit limit(10000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Bitmap ignored;
    // Reading the file directly gives the reader's message, which must appear unchanged below the
    // explaining line and after the path in the details.
    const std::string own = failureOf([&] { readImage(c.path, ignored); });
    ASSERT_NE(own, "no error");
    const FailureReport report = reportFrom([&] { workspace.openFiles({c.path}, false); });
    EXPECT_EQ(report.text, c.line + "\n" + own);
    EXPECT_EQ(report.details, c.path + ": " + own);
  }
  EXPECT_EQ(workspace.documentCount(), 0);
}

TEST_F(WorkspaceTest, ManyFailedFilesAreSummedUpInOneLineWithTheListBehindIt) {
  workspace.setPreviewSize(100, 100);
  // With 2500 pixels this one stays below the limit of 10000 set further down, and the three 200 x
  // 100 pictures, with 20000 each, are above it.
  const std::string fits = image("fits.bmp", 50, 50);
  std::vector<std::string> large;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) large.push_back(image(name, 200, 100));
  const std::string broken = folder.file("broken.bmp");
  std::ofstream(broken) << "BM broken";
  const PixelLimit limit(10000);

  // The same cause for all: the summary says it.
  const FailureReport same = reportFrom([&] {
    workspace.openFiles({large[0], fits, large[1], large[2]}, false);
  });
  EXPECT_EQ(same.text, "3 個のファイルを開けませんでした（メモリが不足しています）");
  EXPECT_EQ(same.details, large[0] + ": メモリが不足しています\n" + large[1] +
                              ": メモリが不足しています\n" + large[2] + ": メモリが不足しています");
  EXPECT_EQ(captions(), std::vector<std::string>{"fits"});
  EXPECT_EQ(workspace.history().count(), 1);

  // Different causes: only how many.
  const FailureReport mixed = reportFrom([&] { workspace.openDropped({broken, large[0]}); });
  EXPECT_EQ(mixed.text, "2 個のファイルを開けませんでした");
  EXPECT_EQ(mixed.details,
            broken + ": ビットマップイメージが不正です\n" + large[0] + ": メモリが不足しています");
  // Both dropped files failed, yet an entry is added, because fits.bmp is still on show and the
  // command records the display. In an empty workspace the same failure would record nothing.
  EXPECT_EQ(workspace.history().count(), 2);
}

TEST_F(WorkspaceTest, ClosingTabsInEveryPosition) {
  struct Case {
    const char* what;
    int current;
    // The two ways of closing are separate calls: a negative value runs closeCurrentDocument, and
    // any other is the index given to closeDocument.
    int closed;  // -1: acCloseTab, else a middle click on this tab
    std::vector<std::string> left;
    int newCurrent;
    int historyAdded;
  };
  // Closing a tab before the current one moves the current index down, from 2 to 1, though the
  // same picture stays on show. Closing the current last tab moves to the one on its left;
  // elsewhere the index stays and the next document slides into it.
  const Case cases[] = {
      {"close the last while current", 2, -1, {"a", "b"}, 1, 1},
      {"close the middle while current", 1, -1, {"a", "c"}, 1, 1},
      {"close the first while current", 0, -1, {"b", "c"}, 0, 1},
      {"middle click the current", 1, 1, {"a", "c"}, 1, 1},
      {"middle click after the current", 0, 2, {"a", "b"}, 0, 0},
      {"middle click before the current", 2, 0, {"b", "c"}, 1, 0},
  };
  for (const Case& c : cases) {
    RecordingHost h;
    Workspace w(h);
    w.setPreviewSize(100, 100);
    w.openFiles({image("a.bmp", 10, 10), image("b.bmp", 20, 10), image("c.bmp", 30, 10)}, false);
    w.selectDocument(c.current);
    const int entries = w.history().count();
    // The three pictures are 10, 20 and 30 wide, so a width is enough to tell which one is shown.
    const int shownWidth = w.display().width();
    if (c.closed < 0) {
      w.closeCurrentDocument();
    } else {
      w.closeDocument(c.closed);
    }
    std::vector<std::string> left;
    for (const Document& d : w.documents()) left.push_back(d.caption);
    EXPECT_EQ(left, c.left) << c.what;
    EXPECT_EQ(w.current(), c.newCurrent) << c.what;
    EXPECT_EQ(w.history().count(), entries + c.historyAdded) << c.what;
    // Closing a tab that is not shown must leave the display alone and record nothing. Closing the
    // shown one, by either call, shows another document and adds an entry.
    if (c.historyAdded == 0) {
      EXPECT_EQ(w.display().width(), shownWidth) << c.what;
    } else {
      EXPECT_EQ(w.display().width(), w.currentDocument()->original.width()) << c.what;
    }
  }
}

TEST_F(WorkspaceTest, ClosingTheOnlyTabEmptiesTheDisplay) {
  workspace.setPreviewSize(100, 100);
  workspace.openFiles({image("a.bmp", 10, 10)}, false);
  workspace.closeCurrentDocument();
  EXPECT_EQ(workspace.current(), -1);
  EXPECT_TRUE(workspace.display().isEmpty());
  EXPECT_EQ(workspace.history().count(), 1);  // closing leaves the history
  // With no document left both ways of closing do nothing, and index 0 is accepted without a
  // failure although no tab has it.
  workspace.closeCurrentDocument();
  workspace.closeDocument(0);
  workspace.recordHistory();  // nothing shown: nothing recorded
  EXPECT_EQ(workspace.history().count(), 1);
  EXPECT_EQ(workspace.statusText(), "");
  using enum Command;
  const CommandSet enabled = workspace.enabledCommands(false);
  const CommandSet free{acOpen,  acFolderOpen, acExit,       acHelp,      acVersionInfo,
                        acMyWeb, acZoomAccept, acAddHistory, acFullScreen};
  // Every command is compared, not just those expected to be on, so a command added later has to
  // be off with nothing open or be listed in free.
  for (const Command command : allCommands()) {
    EXPECT_EQ(enabled.contains(command), free.contains(command)) << commandName(command);
  }
  EXPECT_TRUE(workspace.enabledCommands(true).contains(acPaste));
}

TEST_F(WorkspaceTest, TheEnablingRulesSetEveryCommand) {
  using enum Command;
  const CommandSet free{acOpen,  acFolderOpen, acExit,       acHelp,      acVersionInfo,
                        acMyWeb, acZoomAccept, acAddHistory, acFullScreen};
  const CommandSet needDocument{acSave,      acCloseTab,       acPrint,
                                acCut,       acCopy,           acTurnRight,
                                acTurnLeft,  acSetPreviewSize, acUserSizeResample,
                                acResample,  acFitPreview,     acFitWidth,
                                acFitHeight, acImageInfo,      acShare};
  // On while a document's picture is shown on the image page.
  const CommandSet needShownImage{acCrop};
  const std::string colour = image("colour.bmp", 8, 8);
  const std::string grey = image("grey.bmp", 8, 8, makeColour(9, 9, 9), PixelFormat::Format8Bit);
  const std::string few = image("few.bmp", 8, 8, makeColour(0, 0, 128), PixelFormat::Format4Bit);
  const std::string mono = image("mono.bmp", 8, 8, kBlack, PixelFormat::Format1Bit);
  using Steps = std::function<void(Workspace&)>;
  // The path is copied into the step, since the step runs long after this helper has returned. The
  // same goes for the two steps that the next helper joins.
  const auto open = [](const std::string& path) {
    return [path](Workspace& w) { w.openFiles({path}, false); };
  };
  const auto then = [](Steps first, Steps second) {
    return [first, second](Workspace& w) {
      first(w);
      second(w);
    };
  };
  const Steps nothing = [](Workspace&) {};
  const Steps close = [](Workspace& w) { w.closeCurrentDocument(); };
  const Steps paste = [](Workspace& w) { w.paste(solid(8, 8, makeColour(5, 6, 7))); };
  const Steps reduce = [](Workspace& w) { w.reduceDisplayColours(); };
  const Steps monochrome = [](Workspace& w) { w.convertDisplayToMonochrome(); };
  const Steps fitWidth = [](Workspace& w) { w.fitWidth(); };
  const Steps undo = [](Workspace& w) { w.undo(); };
  // The window plays the frames of an animation and tells which it shows.
  const Steps playing = [&](Workspace& w) {
    paste(w);
    // The frame index counts from 0, so this is the second of three frames. It switches on the
    // three playback commands while the image page is open.
    w.setShownFrame(1, 3);
  };
  struct Case {
    const char* what;
    Steps steps;
    Page page;
    bool clipboardHasBitmap;
    // On besides the free commands and, with a document, those that need one.
    std::vector<Command> alsoOn;
  };
  // Three conditions run through the rows. Reducing colours needs a display of more than 8 bits,
  // and monochrome needs more than 1. Stepping to a neighbour needs a document that came from a
  // file. Undo needs an open document: on the history page one entry is then enough, but with
  // every document closed it is off even though entries remain.
  const Case cases[] = {
      {"nothing open", nothing, Page::Image, false, {}},
      {"nothing open, to paste", nothing, Page::Image, true, {acPaste}},
      {"closed, history kept", then(open(colour), close), Page::History, false, {}},
      {"closed, on the image page",
       then(then(open(colour), fitWidth), close),
       Page::Image,
       false,
       {}},
      {"24-bit",
       open(colour),
       Page::Image,
       false,
       {acDeColor, acMonotone, acNextImage, acPrevImage}},
      {"24-bit, to paste",
       open(colour),
       Page::Image,
       true,
       {acPaste, acDeColor, acMonotone, acNextImage, acPrevImage}},
      {"history page",
       open(colour),
       Page::History,
       false,
       {acDeColor, acMonotone, acUndo, acNextImage, acPrevImage}},
      {"settings page",
       open(colour),
       Page::Settings,
       false,
       {acDeColor, acMonotone, acNextImage, acPrevImage}},
      {"8-bit", open(grey), Page::Image, false, {acMonotone, acNextImage, acPrevImage}},
      {"4-bit", open(few), Page::Image, false, {acMonotone, acNextImage, acPrevImage}},
      {"1-bit", open(mono), Page::Image, false, {acNextImage, acPrevImage}},
      // The display decides, not the original.
      {"24-bit reduced to 256 colours",
       then(open(colour), reduce),
       Page::Image,
       false,
       {acMonotone, acUndo, acNextImage, acPrevImage}},
      {"24-bit made monochrome",
       then(open(colour), monochrome),
       Page::Image,
       false,
       {acUndo, acNextImage, acPrevImage}},
      // On the image page undo needs an older entry to step back to.
      {"after a command",
       then(open(colour), fitWidth),
       Page::Image,
       false,
       {acDeColor, acMonotone, acUndo, acNextImage, acPrevImage}},
      {"stepped back to the oldest entry",
       then(then(open(colour), fitWidth), undo),
       Page::Image,
       false,
       {acDeColor, acMonotone, acNextImage, acPrevImage}},
      {"the oldest entry, history page",
       then(then(open(colour), fitWidth), undo),
       Page::History,
       false,
       {acDeColor, acMonotone, acUndo, acNextImage, acPrevImage}},
      // A pasted picture has no folder to step through.
      {"pasted", paste, Page::Image, false, {acDeColor, acMonotone}},
      {"pasted after a file",
       then(open(colour), paste),
       Page::Image,
       false,
       {acDeColor, acMonotone, acUndo}},
      {"a file after a pasted picture",
       then(paste, open(colour)),
       Page::Image,
       false,
       {acDeColor, acMonotone, acUndo}},
      {"an animation played",
       playing,
       Page::Image,
       false,
       {acDeColor, acMonotone, acPlayPause, acPreviousFrame, acNextFrame}},
      {"an animation played, history page",
       playing,
       Page::History,
       false,
       {acDeColor, acMonotone, acUndo}},
  };
  for (const Case& c : cases) {
    RecordingHost h;
    Workspace w(h);
    w.setPreviewSize(100, 100);
    c.steps(w);
    w.setActivePage(c.page);
    // The expected set is built up from the commands that are always on, those that come with any
    // document, those tied to the image page and the row's own list. A row therefore names only
    // what is special to it.
    CommandSet expected = free;
    for (const Command command : allCommands()) {
      if (w.documentCount() > 0 && needDocument.contains(command)) expected.insert(command);
      if (w.documentCount() > 0 && c.page == Page::Image && needShownImage.contains(command)) {
        expected.insert(command);
      }
    }
    for (const Command command : c.alsoOn) expected.insert(command);
    const CommandSet enabled = w.enabledCommands(c.clipboardHasBitmap);
    for (const Command command : allCommands()) {
      // One expectation for each command, so that a failure names the state and the command rather
      // than saying that two sets differ.
      EXPECT_EQ(enabled.contains(command), expected.contains(command))
          << c.what << ": " << commandName(command);
    }
  }
}

TEST_F(WorkspaceTest, TheStatusTextEndsWithTheFramePlayed) {
  workspace.setPreviewSize(100, 100);
  workspace.paste(solid(8, 8, makeColour(5, 6, 7)));
  const std::string still = workspace.statusText();
  ASSERT_FALSE(still.empty());
  // The window passes an index from 0 and the text counts from 1: index 2 of 10 reads as 3/10.
  workspace.setShownFrame(2, 10);
  EXPECT_EQ(workspace.statusText(), still + " フレーム 3/10");
  workspace.setActivePage(Page::History);
  EXPECT_EQ(workspace.statusText().find("フレーム"), std::string::npos);
  workspace.setActivePage(Page::Image);
  // A count of 0 says that no animation is shown, and the status text goes back to what it was
  // before.
  workspace.setShownFrame(0, 0);
  EXPECT_EQ(workspace.statusText(), still);
}

TEST_F(WorkspaceTest, UndoBringsBackAnEntryEvenFromAnotherDocument) {
  workspace.setPreviewSize(100, 100);
  // The batch leaves one entry, for the 10 x 10 picture, and picking the second tab adds the 60 x
  // 20 one. Entry 0 is the newest, so index 1 below is the older picture.
  workspace.openFiles({image("a.bmp", 10, 10), image("b.bmp", 60, 20)}, false);
  workspace.selectDocument(1);
  // Called on the image page, this has no effect, and the display keeps its width of 60.
  workspace.restoreSelectedHistoryEntry();  // only on the history page
  EXPECT_EQ(workspace.display().width(), 60);

  workspace.setActivePage(Page::History);
  EXPECT_TRUE(workspace.enabledCommands(false).contains(Command::acUndo));
  EXPECT_EQ(workspace.statusText(), "画像情報60x20(24bit)");
  workspace.selectHistoryEntry(1);
  EXPECT_EQ(workspace.statusText(), "画像情報10x10(24bit)");
  workspace.restoreSelectedHistoryEntry();
  EXPECT_EQ(workspace.display().width(), 10);
  // The restored picture came from the first document, but the current tab stays the second. The
  // status line therefore sets the 10 wide display against an original of 60 and cuts 16.6 to 16
  // per cent.
  EXPECT_EQ(workspace.current(), 1);
  EXPECT_EQ(workspace.history().count(), 2);  // undo records nothing
  workspace.setActivePage(Page::Image);
  EXPECT_EQ(workspace.statusText(), "元画像60x20(24bit)→保存対象画像10x10(24bit)16％");
  workspace.setActivePage(Page::Settings);
  EXPECT_EQ(workspace.statusText(), "");
}

TEST_F(WorkspaceTest, UndoOnTheImagePageStepsBackThroughTheHistory) {
  const auto undoEnabled = [&] {
    return workspace.enabledCommands(false).contains(Command::acUndo);
  };
  workspace.setPreviewSize(100, 100);
  workspace.openFiles({image("a.bmp", 10, 10)}, false);
  EXPECT_FALSE(undoEnabled());  // nothing before the first entry
  workspace.fitPreview();       // 100 x 100
  workspace.fitWidth();         // 100 x 100 again, a second entry of that size
  // With true the opened file becomes the current one although a document is already open. With
  // false the tab on show would be kept, and the last entry would not be the 60 wide picture.
  workspace.openFiles({image("b.bmp", 60, 20)}, true);
  ASSERT_EQ(workspace.history().count(), 4);

  // Each step shows the display from one command further back.
  std::vector<int> widths;
  // The loop relies on undo being switched off once the oldest entry is on show; otherwise it
  // would not end.
  while (undoEnabled()) {
    workspace.undo();
    widths.push_back(workspace.display().width());
  }
  EXPECT_EQ(widths, (std::vector<int>{100, 100, 10}));
  workspace.undo();  // at the oldest entry: nothing more
  EXPECT_EQ(workspace.display().width(), 10);
  EXPECT_EQ(workspace.history().count(), 4);  // undo records nothing
  // Stepping back to a picture of the first document changes what is shown, not which document is
  // current, and the original of that current document is left alone.
  EXPECT_EQ(workspace.current(), 1);
  EXPECT_EQ(workspace.documents()[1].original.width(), 60);

  // A recorded command starts the steps again from its own entry.
  workspace.fitHeight();  // b at 100 x 100 / 3 -> 300 x 100
  // The fit starts from the current document's own 60 x 20 original, not from the 10 wide picture
  // that undo left on show.
  ASSERT_EQ(workspace.display().width(), 300);
  workspace.undo();
  EXPECT_EQ(workspace.display().width(), 60);  // the entry recorded before it

  // On the history page undo restores the picked entry.
  workspace.setActivePage(Page::History);
  // There are five entries by now, newest first with widths 300, 60, 100, 100 and 10, so index 2
  // is the fit to the width.
  workspace.selectHistoryEntry(2);
  workspace.undo();
  EXPECT_EQ(workspace.display().width(), 100);
  workspace.setActivePage(Page::Settings);
  EXPECT_FALSE(undoEnabled());
}

TEST_F(WorkspaceTest, StatusOfAnEmptyHistoryAndLayouts) {
  workspace.setActivePage(Page::History);
  EXPECT_EQ(workspace.statusText(), "履歴はありません");
  workspace.setActivePage(Page::Image);
  workspace.setPreviewSize(100, 100);
  workspace.openFiles({image("grey.bmp", 8, 8, makeColour(9, 9, 9), PixelFormat::Format8Bit)},
                      false);
  EXPECT_EQ(workspace.statusText(), "元画像8x8(8bit)→保存対象画像8x8(8bit)100％");
  // An 8-bit picture has no more than 256 colours already, so there is nothing to reduce, while
  // making it monochrome still changes it.
  EXPECT_FALSE(workspace.enabledCommands(false).contains(Command::acDeColor));
  EXPECT_TRUE(workspace.enabledCommands(false).contains(Command::acMonotone));
  // The alpha layout is named as 32 bits.
  workspace.addDocument("logo", test::makeRgbaBitmap(2, 1, {255, 0, 0, 0, 0, 0, 255, 128}));
  EXPECT_EQ(workspace.statusText(), "元画像2x1(32bit)→保存対象画像2x1(32bit)100％");
}

TEST_F(WorkspaceTest, ReductionAndMonochromeChangeOnlyTheDisplay) {
  workspace.setPreviewSize(100, 100);
  workspace.openFiles({image("a.bmp", 16, 8, makeColour(128, 128, 128))}, false);
  workspace.options().reduceColorMode = 2;
  workspace.reduceDisplayColours();
  EXPECT_EQ(workspace.display().pixelFormat(), PixelFormat::Format8Bit);
  // The reduction is a change to the display only. The document keeps its 24 bits, which is what
  // lets the tab bring the full picture back further down.
  EXPECT_EQ(workspace.documents()[0].original.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_FALSE(workspace.enabledCommands(false).contains(Command::acDeColor));
  workspace.convertDisplayToMonochrome();
  EXPECT_EQ(workspace.display().pixelFormat(), PixelFormat::Format1Bit);
  const CommandSet enabled = workspace.enabledCommands(false);
  EXPECT_FALSE(enabled.contains(Command::acDeColor));
  EXPECT_FALSE(enabled.contains(Command::acMonotone));
  // The open, the reduction and the monochrome command have left one entry each. Picking the tab
  // adds a fourth, and the reduction that converts nothing makes five.
  EXPECT_EQ(workspace.history().count(), 3);
  // Showing the document again brings back the unreduced image.
  workspace.selectDocument(0);
  EXPECT_EQ(workspace.display().pixelFormat(), PixelFormat::Format24Bit);

  // No method chosen: nothing converted, but the entry is still recorded.
  workspace.options().reduceColorMode = -1;
  workspace.reduceDisplayColours();
  EXPECT_EQ(workspace.display().pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ(workspace.history().count(), 5);
}

TEST_F(WorkspaceTest, TurningTurnsTheWholeOriginalAndTheDisplayAsShown) {
  workspace.setPreviewSize(536, 306);
  // The colours vary along both axes, wrapping at 256 (x = 40 gives a red of 280 - 256 = 24), so a
  // picture turned the wrong way or mirrored would not compare equal.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x)
      pixels.push_back(makeColour(static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y),
                                  static_cast<std::uint8_t>(x ^ y)));
  const Bitmap photo = test::makeBitmap(PixelFormat::Format24Bit, 1600, 1200, pixels);
  workspace.addDocument("photo", photo);
  workspace.reduceDisplayColours();  // an edit of the display that the turn keeps
  // Turning the 408 x 306 view makes it 306 x 408, which is then fitted to the height of 306. The
  // width is 306 x 306 / 408 = 229.5, cut to 229. The expected view is made from the reduced
  // display, so it carries the reduction along.
  Bitmap expectedView = turnImage(workspace.display(), 90, kWhite);
  resampleBitmap(expectedView, 0, 229, 306);

  workspace.turn(90, kWhite);
  const Bitmap& original = workspace.documents()[0].original.picture();
  EXPECT_EQ(test::rgbPixels(original), test::rgbPixels(turnImage(photo, 90, kWhite)));
  EXPECT_EQ(test::rgbPixels(workspace.display()), test::rgbPixels(expectedView));
  EXPECT_EQ(workspace.history().count(), 2);  // the reduction's entry and the turn's

  // A later fit works from the whole turned picture.
  workspace.fitPreview();
  // This time the source is the whole turned photo, 1200 x 1600. It comes to the same 229 x 306,
  // but with pixels that do not carry the earlier colour reduction.
  Bitmap refitted = turnImage(photo, 90, kWhite);
  resampleBitmap(refitted, 0, 229, 306);
  EXPECT_EQ(test::rgbPixels(workspace.display()), test::rgbPixels(refitted));

  // Four right turns give the picture back, pixel for pixel.
  for (int i = 0; i < 3; ++i) workspace.turn(90, kWhite);
  EXPECT_EQ(test::rgbPixels(workspace.documents()[0].original.picture()), test::rgbPixels(photo));
  EXPECT_EQ(host.depth, 0);
}

TEST_F(WorkspaceTest, AddedDocumentsAndReplacedOriginals) {
  workspace.setPreviewSize(100, 100);
  workspace.addDocument("Clip", solid(20, 10, kWhite));
  EXPECT_EQ(captions(), std::vector<std::string>{"Clip"});
  EXPECT_EQ(workspace.current(), 0);
  EXPECT_EQ(workspace.display().width(), 20);
  // Only the document's original is exchanged here. The test looks at the display after the refit
  // below, which is the call that makes it follow.
  workspace.replaceOriginal(solid(30, 10, kBlack));
  EXPECT_EQ(workspace.documents()[0].original.width(), 30);
  workspace.refitAfterWindowChange();
  EXPECT_EQ(workspace.display().width(), 30);
  EXPECT_EQ(workspace.history().count(), 0);  // a window command records nothing
}

TEST_F(WorkspaceTest, TheHistoryFollowsTheLimitOption) {
  workspace.setPreviewSize(100, 100);
  workspace.options().historyMax = 3;
  workspace.openFiles({image("a.bmp", 10, 10)}, false);
  // With the open that is five recordings against a limit of three, so the two oldest are dropped.
  // Index 2 is then the oldest one kept, and its caption says how many steps back it lies.
  for (int i = 0; i < 4; ++i) workspace.recordHistory();
  ASSERT_EQ(workspace.history().count(), 3);
  EXPECT_EQ(workspace.history().entry(2).caption, "2個前");
}

TEST_F(WorkspaceTest, ResamplingToAnExactSizeInANewTabOrInPlace) {
  workspace.setPreviewSize(1000, 1000);
  workspace.openFiles({image("big.bmp", 1600, 1200)}, false);
  const int entries = workspace.history().count();
  // The last argument asks for a new tab. The new document takes over the caption, and the one it
  // came from keeps its 1600 wide original.
  workspace.resampleToSize(800, 600, 1, true);
  ASSERT_EQ(workspace.documentCount(), 2);
  EXPECT_EQ(captions(), (std::vector<std::string>{"big", "big"}));
  EXPECT_EQ(workspace.current(), 1);
  EXPECT_EQ(workspace.documents()[0].original.width(), 1600);
  EXPECT_EQ(workspace.documents()[1].original.width(), 800);
  EXPECT_EQ(workspace.documents()[1].original.height(), 600);
  // Shown enlarged to the area although the zoom setting is off, and kept off.
  EXPECT_EQ(workspace.display().width(), 1000);
  EXPECT_EQ(workspace.display().height(), 750);
  EXPECT_FALSE(workspace.options().zoom);
  EXPECT_EQ(workspace.history().count(), entries + 1);

  // With false the current document, the 800 x 600 one, is replaced in its tab. Its 40 x 30
  // original has the same proportions, so enlarging it to the area gives a width of 1000 again.
  workspace.resampleToSize(40, 30, 0, false);
  EXPECT_EQ(workspace.documentCount(), 2);
  EXPECT_EQ(workspace.documents()[1].original.width(), 40);
  EXPECT_EQ(workspace.documents()[1].original.height(), 30);
  EXPECT_EQ(workspace.display().width(), 1000);
  EXPECT_EQ(workspace.history().count(), entries + 2);

  // An empty size is refused and changes nothing.
  EXPECT_EQ(failureOf([&] { workspace.resampleToSize(0, 30, 0, false); }), kResampleFailedMessage);
  EXPECT_EQ(workspace.documents()[1].original.width(), 40);
  EXPECT_EQ(workspace.history().count(), entries + 2);
  EXPECT_EQ(host.depth, 0);
}

TEST_F(WorkspaceTest, PasteAddsAClipDocumentOnlyWhenThereIsAnImage) {
  workspace.setPreviewSize(400, 300);
  workspace.paste(Bitmap());
  EXPECT_EQ(workspace.documentCount(), 0);
  EXPECT_EQ(workspace.history().count(), 0);  // nothing shown, nothing recorded
  Bitmap device = solid(30, 20, makeColour(1, 2, 3));
  device.setPixelFormat(PixelFormat::Format32Bit);
  device.setPixelFormat(PixelFormat::FormatDevice);
  workspace.paste(device);
  EXPECT_EQ(captions(), std::vector<std::string>{"Clip"});
  EXPECT_EQ(workspace.current(), 0);
  EXPECT_EQ(workspace.history().count(), 1);
  // With no image on the clipboard the display is recorded again.
  workspace.paste(Bitmap());
  EXPECT_EQ(workspace.documentCount(), 1);
  EXPECT_EQ(workspace.history().count(), 2);
  // The display's own form has no name in the status bar: the pasted
  // picture becomes 24-bit, its pixels kept.
  EXPECT_EQ(workspace.statusText(), "元画像30x20(24bit)→保存対象画像30x20(24bit)100％");
  // The two pictures differ in format by now, so they are compared by colour values rather than by
  // their stored bytes.
  EXPECT_EQ(test::rgbPixels(workspace.documents()[0].original.picture()), test::rgbPixels(device));
}

TEST_F(WorkspaceTest, DroppedFilesOpenInOrderAndTheFirstBecomesCurrent) {
  workspace.setPreviewSize(400, 300);
  workspace.openFiles({image("shown.bmp", 10, 10)}, false);
  const int entries = workspace.history().count();
  // Dropping a text file or a folder is not a failure: both are passed over, and the call that
  // includes them does not throw.
  std::ofstream(folder.file("notes.txt")) << "not an image";
  std::filesystem::create_directory(folder.file("sub"));
  workspace.openDropped({folder.file("sub"), image("one.bmp", 20, 10), folder.file("notes.txt"),
                         image("two.bmp", 30, 10), image("three.bmp", 40, 10)});
  EXPECT_EQ(captions(), (std::vector<std::string>{"shown", "one", "two", "three"}));
  EXPECT_EQ(workspace.current(), 0);  // the first path, a folder, opened nothing
  workspace.openDropped({image("four.bmp", 50, 10), image("five.bmp", 60, 10)});
  // Four documents were open, so the first dropped file is at index 4. Here the first path did
  // open, so it becomes the current document.
  EXPECT_EQ(workspace.current(), 4);
  EXPECT_EQ(workspace.display().width(), 50);
  EXPECT_EQ(workspace.history().count(), entries + 2);

  std::ofstream(folder.file("broken.bmp")) << "BM broken";
  EXPECT_THROW(workspace.openDropped(
                   {image("six.bmp", 5, 5), folder.file("broken.bmp"), image("seven.bmp", 5, 5)}),
               Error);
  // Six documents plus the two good files make eight. Each of the three drops recorded one entry,
  // including the one that ended by throwing.
  EXPECT_EQ(workspace.documentCount(), 8);  // six and seven opened, the broken file passed over
  EXPECT_EQ(workspace.history().count(), entries + 3);
}

TEST_F(WorkspaceTest, AFolderOpensTheImagesDirectlyInIt) {
  workspace.setPreviewSize(400, 300);
  test::TemporaryFolder pictures;
  writeBmpFile(solid(10, 10, makeColour(1, 1, 1)), pictures.file("a.bmp"));
  writeBmpFile(solid(12, 10, makeColour(1, 1, 1)), pictures.file(".hidden.bmp"));
  std::ofstream(pictures.file("readme.txt")) << "text";
  std::filesystem::create_directory(pictures.path() / "sub");
  // A picture one level down must not be taken: the folder is read without going into its
  // sub-folders.
  writeBmpFile(solid(14, 10, makeColour(1, 1, 1)), (pictures.path() / "sub" / "c.bmp").string());
  // The trailing slash is deliberate, and the second call leaves it out; both forms have to name
  // the same folder.
  workspace.openFolder(pictures.path().string() + "/");
  std::vector<std::string> opened = captions();
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{".hidden", "a"}));
  // The first in name order is shown.
  EXPECT_EQ(workspace.current(), 0);
  EXPECT_EQ(workspace.currentDocument()->caption, ".hidden");
  EXPECT_EQ(workspace.history().count(), 1);
  workspace.openFolder(pictures.path().string());
  // Files that are already open are opened again, not recognised, so the two images become four
  // documents.
  EXPECT_EQ(workspace.documentCount(), 4);
  EXPECT_EQ(workspace.history().count(), 2);
  // Cancelled: nothing, not even a history entry.
  workspace.openFolder("");
  EXPECT_EQ(workspace.history().count(), 2);
}

TEST_F(WorkspaceTest, AFolderOpensInTheOrderAFileManagerShows) {
  test::TemporaryFolder pictures;
  // Created out of order, so the directory's own order cannot pass for sorting.
  for (const char* name : {"img10", "b", "IMG2", "img1", "A", "img02x"}) {
    writeBmpFile(solid(4, 4, makeColour(1, 1, 1)), pictures.file(std::string(name) + ".bmp"));
  }
  workspace.openFolder(pictures.path().string());
  // Letters compare without regard to case, and a run of digits compares by its value. So img10
  // comes last although 1 sorts before 2, and both IMG2 and img02x stand for 2, with what follows
  // the digits deciding between them.
  EXPECT_EQ(captions(), (std::vector<std::string>{"A", "b", "img1", "IMG2", "img02x", "img10"}));
}

TEST(SavePathTest, ATypedExtensionOfASaveFormatWinsOverTheFilter) {
  // Filters: 1 PNG, 2 JPEG, 3 BMP, 4 GIF, 5 WebP.
  const struct {
    const char* path;
    int index;
    const char* expected;
    ImageType type;
  } cases[] = {
      {"/d/x.jpg", 1, "/d/x.jpg", kImageJpeg},
      {"/d/x.JPEG", 1, "/d/x.JPEG", kImageJpeg},
      {"/d/a.bmp", 1, "/d/a.bmp", kImageBmp},
      {"a.gif", 1, "a.gif", kImageGif},
      {"/d/photo.2.jpeg", 3, "/d/photo.2.jpeg", kImageJpeg},
      {"/d/A.PNG", 1, "/d/A.PNG", kImagePng},
      // No extension of a save format: the filter's is put on.
      {"/d/a", 2, "/d/a.jpg", kImageJpeg},
      {"/d.x/a", 4, "/d.x/a.gif", kImageGif},
      {"/d/.hidden", 1, "/d/.hidden.png", kImagePng},
      {"/d/scan.mag", 1, "/d/scan.png", kImagePng},
      {"/d/notes.txt", 3, "/d/notes.bmp", kImageBmp},
      {"/d/x.jp", 1, "/d/x.png", kImagePng},
      {"/d/out.b", 3, "/d/out.bmp", kImageBmp},
      {"/d/x.JPE", 1, "/d/x.JPE", kImageJpeg},
      {"/d/x.hif", 1, "/d/x.png", kImagePng},
      // A name that is only an extension keeps it, or is it.
      {"/d/.png", 2, "/d/.png", kImagePng},
      {"/d/.b", 3, "/d/.b.bmp", kImageBmp},
      {"/d/a", 5, "/d/a.webp", kImageWebp},
      {"/d/x.webp", 1, "/d/x.webp", kImageWebp},
  };
  // An extension counts only when it is complete: jp and b are replaced, and JPE is accepted in
  // either case. A dot in a folder's name is not taken for an extension, and a leading dot starts
  // a name, so /d/.b gets .bmp added instead of losing its b.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.index));
    EXPECT_EQ(savePathFor(c.path, c.index), c.expected);
    // This has to stop the test when it fails, since the next line reads through the pointer.
    ASSERT_NE(saveFormatFor(c.path, c.index), nullptr);
    EXPECT_EQ(saveFormatFor(c.path, c.index)->type, c.type);
  }
  // Filters count from 1 to 5. Just outside that range there is no path and no format, even though
  // the name itself has an extension that could be saved.
  for (int outside : {0, 6}) {
    EXPECT_EQ(savePathFor("/d/a.png", outside), "");
    EXPECT_EQ(saveFormatFor("/d/a.png", outside), nullptr);
  }
}

// Calls colour(x, y) for each pixel, row by row from the top left, and hands the values over in
// that order as a 24-bit picture.
template <typename Colour>
Bitmap pattern(int width, int height, Colour colour) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(colour(x, y));
  }
  return test::makeBitmap(PixelFormat::Format24Bit, width, height, pixels);
}

// A directory is listed in no promised order, so the names are sorted to compare with a fixed
// list.
std::vector<std::string> folderEntries(const test::TemporaryFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(WorkspaceTest, SavesTheDisplayImageInEachFormatUnderTheForcedName) {
  workspace.setPreviewSize(400, 300);
  workspace.openFiles({image("src.bmp", 80, 60, makeColour(250, 20, 30))}, false);
  const int entries = workspace.history().count();
  // The index is the number of the dialog's filter and starts at 1. Names are given without an
  // extension, so each format puts its own on and no save overwrites another.
  for (int index = 1; index <= static_cast<int>(saveDialogFilters().size()); ++index) {
    workspace.save(folder.file("out"), index);
    Bitmap back;
    readImage(savePathFor(folder.file("out"), index), back);
    EXPECT_EQ(back.width(), 80) << index;
    EXPECT_EQ(back.height(), 60) << index;
  }
  EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"out.bmp", "out.gif", "out.jpg",
                                                             "out.png", "out.webp", "src.bmp"}));
  // Only GIF touched the display and the history: it reduced the display.
  EXPECT_EQ(workspace.history().count(), entries + 1);
  // GIF is the fourth filter and WebP the fifth, so the WebP file was written from the display
  // that the GIF save had already reduced.
  EXPECT_EQ(workspace.display().pixelFormat(), PixelFormat::Format8Bit);
  EXPECT_EQ(host.depth, 0);
}

TEST_F(WorkspaceTest, ATypedJpegNameWithThePngFilterWritesAJpeg) {
  workspace.setPreviewSize(400, 300);
  workspace.openFiles({image("src.bmp", 30, 20)}, false);
  workspace.save(folder.file("x.jpg"), 1);
  const std::vector<std::uint8_t> written = readFileBytes(folder.file("x.jpg"));
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written[0], 0xFF);  // a JPEG stream's start of image
  EXPECT_EQ(written[1], 0xD8);
  // The folder holds the one file under the typed name: no copy with .png on the end, and nothing
  // left over from writing.
  EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"src.bmp", "x.jpg"}));
}

TEST_F(WorkspaceTest, JpegOpensUprightUnlessTheOptionIsOff) {
  ASSERT_TRUE(test::writeFormatSamples(folder.path()));
  // A JPEG with its EXIF orientation and a TIFF with its own, both 6; the
  // stored sizes.
  const struct {
    const char* name;
    int width;
    int height;
  } files[] = {{"orientation6.jpg", 24, 16}, {"fax_orientation6.tif", 33, 21}};
  for (const auto& file : files) {
    const std::string turned = folder.file(file.name);
    workspace.options().autoOrient = true;
    // Each file is opened twice, with the option on and then off, and each open adds a document.
    // The upright picture is therefore the last but one and the stored one the last.
    ASSERT_TRUE(workspace.openImageFile(turned, true));
    workspace.options().autoOrient = false;
    ASSERT_TRUE(workspace.openImageFile(turned, true));
    const std::vector<Document>& opened = workspace.documents();
    ASSERT_GE(opened.size(), 2u);
    // The references are taken once both opens are done. Adding a document can move the vector's
    // elements, and a reference taken earlier could then dangle.
    const Bitmap& upright = opened[opened.size() - 2].original.picture();
    const Bitmap& stored = opened.back().original.picture();
    // Orientation 6 is a quarter turn, so the sides swap: a stored 24 x 16 picture opens as 16 x
    // 24.
    EXPECT_EQ(upright.width(), file.height) << file.name;
    EXPECT_EQ(upright.height(), file.width) << file.name;
    EXPECT_EQ(stored.width(), file.width) << file.name;
    EXPECT_EQ(stored.height(), file.height) << file.name;
  }
}

TEST_F(WorkspaceTest, SavingJpegUsesTheQualityOption) {
  workspace.setPreviewSize(400, 300);
  // The busy pattern is needed. A flat picture would compress to nearly the same size at either
  // quality, and the comparison of the two files would say little.
  const Bitmap noise = pattern(64, 64, [](int x, int y) {
    return makeColour(static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>(x * y),
                      static_cast<std::uint8_t>(y * 53));
  });
  workspace.addDocument("noise", noise);
  // The quality is read at each save, so changing the option between the two calls is enough; the
  // document need not be added again.
  workspace.options().jpegQuality = 10;
  workspace.save(folder.file("low"), 2);
  workspace.options().jpegQuality = 100;
  workspace.save(folder.file("high"), 2);
  EXPECT_LT(std::filesystem::file_size(folder.file("low.jpg")),
            std::filesystem::file_size(folder.file("high.jpg")));
}

// A JPEG cannot keep alpha: the save lays the picture over the background
// option, white until it is changed. Each half of the picture is one JPEG
// block of one colour, so the lossy coding keeps the colours within a level
// or two.
TEST_F(WorkspaceTest, AJpegSaveLaysAlphaOverTheBackgroundOption) {
  workspace.setPreviewSize(400, 300);
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Transparent red on the left, half-transparent blue on the right.
      if (x < 16) {
        rgba.insert(rgba.end(), {255, 0, 0, 0});
      } else {
        rgba.insert(rgba.end(), {0, 0, 255, 128});
      }
    }
  }
  workspace.addDocument("logo", test::makeRgbaBitmap(32, 16, rgba));
  workspace.options().jpegQuality = 100;
  const struct {
    const char* name;
    std::optional<ColourValue> background;  // none: the default
    ColourValue expected;
  } cases[] = {
      {"default", std::nullopt, kWhite},
      {"black", kBlack, kBlack},
      {"orange", makeColour(255, 128, 0), makeColour(255, 128, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The option stays set for the rows that follow, so the row that relies on the default has to
    // come first.
    if (c.background) workspace.options().transparentBackground = *c.background;
    workspace.save(folder.file(c.name), 2);
    Bitmap saved;
    readImage(folder.file(std::string(c.name) + ".jpg"), saved);
    const ColourValue under = c.expected;
    // Half-transparent blue keeps 128 of 255 parts of its own colour and takes the rest from the
    // background. Over orange (255, 128, 0) that makes a red of about 127, a green of about 64 and
    // a blue of 128.
    const ColourValue halfBlue =
        makeColour(overLevel(0, 128, redOf(under)), overLevel(0, 128, greenOf(under)),
                   overLevel(255, 128, blueOf(under)));
    // Columns 4 and 27 lie well inside the two halves, away from the edge at 16 where lossy coding
    // could mix the colours.
    for (const auto& [x, expected] : {std::pair{4, under}, std::pair{27, halfBlue}}) {
      const ColourValue got = saved.pixel(x, 8);
      EXPECT_NEAR(redOf(got), redOf(expected), 2) << x;
      EXPECT_NEAR(greenOf(got), greenOf(expected), 2) << x;
      EXPECT_NEAR(blueOf(got), blueOf(expected), 2) << x;
    }
  }
  // The document keeps its alpha; only the file was flattened.
  EXPECT_EQ(workspace.display().pixelFormat(), PixelFormat::Format32BitAlpha);
}

// A colour key stays with the picture the window shows, fitted or not, so
// the window can draw its pixels as transparent.
TEST_F(WorkspaceTest, TheDisplayKeepsTheColourKeyThroughFitting) {
  Bitmap keyed = solid(200, 100, makeColour(0, 255, 0));
  keyed.setTransparentColour(makeColour(0, 255, 0));
  keyed.setTransparent(true);
  // At 400 the 200 x 100 picture fits as it is, and at 100 it is resampled to 100 x 50. The key
  // has to survive both the shared and the newly made picture.
  for (const int previewWidth : {400, 100}) {
    SCOPED_TRACE(previewWidth);
    workspace.setPreviewSize(previewWidth, 100);
    workspace.addDocument("keyed", keyed);
    EXPECT_EQ(workspace.display().width(), std::min(previewWidth, 200));
    EXPECT_TRUE(workspace.display().transparent());
    EXPECT_EQ(workspace.display().transparentColour(), makeColour(0, 255, 0));
  }
}

// The transparency options start at their settings' defaults, and the
// background reaches the writer's options.
TEST(WorkspaceOptionsTest, TheTransparencyOptionsStartAtTheirSettings) {
  WorkspaceOptions options;
  EXPECT_EQ(options.transparentBackground, kWhite);
  EXPECT_EQ(options.transparencyDisplay, 0);
  EXPECT_EQ(options.writeOptions().background, kWhite);
  // The three channels differ, so a red and blue swapped on the way to the writer would show.
  options.transparentBackground = makeColour(0x12, 0x34, 0x56);
  EXPECT_EQ(options.writeOptions().background, makeColour(0x12, 0x34, 0x56));
  const Setting& background = setting(kMainFormSection, "TransparentBackgroundColor");
  EXPECT_EQ(background.kind, ControlKind::ccColor);
  EXPECT_EQ(background.caption, "透明部分の背景色");
  const Setting& display = setting(kMainFormSection, "TransparencyDisplay");
  EXPECT_EQ(display.caption, "透明部分の表示");
  EXPECT_EQ(std::vector<std::string_view>(display.items.begin(), display.items.end()),
            (std::vector<std::string_view>{"市松模様", "白", "黒"}));
}

// The settings page's item indices of what a save keeps, as the writer's
// options; no item chosen (-1) and an index past the items read as the
// setting's default.
TEST(WorkspaceOptionsTest, TheSaveChoicesBecomeTheWritersOptions) {
  const std::pair<int, SaveColour> colours[] = {
      {-1, SaveColour::EmbedProfile},
      {0, SaveColour::EmbedProfile},
      {1, SaveColour::ConvertToSrgb},
      {2, SaveColour::EmbedProfile},
  };
  const std::pair<int, KeptMetadata> kept[] = {
      {-1, KeptMetadata::All}, {0, KeptMetadata::All}, {1, KeptMetadata::AllButLocation},
      {2, KeptMetadata::None}, {3, KeptMetadata::All},
  };
  WorkspaceOptions options;
  EXPECT_EQ(options.writeOptions().colour, SaveColour::EmbedProfile);
  EXPECT_EQ(options.writeOptions().metadata, KeptMetadata::All);
  for (const auto& [index, colour] : colours) {
    // The option keeps the raw index, even one out of range. It is turned into the writer's value
    // each time writeOptions is called, so a change takes effect without any other call.
    options.saveColorMode = index;
    EXPECT_EQ(options.writeOptions().colour, colour) << index;
  }
  for (const auto& [index, metadata] : kept) {
    options.saveMetadataMode = index;
    EXPECT_EQ(options.writeOptions().metadata, metadata) << index;
  }
  options.jpegQuality = 40;
  options.progressiveEncoding = true;
  EXPECT_EQ(options.writeOptions().jpegQuality, 40);
  EXPECT_TRUE(options.writeOptions().progressiveEncoding);
}

// A PNG holds the document's own pixel values (with its profile), or with
// "sRGB に変換する" the same colours in sRGB.
TEST_F(WorkspaceTest, SavingConvertsToSrgbWhenTheOptionSaysSo) {
  workspace.setPreviewSize(400, 300);
  workspace.addDocument("photo",
                        test::inProfile(test::makeColourChart(60, 40), test::adobeRgbProfile()));
  const Bitmap shown = workspace.display();
  ASSERT_EQ(shown.iccProfile(), test::adobeRgbProfile());
  Bitmap srgb = shown;
  convertToSrgb(srgb);
  // Without this the loop would prove nothing: if the conversion changed no pixel, both modes
  // would write equal files and pass.
  ASSERT_NE(test::rgbPixels(srgb), test::rgbPixels(shown));
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    workspace.options().saveColorMode = mode;
    workspace.save(folder.file("photo" + std::to_string(mode)), 1);
    Bitmap back;
    readImage(folder.file("photo" + std::to_string(mode) + ".png"), back);
    // Mode 0 must give back the pixel values as they were stored, and mode 1 those of the copy
    // converted above. They are compared as plain values, with no colour conversion in the test.
    EXPECT_EQ(test::rgbPixels(back), test::rgbPixels(mode == 0 ? shown : srgb));
  }
}

TEST_F(WorkspaceTest, SavingOnTheHistoryPageWritesTheSelectedEntry) {
  workspace.setPreviewSize(400, 300);
  workspace.openFiles({image("first.bmp", 50, 40)}, false);
  workspace.openFiles({image("second.bmp", 30, 20)}, true);
  // The entry may be picked before the history page is open. The save then looks at the active
  // page, and on this one it writes the picked 50 x 40 picture instead of the 30 x 20 display.
  workspace.selectHistoryEntry(1);  // the older entry: first.bmp's display
  workspace.setActivePage(Page::History);
  workspace.save(folder.file("saved"), 3);
  Bitmap back;
  readImage(folder.file("saved.bmp"), back);
  EXPECT_EQ(back.width(), 50);
  EXPECT_EQ(back.height(), 40);
}

// 300 x 40 pixels of more colours than a GIF holds.
Bitmap colourRamp() {
  // Red wraps after column 255, but blue still tells the columns apart: columns 0 and 256 both
  // have a red of 0, with a blue of 255 and 127. That leaves 12000 different colours, far over the
  // 256 of a GIF.
  return pattern(300, 40, [](int x, int y) {
    return makeColour(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 6),
                      static_cast<std::uint8_t>(255 - x / 2));
  });
}

TEST_F(WorkspaceTest, GifSaveWritesTheReducedDisplay) {
  workspace.setPreviewSize(400, 300);
  const Bitmap ramp = colourRamp();
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    workspace.options().reduceColorMode = method;
    workspace.addDocument("ramp", ramp);
    // Taken after the document is added, so the one entry that follows comes from the reduction
    // inside the save.
    const int entries = workspace.history().count();
    workspace.save(folder.file("ramp.gif"), 4);
    EXPECT_EQ(workspace.history().count(), entries + 1);
    const Bitmap& shown = workspace.display();
    ASSERT_TRUE(isIndexed(shown.pixelFormat()));
    // The file holds the picture on the screen, with the display's own palette.
    Bitmap back;
    readImage(folder.file("ramp.gif"), back);
    EXPECT_EQ(test::rgbPixels(back), test::rgbPixels(shown));
    // Writing the display directly must give the same bytes. This shows that the save reduces
    // first and then writes what is on the screen, without a second reduction that could pick
    // other colours.
    writeImage(shown, folder.file("direct.gif"), kImageGif);
    EXPECT_EQ(readFileBytes(folder.file("ramp.gif")), readFileBytes(folder.file("direct.gif")));
  }
}

TEST_F(WorkspaceTest, AFailedSaveKeepsTheFileItWouldReplace) {
  workspace.setPreviewSize(70000, 10);
  // JPEG cannot hold a line this long: the writer fails once it has started.
  workspace.addDocument("wide", solid(70000, 1, makeColour(1, 2, 3)));
  const std::string target = folder.file("keep.jpg");
  // The text stands in for a file worth keeping. It is read back at the end, after the writer has
  // failed part of the way through.
  std::ofstream(target) << "precious";
  const std::string tooWide = failureOf([&] { writeImage(workspace.display(), "", kImageJpeg); });
  const FailureReport report = reportFrom([&] { workspace.save(target, 2); });
  EXPECT_EQ(report.text, "「keep.jpg」を保存できませんでした。\n" + tooWide);
  EXPECT_EQ(report.details, target + ": " + tooWide);
  // A message that names the file already does not name it twice.
  const std::string unreachable = folder.file("none/out.bmp");
  const std::string message = reportFrom([&] { workspace.save(unreachable, 3); }).details;
  EXPECT_NE(message.find(unreachable), std::string::npos) << message;
  EXPECT_EQ(message.find(unreachable, message.find(unreachable) + 1), std::string::npos) << message;
  const std::vector<std::uint8_t> kept = readFileBytes(target);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "precious");
  // The folder listing shows that the failed saves left no partial or temporary file next to the
  // kept one.
  EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"keep.jpg"});
  EXPECT_EQ(host.depth, 0);
}

TEST_F(WorkspaceTest, NextAndPreviousWalkTheFolderInNaturalOrderAndWrap) {
  workspace.setPreviewSize(100, 100);
  // Files no reader takes are passed over; so is a sub-folder named like an image.
  for (const char* name : {"img10.bmp", "img2.BMP", "img1.bmp", "notes.txt", "IMG3.jpg.bmp"}) {
    // notes.txt gets the content of a real bitmap here, so its absence from the walk shows that
    // the extension decides. The sub-folder made below has an image's name but is no file.
    image(name, 10, 10);
  }
  std::filesystem::create_directory(folder.file("img5.bmp"));
  std::ofstream(folder.file("readme")) << "no extension";
  workspace.openFiles({folder.file("img2.BMP")}, false);
  struct Step {
    int step;
    const char* expected;
  };
  const Step walk[] = {{1, "IMG3.jpg.bmp"}, {1, "img10.bmp"},     {1, "img1.bmp"},  // wraps
                       {-1, "img10.bmp"},   {-1, "IMG3.jpg.bmp"}, {-1, "img2.BMP"}};
  // The folder's order is img1, img2, IMG3, img10, and the walk starts at img2. Three steps
  // forward pass the end and reach img1; three back pass the start and return to img2.
  int entries = workspace.history().count();
  for (const Step& s : walk) {
    // Asking for the neighbour does not move to it, so the answer can be checked before the step
    // is made.
    ASSERT_EQ(workspace.neighbourImage(s.step), folder.file(s.expected)) << s.expected;
    ASSERT_TRUE(workspace.openNeighbour(s.step));
    EXPECT_EQ(workspace.currentDocument()->path, folder.file(s.expected));
    EXPECT_EQ(workspace.history().count(), ++entries) << "one entry a step";
  }
  // The step replaces the current document in its tab, fitted as if opened.
  EXPECT_EQ(captions(), std::vector<std::string>{"img2"});
  EXPECT_EQ(workspace.display().width(), 10);
  EXPECT_EQ(workspace.windowTitle(), "img2.BMP - Pixmend");
}

TEST_F(WorkspaceTest, StepsStartFromWhereTheFileWouldSortWhenItIsGone) {
  workspace.setPreviewSize(100, 100);
  workspace.openFiles({image("b.bmp", 10, 10), image("a.bmp", 20, 10), image("c.bmp", 30, 10)},
                      false);
  // The file goes while its document stays open. Its name still has a place in the order between a
  // and c, so both directions have an answer.
  std::filesystem::remove(folder.file("b.bmp"));
  EXPECT_EQ(workspace.neighbourImage(1), folder.file("c.bmp"));
  EXPECT_EQ(workspace.neighbourImage(-1), folder.file("a.bmp"));
  // The only image of its folder has no neighbour; nor has a pasted image.
  std::filesystem::remove(folder.file("a.bmp"));
  std::filesystem::remove(folder.file("c.bmp"));
  // b.bmp is back but alone. The documents of a and c are still open, which makes no difference,
  // since the neighbours come from what is in the folder now.
  image("b.bmp", 10, 10);
  EXPECT_EQ(workspace.neighbourImage(1), "");
  EXPECT_FALSE(workspace.openNeighbour(-1));
  workspace.paste(solid(5, 5, kWhite));
  EXPECT_EQ(workspace.neighbourImage(1), "");
  EXPECT_FALSE(workspace.enabledCommands(false).contains(Command::acNextImage));
}

TEST_F(WorkspaceTest, ADamagedNeighbourFailsOnceAndTheNextStepGoesPastIt) {
  workspace.setPreviewSize(100, 100);
  workspace.openFiles({image("1.bmp", 10, 10)}, false);
  std::ofstream(folder.file("2.bmp")) << "BM broken";
  image("3.bmp", 30, 10);
  const int entries = workspace.history().count();
  // The failed step leaves the document, the history and the host's busy count as they were. What
  // it does leave is the memory of the file it tried, so the same step made again goes on to 3.bmp
  // instead of failing on 2.bmp for good.
  EXPECT_THROW(workspace.openNeighbour(1), Error);
  EXPECT_EQ(workspace.currentDocument()->path, folder.file("1.bmp"));
  EXPECT_EQ(workspace.history().count(), entries);
  EXPECT_EQ(host.depth, 0);
  EXPECT_TRUE(workspace.openNeighbour(1));
  EXPECT_EQ(workspace.currentDocument()->path, folder.file("3.bmp"));
}

// A step opens the next file as the open command does: upright by its EXIF
// orientation unless that is switched off.
TEST_F(WorkspaceTest, AStepOpensAJpegUprightUnlessTheOptionIsOff) {
  ASSERT_TRUE(test::writeFormatSamples(folder.path()));
  const std::string turned = folder.file("orientation6.jpg");
  const std::string before = folder.file("orientation5.jpg");
  workspace.openFiles({before}, false);
  // The test depends on orientation6 coming straight after orientation5 among the samples. A new
  // sample between them would stop it here rather than further down with a puzzling size.
  ASSERT_EQ(workspace.neighbourImage(1), turned);
  for (const bool upright : {true, false}) {
    SCOPED_TRACE(upright);
    workspace.options().autoOrient = upright;
    // Each round has to start from the earlier file again, since a step replaces the document in
    // its tab. With true the newly opened copy becomes the current one.
    workspace.openFiles({before}, true);
    ASSERT_TRUE(workspace.openNeighbour(1));
    EXPECT_EQ(workspace.currentDocument()->original.width(), upright ? 16 : 24);
    EXPECT_EQ(workspace.currentDocument()->original.height(), upright ? 24 : 16);
  }
}

TEST_F(WorkspaceTest, TheSaveDialogStartsBesideTheDocumentThenWhereTheLastSaveWent) {
  workspace.setPreviewSize(100, 100);
  const std::string photo = image("photo.2.bmp", 10, 10);
  workspace.openFiles({photo, image("next.bmp", 10, 10)}, false);
  const int jpeg = 2;
  // The suggestion is made of the document's folder, its caption and the filter's extension.
  // photo.2 keeps its inner dot, because only the last extension was dropped.
  EXPECT_EQ(workspace.suggestedSavePath(1), folder.file("photo.2.png"));
  EXPECT_EQ(workspace.suggestedSavePath(jpeg), folder.file("photo.2.jpg"));

  std::filesystem::create_directory(folder.file("out"));
  // A successful save moves the starting folder for later suggestions, and it does so for all
  // documents: the next one, which came from another folder, is offered out/ as well.
  workspace.save(folder.file("out/small"), 1);
  // Saving a run of images: each starts where the last one went.
  workspace.selectDocument(1);
  EXPECT_EQ(workspace.suggestedSavePath(1), folder.file("out/next.png"));
  workspace.paste(solid(5, 5, kWhite));
  EXPECT_EQ(workspace.suggestedSavePath(1), folder.file("out/Clip.png"));
  EXPECT_EQ(workspace.windowTitle(), "Clip - Pixmend");
  workspace.selectDocument(0);
  EXPECT_EQ(workspace.windowTitle(), "photo.2.bmp - Pixmend");
  // Three documents are open, two from files and one pasted. Once they are all closed the title is
  // the program's name alone.
  workspace.closeCurrentDocument();
  workspace.closeCurrentDocument();
  workspace.closeCurrentDocument();
  EXPECT_EQ(workspace.windowTitle(), "Pixmend");

  // Before any save, a pasted image suggests just its name.
  RecordingHost h;
  Workspace fresh(h);
  fresh.paste(solid(5, 5, kWhite));
  EXPECT_EQ(fresh.suggestedSavePath(1), "Clip.png");
}

// A picture whose every pixel differs from its neighbours', so that a turn
// or a resample shows in its pixels.
Bitmap gradient(int width, int height) {
  // Steps of 9 across and 13 down differ from each other, so swapped axes show up. The values wrap
  // at 256: column 29 gives 261 - 256 = 5.
  return pattern(width, height, [](int x, int y) {
    return makeColour(static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 13),
                      static_cast<std::uint8_t>(x * y));
  });
}

TEST_F(WorkspaceTest, EveryFitShowsTheEnginesPictureAndKeepsAReductionWhenAsked) {
  const Bitmap large = gradient(100, 50);
  const Bitmap small = gradient(10, 5);
  const auto fitPreview = [](Workspace& w) { w.fitPreview(); };
  const auto fitWidth = [](Workspace& w) { w.fitWidth(); };
  const auto fitHeight = [](Workspace& w) { w.fitHeight(); };
  const auto viewFit = [](Workspace& w) { w.refitAfterWindowChange(); };
  // In a 40 x 40 area.
  const struct {
    const char* what;
    const Bitmap& image;
    std::function<void(Workspace&)> fit;
    bool zoom;
    int width;
    int height;
    bool resampled;
    bool reduces;
  } cases[] = {
      {"area, reducing", large, fitPreview, false, 40, 20, true, true},
      {"width, reducing", large, fitWidth, false, 40, 20, true, true},
      {"height, reducing", large, fitHeight, true, 80, 40, true, true},
      {"view, reducing", large, viewFit, false, 40, 20, true, true},
      {"area, enlarging whatever the zoom", small, fitPreview, false, 40, 20, true, false},
      {"width, enlarging", small, fitWidth, false, 40, 20, true, false},
      {"height, enlarging", small, fitHeight, false, 80, 40, true, false},
      {"view without zoom", small, viewFit, false, 10, 5, false, false},
      {"view with zoom", small, viewFit, true, 40, 20, true, false},
  };
  // Fitting to 40 x 40 brings 100 x 50 down to 40 x 20, or to 80 x 40 by the height, which is
  // still a reduction. The 10 x 5 picture goes up four or eight times to the same sizes.
  for (const auto& c : cases) {
    for (const bool reduceOriginal : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (reduceOriginal ? ", reduce original" : ""));
      RecordingHost h;
      Workspace w(h);
      w.setPreviewSize(40, 40);
      // The picture is added before the options are set. The view fit made on adding then runs
      // with reducing the original switched off, so the command under test starts from the whole
      // picture.
      w.addDocument("picture", c.image);
      w.options().resampleMode = 1;
      w.options().zoom = c.zoom;
      w.options().reduceOriginal = reduceOriginal;
      ASSERT_NO_THROW(c.fit(w));
      ASSERT_EQ(w.display().width(), c.width);
      ASSERT_EQ(w.display().height(), c.height);
      const Bitmap& original = w.documents()[0].original.picture();
      // Where no resampling is due, the display has to share the original's pixels, which a
      // needless copy of equal pixels would not do.
      if (c.resampled) {
        Bitmap expected = c.image;
        resampleBitmap(expected, 1, c.width, c.height);
        EXPECT_EQ(test::rgbPixels(w.display()), test::rgbPixels(expected));
      } else {
        EXPECT_TRUE(w.display().sharesPixelsWith(original));
      }
      // Shared pixels show that the original was replaced by the very picture on display, so the
      // reduction was not computed a second time. An enlargement leaves the original as it was,
      // whatever the option says.
      if (c.reduces && reduceOriginal) {
        EXPECT_TRUE(original.sharesPixelsWith(w.display()));
      } else {
        EXPECT_EQ(test::rgbPixels(original), test::rgbPixels(c.image));
      }
      // The fits that enlarge with zoom off must give the setting back as they found it.
      EXPECT_EQ(w.options().zoom, c.zoom);
    }
  }
}

// Every history entry of document index holds the document's current
// original (its pixels shared), so that turning costs no copy per entry.
::testing::AssertionResult entriesShareTheOriginal(const Workspace& workspace, int index) {
  const Document& document = workspace.documents()[static_cast<std::size_t>(index)];
  for (int i = 0; i < workspace.history().count(); ++i) {
    const EntrySource& source = workspace.history().entry(i).source;
    // Entries are matched by the document's id rather than its index, because closing a tab shifts
    // the indices and the history holds entries of several documents.
    if (source.document != document.id) continue;
    if (!source.original.sameAs(document.original)) {
      return ::testing::AssertionFailure() << "entry " << i << " holds pixels of its own";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(WorkspaceTest, UndoOnTheImagePageGivesTheDocumentBackItsOriginal) {
  // A landscape photo, R, Ctrl+Z, F: the photo is landscape again, and so
  // is what the fit works from.
  const Bitmap photo = gradient(40, 30);
  const std::string path = folder.file("photo.bmp");
  writeBmpFile(photo, path);
  workspace.setPreviewSize(20, 20);
  workspace.openFiles({path}, false);
  // The 40 x 30 original becomes 30 x 40. Undoing only the display would leave it so, and the next
  // fit would come out upright again.
  workspace.turn(90, kWhite);
  ASSERT_EQ(workspace.documents()[0].original.width(), 30);
  workspace.undo();
  EXPECT_EQ(test::rgbPixels(workspace.documents()[0].original.picture()), test::rgbPixels(photo));
  // The percentage is worked out from the restored 40 x 30 original: 20 of 40 columns is 50.
  EXPECT_EQ(workspace.statusText(), "元画像40x30(24bit)→保存対象画像20x15(24bit)50％");
  workspace.fitPreview();
  Bitmap fitted = photo;
  resampleBitmap(fitted, 0, 20, 15);
  EXPECT_EQ(test::rgbPixels(workspace.display()), test::rgbPixels(fitted));
  EXPECT_TRUE(entriesShareTheOriginal(workspace, 0));
}

TEST_F(WorkspaceTest, StepsBackThroughTurnsGiveEachOrientationBack) {
  const Bitmap photo = gradient(12, 8);
  const Bitmap right = turnImage(photo, 90, kWhite);
  const Bitmap upsideDown = turnImage(right, 90, kWhite);
  workspace.setPreviewSize(100, 100);
  workspace.paste(photo);
  workspace.turn(90, kWhite);
  workspace.turn(90, kWhite);
  // A left turn after two right turns makes a picture equal to the one after the first, but it is
  // an entry of its own. The steps back therefore go through upside down, right and then the
  // photo.
  workspace.turn(-90, kWhite);
  EXPECT_TRUE(entriesShareTheOriginal(workspace, 0));
  // Each step back shows the display and holds the original of one command
  // further back: after the second right turn, after the first, the photo.
  for (const Bitmap* expected : {&upsideDown, &right, &photo}) {
    workspace.undo();
    EXPECT_EQ(test::rgbPixels(workspace.documents()[0].original.picture()),
              test::rgbPixels(*expected));
    EXPECT_EQ(test::rgbPixels(workspace.display()), test::rgbPixels(*expected));
    EXPECT_TRUE(entriesShareTheOriginal(workspace, 0));
  }
  EXPECT_EQ(workspace.history().count(), 4);  // stepping back records nothing
  EXPECT_EQ(host.depth, 0);

  // The history page's undo restores the picked picture only.
  workspace.setActivePage(Page::History);
  // The newest entry is the one left by the last turn, which shows the photo turned right. The
  // display changes to it while the original stays as the photo, unlike the steps back on the
  // image page.
  workspace.selectHistoryEntry(0);
  workspace.undo();
  EXPECT_EQ(test::rgbPixels(workspace.display()), test::rgbPixels(right));
  EXPECT_EQ(test::rgbPixels(workspace.documents()[0].original.picture()), test::rgbPixels(photo));

  // An entry of another document leaves the current document's original.
  workspace.setActivePage(Page::Image);
  workspace.paste(solid(5, 7, kBlack));
  // The entry before this paste belongs to the first document. Its picture is shown, but the 5 x 7
  // original of the pasted document must not be replaced by one from another document.
  workspace.undo();
  EXPECT_EQ(workspace.current(), 1);
  EXPECT_EQ(workspace.documents()[1].original.width(), 5);
  EXPECT_EQ(test::rgbPixels(workspace.display()), test::rgbPixels(right));

  // A closed document's entries keep their pictures, not its originals.
  workspace.selectDocument(0);
  workspace.closeCurrentDocument();
  // Closing the first tab leaves the pasted document at index 0. Entries of any other document
  // must have let go of their originals, which frees that memory, while their own pictures can
  // still be shown.
  for (int i = 0; i < workspace.history().count(); ++i) {
    const EntrySource& source = workspace.history().entry(i).source;
    EXPECT_TRUE(source.document == workspace.documents()[0].id || source.original.isEmpty()) << i;
    EXPECT_FALSE(workspace.history().entry(i).image.isEmpty()) << i;
  }
}

TEST_F(WorkspaceTest, StepsBackThroughATurnGiveTheOriginalItsOwnLayoutAgain) {
  // A turn makes a plain 24-bit picture. Stepping back gives the original
  // as it was, not a 24-bit likeness: its layout, palette and transparent
  // colour come back with its pixels.
  Bitmap indexed = gradient(12, 8);
  indexed.setPixelFormat(PixelFormat::Format8Bit);
  // This one is 24-bit before and after the turn, so its format alone could not show a loss. The
  // transparent colour is what has to come back.
  Bitmap keyed = gradient(12, 8);
  keyed.setTransparent(true);
  keyed.setTransparentColour(makeColour(9, 13, 0));
  const struct {
    const char* what;
    const Bitmap& original;
  } cases[] = {{"8-bit with its palette", indexed}, {"24-bit with a transparent colour", keyed}};
  workspace.setPreviewSize(100, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row's paste adds a document and makes it current, so the checks below go through
    // currentDocument and not through a fixed index.
    workspace.paste(c.original);
    workspace.turn(90, kWhite);
    ASSERT_EQ(workspace.currentDocument()->original.pixelFormat(), PixelFormat::Format24Bit);
    workspace.undo();
    const Bitmap& restored = workspace.currentDocument()->original.picture();
    EXPECT_EQ(restored.pixelFormat(), c.original.pixelFormat());
    EXPECT_EQ(restored.palette(), c.original.palette());
    EXPECT_EQ(restored.transparent(), c.original.transparent());
    EXPECT_EQ(restored.transparentColour(), c.original.transparentColour());
    EXPECT_EQ(test::rgbPixels(restored), test::rgbPixels(c.original));
  }
}

TEST_F(WorkspaceTest, AGifSavedFromTheHistoryPageIsWhatThePageShows) {
  workspace.setPreviewSize(400, 300);
  const Bitmap ramp = colourRamp();
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    workspace.options().reduceColorMode = method;
    workspace.setActivePage(Page::Image);
    workspace.paste(ramp);
    // This paste moves the picture to be saved to entry 1 and gives the image page a different
    // display. A save that took the display by mistake would write the wrong picture.
    workspace.paste(gradient(30, 20));  // the image page moves on
    // The copy is kept to compare by shared pixels afterwards, a stricter check than equal
    // colours: the display must be the same picture, untouched.
    const Bitmap display = workspace.display();
    workspace.setActivePage(Page::History);
    workspace.selectHistoryEntry(1);
    const Bitmap picked = workspace.history().image();
    ASSERT_EQ(picked.pixelFormat(), PixelFormat::Format24Bit);
    const int entries = workspace.history().count();

    const std::string gif = folder.file("picked.gif");
    workspace.save(gif, 4);
    // The pick, reduced once by the method, is the newest entry and shown.
    ASSERT_EQ(workspace.history().count(), entries + 1);
    EXPECT_EQ(workspace.history().selected(), 0);
    const Bitmap& shown = workspace.history().image();
    Bitmap reduced = picked;
    // The same method is applied once to a copy of the picked picture. A second reduction, or one
    // by another method, would give other pixels or another palette.
    reduceColours(reduced, method);
    EXPECT_EQ(test::rgbPixels(shown), test::rgbPixels(reduced));
    EXPECT_EQ(shown.palette(), reduced.palette());
    EXPECT_EQ(workspace.statusText(), "画像情報300x40(8bit)");
    // The file decodes to those pixels and that palette.
    Bitmap back;
    readImage(gif, back);
    EXPECT_EQ(test::rgbPixels(back), test::rgbPixels(shown));
    // GIF palettes come in powers of two, so the one read back can be longer than the display's.
    // Only the leading entries are compared, and this check keeps that range valid.
    ASSERT_GE(back.palette().size(), shown.palette().size());
    EXPECT_EQ(Palette(back.palette().begin(),
                      back.palette().begin() + static_cast<std::ptrdiff_t>(shown.palette().size())),
              shown.palette());
    // The image page keeps its display, unreduced.
    EXPECT_TRUE(workspace.display().sharesPixelsWith(display));
    EXPECT_EQ(workspace.display().pixelFormat(), PixelFormat::Format24Bit);
  }
}

TEST_F(WorkspaceTest, TheOpenDialogStartsBesideTheDocumentElseWhereTheLastFileCameFrom) {
  workspace.setPreviewSize(100, 100);
  test::TemporaryFolder one, two, three;
  writeBmpFile(solid(4, 4, kWhite), one.file("a.bmp"));
  writeBmpFile(solid(4, 4, kWhite), two.file("b.bmp"));
  writeBmpFile(solid(4, 4, kWhite), two.file("c.bmp"));
  writeBmpFile(solid(4, 4, kWhite), three.file("d.bmp"));
  EXPECT_EQ(workspace.openDialogFolder(), "");
  workspace.paste(solid(4, 4, kBlack));  // document 0, no file
  EXPECT_EQ(workspace.openDialogFolder(), "");
  const auto pasted = [](Workspace& w) { w.selectDocument(0); };
  const struct {
    const char* what;
    std::function<void(Workspace&)> act;
    std::string expected;
  } steps[] = {
      {"the dialog's file", [&](Workspace& w) { w.openFromDialog({one.file("a.bmp")}); },
       one.path().string()},
      {"a pasted picture: where the last file came from", pasted, one.path().string()},
      {"a dropped file", [&](Workspace& w) { w.openDropped({two.file("b.bmp")}); },
       two.path().string()},
      {"back to the first file", [](Workspace& w) { w.selectDocument(1); }, one.path().string()},
      {"pasted again", pasted, two.path().string()},
      {"a folder", [&](Workspace& w) { w.openFolder(three.path().string()); },
       three.path().string()},
      {"the next image",
       [](Workspace& w) {
         // Document 2 is the dropped b.bmp. The step replaces it in its tab with c.bmp from the
         // same folder, which the last line of the test confirms.
         w.selectDocument(2);
         w.openNeighbour(1);
       },
       two.path().string()},
      {"the command line", [&](Workspace& w) { w.openFiles({one.file("a.bmp")}, false); },
       two.path().string()},
      {"pasted after the command line", pasted, one.path().string()},
  };
  // The rows share one workspace and run in order, so each expected folder depends on those above.
  // A document with a file answers with its own folder, and the pasted one with the folder used
  // last. Opening from the command line keeps the current tab, so its folder only appears in the
  // row after it.
  for (const auto& step : steps) {
    step.act(workspace);
    EXPECT_EQ(workspace.openDialogFolder(), step.expected) << step.what;
  }
  EXPECT_EQ(workspace.documents()[2].path, two.file("c.bmp"));
}

TEST_F(WorkspaceTest, TabsOfDocumentsWithTheSameNameShowTheirExtensions) {
  workspace.setPreviewSize(100, 100);
  const std::string source = folder.file("source.png");
  writeImage(gradient(8, 8), source, kImagePng);
  writeImage(gradient(8, 8), folder.file("small.webp"), kImageWebp);
  // The TIFF, HEIC and AVIF samples are made by outside tools, Python with Pillow and heif-enc.
  // Without them the test stops at these checks instead of failing later on missing tabs.
  ASSERT_EQ(
      test::runCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                       "Image.open(sys.argv[1]).save(sys.argv[2])\" " +
                       test::shellQuote(source) + " " + test::shellQuote(folder.file("small.tif")))
          .status,
      0);
  for (const char* name : {"small.heic", "small.avif"}) {
    ASSERT_EQ(test::runCommand("heif-enc -q 50 -o " + test::shellQuote(folder.file(name)) + " " +
                               test::shellQuote(source) + " >/dev/null 2>&1")
                  .status,
              0)
        << name;
  }
  const std::string other = image("other.bmp", 6, 6);
  workspace.openFiles({folder.file("small.webp"), folder.file("small.tif"),
                       folder.file("small.heic"), folder.file("small.avif"), other},
                      false);
  workspace.selectDocument(4);
  // The new tab takes both the caption and the file's path from the document it was made from, so
  // the table expects the same text and tool tip twice.
  workspace.resampleToSize(3, 3, 0, true);  // a copy of other.bmp in a new tab
  workspace.paste(solid(4, 4, kBlack));
  workspace.paste(solid(4, 4, kBlack));
  const std::string clip = image("Clip.bmp", 6, 6);
  workspace.openFiles({clip}, false);

  // An extension is shown only where it helps to tell equal captions apart. The four files named
  // small have four different ones. Of the three Clip tabs, the one from a file gets its extension
  // and the pasted ones have none to show.
  const struct {
    std::string caption;
    std::string text;
    std::string toolTip;
  } tabs[] = {
      {"small", "small.webp", folder.file("small.webp")},
      {"small", "small.tif", folder.file("small.tif")},
      {"small", "small.heic", folder.file("small.heic")},
      {"small", "small.avif", folder.file("small.avif")},
      // The same file twice: its extension tells nothing apart.
      {"other", "other", other},
      {"other", "other", other},
      // Pasted pictures have no file to name.
      {"Clip", "Clip", ""},
      {"Clip", "Clip", ""},
      {"Clip", "Clip.bmp", clip},
  };
  // The loop below indexes the table by document, so the two lengths have to agree before it runs.
  ASSERT_EQ(workspace.documentCount(), static_cast<int>(std::size(tabs)));
  for (int i = 0; i < workspace.documentCount(); ++i) {
    const auto& tab = tabs[i];
    EXPECT_EQ(workspace.documents()[static_cast<std::size_t>(i)].caption, tab.caption) << i;
    EXPECT_EQ(workspace.tabText(i), tab.text) << i;
    EXPECT_EQ(workspace.tabToolTip(i), tab.toolTip) << i;
  }
  // The index one past the last tab is accepted and has no text.
  EXPECT_EQ(workspace.tabText(workspace.documentCount()), "");

  // A unique name stays bare; a file named by a relative path has its full
  // path as the tool tip.
  RecordingHost h;
  Workspace alone(h);
  alone.openFiles({std::filesystem::relative(folder.file("small.tif")).string()}, false);
  ASSERT_EQ(alone.documentCount(), 1);
  EXPECT_EQ(alone.tabText(0), "small");
  EXPECT_EQ(alone.tabToolTip(0), folder.file("small.tif"));
}

// A picture whose left half is transparent: the turn moves its alpha, the
// monochrome command lays it over the chosen background, and a GIF saved
// after a reduction keeps it as the transparent index.
TEST_F(WorkspaceTest, APictureWithAlphaKeepsItThroughTurnsReductionAndAGifSave) {
  const int width = 12, height = 8;
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 30),
                               90, static_cast<std::uint8_t>(x < width / 2 ? 0 : 255)});
  const Bitmap picture = test::makeRgbaBitmap(width, height, rgba);
  workspace.setPreviewSize(100, 100);
  workspace.paste(picture);
  ASSERT_EQ(workspace.display().pixelFormat(), PixelFormat::Format32BitAlpha);

  workspace.turn(90, kWhite);
  const Bitmap& turned = workspace.currentDocument()->original.picture();
  ASSERT_EQ(turned.pixelFormat(), PixelFormat::Format32BitAlpha);
  // A right turn takes the pixel at (x, y) from column y and row height - 1 - x of the picture
  // before. The new top left corner is thus the old bottom left one, (0, 7).
  for (int y = 0; y < turned.height(); ++y)
    for (int x = 0; x < turned.width(); ++x)
      ASSERT_EQ(turned.alphaAt(x, y), picture.alphaAt(y, height - 1 - x)) << x << "," << y;
  workspace.undo();
  EXPECT_EQ(test::rgbaPixels(workspace.currentDocument()->original.picture()), rgba);

  workspace.options().reduceColorMode = kReduceAdaptive;
  workspace.save(folder.file("alpha.gif"), 4);
  // The file is read by another decoder, so a mistake shared by this program's GIF writer and
  // reader could not hide.
  const test::PillowPicture saved = test::decodeRgbaWithPillow(folder.file("alpha.gif"));
  ASSERT_TRUE(saved.read);
  ASSERT_EQ(saved.rgb.size(), rgba.size());
  // The samples come as four bytes a pixel, so starting at 3 and stepping by 4 looks at alpha
  // only. The colours are left out, since the reduction may change them.
  for (std::size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(saved.rgb[i], rgba[i]) << i / 4;

  // The GIF save left a reduced picture on display, so the picture is pasted again to give the
  // monochrome command its full alpha.
  workspace.paste(picture);
  // The background has to be set before the conversion, which uses it under the transparent
  // pixels. With black chosen, the whole left half must come out black.
  workspace.options().transparentBackground = kBlack;
  workspace.convertDisplayToMonochrome();
  const Bitmap& mono = workspace.display();
  ASSERT_EQ(mono.pixelFormat(), PixelFormat::Format1Bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x) ASSERT_EQ(mono.pixel(x, y), kBlack) << x << "," << y;
}

}  // namespace
}  // namespace pixmend
