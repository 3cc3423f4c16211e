// convert --max-bytes, --min-quality, --long-edge and --share: what the
// command line accepts, and the files the tool writes with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "core/bitmap.h"
#include "core/file_io.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "imageops/share_export.h"
#include "support/colour_support.h"
#include "support/exif_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using cli::Operation;
using cli::parseOptions;
using cli::UsageError;
using test::shellQuote;

// Each case is added to "convert a.jpg" and has to fail while parsing, before any file is opened.
// The message is matched in part, enough to show that the refusal is for the intended reason and
// not for some other mistake in the same arguments.
TEST(CliSizeTargetOptionsTest, RefusesWhatCannotBeWrittenToASize) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;  // a part of the usage error's text
  };
  // The type comes from the name after -o, in any case of letters, or from -f. PNG, BMP and GIF
  // are refused because a size is reached by lowering a quality they do not have, and --lossless
  // takes the quality away from WebP. The size suffixes K and M are known, but G and fractions are
  // not.
  const Case cases[] = {
      {{"-o", "b.png", "--max-bytes", "100K"}, "not PNG"},
      {{"-o", "b.BMP", "--max-bytes", "100K"}, "not BMP"},
      {{"-o", "b.gif", "--max-bytes", "100K"}, "not GIF"},
      {{"-d", "out", "-f", "png", "--max-bytes", "100K"}, "not PNG"},
      {{"-o", "b.webp", "--lossless", "--max-bytes", "100K"}, "--lossless"},
      {{"--share", "-o", "b.png"}, "not PNG"},
      {{"--share", "-d", "out", "-f", "gif"}, "not GIF"},
      {{"-o", "b.jpg", "--max-bytes", "0"}, "--max-bytes"},
      {{"-o", "b.jpg", "--max-bytes", "1G"}, "1G"},
      {{"-o", "b.jpg", "--max-bytes", "1.5M"}, "1.5M"},
      {{"-o", "b.jpg", "--max-bytes", "100K", "--min-quality", "0"}, "--min-quality"},
      {{"-o", "b.jpg", "--max-bytes", "100K", "--min-quality", "101"}, "--min-quality"},
      {{"-o", "b.jpg", "--min-quality", "50"}, "goes with --max-bytes"},
      {{"-o", "b.jpg", "--long-edge", "-1"}, "--long-edge"},
      {{"-o", "b.jpg", "--long-edge", "65536"}, "--long-edge"},
      {{"-o", "b.jpg", "--max-bytes"}, "needs a value"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"convert", "a.jpg"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(arguments));
    try {
      parseOptions(arguments);
      // Reached only when parseOptions did not throw.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
    }
  }
  // The size options belong to convert.
  EXPECT_THROW(parseOptions({"info", "a.jpg", "--share"}), UsageError);
  EXPECT_THROW(parseOptions({"info", "a.jpg", "--max-bytes", "1M"}), UsageError);
}

