// A picture made from another carries the source's metadata block on, the
// same shared block, and its pixels are exactly those an untagged source
// gives: nothing is transformed on the way.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "core/orientation.h"
#include "imageops/colour_reduction.h"
#include "imageops/monochrome.h"
#include "imageops/rotation.h"
#include "resample/bilinear_resize.h"
#include "resample/filtered_resample.h"
#include "resample/filters.h"
#include "resample/resample_bitmap.h"
#include "resample/view_fitting.h"
#include "support/colour_support.h"
#include "support/quiet_host.h"
#include "workspace/workspace.h"

namespace pixmend {
namespace {

// The three parts are all filled, so an operation that rebuilt the block from some of them would
// not go unnoticed.
SharedMetadata photoMetadata() {
  return shareMetadata({test::adobeRgbProfile(),
                        {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0},
                        "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"});
}

// Two pictures with the same layout, palette, transparency and bytes.
::testing::AssertionResult samePixels(const Bitmap& a, const Bitmap& b) {
  // The layout is compared first because the row comparison below reads a's stride from both
  // pictures, which needs rows of equal length.
  if (a.width() != b.width() || a.height() != b.height() || a.pixelFormat() != b.pixelFormat() ||
      a.bitsPerPixel() != b.bitsPerPixel() || a.palette() != b.palette() ||
      a.transparent() != b.transparent()) {
    return ::testing::AssertionFailure() << "layout differs";
  }
  for (int y = 0; y < a.height(); ++y) {
    // The whole stride is compared, including any padding at the end of a row, so stray bytes
    // there count as a difference too.
    if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.stride())) != 0) {
      return ::testing::AssertionFailure() << "row " << y << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

// An operation takes its source as const and returns the result, so one source can serve the
// entire list.
struct Operation {
  std::string name;
  std::function<Bitmap(const Bitmap&)> run;
};

// A copy of the source changed in place by work.
Operation inPlace(std::string name, std::function<void(Bitmap&)> work) {
  return {std::move(name), [work](const Bitmap& source) {
            // The copy starts out with the source's metadata, so these cases show that work does
            // not drop it on the way.
            Bitmap copy = source;
            work(copy);
            return copy;
          }};
}

// The sizes below are chosen around the 41 x 27 chart that the test feeds in, so that both
// shrinking and enlarging are reached.
std::vector<Operation> everyOperation() {
  std::vector<Operation> operations;
  // The loop starts one below the first mode and ends at kResampleModeCount - 1, so resampleBitmap
  // is also tried with -1.
  for (int mode = -1; mode < kResampleModeCount; ++mode) {
    operations.push_back(inPlace("resampleBitmap smaller, mode " + std::to_string(mode),
                                 [mode](Bitmap& b) { resampleBitmap(b, mode, 17, 9); }));
    operations.push_back(inPlace("resampleBitmap larger, mode " + std::to_string(mode),
                                 [mode](Bitmap& b) { resampleBitmap(b, mode, 61, 50); }));
  }
  operations.push_back(
      {"bilinearResize", [](const Bitmap& b) { return bilinearResize(b, 20, 11); }});
  operations.push_back({"filteredResample into another picture", [](const Bitmap& b) {
                          Bitmap source = b;
                          Bitmap destination;
                          // The destination gets a size but no metadata, so a block found on it
                          // afterwards can have come just from filteredResample.
                          destination.setSize(23, 14);
                          const FilterEntry& lanczos = filterEntry(2);
                          filteredResample(source, destination, lanczos.filter, lanczos.support);
                          return destination;
                        }});
  operations.push_back(
      {"fitToView, reduced", [](const Bitmap& b) { return fitToView(b, 1, 20, 20, false).image; }});
  operations.push_back(
      {"fitToView, enlarged", [](const Bitmap& b) { return fitToView(b, 0, 90, 90, true).image; }});
  // The chart already fits into 90 x 90 and the last argument is false, so it is not enlarged. A
  // path that leaves the size alone has to hand the block on as well.
  operations.push_back({"fitToView, as it is",
                        [](const Bitmap& b) { return fitToView(b, 0, 90, 90, false).image; }});
  // The side being fitted gets 15 and the other gets 99, here and with the roles swapped in the
  // next case.
  operations.push_back({"fitAxis to the width", [](const Bitmap& b) {
                          return fitAxis(b, 2, FitTarget::Width, 15, 99).image;
                        }});
  operations.push_back({"fitAxis to the height", [](const Bitmap& b) {
                          return fitAxis(b, 4, FitTarget::Height, 99, 15).image;
                        }});
  for (const int angle : {90, -90}) {
    operations.push_back({"turnImage " + std::to_string(angle),
                          [angle](const Bitmap& b) { return turnImage(b, angle, kWhite); }});
  }
  // This calls the canvas version of the turn directly, so it is covered whichever way turnImage
  // itself takes.
  operations.push_back({"turn drawn on a canvas",
                        [](const Bitmap& b) { return detail::turnImageByCanvas(b, 90, kWhite); }});
  operations.push_back(
      {"rotatedBitmap 30", [](const Bitmap& b) { return rotatedBitmap(b, 30, kWhite); }});
  // EXIF orientation 1 means upright and would change nothing, so the loop starts at 2.
  for (int tag = 2; tag <= 8; ++tag) {
    operations.push_back(inPlace("applyOrientation " + std::to_string(tag),
                                 [tag](Bitmap& b) { applyOrientation(b, orientationOf(tag)); }));
  }
  for (const int method : {kReduceThroughJpeg, kReduceFixedPalette, kReduceAdaptive}) {
    operations.push_back(inPlace("reduceColours " + std::to_string(method),
                                 [method](Bitmap& b) { reduceColours(b, method); }));
  }
  operations.push_back(
      inPlace("convertToMonochrome", [](Bitmap& b) { convertToMonochrome(b, kWhite); }));
  // The source formats of the test are in this list too, so both real conversions and a request
  // for the format already in place are run.
  for (const PixelFormat format :
       {PixelFormat::Format1Bit, PixelFormat::Format4Bit, PixelFormat::Format8Bit,
        PixelFormat::Format15Bit, PixelFormat::Format16Bit, PixelFormat::Format24Bit,
        PixelFormat::Format32Bit}) {
    operations.push_back(inPlace("setPixelFormat " + std::string(layoutLabel(format)),
                                 [format](Bitmap& b) { b.setPixelFormat(format); }));
  }
  using Step = cli::Operation;
  // Steps run in the order given on one bitmap, so the block has to survive from each step to the
  // next. Here the 41 x 27 chart is fitted into 30 x 30, turned left and then reduced with method
  // 2.
  operations.push_back(inPlace("the tool's --fit --rotate --reduce 2", [](Bitmap& b) {
    cli::applyOperations({{Step::Kind::Fit, 30, 30, 1, false, 0},
                          {Step::Kind::Rotate, 0, 0, 0, false, -90},
                          {Step::Kind::Reduce, 0, 0, 0, false, 2}},
                         b);
  }));
  operations.push_back(inPlace("the tool's --zoom --fit --mono", [](Bitmap& b) {
    // The true in the Fit step lets the chart grow to fill 80 x 80; in the fit above it is false.
    cli::applyOperations(
        {{Step::Kind::Fit, 80, 80, 0, true, 0}, {Step::Kind::Mono, 0, 0, 0, false, 0}}, b);
  }));
  operations.push_back(inPlace("the tool's --resize --reduce 0", [](Bitmap& b) {
    cli::applyOperations(
        {{Step::Kind::Resize, 33, 12, 3, false, 0}, {Step::Kind::Reduce, 0, 0, 0, false, 0}}, b);
  }));
  return operations;
}

TEST(MetadataCarried, EveryOperationCarriesTheSourcesBlockAndTheSamePixels) {
  const SharedMetadata metadata = photoMetadata();
  for (const PixelFormat format : {PixelFormat::Format24Bit, PixelFormat::Format8Bit,
                                   PixelFormat::Format32Bit, PixelFormat::Format1Bit}) {
    Bitmap untagged = test::makeColourChart(41, 27);
    untagged.setPixelFormat(format);
    // The copy is made after the format conversion, so the two sources differ in nothing but the
    // block added next.
    Bitmap tagged = untagged;
    tagged.setMetadata(metadata);
    for (const Operation& operation : everyOperation()) {
      SCOPED_TRACE(operation.name + " of a " + std::string(layoutLabel(format)) + " picture");
      const Bitmap plain = operation.run(untagged);
      const Bitmap carried = operation.run(tagged);
      EXPECT_EQ(carried.metadata(), metadata);
      // An untagged source must stay untagged; otherwise an operation that attached a block of its
      // own could pass.
      EXPECT_EQ(plain.metadata(), nullptr);
      EXPECT_TRUE(samePixels(carried, plain));
      // The source is checked again after the run, since a result could also get its block by
      // taking it away from there.
      EXPECT_EQ(tagged.metadata(), metadata);
    }
  }
}

// Every picture the workspace holds of its one document: the original, the
// display and each history entry with the original it keeps.
std::vector<const Bitmap*> picturesOf(const Workspace& workspace) {
  // These pointers are borrowed from the workspace and its documents and entries. A command may
  // replace what they point at, so the list is gathered afresh after each one.
  std::vector<const Bitmap*> pictures{&workspace.display()};
  for (const Document& document : workspace.documents())
    pictures.push_back(&document.original.picture());
  for (int i = 0; i < workspace.history().count(); ++i) {
    const History::Entry& entry = workspace.history().entry(i);
    pictures.push_back(&entry.image.picture());
    // An entry need not keep an original, so an empty handle is skipped before its picture is
    // asked for.
    if (!entry.source.original.isEmpty()) pictures.push_back(&entry.source.original.picture());
  }
  return pictures;
}

TEST(MetadataCarried, TheWorkspaceKeepsTheDocumentsBlockThroughEveryCommand) {
  const SharedMetadata metadata = photoMetadata();
  Bitmap chart = test::makeColourChart(80, 60);
  test::QuietHost plainHost, taggedHost;
  Workspace plain(plainHost), tagged(taggedHost);
  for (Workspace* workspace : {&plain, &tagged}) {
    // The preview is half the chart's 80 x 60, so the first view already has to be resampled.
    workspace->setPreviewSize(40, 30);
    workspace->options().reduceColorMode = kReduceAdaptive;
  }
  // The order matters: the chart goes into the plain workspace before it is tagged, and into the
  // other one afterwards.
  plain.addDocument("chart", chart);
  chart.setMetadata(metadata);
  tagged.addDocument("chart", chart);

  // The commands run one after another on the same two workspaces, so each starts from the state
  // its predecessors left. The undo steps depend on this, and so does the history pick, which
  // needs at least four entries. Moving or removing a command changes what the later ones
  // exercise.
  const std::vector<std::pair<std::string, std::function<void(Workspace&)>>> commands = {
      {"show", [](Workspace&) {}},
      {"fitWidth", [](Workspace& w) { w.fitWidth(); }},
      {"fitHeight", [](Workspace& w) { w.fitHeight(); }},
      {"fitPreview", [](Workspace& w) { w.fitPreview(); }},
      {"applyResampleMode", [](Workspace& w) { w.applyResampleMode(2); }},
      {"applyResampleMode once", [](Workspace& w) { w.applyResampleMode(kResampleModeCount + 3); }},
      {"turn right", [](Workspace& w) { w.turn(90, kWhite); }},
      {"turn left", [](Workspace& w) { w.turn(-90, kWhite); }},
      {"reduceDisplayColours", [](Workspace& w) { w.reduceDisplayColours(); }},
      {"convertDisplayToMonochrome", [](Workspace& w) { w.convertDisplayToMonochrome(); }},
      {"undo", [](Workspace& w) { w.undo(); }},
      {"undo again", [](Workspace& w) { w.undo(); }},
      {"toggleZoom", [](Workspace& w) { w.toggleZoom(); }},
      {"resampleToSize in place", [](Workspace& w) { w.resampleToSize(50, 35, 1, false); }},
      {"resampleToSize into a new tab", [](Workspace& w) { w.resampleToSize(30, 20, 0, true); }},
      {"reduce the original while fitting",
       [](Workspace& w) {
         // The option stays on for the commands that follow. Selecting the first document
         // afterwards leaves the tab opened by the previous command and shows the view again with
         // the new setting.
         w.options().reduceOriginal = true;
         w.selectDocument(0);
       }},
      {"restore a history entry",
       [](Workspace& w) {
         // The pick and the undo run with the history page active; the image page is then put back
         // before the paste further down.
         w.setActivePage(Page::History);
         w.selectHistoryEntry(3);
         w.undo();
         w.setActivePage(Page::Image);
       }},
  };
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    command(plain);
    command(tagged);
    // A difference ends the test here, because later commands would build on views that no longer
    // match.
    ASSERT_TRUE(samePixels(tagged.display(), plain.display()));
    // Both workspaces are searched in full, so a block lost in an old history entry is found even
    // if the display still has it.
    for (const Bitmap* picture : picturesOf(tagged)) EXPECT_EQ(picture->metadata(), metadata);
    for (const Bitmap* picture : picturesOf(plain)) EXPECT_EQ(picture->metadata(), nullptr);
  }

  // A pasted picture belongs to no file, whatever the clipboard gave.
  tagged.paste(chart);
  // The chart was tagged before it was pasted, so a null here shows that pasting removes the block
  // rather than finding none.
  EXPECT_EQ(tagged.currentDocument()->original.picture().metadata(), nullptr);
  EXPECT_EQ(tagged.display().metadata(), nullptr);
  // The document that was opened earlier keeps its own block; the paste strips just the new one.
  EXPECT_EQ(tagged.documents().front().original.picture().metadata(), metadata);
}

}  // namespace
}  // namespace pixmend
