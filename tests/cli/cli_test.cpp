/*
 * Exercises the command line tool from outside and from within. Tests that call run start the
 * built program through the shell and judge its exit status, its two output streams and the files
 * it leaves. Others call the option parser, the help text or the metadata printer directly, where
 * a case needs no process. The statuses follow one scheme: 0 when every file was done, 1 when some
 * file failed while the others went on, and 2 when the command line itself is wrong. Each running
 * test works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "colour/colour_profile.h"
#include "core/alpha.h"
#include "core/bitmap.h"
#include "core/file_io.h"
#include "formats/bmp/bmp_reader.h"
#include "formats/image_formats.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "formats/png/png_test_streams.h"
#include "resample/view_fitting.h"
#include "support/colour_support.h"
#include "support/exif_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::runCommand;
using test::shellQuote;

std::string cli() { return shellQuote(PIXMEND_CLI_PATH); }

// Keeps the two streams apart, since results belong on standard output and failures on standard
// error.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the program with `arguments` passed to the shell as they are, so callers quote paths.
// Standard error is caught in a file inside `folder` and removed again before returning, so a test
// may count the files there.
CliRun run(const std::string& arguments, const test::TemporaryFolder& folder) {
  const std::string errFile = folder.file("stderr.txt");
  const auto r = runCommand(cli() + " " + arguments + " 2>" + shellQuote(errFile));
  std::ifstream in(errFile);
  std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(errFile);
  return {r.status, r.output, err};
}

// One line for each file in the order given, with tabs between the fields. The last field is the
// number of palette entries: 252 here, not the 256 that 8 bits allow, and 0 for a picture without
// a palette.
TEST(CliInfo, PrintsSizeLayoutAndPaletteForEachFile) {
  test::TemporaryFolder folder;
  const std::string pal8 = test::testDataPath("bmp/bmpsuite/g/pal8.bmp");
  const std::string rgb24 = test::testDataPath("bmp/bmpsuite/g/rgb24.bmp");
  const CliRun r = run("info " + shellQuote(pal8) + " " + shellQuote(rgb24), folder);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, pal8 + "\t127x64\t(8bit)\t252\n" + rgb24 + "\t127x64\t(24bit)\t0\n");
}

TEST(CliInfo, MetadataAddsTheFileSizeAndProfileBelowTheUsualLine) {
  test::TemporaryFolder folder;
  const std::string pal8 = test::testDataPath("bmp/bmpsuite/g/pal8.bmp");
  const std::string rgb24 = test::testDataPath("bmp/bmpsuite/g/rgb24.bmp");
  // The missing file comes last, so both good files are printed in full and only the status and
  // standard error tell of the failure.
  const CliRun r = run("info --metadata " + shellQuote(pal8) + " " + shellQuote(rgb24) + " " +
                           shellQuote(folder.file("missing.bmp")),
                       folder);
  EXPECT_EQ(r.status, 1);
  // The usual lines as they were; a file that fails has no lines.
  EXPECT_EQ(r.out, pal8 + "\t127x64\t(8bit)\t252\n" + "\tfile-size\t" +
                       std::to_string(std::filesystem::file_size(pal8)) +
                       "\n\tcolour-profile\tnone\n" + rgb24 + "\t127x64\t(24bit)\t0\n" +
                       "\tfile-size\t" + std::to_string(std::filesystem::file_size(rgb24)) +
                       "\n\tcolour-profile\tnone\n");
  EXPECT_NE(r.err.find("missing.bmp: "), std::string::npos) << r.err;
}

// Calls the printer directly with pictures built in memory, so the fields can be chosen freely.
// The file at `path` serves only for the file-size line, and its content need not be an image.
TEST(CliInfo, MetadataLinesNameEachFieldThePhotoHolds) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("photo.jpg");
  // Seven bytes, which is the 7 in the expected file-size lines.
  std::ofstream(path) << "seven b";
  // Makes a small picture that carries the given profile and EXIF data. Its size and pixels do not
  // show in the metadata lines.
  const auto tagged = [](std::vector<std::uint8_t> profile, std::vector<std::uint8_t> exif) {
    Bitmap picture;
    picture.setPixelFormat(PixelFormat::Format24Bit);
    picture.setSize(4, 3);
    picture.setMetadata(shareMetadata({std::move(profile), std::move(exif), {}}));
    return picture;
  };
  // A field the photo lacks gets no line, as the second case shows. There the tab inside the make
  // becomes a space and the line end after it is dropped, so each field still takes one line.
  const struct {
    const char* what;
    Bitmap picture;
    const char* lines;
  } cases[] = {
      {"a camera's photo", tagged(test::adobeRgbProfile(), test::cameraExif().tiff()),
       "\tfile-size\t7\n"
       "\tcolour-profile\tCompatible with Adobe RGB (1998)\n"
       "\tdate-taken\t2024-05-01 10:20:30+09:00\n"
       "\tmake\tFernwick\n"
       "\tmodel\tFW-1 Mark II\n"
       "\tlens\tFernwick 50mm F1.8\n"
       "\texposure-time\t1/250 s\n"
       "\taperture\tf/2.8\n"
       "\tiso\t400\n"
       "\tfocal-length\t50 mm\n"
       "\tlocation\t35.681236, 139.767125\n"},
      // Control characters in a field stay inside its line.
      {"a profile without a name, a make with a tab and a newline",
       tagged(makeRgbProfile(kDisplayP3Primaries, {TransferCurve::Kind::Srgb}, ""),
              test::ExifBuilder().text(EXIF_IFD_0, EXIF_TAG_MAKE, "Fern\twick\n").tiff()),
       "\tfile-size\t7\n"
       "\tcolour-profile\t(unnamed)\n"
       "\tmake\tFern wick\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    cli::writeMetadataLines(out, path, c.picture);
    EXPECT_EQ(out.str(), c.lines) << c.what;
  }
}

// The one good file stands last, after three that fail in different ways, so its line proves that
// a failure does not end the run.
TEST(CliInfo, FailuresGoToStandardErrorAndTheOthersGoOn) {
  test::TemporaryFolder folder;
  std::ofstream(folder.file("x.psd")) << "x";
  const std::string good = test::testDataPath("bmp/bmpsuite/g/pal1.bmp");
  const std::string broken = test::testDataPath("bmp/bmpsuite/b/badplanes.bmp");
  const CliRun r =
      run("info " + shellQuote(folder.file("missing.bmp")) + " " +
              shellQuote(folder.file("x.psd")) + " " + shellQuote(broken) + " " + shellQuote(good),
          folder);
  EXPECT_EQ(r.status, 1);
  // Standard output holds the good file's line and nothing of the failures.
  EXPECT_EQ(r.out, good + "\t127x64\t(1bit)\t2\n");
  EXPECT_NE(r.err.find("missing.bmp: file not found"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("x.psd: unknown image type"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(broken + ": ビットマップイメージが不正です"), std::string::npos) << r.err;
}

// The limit is on width times height and includes the limit itself: 8128 pixels pass with
// --max-pixels 8128 and fail with 8127. A picture over the limit is reported with the message for
// too little memory.
TEST(CliInfo, MaxPixelsRaisesOrLowersTheReadersLimit) {
  test::TemporaryFolder folder;
  const std::string pal8 = test::testDataPath("bmp/bmpsuite/g/pal8.bmp");  // 127 x 64 = 8128
  const CliRun below = run("info --max-pixels 8127 " + shellQuote(pal8), folder);
  EXPECT_EQ(below.status, 1);
  EXPECT_EQ(below.out, "");
  EXPECT_NE(below.err.find(pal8 + ": メモリが不足しています"), std::string::npos) << below.err;
  const CliRun atLimit = run("info --max-pixels 8128 " + shellQuote(pal8), folder);
  EXPECT_EQ(atLimit.status, 0) << atLimit.err;
  EXPECT_EQ(atLimit.out, pal8 + "\t127x64\t(8bit)\t252\n");
  // Above the default limit: a 1-bit 17000 x 17000 PNG (36 MB of rows) is
  // refused at once by default; with a higher limit the reader takes it on
  // and then finds its image data empty.
  const std::string big = folder.file("big.png");
  // Only the header states the large size; the image data is empty, so the test needs no large
  // file. 17000 x 17000 is 289'000'000 pixels, just under the 300'000'000 allowed further down.
  writeFileBytes(big, test::pngStream(test::ihdrData(17000, 17000, 1, 0), {}));
  const CliRun defaultLimit = run("info " + shellQuote(big), folder);
  EXPECT_EQ(defaultLimit.status, 1);
  EXPECT_NE(defaultLimit.err.find(big + ": メモリが不足しています"), std::string::npos)
      << defaultLimit.err;
  // Still a failure, but for another reason. The file is named, and the memory message must be
  // missing, which shows that the size check let the picture through.
  const CliRun raised = run("info --max-pixels 300000000 " + shellQuote(big), folder);
  EXPECT_EQ(raised.status, 1);
  EXPECT_NE(raised.err.find(big + ": "), std::string::npos) << raised.err;
  EXPECT_EQ(raised.err.find("メモリが不足しています"), std::string::npos) << raised.err;
}

// The input is run-length coded, so its bytes need not match the output's. The decoded pixels are
// what has to stay the same.
TEST(CliConvert, WritesOneOutputWithTheSamePixels) {
  test::TemporaryFolder folder;
  const std::string input = test::testDataPath("bmp/bmpsuite/g/pal8rle.bmp");
  const CliRun r =
      run("convert " + shellQuote(input) + " -o " + shellQuote(folder.file("out.bmp")), folder);
  ASSERT_EQ(r.status, 0) << r.err;
  Bitmap in, out;
  in = readBmpFile(input);
  out = readBmpFile(folder.file("out.bmp"));
  EXPECT_EQ(test::rgbPixels(out), test::rgbPixels(in));
}

// With -d the output name is the input's name without its folder, plus the extension of the
// format, so badrle.bmp would land on the file already there.
TEST(CliConvert, DirectoryTakesTheCaptionAndFailuresKeepExistingFiles) {
  test::TemporaryFolder folder;
  std::filesystem::create_directory(folder.path() / "out");
  const std::string kept = folder.file("out/badrle.bmp");
  // Three bytes that are no image. Finding them unchanged afterwards shows that the failed
  // conversion never touched the old file.
  writeFileBytes(kept, std::vector<std::uint8_t>{1, 2, 3});
  const std::string good = test::testDataPath("bmp/bmpsuite/g/pal4.bmp");
  const std::string broken = test::testDataPath("bmp/bmpsuite/b/badrle.bmp");
  const CliRun r = run("convert " + shellQuote(broken) + " " + shellQuote(good) + " -d " +
                           shellQuote(folder.file("out")) + " -f bmp",
                       folder);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("badrle.bmp: ビットマップイメージが不正です"), std::string::npos) << r.err;
  EXPECT_EQ(readFileBytes(kept), (std::vector<std::uint8_t>{1, 2, 3}));
  // The good file follows the broken one, and it keeps its 4-bit layout.
  Bitmap out;
  out = readBmpFile(folder.file("out/pal4.bmp"));
  EXPECT_EQ(out.pixelFormat(), PixelFormat::Format4Bit);
  // Nothing but the two files: no temporary file left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "out"), {}), 2);
}

// The command line is in order, but the folder `none` does not exist. With -o it is not created,
// and the failure is reported under the input's name with status 1.
TEST(CliConvert, UnwritableTargetIsAFileFailure) {
  test::TemporaryFolder folder;
  const std::string input = test::testDataPath("bmp/bmpsuite/g/pal1.bmp");
  const CliRun r = run(
      "convert " + shellQuote(input) + " -o " + shellQuote(folder.file("none/out.bmp")), folder);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("pal1.bmp: "), std::string::npos) << r.err;
}

// None of the files named here exist. Status 2 instead of 1 therefore also shows that the command
// line is judged as a whole before any file is opened.
TEST(CliUsage, MistakesInTheCommandLineExitWithTwo) {
  test::TemporaryFolder folder;
  // Covers a missing or unknown command, missing inputs or output, options that exclude each
  // other, and values that are absent, malformed or out of range. For -j, 0 and 257 lie just
  // outside the accepted 1 to 256.
  const char* cases[] = {
      "",
      "frobnicate a.bmp",
      "info",
      "convert a.bmp",
      "convert a.bmp b.bmp -o c.bmp",
      "convert a.bmp -o c.bmp -d dir",
      "convert a.bmp -o c.bmp -f bmp",
      "convert a.bmp -d dir -f tiff",
      "convert a.bmp --bogus -o c.bmp",
      "convert a.bmp -o",
      "convert a.bmp -d dir -j 0",
      "convert a.bmp -d dir -j x",
      "convert a.bmp -d dir -j",
      "convert a.bmp -d dir -j 257",
      "info --max-pixels 0 a.bmp",
      "info --max-pixels 12x a.bmp",
      "info a.bmp --max-pixels",
      "convert a.bmp --metadata -o c.bmp",
  };
  for (const char* arguments : cases) {
    const CliRun r = run(arguments, folder);
    EXPECT_EQ(r.status, 2) << arguments;
    // Each refusal has to point the user to the help.
    EXPECT_NE(r.err.find("--help"), std::string::npos) << arguments;
  }
}

// Both are answers and not mistakes, so they go to standard output with status 0.
TEST(CliUsage, HelpAndVersion) {
  test::TemporaryFolder folder;
  const CliRun help = run("--help", folder);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("pixmend-cli convert"), std::string::npos);
  EXPECT_NE(help.out.find("--max-pixels N"), std::string::npos);
  const CliRun version = run("--version", folder);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("pixmend-cli FileVersion : ") + PIXMEND_VERSION + "\n");
}

// After "--" nothing is read as an option, so "-c.bmp" becomes an input although it starts with a
// dash.
TEST(CliOptions, ParsesInputsAndOutputs) {
  const cli::Options o =
      cli::parseOptions({"convert", "a.bmp", "b.bmp", "-d", "out", "-f", "png", "--", "-c.bmp"});
  EXPECT_EQ(o.command, cli::Command::Convert);
  EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.bmp", "b.bmp", "-c.bmp"}));
  EXPECT_EQ(o.directory, "out");
  EXPECT_EQ(o.format, "png");
  EXPECT_FALSE(o.output.has_value());
  EXPECT_EQ(o.jobs, 0);  // one job a processor
  // The short and the long name set the same field, and 256 is the highest number taken.
  EXPECT_EQ(cli::parseOptions({"convert", "a.bmp", "-j", "3", "-d", "out"}).jobs, 3);
  EXPECT_EQ(cli::parseOptions({"convert", "a.bmp", "--jobs", "256", "-d", "out"}).jobs, 256);
}

// What convert's flags make of the writer's options: the colour choice and
// the metadata kept, with the writer settings beside them.
TEST(CliOptions, SaveFlagsReachTheWritersOptions) {
  const struct {
    std::vector<std::string> flags;
    SaveColour colour;
    KeptMetadata kept;
  } cases[] = {
      {{}, SaveColour::EmbedProfile, KeptMetadata::All},
      {{"--to-srgb"}, SaveColour::ConvertToSrgb, KeptMetadata::All},
      {{"--strip-gps"}, SaveColour::EmbedProfile, KeptMetadata::AllButLocation},
      {{"--strip"}, SaveColour::EmbedProfile, KeptMetadata::None},
      {{"--strip", "--strip-gps"}, SaveColour::EmbedProfile, KeptMetadata::None},
      {{"--strip-gps", "--to-srgb", "--strip"}, SaveColour::ConvertToSrgb, KeptMetadata::None},
  };
  for (const auto& c : cases) {
    // --quality is given in every case to show that the flags leave the writer's other settings
    // alone.
    std::vector<std::string> arguments{"convert", "a.jpg", "-o", "b.jpg", "--quality", "40"};
    arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
    const WriteOptions options = cli::writeOptionsOf(cli::parseOptions(arguments));
    EXPECT_EQ(options.colour, c.colour) << testing::PrintToString(c.flags);
    EXPECT_EQ(options.metadata, c.kept) << testing::PrintToString(c.flags);
    EXPECT_EQ(options.jpegQuality, 40);
  }
  const WriteOptions webp = cli::writeOptionsOf(
      cli::parseOptions({"convert", "a.jpg", "-o", "b.webp", "--lossless", "--progressive"}));
  EXPECT_TRUE(webp.lossless);
  EXPECT_TRUE(webp.progressiveEncoding);
  // They belong to convert, and the help names them.
  EXPECT_THROW(cli::parseOptions({"info", "a.jpg", "--strip"}), cli::UsageError);
  for (const char* flag : {"--to-srgb", "--strip-gps", "--strip "}) {
    EXPECT_NE(std::string(cli::kHelpText).find(flag), std::string::npos) << flag;
  }
}

// --background takes a colour as six hexadecimal digits, with or without
// "#", or by the name white or black; anything else is a mistake in the
// command line.
TEST(CliOptions, BackgroundTakesAColourForTheWriters) {
  // Parses a convert command with the given flags and returns the colour the writer would get.
  // Usage errors pass through to the caller.
  const auto backgroundOf = [](std::vector<std::string> flags) {
    std::vector<std::string> arguments{"convert", "a.png", "-o", "b.jpg"};
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    return cli::writeOptionsOf(cli::parseOptions(arguments)).background;
  };
  // Digits may be in either case or mixed: #0a0B0c gives 10, 11, 12. Each pair of digits is one
  // channel, in the order red, green, blue.
  const std::pair<const char*, ColourValue> good[] = {
      {"#FF8000", makeColour(255, 128, 0)},
      {"ff8000", makeColour(255, 128, 0)},
      {"#0a0B0c", makeColour(10, 11, 12)},
      {"white", kWhite},
      {"black", kBlack},
      {"000000", kBlack},
  };
  // Without the option the background is white.
  EXPECT_EQ(backgroundOf({}), kWhite);
  for (const auto& [text, colour] : good) {
    EXPECT_EQ(backgroundOf({"--background", text}), colour) << text;
  }
  // The near misses matter most: too few or too many digits, letters beyond F, a 0x prefix and a
  // leading space. A colour name other than white and black is refused too.
  for (const char* bad : {"red", "#FF80", "FF80001", "#GG0000", "", "#", "0xFF8000", " FF8000"}) {
    try {
      backgroundOf({"--background", bad});
      ADD_FAILURE() << "accepted " << bad;
    } catch (const cli::UsageError& error) {
      // The message ends with the value just as it was typed.
      EXPECT_EQ(error.message,
                std::string("--background takes #RRGGBB, RRGGBB, white or black: ") + bad);
    }
  }
  // Here the option is the last argument and its value is missing.
  EXPECT_THROW(backgroundOf({"--background"}), cli::UsageError);
  EXPECT_THROW(cli::parseOptions({"info", "a.png", "--background", "white"}), cli::UsageError);
  EXPECT_NE(std::string(cli::kHelpText).find("--background COLOUR"), std::string::npos);
}

// An RGBA PNG converted to JPEG is laid over the --background colour: the
// file matches the PNG as read (its gAMA applied, as every reading of it
// here does) laid over it, and a bad colour writes nothing.
// A soft-edged red disc on a transparent green ground, fitted and written in
// every type that keeps alpha: the file, as Pillow reads it, has the alpha of
// the program's own fit, the same colours wherever a pixel shows (lossless
// types), and no green bled into the edge.
TEST(CliConvert, AFittedPictureWithAlphaKeepsItInEveryTypeThatHoldsIt) {
  test::TemporaryFolder folder;
  // The side is even, so the centre lies between pixels at 47.5 and the disc is symmetric.
  constexpr int kSide = 96;
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double d = std::hypot(x - 47.5, y - 47.5);
      // Alpha falls from 255 to 0 over about eight pixels at the rim. At distance 20 the value 640
      // is clamped to 255, at 36 it is 128, and from 40 outwards it is 0.
      const int alpha = std::clamp(static_cast<int>((40.0 - d) * 32.0), 0, 255);
      // Pixels that do not show are pure green beneath their zero alpha. A resize that mixed
      // colours without weighing them by alpha would pull that green into the red edge.
      const bool shows = alpha > 0;
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(shows ? 220 : 0),
                               static_cast<std::uint8_t>(shows ? 0 : 255), 0,
                               static_cast<std::uint8_t>(alpha)});
    }
  }
  const std::string input = folder.file("disc.png");
  writeImage(test::makeRgbaBitmap(kSide, kSide, rgba), input, kImagePng);
  // The expected result is worked out from the file as read back, which is also what the program
  // starts from.
  Bitmap read;
  readImage(input, read);
  // Without alpha in the source the comparisons below would prove nothing.
  ASSERT_TRUE(carriesAlpha(read));
  for (const int mode : {0, 2}) {
    // The same fit made in the test's own process, as four bytes a pixel: red, green, blue, alpha.
    const std::vector<std::uint8_t> fitted =
        test::rgbaPixels(fitToView(read, mode, 40, 40, false).image);
    for (const char* type : {"png", "webp", "bmp"}) {
      SCOPED_TRACE(std::string(type) + " mode " + std::to_string(mode));
      const std::string output = folder.file("fit" + std::to_string(mode) + "." + type);
      // --lossless is what makes WebP comparable byte for byte; PNG and BMP are exact anyway.
      const CliRun r = run("convert " + shellQuote(input) + " --mode " + std::to_string(mode) +
                               " --fit 40x40 --lossless -o " + shellQuote(output),
                           folder);
      ASSERT_EQ(r.status, 0) << r.err;
      const test::PillowPicture back = test::decodeRgbaWithPillow(output);
      // GTEST_SKIP returns from the test body, so it ends the whole test and not only this type.
      if (!back.read) GTEST_SKIP() << "Pillow does not read " << type;
      // Despite its name, `rgb` holds four bytes a pixel here. The sizes must agree because the
      // loop indexes both arrays alike.
      ASSERT_EQ(back.rgb.size(), fitted.size());
      int visibleDifference = 0;
      int bled = 0;
      for (std::size_t i = 0; i < fitted.size(); i += 4) {
        EXPECT_EQ(back.rgb[i + 3], fitted[i + 3]) << "pixel " << i / 4;
        // The colour under a fully transparent pixel cannot be seen, and a writer may change it,
        // so only its alpha is compared.
        if (fitted[i + 3] == 0) continue;
        // Keeps the largest green value found in a visible pixel. The disc itself has none, so
        // whatever appears came from the ground.
        bled = std::max<int>(bled, back.rgb[i + 1]);
        for (std::size_t c = 0; c < 3; ++c)
          visibleDifference =
              std::max(visibleDifference, std::abs(back.rgb[i + c] - fitted[i + c]));
      }
      EXPECT_EQ(visibleDifference, 0);
      // A little rounding is allowed, far below the 255 of the ground.
      EXPECT_LE(bled, 2);
    }
  }
}

TEST(CliConvert, AJpegOfAPictureWithAlphaIsLaidOverTheBackground) {
  test::TemporaryFolder folder;
  const std::string input = test::testDataPath("png/pngsuite/basn6a08.png");
  Bitmap read;
  readImage(input, read);
  ASSERT_TRUE(carriesAlpha(read));
  const std::vector<std::uint8_t> rgba = test::rgbaPixels(read);
  for (const ColourValue background : {kWhite, makeColour(0, 128, 255)}) {
    // Six digits and the closing zero take seven of the eight bytes.
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", redOf(background), greenOf(background),
                  blueOf(background));
    SCOPED_TRACE(text);
    const std::string output = folder.file(std::string(text) + ".jpg");
    // The colour is passed without "#". Quality 100 keeps JPEG's own loss small, so what remains
    // to be seen is the laying over.
    const CliRun r = run("convert " + shellQuote(input) + " --quality 100 --background " + text +
                             " -o " + shellQuote(output),
                         folder);
    ASSERT_EQ(r.status, 0) << r.err;
    Bitmap written;
    readImage(output, written);
    ASSERT_EQ(written.width(), read.width());
    std::vector<std::uint8_t> expected;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      const unsigned alpha = rgba[i + 3];
      // Each channel is mixed by the pixel's alpha with the same helper from the core library:
      // alpha 0 gives the background's level and 255 the picture's own.
      expected.push_back(overLevel(rgba[i], alpha, redOf(background)));
      expected.push_back(overLevel(rgba[i + 1], alpha, greenOf(background)));
      expected.push_back(overLevel(rgba[i + 2], alpha, blueOf(background)));
    }
    const std::vector<std::uint8_t> got = test::rgbPixels(written);
    ASSERT_EQ(got.size(), expected.size());
    double total = 0;
    // JPEG is not exact even at quality 100, so the mean difference over all channels is held
    // under 2 levels and single pixels are not compared.
    for (std::size_t i = 0; i < got.size(); ++i) total += std::abs(got[i] - expected[i]);
    EXPECT_LT(total / static_cast<double>(got.size()), 2.0);
  }
  const std::string refused = folder.file("refused.jpg");
  // The same mistake through the whole program: status 2, with no output file created.
  const CliRun bad =
      run("convert " + shellQuote(input) + " --background red -o " + shellQuote(refused), folder);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--background takes"), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST(CliOptions, FormatNamesAreThoseOfTheWriters) {
  for (const char* name : {"png", "jpg", "bmp", "gif"}) {
    const cli::Options o = cli::parseOptions({"convert", "a.bmp", "-d", "out", "-f", name});
    EXPECT_EQ(o.format, name);
  }
  // The name has to match a writer's exactly: "PNG" in capitals and "jpeg" are refused here,
  // although both work as the extension of an output file. MAG can be read but not written.
  for (const char* name : {"mag", "jpeg", "PNG", "tiff", ""}) {
    try {
      cli::parseOptions({"convert", "a.bmp", "-d", "out", "-f", name});
      ADD_FAILURE() << "accepted " << name;
    } catch (const cli::UsageError& e) {
      EXPECT_EQ(e.message,
                std::string("unknown format: ") + name + " (png, jpg, bmp, gif or webp)");
    }
  }
}

// The words of `text` from the end of `from` to the next ")", split at
// spaces, commas, slashes and line ends, sorted.
std::vector<std::string> listAfter(const std::string& text, const std::string& from) {
  // `from` is expected to occur in the text. An empty `from` is found at 0, so the list then
  // starts with the text itself.
  const std::size_t start = text.find(from) + from.size();
  const std::string list = text.substr(start, text.find(')', start) - start);
  std::vector<std::string> words;
  std::string word;
  // The added space makes the last word end like the others, since a word is stored only when a
  // separator follows it. Separators in a row store nothing, because the word is empty by then.
  for (char c : list + " ") {
    if (c == ' ' || c == ',' || c == '/' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  // Sorted, so that comparisons depend on which words there are and not on the order in which the
  // text gives them.
  std::ranges::sort(words);
  return words;
}

// Every extension that chooses a writer, sorted.
std::vector<std::string> writtenExtensions() {
  std::vector<std::string> extensions;
  for (const ImageFormat& format : imageFormats()) {
    // A format without a write function can only be read.
    if (format.write == nullptr) continue;
    for (std::string_view extension : format.extensions) extensions.emplace_back(extension);
  }
  std::ranges::sort(extensions);
  return extensions;
}

// The help text is fixed prose while the formats come from a table. Comparing the two makes a
// format added to the table fail here until the help names it.
TEST(CliUsage, HelpListsEveryTypeTheToolReadsAndWrites) {
  std::vector<std::string> extensions, names;
  for (const ImageFormat& format : imageFormats()) {
    for (std::string_view extension : format.extensions) extensions.emplace_back(extension);
    // Every format's extensions count for reading, but only formats with a writer may be named
    // after -f.
    if (format.write != nullptr) names.emplace_back(format.name());
  }
  std::ranges::sort(extensions);
  std::ranges::sort(names);
  EXPECT_EQ(listAfter(cli::kHelpText, "(chosen by its extension:"), extensions);
  EXPECT_EQ(listAfter(cli::kHelpText, "the format to write ("), names);
  EXPECT_EQ(listAfter(cli::kHelpText, "chooses the writer ("), writtenExtensions());
}

// Reading matches an extension by its prefix, writing only whole: "out.b"
// would read as a BMP, but no BMP is written under that name.
TEST(CliConvert, OutputNamesThatChooseNoWriterAreRefusedAndWriteNothing) {
  test::TemporaryFolder folder;
  std::filesystem::create_directory(folder.file("out"));
  const std::string input = test::testDataPath("bmp/bmpsuite/g/pal8.bmp");
  // Holds prefixes of real extensions, types that can only be read, an empty extension and none at
  // all.
  for (const char* name : {"out.b", "out.jp", "out.JP", "out.", "out.mag", "out.tif", "out"}) {
    const std::string output = folder.file(std::string("out/") + name);
    const CliRun r = run("convert " + shellQuote(input) + " -o " + shellQuote(output), folder);
    // The output name is part of the command line, so this is a usage error and not a failed file.
    EXPECT_EQ(r.status, 2) << name;
    const std::string refusal = "no writer for the file type of " + output + ": name it ";
    // Has to stop the test on failure, because the position found is used to cut out the list
    // below.
    ASSERT_NE(r.err.find(refusal), std::string::npos) << r.err;
    // The extensions that do write, as the table has them.
    const std::string list = r.err.substr(r.err.find(refusal) + refusal.size());
    // The list in the message ends with its line and has no bracket, so one is added as the end
    // that listAfter looks for.
    std::vector<std::string> words = listAfter(list.substr(0, list.find('\n')) + ")", "");
    // The "or" before the last extension is part of the sentence and not an extension.
    std::erase(words, "or");
    EXPECT_EQ(words, writtenExtensions()) << r.err;
    // The refusal has to come before the output is opened, or an empty file would be left here.
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("out"))) << name;
  }
}

TEST(CliConvert, AWritersExtensionChoosesItInAnyCase) {
  test::TemporaryFolder folder;
  const std::string input = test::testDataPath("bmp/bmpsuite/g/pal8.bmp");
  const struct {
    const char* name;
    // Checking the first bytes proves which writer ran. Reading the file back would not show that
    // by itself, as any readable type would pass.
    std::vector<std::uint8_t> start;  // the written type's signature
  } cases[] = {
      {"out.JPG", {0xFF, 0xD8, 0xFF}},
      {"out.Jpeg", {0xFF, 0xD8, 0xFF}},
      {"out.jpe", {0xFF, 0xD8, 0xFF}},
      {"out.PNG", {0x89, 'P', 'N', 'G'}},
      {"out.Bmp", {'B', 'M'}},
      {"out.gif", {'G', 'I', 'F', '8'}},
      {"out.WebP", {'R', 'I', 'F', 'F'}},
  };
  for (const auto& c : cases) {
    const std::string output = folder.file(c.name);
    const CliRun r = run("convert " + shellQuote(input) + " -o " + shellQuote(output), folder);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    const std::vector<std::uint8_t> bytes = readFileBytes(output);
    // std::equal reads as many bytes from the file as the signature has, so a shorter file must
    // stop the test first.
    ASSERT_GE(bytes.size(), c.start.size()) << c.name;
    EXPECT_TRUE(std::equal(c.start.begin(), c.start.end(), bytes.begin())) << c.name;
    Bitmap back;
    readImage(output, back);
    // 127 is the width of the source, so the file is a whole picture and not just a signature.
    EXPECT_EQ(back.width(), 127) << c.name;
  }
}

// None of out, a and b exist at first, so one run has to make three levels.
TEST(CliConvert, DirectoryIsMadeWithTheFoldersAboveIt) {
  test::TemporaryFolder folder;
  const std::string input = test::testDataPath("png/pngsuite/basn2c08.png");
  const std::string directory = folder.file("out/a/b");
  const CliRun r =
      run("convert " + shellQuote(input) + " -d " + shellQuote(directory) + " -f webp", folder);
  ASSERT_EQ(r.status, 0) << r.err;
  Bitmap written;
  readImage(directory + "/basn2c08.webp", written);
  EXPECT_EQ(written.width(), 32);
  // A folder that is there already is simply used.
  const CliRun again =
      run("convert " + shellQuote(input) + " -d " + shellQuote(directory) + " -f png", folder);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(directory + "/basn2c08.png"));
}

// Each folder fails for its own reason, and the message has to give the path as it was typed. It
// counts as a failure while working (1), since the command line is in order.
TEST(CliConvert, AFolderThatCannotBeMadeIsNamed) {
  test::TemporaryFolder folder;
  // A plain file with ten bytes, used both as the output folder itself and as a folder above it.
  std::ofstream(folder.file("file")) << "in the way";
  const std::string input = test::testDataPath("png/pngsuite/basn2c08.png");
  const struct {
    const char* label;
    std::string directory;
  } cases[] = {
      {"a file in its place", folder.file("file")},
      {"a file in place of a folder above it", folder.file("file/sub")},
      // Root may write anywhere but here, so this stands for a folder
      // without permission.
      {"a folder no one may add to", "/sys/pixmend-out"},
  };
  for (const auto& c : cases) {
    const CliRun r = run("convert " + shellQuote(input) + " -d " + shellQuote(c.directory), folder);
    EXPECT_EQ(r.status, 1) << c.label;
    EXPECT_NE(r.err.find("フォルダ " + c.directory + " を作成できません"), std::string::npos)
        << c.label << ": " << r.err;
  }
  // Still the ten bytes of "in the way": the attempts neither replaced nor emptied the file.
  EXPECT_EQ(readFileBytes(folder.file("file")).size(), 10u);
}

// Runs the same list with one, two and four jobs and takes the single job as the reference for
// status, messages and files.
TEST(CliConvert, SeveralJobsWriteWhatOneJobWrites) {
  test::TemporaryFolder folder;
  // Photos, palette and grey pictures, a damaged and a missing file, and two
  // inputs that write the same output (the later one must win).
  std::filesystem::create_directory(folder.file("in"));
  std::filesystem::copy_file(test::testDataPath("bmp/bmpsuite/g/rgb24.bmp"),
                             folder.file("in/same.bmp"));
  const std::vector<std::string> inputs = {
      test::testDataPath("jpeg/libjpeg-turbo/testorig.jpg"),
      test::testDataPath("bmp/bmpsuite/g/pal8.bmp"),
      test::testDataPath("bmp/bmpsuite/b/badplanes.bmp"),
      test::testDataPath("png/pngsuite/basn0g08.png"),
      folder.file("missing.bmp"),
      test::testDataPath("jpeg/libjpeg-turbo/testimgari.jpg"),
      test::testDataPath("bmp/bmpsuite/g/pal1.bmp"),
      folder.file("in/same.bmp"),
      test::testDataPath("png/pngsuite/basn2c08.png"),
  };
  std::string list;
  for (const std::string& input : inputs) list += shellQuote(input) + " ";
  // Given last, so it competes with same.bmp for the output same.jpg. With several jobs it could
  // finish first, and the order of the inputs still has to decide.
  std::filesystem::copy_file(test::testDataPath("png/pngsuite/basn2c08.png"),
                             folder.file("in/same.png"));
  list += shellQuote(folder.file("in/same.png"));

  // Each run gets a folder of its own, so the results can be compared side by side. Fitting with a
  // mode other than the default gives the jobs real work.
  const auto convert = [&](const char* jobs, const char* out) {
    std::filesystem::create_directory(folder.file(out));
    return run("convert --fit 40x40 --mode 2 " + list + " -d " + shellQuote(folder.file(out)) +
                   " -f jpg -j " + jobs,
               folder);
  };
  // Splits the messages into sorted lines, because several jobs may report in any order.
  const auto linesOf = [](const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    // Only text closed by a line end is collected, so `start` has to reach the end of the text.
    // Anything left over would be a broken line.
    EXPECT_EQ(start, text.size()) << "a line left unfinished";
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const CliRun one = convert("1", "one");
  for (const char* jobs : {"2", "4"}) {
    const std::string out = std::string("jobs") + jobs;
    const CliRun many = convert(jobs, out.c_str());
    EXPECT_EQ(many.status, one.status) << jobs;
    // The same messages, whole lines each, in the order the files finished.
    EXPECT_EQ(linesOf(many.err), linesOf(one.err)) << many.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("one")))
      names.push_back(entry.path().filename().string());
    // The same number of files, together with each name of the first folder being read from the
    // second below, means that the two folders hold the same names.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(std::distance(
                                std::filesystem::directory_iterator(folder.file(out)), {})));
    for (const std::string& name : names) {
      EXPECT_EQ(readFileBytes(folder.file(out + "/" + name)),
                readFileBytes(folder.file("one/" + name)))
          << jobs << " jobs: " << name;
    }
  }
  // Checked once for the single job; the loop has already held the others to the same status and
  // messages.
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(linesOf(one.err).size(), 2u) << one.err;  // the damaged and the missing file
  // same.png came after same.bmp: its colour picture is what same.jpg holds.
  Bitmap same;
  readImage(folder.file("one/same.jpg"), same);
  // The width tells the two sources apart: the 127x64 BMP fitted into 40x40 would be 40 wide,
  // while the 32x32 PNG already fits and is not enlarged.
  EXPECT_EQ(same.width(), 32);
}

}  // namespace
}  // namespace pixmend
