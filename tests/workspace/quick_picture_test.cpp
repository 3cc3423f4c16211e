#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/png/png_encoder.h"
#include "resample/resample_bitmap.h"
#include "support/test_support.h"
#include "workspace/command_failure.h"
#include "workspace/workspace.h"

namespace pixmend {
namespace {

// A window that paints quick pictures, recording them; or one that does not.
class Host : public WorkspaceHost {
 public:
  explicit Host(bool quick) : quick_(quick) {}
  void beginBusy() override {}
  void endBusy() override {}
  bool showsQuickPictures() const override { return quick_; }
  void showQuickPicture(const Bitmap& picture) override { shown.push_back(picture); }

  std::vector<Bitmap> shown;

 private:
  bool quick_;
};

// Photos opened and stepped through in a window that paints a quick picture
// first, beside one that shows only the exact fit: the document, history,
// status and saved file must not tell them apart.
class QuickPictureTest : public ::testing::Test {
 protected:
  QuickPictureTest() {
    for (int i = 1; i <= 3; ++i) {
      const std::string path = folder.file("p" + std::to_string(i) + ".jpg");
      writeJpegFile(test::randomPicture(400 + 8 * i, 300 - 4 * i, static_cast<std::uint32_t>(i)),
                    path, 90, false);
      paths.push_back(path);
    }
    renew();
  }

  // New windows, with nothing kept from earlier steps.
  void renew() {
    quickWorkspace.emplace(quickHost);
    plainWorkspace.emplace(plainHost);
    for (Workspace* workspace : {&quick(), &plain()}) {
      workspace->setPreviewSize(120, 90);
      workspace->options().memoryBudgetOverride = std::numeric_limits<std::size_t>::max();
    }
    quickHost.shown.clear();
  }

  Workspace& quick() { return *quickWorkspace; }
  Workspace& plain() { return *plainWorkspace; }

  void both(const std::function<void(Workspace&)>& step) {
    step(quick());
    step(plain());
  }

  void expectSameDocument() {
    EXPECT_EQ(test::rgbPixels(quick().display()), test::rgbPixels(plain().display()));
    EXPECT_EQ(quick().statusText(), plain().statusText());
    EXPECT_EQ(quick().windowTitle(), plain().windowTitle());
    ASSERT_EQ(quick().history().count(), plain().history().count());
    EXPECT_EQ(test::rgbPixels(quick().history().image()),
              test::rgbPixels(plain().history().image()));
    EXPECT_EQ(test::rgbPixels(quick().currentDocument()->original.picture()),
              test::rgbPixels(plain().currentDocument()->original.picture()));
    const std::string quickFile = folder.file("quick.png");
    const std::string plainFile = folder.file("plain.png");
    quick().save(quickFile, 1);
    plain().save(plainFile, 1);
    EXPECT_EQ(readFileBytes(quickFile), readFileBytes(plainFile));
  }

  test::TemporaryFolder folder;
  std::vector<std::string> paths;
  Host quickHost{true};
  Host plainHost{false};
  std::optional<Workspace> quickWorkspace;
  std::optional<Workspace> plainWorkspace;
};

TEST_F(QuickPictureTest, TheExactFitAloneReachesTheDocumentInEveryMode) {
  for (int mode = 0; mode < kResampleModeCount; ++mode) {
    SCOPED_TRACE(mode);
    renew();
    both([&](Workspace& w) {
      w.options().resampleMode = mode;
      w.openFiles({paths[0]}, false);
    });
    // One quick picture for the open, the size of the exact fit, close to it.
    ASSERT_EQ(quickHost.shown.size(), 1u);
    EXPECT_EQ(quickHost.shown[0].width(), quick().display().width());
    EXPECT_EQ(quickHost.shown[0].height(), quick().display().height());
    EXPECT_NE(test::rgbPixels(quickHost.shown[0]), test::rgbPixels(quick().display()));
    expectSameDocument();
    // Without neighbours prepared, every step is read cold.
    for (const int step : {1, 1, -1}) {
      both([&](Workspace& w) { EXPECT_TRUE(w.openNeighbour(step)); });
      expectSameDocument();
    }
    EXPECT_EQ(quickHost.shown.size(), 4u);
  }
}

// A first look only where the decoder can make it at least twice smaller
// than the file and no smaller than the fit.
TEST_F(QuickPictureTest, OnlyWhereTheFitReducesTheJpegByHalfOrMore) {
  const std::string png = folder.file("p.png");
  writePngFile(test::randomPicture(400, 300, 7), png);
  struct Case {
    const char* label;
    std::string path;
    int previewWidth;
    int previewHeight;
    bool zoom;
    bool expected;
  };
  const Case cases[] = {
      {"half", paths[0], 204, 148, false, true},
      {"just under half", paths[0], 205, 149, false, false},
      {"fits already", paths[0], 800, 600, false, false},
      {"enlarged", paths[0], 800, 600, true, false},
      {"not a JPEG", png, 120, 90, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    quickHost.shown.clear();
    while (quick().documentCount() > 0) quick().closeCurrentDocument();
    quick().options().zoom = c.zoom;
    quick().setPreviewSize(c.previewWidth, c.previewHeight);
    quick().openFiles({c.path}, false);
    EXPECT_EQ(quickHost.shown.size(), c.expected ? 1u : 0u);
  }
}

// A file that cannot be read fails as it does without a quick picture,
// whatever the first look managed.
TEST_F(QuickPictureTest, AFileThatFailsFailsAsBefore) {
  const std::vector<std::uint8_t> whole = readFileBytes(paths[1]);
  writeFileBytes(paths[1], {whole.begin(), whole.begin() + 60});
  both([&](Workspace& w) { w.openFiles({paths[0]}, false); });
  std::string messages[2];
  int at = 0;
  both([&](Workspace& w) {
    try {
      w.openNeighbour(1);
      ADD_FAILURE() << "the step succeeded";
    } catch (const CommandFailure& failure) {
      messages[at] = failure.what();
    }
    ++at;
  });
  EXPECT_FALSE(messages[0].empty());
  EXPECT_EQ(messages[0], messages[1]);
  expectSameDocument();
  EXPECT_EQ(quick().currentDocument()->path, paths[0]);
}

}  // namespace
}  // namespace pixmend