// --share fills in only what the command line leaves open, wherever it stands among the options.
// An explicit format, budget, long edge or mode wins both before and after it.
TEST(CliSizeTargetOptionsTest, ShareSetsItsDefaultsUnderTheOptionsGiven) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> format;
    std::uint64_t maxBytes;
    int longEdge;  // 0: no fit at the end
    int mode;
  };
  // K and M are decimal: 300K is 300'000 bytes and 2M is 2'000'000. With -o the format stays
  // unset, since the output name chooses the writer. A long edge of 0 turns off the default fit to
  // 2048.
  const Case cases[] = {
      {{"--share", "-d", "out"}, "jpg", 1'000'000, 2048, 0},
      {{"-d", "out", "--share", "-f", "webp"}, "webp", 1'000'000, 2048, 0},
      {{"--share", "-o", "b.webp"}, std::nullopt, 1'000'000, 2048, 0},
      {{"--share", "--max-bytes", "300K", "-d", "out"}, "jpg", 300'000, 2048, 0},
      {{"--max-bytes", "2M", "--share", "-d", "out", "-f", "jpg"}, "jpg", 2'000'000, 2048, 0},
      {{"--share", "--long-edge", "0", "-d", "out"}, "jpg", 1'000'000, 0, 0},
      {{"--mode", "2", "--long-edge", "1000", "--share", "-d", "out"}, "jpg", 1'000'000, 1000, 2},
  };
  for (const Case& c : cases) {
    // The rotation is there to show where the fit is placed: it has to be operation 0 and the fit
    // operation 1.
    std::vector<std::string> arguments = {"convert", "--rotate", "left", "a.png"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(arguments));
    const cli::Options options = parseOptions(arguments);
    EXPECT_EQ(options.format, c.format);
    EXPECT_EQ(options.maxBytes, c.maxBytes);
    EXPECT_EQ(options.minQuality, 40);
    // The fit comes after the other operations, and never enlarges.
    ASSERT_EQ(options.operations.size(), c.longEdge > 0 ? 2u : 1u);
    EXPECT_EQ(options.operations[0].kind, Operation::Kind::Rotate);
    if (c.longEdge > 0) {
      const Operation& fit = options.operations[1];
      EXPECT_EQ(fit.kind, Operation::Kind::Fit);
      // A long edge becomes a fit into a square, so the same limit holds for wide and tall
      // pictures.
      EXPECT_EQ(fit.width, c.longEdge);
      EXPECT_EQ(fit.height, c.longEdge);
      EXPECT_EQ(fit.mode, c.mode);
      EXPECT_FALSE(fit.zoom);
    }
    const WriteOptions write = cli::writeOptionsOf(options);
    // --share also turns colours into sRGB and drops the location, in every case, whatever the
    // other options say.
    EXPECT_EQ(write.colour, SaveColour::ConvertToSrgb);
    EXPECT_EQ(write.metadata, KeptMetadata::AllButLocation);
  }
  // Without --share each option stands alone: no format, no location
  // dropped, no budget.
  const cli::Options alone = parseOptions({"convert", "a.png", "-d", "out", "--long-edge", "800",
                                           "--zoom", "--min-quality", "60", "--max-bytes", "250k"});
  EXPECT_EQ(alone.format, std::nullopt);
  EXPECT_EQ(alone.maxBytes, 250'000u);
  EXPECT_EQ(alone.minQuality, 60);
  ASSERT_EQ(alone.operations.size(), 1u);
  // --zoom is on this command line, yet the fit made by --long-edge does not take it up, so a
  // small picture is never enlarged to 800.
  EXPECT_FALSE(alone.operations[0].zoom);
  EXPECT_EQ(cli::writeOptionsOf(alone).metadata, KeptMetadata::All);
  EXPECT_EQ(cli::writeOptionsOf(alone).colour, SaveColour::EmbedProfile);
  const std::string help = cli::kHelpText;
  for (const char* option : {"--max-bytes N", "--min-quality Q", "--long-edge N", "--share"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

// What one run of the program left behind, with standard output and standard error kept apart so
// that a test can require one of them to be empty.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Standard error goes through a file in the test's folder, because runCommand hands back a single
// output text. The file is read and removed before returning, so it does not stay among the files
// under test.
CliRun runCli(const std::string& arguments, const test::TemporaryFolder& folder) {
  const std::string errFile = folder.file("stderr.txt");
  const test::CommandResult r = test::runCommand(shellQuote(PIXMEND_CLI_PATH) + " " + arguments +
                                                 " 2>" + shellQuote(errFile));
  std::ifstream in(errFile);
  std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(errFile);
  return {r.status, r.output, err};
}

// A 3000 x 2000 photo in Adobe RGB taken at a place: EXIF with GPS.
std::string writeCameraPhoto(const test::TemporaryFolder& folder) {
  // Grain compresses badly, so at quality 95 the file is larger than the budgets below and the
  // size search has real work to do.
  Bitmap photo = test::grainyPhoto(3000, 2000);
  ImageMetadata metadata;
  metadata.iccProfile = test::adobeRgbProfile();
  metadata.exif = test::cameraExif().tiff();
  photo.setMetadata(shareMetadata(std::move(metadata)));
  const std::string path = folder.file("photo.jpg");
  writeImage(photo, path, kImageJpeg, {.jpegQuality = 95});
  return path;
}

// Follows one photo through several share settings and reads each result back with the program's
// own info command.
TEST(CliSizeTargetTest, ShareWritesASmallUntaggedJpegWithoutLocation) {
  const test::TemporaryFolder folder;
  const std::string photo = writeCameraPhoto(folder);
  const CliRun before = runCli("info --metadata " + shellQuote(photo), folder);
  // These three checks make the later ones mean something: the source has a location, a colour
  // profile and more than a million bytes, so their absence in the output is the program's doing.
  ASSERT_NE(before.out.find("\tlocation\t"), std::string::npos) << before.out;
  ASSERT_EQ(before.out.find("\tcolour-profile\tnone"), std::string::npos) << before.out;
  ASSERT_GT(std::filesystem::file_size(photo), 1'000'000u);

  struct Case {
    const char* options;
    const char* written;  // below the output folder
    const char* size;     // as info prints it
    std::uintmax_t maxBytes;
  };
  // The short side is rounded down: 2000 x 2048 / 3000 is 1365.3, giving 1365, and 2000 x 1000 /
  // 3000 is 666.7, giving 666. With a long edge of 0 the picture keeps its 3000x2000.
  const Case cases[] = {
      {"--share", "photo.jpg", "2048x1365", 1'000'000},
      {"--share -f webp --max-bytes 500K", "photo.webp", "2048x1365", 500'000},
      {"--share --long-edge 1000 --max-bytes 150K", "photo.jpg", "1000x666", 150'000},
      {"--share --long-edge 0 --max-bytes 2M", "photo.jpg", "3000x2000", 2'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string out = folder.file("out");
    // Several cases write photo.jpg, so the folder is emptied of the previous result. The program
    // makes it again itself.
    std::filesystem::remove_all(out);
    const CliRun run = runCli(
        "convert " + std::string(c.options) + " " + shellQuote(photo) + " -d " + shellQuote(out),
        folder);
    ASSERT_EQ(run.status, 0) << run.err;
    // No message is expected, since each budget is met at the size asked for without shrinking
    // further.
    EXPECT_EQ(run.err, "");
    const std::string written = out + "/" + c.written;
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_LE(std::filesystem::file_size(written), c.maxBytes);
    // Not far below: above quality 95 one step of JPEG's quality can add a
    // fifth to the file (the search's own tests check it is the highest).
    EXPECT_GE(std::filesystem::file_size(written), c.maxBytes * 3 / 4);
    const CliRun info = runCli("info --metadata " + shellQuote(written), folder);
    EXPECT_NE(info.out.find("\t" + std::string(c.size) + "\t"), std::string::npos) << info.out;
    // The source's profile is gone because the pixels were turned into sRGB, which is written here
    // without a profile.
    EXPECT_NE(info.out.find("\tcolour-profile\tnone\n"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("\tlocation\t"), std::string::npos) << info.out;
    // The rest of the photo's data stays.
    EXPECT_NE(info.out.find("\tmake\tFernwick\n"), std::string::npos) << info.out;
  }
}

// Holds the command line and the library's share export to the same bytes, so a default changed in
// only one of them fails here.
TEST(CliSizeTargetTest, ShareWritesTheWindowsSharedFileWithItsDefaults) {
  const test::TemporaryFolder folder;
  const std::string photo = writeCameraPhoto(folder);
  const std::string out = folder.file("sent.jpg");
  const CliRun run =
      runCli("convert --share " + shellQuote(photo) + " -o " + shellQuote(out), folder);
  ASSERT_EQ(run.status, 0) << run.err;
  // The expected file starts from the JPEG as decoded, as the program does, and not from the
  // generated pixels, which JPEG has already altered.
  Bitmap original;
  readImage(photo, original);
  EXPECT_EQ(readFileBytes(out), sharedFile(original, ShareOptions{}).bytes);
}

// When the lowest allowed quality still gives too large a file, the picture is made smaller to
// meet the budget, and standard error says so although the run succeeds.
TEST(CliSizeTargetTest, SaysWhenAPictureWasShrunk) {
  const test::TemporaryFolder folder;
  const std::string in = folder.file("grain.png");
  writeImage(test::grainyPhoto(1600, 1200), in, kImagePng);
  const std::string out = folder.file("small.jpg");
  // 30K is too little for 1600x1200 pixels of grain at quality 50, so lowering the quality alone
  // cannot be enough.
  const CliRun run = runCli(
      "convert " + shellQuote(in) + " --max-bytes 30K --min-quality 50 -o " + shellQuote(out),
      folder);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LE(std::filesystem::file_size(out), 30'000u);
  Bitmap written;
  readImage(out, written);
  // The exact size is left to the search. The message below is built from the width and height
  // actually written.
  EXPECT_LT(written.width(), 1600);
  // One line: the file, its new size and the quality.
  const std::string expected = out + ": shrunk to " + std::to_string(written.width()) + "x" +
                               std::to_string(written.height()) + " at quality ";
  // rfind from position 0 matches only at the very start, so nothing may come before the expected
  // text. The quality number after it is left open.
  EXPECT_EQ(run.err.rfind(expected, 0), 0u) << run.err;
  // The first line end has to be the last character, which allows exactly one line.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  // A budget the picture fits says nothing.
  const CliRun fits =
      runCli("convert " + shellQuote(in) + " --max-bytes 2M -o " + shellQuote(out), folder);
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(fits.err, "");
}

TEST(CliSizeTargetTest, RefusesEachFileWrittenAsAFormatWithoutQuality) {
  // -d without -f writes each input's own type: only the PNG input fails.
  const test::TemporaryFolder folder;
  const std::string png = folder.file("a.png");
  const std::string jpeg = folder.file("b.jpg");
  writeImage(test::grainyPhoto(200, 150), png, kImagePng);
  writeImage(test::grainyPhoto(200, 150), jpeg, kImageJpeg);
  const std::string out = folder.file("out");
  // With no output type on the command line the parser has nothing to refuse, so the check falls
  // to each file as it is converted. That makes it status 1, not the 2 of a usage error.
  const CliRun run = runCli("convert --max-bytes 10K " + shellQuote(png) + " " + shellQuote(jpeg) +
                                " -d " + shellQuote(out),
                            folder);
  EXPECT_EQ(run.status, 1);
  // The whole of standard error is compared, so this also shows that the JPEG was converted
  // without a message.
  EXPECT_EQ(run.err, png + ": --max-bytes needs JPEG or lossy WebP output, not PNG\n");
  EXPECT_FALSE(std::filesystem::exists(out + "/a.png"));
  ASSERT_TRUE(std::filesystem::exists(out + "/b.jpg"));
  EXPECT_LE(std::filesystem::file_size(out + "/b.jpg"), 10'000u);
}

}  // namespace
}  // namespace pixmend
