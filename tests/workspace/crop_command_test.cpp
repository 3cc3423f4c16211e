#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "formats/bmp/bmp_writer.h"
#include "imageops/crop.h"
#include "imageops/rotation.h"
#include "resample/view_fitting.h"
#include "support/quiet_host.h"
#include "support/test_support.h"
#include "workspace/command_failure.h"
#include "workspace/crop_selection.h"
#include "workspace/workspace.h"

namespace pixmend {
namespace {

class CropCommandTest : public ::testing::Test {
 protected:
  // Opens picture, written to a file, in a 20 x 20 preview area.
  void open(const Bitmap& picture) {
    const std::string path = folder.file("photo.bmp");
    writeBmpFile(picture, path);
    workspace.setPreviewSize(20, 20);
    workspace.openFiles({path}, false);
    ASSERT_EQ(workspace.documentCount(), 1);
  }
  const Bitmap& original() const { return workspace.documents()[0].original.picture(); }

  test::TemporaryFolder folder;
  test::QuietHost host;
  Workspace workspace{host};
};

// What the view shows of picture: its fit to the 20 x 20 area.
std::vector<std::uint8_t> fittedPixels(const Bitmap& picture) {
  return test::rgbPixels(fitToView(picture, 0, 20, 20, false).image);
}

// Rectangles at every edge and corner, the whole picture and the centred
// rectangle of every aspect of the aspect box: each crop cuts the original
// at full size, refits the display, records one entry, and one undo gives
// back the original and the display from before.
TEST_F(CropCommandTest, CutsTheOriginalRefitsAndUndoesWhole) {
  const Bitmap photo = test::randomPicture(40, 30, 11);
  std::vector<PixelRect> rects = {
      {0, 0, 40, 30},  {0, 0, 1, 1},   {39, 29, 1, 1}, {0, 0, 12, 30},
      {28, 0, 12, 30}, {0, 22, 40, 8}, {5, 7, 9, 11},  {39, 0, 1, 30},
  };
  for (const CropAspectChoice& choice : cropAspectChoices()) {
    const AspectRatio ratio = ratioOf(choice.aspect, 40, 30);
    rects.push_back(centredAspectRect(40, 30, ratio.width, ratio.height));
  }
  open(photo);
  const std::vector<std::uint8_t> shownBefore = test::rgbPixels(workspace.display());
  for (const PixelRect& rect : rects) {
    SCOPED_TRACE(testing::Message()
                 << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y);
    const int entries = workspace.history().count();
    workspace.crop(rect);
    const Bitmap expected = croppedBitmap(photo, rect);
    EXPECT_EQ(original().width(), rect.width);
    EXPECT_EQ(test::rgbPixels(original()), test::rgbPixels(expected));
    EXPECT_EQ(test::rgbPixels(workspace.display()), fittedPixels(expected));
    EXPECT_EQ(workspace.history().count(), entries + 1);
    workspace.undo();
    EXPECT_EQ(test::rgbPixels(original()), test::rgbPixels(photo));
    EXPECT_EQ(test::rgbPixels(workspace.display()), shownBefore);
    // A command after the step back starts from the picture as it was.
    workspace.fitPreview();
  }
}

TEST_F(CropCommandTest, ARectangleOutsideFailsAndChangesNothing) {
  const Bitmap photo = test::randomPicture(40, 30, 12);
  open(photo);
  const std::vector<std::uint8_t> shown = test::rgbPixels(workspace.display());
  const int entries = workspace.history().count();
  for (const PixelRect rect : {PixelRect{30, 0, 11, 5}, PixelRect{-1, 0, 5, 5},
                               PixelRect{0, 0, 0, 5}, PixelRect{0, 25, 10, 6}}) {
    try {
      workspace.crop(rect);
      ADD_FAILURE() << "not refused";
    } catch (const CommandFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find("切り抜く範囲"), std::string::npos)
          << failure.what();
    }
    EXPECT_EQ(test::rgbPixels(original()), test::rgbPixels(photo));
    EXPECT_EQ(test::rgbPixels(workspace.display()), shown);
    EXPECT_EQ(workspace.history().count(), entries);
  }
}

// After a turn the rectangle is in the turned picture; undo steps back
// through the crop to the turned picture, then to the photo.
TEST_F(CropCommandTest, ATurnedPictureIsCutAsItIsShown) {
  const Bitmap photo = test::randomPicture(40, 30, 13);
  open(photo);
  workspace.turn(90, kWhite);
  const Bitmap turned = turnImage(photo, 90, kWhite);
  ASSERT_EQ(original().width(), 30);
  workspace.crop({20, 4, 10, 36});
  EXPECT_EQ(test::rgbPixels(original()), test::rgbPixels(croppedBitmap(turned, {20, 4, 10, 36})));
  workspace.undo();
  EXPECT_EQ(test::rgbPixels(original()), test::rgbPixels(turned));
  workspace.undo();
  EXPECT_EQ(test::rgbPixels(original()), test::rgbPixels(photo));
}

// A JPEG opened upright by its EXIF orientation is cut as it stands, and
// keeps its metadata.
TEST_F(CropCommandTest, AnOrientedJpegIsCutUpright) {
  ASSERT_TRUE(test::writeFormatSamples(folder.path()));
  workspace.setPreviewSize(20, 20);
  workspace.openFiles({folder.file("orientation6.jpg")}, true);
  ASSERT_EQ(workspace.documentCount(), 1);
  const Bitmap upright = original();
  ASSERT_EQ(upright.width(), 16);  // stored 24 x 16
  ASSERT_EQ(upright.height(), 24);
  ASSERT_NE(upright.metadata(), nullptr);
  workspace.crop({4, 0, 12, 20});
  EXPECT_EQ(test::rgbPixels(original()), test::rgbPixels(croppedBitmap(upright, {4, 0, 12, 20})));
  EXPECT_EQ(original().metadata(), upright.metadata());
  workspace.undo();
  EXPECT_EQ(test::rgbPixels(original()), test::rgbPixels(upright));
}

TEST_F(CropCommandTest, TheDisplayMapsToTheOriginal) {
  open(test::randomPicture(40, 30, 14));
  const DisplayMapping mapping = workspace.displayMapping();
  ASSERT_EQ(workspace.display().width(), 20);
  EXPECT_EQ(mapping.originalWidth(), 40);
  EXPECT_EQ(mapping.displayHeight(), 15);
  EXPECT_EQ(mapping.toOriginal(PixelRect{5, 5, 10, 5}), (PixelRect{10, 10, 20, 10}));
  EXPECT_EQ(mapping.toOriginal(PixelRect{0, 0, 20, 15}), (PixelRect{0, 0, 40, 30}));
}

TEST_F(CropCommandTest, OnlyOnTheImagePage) {
  EXPECT_FALSE(workspace.enabledCommands(false).contains(Command::acCrop));
  open(test::randomPicture(40, 30, 15));
  EXPECT_TRUE(workspace.enabledCommands(false).contains(Command::acCrop));
  workspace.setActivePage(Page::History);
  EXPECT_FALSE(workspace.enabledCommands(false).contains(Command::acCrop));
  const int entries = workspace.history().count();
  workspace.crop({0, 0, 10, 10});
  EXPECT_EQ(original().width(), 40);
  EXPECT_EQ(workspace.history().count(), entries);
}

}  // namespace
}  // namespace pixmend
