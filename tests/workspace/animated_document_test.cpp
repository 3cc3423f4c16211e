/*
 * Takes a Workspace holding a three-frame animation through fitting, editing, undo, release of
 * memory and saving, and checks the results frame by frame. The expected frames come from the
 * single-picture functions, applied to the source or to a copy taken before the command, so the
 * animated path is measured against the still one. The fixture opens the animation as document 0
 * in a 30 x 30 preview. Within a test the commands build on each other, so moving one changes what
 * the later checks must expect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/animation.h"
#include "core/pixel_rect.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "imageops/colour_reduction.h"
#include "imageops/crop.h"
#include "imageops/monochrome.h"
#include "imageops/rotation.h"
#include "resample/resample_bitmap.h"
#include "support/quiet_host.h"
#include "support/test_support.h"
#include "workspace/kept_picture.h"
#include "workspace/workspace.h"
#include "workspace/workspace_host.h"

namespace pixmend {
namespace {

// Three unlike 60 x 40 frames, shown 50, 80 and 120 ms, played twice.
Bitmap threeFrames() {
  // expectFrames() repeats the frame count, the sum of these delays and the loop count as
  // literals, so a change here needs the same change there.
  return withAnimation({{test::randomPicture(60, 40, 21), 50},
                        {test::grainyPhoto(60, 40), 80},
                        {test::randomPicture(60, 40, 23), 120}},
                       2);
}

// Whether picture is an animation of three frames with the delays and loop
// count of threeFrames(), each frame the picture expected(i) gives.
void expectFrames(const Bitmap& picture, const std::function<Bitmap(int)>& expected,
                  const std::string& what) {
  // A failed ASSERT leaves only this function, not the calling test, but it does keep the line
  // below from dereferencing a missing animation.
  ASSERT_TRUE(picture.isAnimated()) << what;
  const Animation& animation = *picture.animation();
  ASSERT_EQ(animation.frameCount(), 3) << what;
  EXPECT_EQ(animation.loopCount, 2) << what;
  // The duration is that of one play, 50 + 80 + 120 = 250 ms; the loop count of 2 does not double
  // it.
  EXPECT_EQ(animation.durationMs(), 250) << what;
  for (int i = 0; i < 3; ++i) {
    const Bitmap want = expected(i);
    const Bitmap& frame = frameOf(picture, i);
    // Sizes are compared before pixels because rgbPixels() gives a flat list, in which 60 x 40 and
    // 40 x 60 have the same length.
    ASSERT_EQ(frame.width(), want.width()) << what << " frame " << i;
    ASSERT_EQ(frame.height(), want.height()) << what << " frame " << i;
    EXPECT_EQ(frame.pixelFormat(), want.pixelFormat()) << what << " frame " << i;
    EXPECT_EQ(test::rgbPixels(frame), test::rgbPixels(want)) << what << " frame " << i;
  }
}

// Takes the picture by value because resampleBitmap() works in place, and callers pass frames of
// pictures that later checks still need.
Bitmap resampled(Bitmap picture, int width, int height) {
  resampleBitmap(picture, 0, width, height);
  return picture;
}

class AnimatedDocumentTest : public ::testing::Test {
 protected:
  AnimatedDocumentTest() {
    // A 60 x 40 frame is halved to fit 30 x 30, which gives the 30 x 20 display the tests expect.
    workspace.setPreviewSize(30, 30);
    workspace.addDocument("anim", source);
  }

  // Reads document 0 whichever document is current, so it stays usable after a second one is
  // added.
  const Bitmap& original() const { return workspace.documents()[0].original.picture(); }

  const Bitmap source = threeFrames();
  // Declared before workspace, which is built on it and must be destroyed first.
  test::QuietHost host;
  Workspace workspace{host};
};

TEST_F(AnimatedDocumentTest, TheFitShowsEveryFrameAndTheStatusCountsThem) {
  expectFrames(
      workspace.display(), [&](int i) { return resampled(frameOf(source, i), 30, 20); }, "fit");
  // Without an argument the text speaks of the first frame. The argument below is an index from 0
  // while the text counts from 1, so 2 gives 3/3.
  EXPECT_EQ(workspace.statusText(), "元画像60x40(24bit)→保存対象画像30x20(24bit)50％ フレーム 1/3");
  EXPECT_TRUE(workspace.statusText(2).ends_with(" フレーム 3/3"));
  // A still says nothing of frames.
  workspace.addDocument("still", test::randomPicture(30, 20, 3));
  // Adding a document makes it the current one, so the text now describes the still.
  EXPECT_EQ(workspace.statusText(), "元画像30x20(24bit)→保存対象画像30x20(24bit)100％");
}

TEST_F(AnimatedDocumentTest, EditsActOnEveryFrameOfTheOriginalAndTheDisplay) {
  workspace.resampleToSize(24, 36, 0, false);
  expectFrames(
      original(), [&](int i) { return resampled(frameOf(source, i), 24, 36); }, "exact size");
  // The display is fitted from the resized original, not from the source: 24 x 36 scaled by 30/36
  // is 20 x 30. The expected frame needs both resamplings in this order, since going straight from
  // 60 x 40 to 20 x 30 would give other pixels.
  expectFrames(
      workspace.display(),
      [&](int i) { return resampled(resampled(frameOf(source, i), 24, 36), 20, 30); },
      "exact size, fitted");

  workspace.turn(90, kWhite);
  expectFrames(
      original(),
      [&](int i) { return turnImage(resampled(frameOf(source, i), 24, 36), 90, kWhite); },
      "turned");
  // The turned original is 36 x 24, so its fit is 30 x 20 and the width grows from 20 to 30.
  ASSERT_TRUE(workspace.display().isAnimated());
  EXPECT_EQ(workspace.display().width(), 30);

  // The rectangle counts pixels of the 36 x 24 original, not of the smaller display.
  workspace.crop({2, 4, 30, 12});
  expectFrames(
      original(),
      [&](int i) {
        return croppedBitmap(turnImage(resampled(frameOf(source, i), 24, 36), 90, kWhite),
                             {2, 4, 30, 12});
      },
      "cropped");
  // The cut picture already fits the preview, so the display shows it unscaled and its frames can
  // serve as the input for the expected reduction.
  const Bitmap cropped = original();

  // reduceDisplayColours() takes no argument and reads the mode from the options, so this has to
  // be set first.
  workspace.options().reduceColorMode = 2;
  workspace.reduceDisplayColours();
  expectFrames(
      workspace.display(),
      [&](int i) {
        Bitmap frame = frameOf(cropped, i);
        reduceColours(frame, 2);
        return frame;
      },
      "reduced");
  // A copy, because the next command replaces the display while the expected frames must start
  // from the reduced colours.
  const Bitmap reduced = workspace.display();

  workspace.convertDisplayToMonochrome();
  expectFrames(
      workspace.display(),
      [&](int i) {
        Bitmap frame = frameOf(reduced, i);
        convertToMonochrome(frame, kWhite);
        return frame;
      },
      "monochrome");
  // The original keeps its colours, every frame of it.
  EXPECT_EQ(frameOf(original(), 2).pixelFormat(), PixelFormat::Format24Bit);
}

TEST_F(AnimatedDocumentTest, TheHistoryKeepsTheFramesAndUndoBringsThemBack) {
  // Gives the undos a starting entry to return to. The count taken next includes it, so the two
  // commands must add exactly two more.
  workspace.recordHistory();
  const int before = workspace.history().count();
  const Bitmap fitted = workspace.display();
  workspace.turn(-90, kWhite);
  workspace.convertDisplayToMonochrome();
  EXPECT_EQ(workspace.history().count(), before + 2);
  ASSERT_TRUE(workspace.history().entry(0).image.picture().isAnimated());
  EXPECT_EQ(workspace.history().entry(0).image.picture().animation()->frameCount(), 3);

  // One undo for each command: the first takes back the monochrome conversion, the second the
  // turn. The turn changed the original as well as the display, so both are compared.
  workspace.undo();
  workspace.undo();
  expectFrames(
      workspace.display(), [&](int i) { return frameOf(fitted, i); }, "undone");
  expectFrames(
      original(), [&](int i) { return frameOf(source, i); }, "original undone");
}

TEST_F(AnimatedDocumentTest, MemoryCountsEveryFrameAndLetsThemGoTogether) {
  // The original's three frames and the display's three, at the least.
  EXPECT_GE(workspace.memoryHeld(),
            source.animation()->pixelBytes() + workspace.display().animation()->pixelBytes());

  // Only in memory: compressed frame by frame, back with delays and loops.
  KeptPicture kept(source);
  kept.release();
  EXPECT_FALSE(kept.isResident());
  EXPECT_GT(kept.compressedBytes(), 0u);
  expectFrames(
      kept.picture(), [&](int i) { return frameOf(source, i); }, "restored");
  // Asking for the picture unpacked the frames and gave up the compressed copy, so the pixels are
  // not held in two forms.
  EXPECT_EQ(kept.compressedBytes(), 0u);

  // Read from a file: let go, and read again whole.
  const test::TemporaryFolder folder;
  const std::string path = folder.file("anim.png");
  writeImageFile(source, path, kImagePng, {});
  Bitmap read;
  readImage(path, read);
  // Dereferencing the stamp relies on the file written just above. The folder is declared earlier
  // than this object and so outlives it, which the later reading needs.
  KeptPicture filed(read, *stampOf(path, true));
  filed.release();
  EXPECT_FALSE(filed.isResident());
  // The file itself can supply the pixels again, so no compressed copy is made.
  EXPECT_EQ(filed.compressedBytes(), 0u);
  expectFrames(
      filed.picture(), [&](int i) { return frameOf(source, i); }, "read again");

  // Under a budget too small for anything, a document not shown lets go of
  // what it can, and comes back with every frame.
  workspace.addDocument("still", test::randomPicture(30, 20, 3));
  // One byte is less than any picture takes. It is set while the still is current, which makes the
  // animation the document not shown.
  workspace.options().memoryBudgetOverride = 1;
  workspace.recordHistory();
  workspace.selectDocument(0);
  expectFrames(
      original(), [&](int i) { return frameOf(source, i); }, "after the budget");
  expectFrames(
      workspace.display(), [&](int i) { return resampled(frameOf(source, i), 30, 20); },
      "shown again");
}

TEST_F(AnimatedDocumentTest, AOnePictureTypeGetsTheFrameShownAndTheStatusSaysSo) {
  test::TemporaryFolder folder;
  struct Case {
    int shownFrame, shownCount;  // as the window tells them
    int written;                 // the frame the BMP file holds
  };
  // The last case tells of no frames at all, a count of 0, and the first frame is then written.
  for (const Case c : {Case{1, 3, 1}, Case{2, 3, 2}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.shownFrame);
    // Must come before save(), which picks the frame from what it was last told.
    workspace.setShownFrame(c.shownFrame, c.shownCount);
    const std::string bmp = folder.file("shown.bmp");
    workspace.save(bmp, 1);
    Bitmap written;
    readImage(bmp, written);
    EXPECT_FALSE(written.isAnimated());
    EXPECT_EQ(test::rgbPixels(written), test::rgbPixels(frameOf(workspace.display(), c.written)));
    // Frame numbers in the text are one above the index: case {2, 3, 2} must end by naming 3/3
    // twice, once as the frame shown and once as the frame saved.
    EXPECT_TRUE(workspace.statusText().ends_with(
        " フレーム " + std::to_string(c.written + 1) + "/3　BMP は 1 枚の画像のため、フレーム " +
        std::to_string(c.written + 1) + "/3 を保存しました"))
        << workspace.statusText();
  }
  // A type that keeps the frames writes them all and says nothing more.
  const std::string png = folder.file("all.png");
  workspace.save(png, 1);
  Bitmap back;
  readImage(png, back);
  expectFrames(
      back, [&](int i) { return frameOf(workspace.display(), i); }, "PNG");
  // The loop's last case left the shown frame at 0, hence 1/3.
  EXPECT_TRUE(workspace.statusText().ends_with(" フレーム 1/3")) << workspace.statusText();
  // The next command clears the notice.
  workspace.save(folder.file("again.bmp"), 1);
  // Makes sure the notice is there, as otherwise its absence after the turn would prove nothing.
  ASSERT_TRUE(workspace.statusText().ends_with("を保存しました"));
  workspace.turn(90, kWhite);
  EXPECT_TRUE(workspace.statusText().ends_with(" フレーム 1/3")) << workspace.statusText();
}

}  // namespace
}  // namespace pixmend
