// An animation opened in a window is first painted from its first frame
// alone while the whole animation is read and fitted; the document never
// sees that picture.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/animation.h"
#include "formats/gif/gif_image.h"
#include "formats/load_dispatch.h"
#include "formats/png/png_encoder.h"
#include "formats/webp/webp_writer.h"
#include "support/test_support.h"
#include "workspace/workspace.h"

namespace pixmend {
namespace {

class Host : public WorkspaceHost {
 public:
  explicit Host(bool firstFrames) : firstFrames_(firstFrames) {}
  void beginBusy() override {}
  void endBusy() override {}
  bool showsFirstFrames() const override { return firstFrames_; }
  void showQuickPicture(const Bitmap& picture) override { shown.push_back(picture); }

  std::vector<Bitmap> shown;

 private:
  bool firstFrames_;
};

Bitmap threeFrames() {
  return withAnimation({{test::grainyPhoto(300, 200), 60},
                        {test::randomPicture(300, 200, 4), 60},
                        {test::grainyPhoto(300, 200), 60}},
                       0);
}

TEST(FirstFramePicture, AnAnimationIsFirstPaintedFromItsFirstFrame) {
  const test::TemporaryFolder folder;
  const std::string gif = folder.file("anim.gif");
  TGIFImage writer;
  writer.importBitmap(threeFrames());
  writer.writeFile(gif);
  const std::string webp = folder.file("anim.webp");
  writeWebpFile(threeFrames(), webp, 75, true);
  const std::string apng = folder.file("anim.png");
  writePngFile(threeFrames(), apng);
  const std::string still = folder.file("still.gif");
  TGIFImage stillWriter;
  stillWriter.importBitmap(test::grainyPhoto(300, 200));
  stillWriter.writeFile(still);

  for (const std::string& path : {gif, webp, apng, still}) {
    SCOPED_TRACE(path);
    const bool animated = path != still;
    Bitmap whole;
    readImage(path, whole);
    ASSERT_EQ(whole.isAnimated(), animated);
    // The reader decodes the first frame alone, as the whole read shows it.
    const Bitmap first = readFirstFrame(path, {});
    EXPECT_EQ(first.isEmpty(), !animated);
    if (animated) {
      EXPECT_FALSE(first.isAnimated());
      EXPECT_EQ(test::rgbaPixels(first), test::rgbaPixels(frameOf(whole, 0)));
    }

    Host firstFrames(true), plain(false);
    Workspace shown(firstFrames), unshown(plain);
    for (Workspace* workspace : {&shown, &unshown}) {
      workspace->setPreviewSize(120, 90);
      workspace->options().memoryBudgetOverride = std::numeric_limits<std::size_t>::max();
      ASSERT_TRUE(workspace->openImageFile(path, true));
    }
    ASSERT_EQ(firstFrames.shown.size(), animated ? 1u : 0u);
    EXPECT_TRUE(plain.shown.empty());
    if (animated) {
      // The first frame at the size of the exact fit, as it will play.
      const Bitmap& quick = firstFrames.shown.front();
      EXPECT_EQ(quick.width(), shown.display().width());
      EXPECT_EQ(quick.height(), shown.display().height());
      EXPECT_EQ(test::rgbPixels(quick), test::rgbPixels(frameOf(shown.display(), 0)));
    }
    // The document is the same whether the first frame was painted or not.
    ASSERT_EQ(shown.display().isAnimated(), animated);
    for (int i = 0; i < (animated ? 3 : 1); ++i)
      EXPECT_EQ(test::rgbPixels(frameOf(shown.display(), i)),
                test::rgbPixels(frameOf(unshown.display(), i)))
          << i;
    EXPECT_EQ(shown.statusText(), unshown.statusText());
    EXPECT_EQ(shown.history().count(), unshown.history().count());
  }
}

}  // namespace
}  // namespace pixmend
