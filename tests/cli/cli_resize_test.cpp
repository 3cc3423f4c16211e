/*
 * Checks resizing from the command line at two levels: parseOptions turning arguments into an
 * ordered list of operations, and the built program applying them to real files. The second level
 * goes through convert, which writes a bitmap as BMP, runs the program on it and reads the result
 * back. BMP on both sides keeps pixels exact, so results can be compared byte for byte with
 * resampling done in the test's own process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "core/bitmap.h"
#include "formats/bmp/bmp_reader.h"
#include "formats/bmp/bmp_writer.h"
#include "resample/resample_test_support.h"
#include "resample/view_fitting.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using cli::Operation;
using cli::parseOptions;
using cli::UsageError;

// --mode and --zoom act on the operations after them and stay in force until changed. Here the
// resize comes before both, the first fit sees only mode 2, and the last fit sees --zoom and mode
// 4.
TEST(CliResizeOptionsTest, OperationsKeepTheirOrderModeAndZoom) {
  const cli::Options options =
      parseOptions({"convert", "--resize", "30x20", "--mode", "2", "--fit", "640x480", "--zoom",
                    "--mode", "4", "--fit", "1x65535", "in.bmp", "-o", "out.bmp"});
  ASSERT_EQ(options.operations.size(), 3u);
  const Operation& first = options.operations[0];
  EXPECT_EQ(first.kind, Operation::Kind::Resize);
  EXPECT_EQ(first.width, 30);
  EXPECT_EQ(first.height, 20);
  EXPECT_EQ(first.mode, 0);
  EXPECT_FALSE(first.zoom);
  const Operation& second = options.operations[1];
  EXPECT_EQ(second.kind, Operation::Kind::Fit);
  EXPECT_EQ(second.mode, 2);
  EXPECT_FALSE(second.zoom);
  const Operation& third = options.operations[2];
  EXPECT_EQ(third.width, 1);
  // 65535 is the largest side accepted; 65536 is among the refused values below.
  EXPECT_EQ(third.height, 65535);
  EXPECT_EQ(third.mode, 4);
  EXPECT_TRUE(third.zoom);
  EXPECT_EQ(options.inputs, std::vector<std::string>{"in.bmp"});
}

TEST(CliResizeOptionsTest, RefusesBadValues) {
  const std::vector<std::vector<std::string>> bad = {
      {"convert", "--resize", "30", "a.bmp", "-o", "b.bmp"},
      {"convert", "--resize", "0x20", "a.bmp", "-o", "b.bmp"},
      {"convert", "--resize", "20x", "a.bmp", "-o", "b.bmp"},
      {"convert", "--resize", "65536x2", "a.bmp", "-o", "b.bmp"},
      {"convert", "--resize", "-3x2", "a.bmp", "-o", "b.bmp"},
      {"convert", "--fit", "3x2x1", "a.bmp", "-o", "b.bmp"},
      {"convert", "--fit", "a.bmp", "-o", "b.bmp"},
      {"convert", "--mode", "5", "a.bmp", "-o", "b.bmp"},
      {"convert", "--mode", "-1", "a.bmp", "-o", "b.bmp"},
      {"convert", "--mode", "12", "a.bmp", "-o", "b.bmp"},
      {"convert", "a.bmp", "-o", "b.bmp", "--mode"},
      {"info", "--resize", "3x3", "a.bmp"},
  };
  // Each list holds at least three arguments, so the message may index the first two after the
  // command.
  for (const auto& arguments : bad) {
    EXPECT_THROW(parseOptions(arguments), UsageError) << arguments[1] << " " << arguments[2];
  }
}

TEST(CliResizeOptionsTest, HelpNamesTheOperations) {
  const std::string help = cli::kHelpText;
  for (const char* option : {"--resize WxH", "--fit WxH", "--zoom", "--mode 0-4"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

struct RunResult {
  int status;
  Bitmap output;
};

// Runs the program on `input` with `operations` put unquoted into the command, so one string can
// hold several options. The output bitmap stays empty unless the status is 0.
RunResult convert(const test::TemporaryFolder& folder, const Bitmap& input,
                  const std::string& operations) {
  const std::string in = folder.file("in.bmp");
  const std::string out = folder.file("out.bmp");
  // The folder is shared by several runs, so an earlier result must go first or it could pass for
  // this run's output.
  std::remove(out.c_str());
  writeBmpFile(input, in);
  const test::CommandResult result =
      test::runCommand(std::string(PIXMEND_CLI_PATH) + " convert " + operations + " " +
                       test::shellQuote(in) + " -o " + test::shellQuote(out) + " 2>/dev/null");
  RunResult run{result.status, Bitmap()};
  if (result.status == 0) run.output = readBmpFile(out);
  return run;
}

TEST(CliResizeTest, ResizesAndFitsInOrder) {
  const test::TemporaryFolder folder;
  const Bitmap input = test::randomBitmap(100, 40, 8);
  struct Case {
    const char* operations;
    int width;
    int height;
  };
  // Fitting 100x40 into 50x50 halves it to 50x20. Into 400x400 it stays as it is unless --zoom
  // comes before the fit, which then gives 400x160. In the last case the order shows: fitting
  // first would end at 30x30, not 10x10.
  const Case cases[] = {
      {"--resize 7x5", 7, 5},
      {"--fit 50x50", 50, 20},
      {"--fit 400x400", 100, 40},
      {"--zoom --fit 400x400", 400, 160},
      {"--fit 400x400 --zoom", 100, 40},
      {"--resize 1x1", 1, 1},
      {"--mode 3 --resize 30x30 --fit 10x10", 10, 10},
  };
  for (const Case& c : cases) {
    const RunResult run = convert(folder, input, c.operations);
    ASSERT_EQ(run.status, 0) << c.operations;
    EXPECT_EQ(run.output.width(), c.width) << c.operations;
    EXPECT_EQ(run.output.height(), c.height) << c.operations;
  }
}

TEST(CliResizeTest, ModeChoosesTheEngine) {
  const test::TemporaryFolder folder;
  const Bitmap input = test::randomBitmap(61, 43, 9);
  for (int mode = 0; mode < kResampleModeCount; ++mode) {
    const RunResult run =
        convert(folder, input, "--mode " + std::to_string(mode) + " --resize 23x31");
    ASSERT_EQ(run.status, 0) << mode;
    // The expected pixels come from the same resampling call made directly, so a mode that reached
    // the wrong engine would differ in bytes.
    Bitmap expected = input;
    resampleBitmap(expected, mode, 23, 31);
    EXPECT_EQ(test::pixelBytes(run.output), test::pixelBytes(expected)) << mode;
  }
}

// Each side is within the parser's limit, so this is no usage error (2). The size fails only when
// the file is worked on, which gives status 1.
TEST(CliResizeTest, AnImpossibleSizeFailsTheFile) {
  const test::TemporaryFolder folder;
  const RunResult run = convert(folder, test::randomBitmap(3, 3, 1), "--resize 65535x65535");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace pixmend
