#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "formats/load_dispatch.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::shellQuote;

test::CommandResult cli(const std::string& arguments) {
  return test::runCommand(shellQuote(PIXMEND_CLI_PATH) + " " + arguments + " 2>&1");
}

TEST(CliFormats, InfoReadsTheNewTypesAndOrientsJpegUnlessTold) {
  test::TemporaryFolder folder;
  ASSERT_TRUE(test::writeFormatSamples(folder.path()));
  const std::string webp = folder.file("lossy.webp");
  const std::string tiff = folder.file("palette8.tif");
  const std::string jpeg = folder.file("orientation6.jpg");
  const auto upright =
      cli("info " + shellQuote(webp) + " " + shellQuote(tiff) + " " + shellQuote(jpeg));
  EXPECT_EQ(upright.status, 0) << upright.output;
  EXPECT_EQ(upright.output, webp + "\t37x23\t(24bit)\t0\n" + tiff + "\t33x21\t(8bit)\t256\n" +
                                jpeg + "\t16x24\t(24bit)\t0\n");
  const auto stored = cli("info --no-auto-orient " + shellQuote(jpeg));
  EXPECT_EQ(stored.output, jpeg + "\t24x16\t(24bit)\t0\n");
  // A TIFF's own Orientation tag goes by the same switch.
  const std::string fax = folder.file("fax_orientation6.tif");
  EXPECT_EQ(cli("info " + shellQuote(fax)).output, fax + "\t21x33\t(1bit)\t2\n");
  EXPECT_EQ(cli("info --no-auto-orient " + shellQuote(fax)).output, fax + "\t33x21\t(1bit)\t2\n");
}

// What the tool writes as WebP, Pillow reads: losslessly with the same
// pixels, lossy smaller at a lower quality.
TEST(CliFormats, ConvertWritesWebp) {
  test::TemporaryFolder folder;
  ASSERT_TRUE(test::writeFormatSamples(folder.path()));
  const std::string input = folder.file("rgb.tif");
  const std::filesystem::path out = folder.path() / "out";
  std::filesystem::create_directory(out);
  const auto lossless = cli("convert " + shellQuote(input) + " -d " + shellQuote(out.string()) +
                            " -f webp --lossless");
  ASSERT_EQ(lossless.status, 0) << lossless.output;
  const test::PillowPicture back = test::decodeWithPillow((out / "rgb.webp").string());
  ASSERT_TRUE(back.read);
  Bitmap source;
  readImage(input, source);
  EXPECT_EQ(back.width, source.width());
  EXPECT_EQ(back.height, source.height());
  EXPECT_EQ(back.rgb, test::rgbPixels(source));

  std::uintmax_t sizes[2] = {};
  for (int i = 0; i < 2; ++i) {
    const std::string path = folder.file(i == 0 ? "low.webp" : "high.webp");
    const auto r = cli("convert " + shellQuote(input) + " -o " + shellQuote(path) +
                       (i == 0 ? " --quality 10" : " --quality 95"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(test::decodeWithPillow(path).read) << path;
    sizes[i] = std::filesystem::file_size(path);
  }
  EXPECT_LT(sizes[0], sizes[1]);
}

// Damaged HEVC and AV1 streams made the decoder libraries print on the
// console; the tool's own line must be all there is.
TEST(CliFormats, DamagedHeifFilesPrintOnlyTheToolsMessage) {
  for (const char* name :
       {"av1-stream-dav1d-leaks-and-prints.avif", "hevc-sps-width-libde265-prints.heic"}) {
    const std::string path = test::testDataPath(std::string("fuzz/heif/") + name);
    const auto r = cli("info " + shellQuote(path));
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_TRUE(r.output.starts_with(path + ": HEIF エラー: ")) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
}

// Silencing the HEVC decoder redirects the process's standard error; with
// several files at once the redirections must take turns and never swallow
// another file's line: every failure keeps its one line, nothing else shows.
TEST(CliFormats, DamagedHeifFilesOnSeveralThreadsKeepEveryOtherLine) {
  test::TemporaryFolder folder;
  const std::string heic = test::testDataPath("fuzz/heif/hevc-sps-width-libde265-prints.heic");
  std::string inputs;
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) {
    const std::string copy = folder.file("damaged" + std::to_string(i) + ".heic");
    std::filesystem::copy_file(heic, copy);
    const std::string missing = folder.file("missing" + std::to_string(i) + ".bmp");
    inputs += " " + shellQuote(copy) + " " + shellQuote(missing);
    expected.push_back(missing + ": file not found");
    expected.push_back(copy + ": HEIF エラー: ");
  }
  const std::filesystem::path out = folder.path() / "out";
  std::filesystem::create_directory(out);
  const auto r = cli("convert -j 4" + inputs + " -d " + shellQuote(out.string()) + " -f png");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(static_cast<std::size_t>(std::count(r.output.begin(), r.output.end(), '\n')),
            expected.size())
      << r.output;
  for (const std::string& line : expected) {
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
  }
}

}  // namespace
}  // namespace pixmend
