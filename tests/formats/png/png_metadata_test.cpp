// The colour profile, EXIF and XMP of a PNG file: read from the files an
// independent writer (Pillow) makes and from hand-made streams, the colour
// space chunks' precedence over gAMA, and the chunks the encoder writes.
#include "formats/png/png_metadata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "colour/colour_conversion.h"
#include "core/file_io.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_encoder.h"
#include "formats/png/png_object.h"
#include "formats/png/png_test_streams.h"
#include "support/colour_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::adobeRgbProfile;
using test::Bytes;
using test::concat;
using test::greyProfile;
using test::ihdrData;
using test::pngChunk;
using test::pngSignature;
using test::pngStream;
using test::rgbPixels;
using test::zlibCompress;

// The keyword is 17 characters long. Two cases of the EXIF and XMP test copy exactly that many
// bytes from it, which leaves the terminator out, and then write the zero byte that ends the
// keyword themselves.
constexpr const char* kXmpKeyword = "XML:com.adobe.xmp";

// The files of tools/png_metadata_samples.py, written once for the suite.
class PngMetadataFiles : public testing::Test {
 protected:
  // Runs once before the first test of the suite. Both profiles must be in the folder before the
  // script starts, because the folder is the only thing the script is told. A non-zero exit status
  // fails the setup at once.
  static void SetUpTestSuite() {
    folder_ = std::make_unique<test::TemporaryFolder>();
    writeFileBytes(folder_->file("adobe.icc"), adobeRgbProfile());
    writeFileBytes(folder_->file("grey.icc"), greyProfile());
    const std::string script = std::string(PIXMEND_TEST_TOOLS_DIR) + "/png_metadata_samples.py";
    ASSERT_EQ(test::runCommand("/usr/bin/python3 " + test::shellQuote(script) + " " +
                               test::shellQuote(folder_->path().string()))
                  .status,
              0);
  }
  // The folder is released after the last test of the suite, not at program exit, when static
  // objects are destroyed.
  static void TearDownTestSuite() { folder_.reset(); }
  // Dereferences the shared folder, so it may be called only between the suite's setup and
  // teardown.
  static std::string sample(const std::string& name) { return folder_->file(name); }
  static Bytes sampleBytes(const std::string& name) { return readFileBytes(sample(name)); }

 private:
  static std::unique_ptr<test::TemporaryFolder> folder_;
};

// Null until the suite's setup fills it; all tests of the fixture then share the one folder and
// must leave its files unchanged.
std::unique_ptr<test::TemporaryFolder> PngMetadataFiles::folder_;

// Today's gamma rule for a gAMA of 100000: level^(1 / 2.2), rounded.
std::uint8_t gammaOf100000(std::uint8_t level) {
  // For example, 128 gives (128 / 255)^(1 / 2.2) * 255 = 186.4, so 186, while 0 and 255 map to
  // themselves. Dividing by 255.0 keeps the quotient from being an integer division.
  return static_cast<std::uint8_t>(std::nearbyint(std::pow(level / 255.0, 1.0 / 2.2) * 255.0));
}

// Pillow serves as the second opinion on the pixels: its decoded levels are taken as the stored
// ones, and the expectation is either those levels or those levels sent through the gamma rule.
// The metadata is compared with the very files the script left beside the pictures.
TEST_F(PngMetadataFiles, BlocksComeOutByteForByteAndProfilesOverrideGamma) {
  enum class Profile { None, Adobe, Grey };
  enum class Pixels { AsStored, ThroughGamma };
  const struct {
    const char* file;
    Profile profile;
    bool exif;
    bool xmp;
    // Says whether gAMA is expected to change the levels. AsStored also covers files that hold a
    // gAMA chunk which a profile or an sRGB chunk overrides.
    Pixels pixels;
  } cases[] = {
      {"rgb_all.png", Profile::Adobe, true, true, Pixels::AsStored},
      {"rgb_all_zxmp.png", Profile::Adobe, true, true, Pixels::AsStored},
      // The profile wins over the gAMA chunk, before or after it, for every
      // colour type.
      {"palette_profile.png", Profile::Adobe, false, false, Pixels::AsStored},
      {"grey_profile.png", Profile::Grey, false, false, Pixels::AsStored},
      {"profile_gamma.png", Profile::Adobe, false, false, Pixels::AsStored},
      {"srgb_gamma.png", Profile::None, false, false, Pixels::AsStored},
      {"gamma_only.png", Profile::None, false, false, Pixels::ThroughGamma},
      // A profile that cannot describe the picture is ignored, and gAMA
      // applies as if it were absent.
      {"grey_profile_on_rgb.png", Profile::None, false, false, Pixels::ThroughGamma},
      {"not_a_profile.png", Profile::None, false, false, Pixels::ThroughGamma},
      {"damaged_zlib_profile.png", Profile::None, false, false, Pixels::ThroughGamma},
      {"damaged_exif.png", Profile::None, false, false, Pixels::AsStored},
  };
  const Bytes exif = sampleBytes("exif.tiff");
  const Bytes xmpBytes = sampleBytes("xmp.xml");
  // ImageMetadata keeps XMP as a string; building it from the byte range copies every byte,
  // including any zero.
  const std::string xmp(xmpBytes.begin(), xmpBytes.end());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Bitmap bitmap;
    // Damaged profiles and EXIF blocks are among the cases, so this also states that a bad
    // optional block must never make the picture unreadable.
    ASSERT_NO_THROW(bitmap = readPngFile(sample(c.file)));
    // The grey profile is the one the files were made with: the colour
    // engine dates every profile it makes.
    const Bytes profile = c.profile == Profile::Adobe  ? adobeRgbProfile()
                          : c.profile == Profile::Grey ? sampleBytes("grey.icc")
                                                       : Bytes{};
    const ImageMetadata expected{profile, c.exif ? exif : Bytes{}, c.xmp ? xmp : std::string{}};
    // A picture with none of the three blocks has a null metadata pointer, not a pointer to an
    // empty ImageMetadata. Callers must therefore test the pointer before using it.
    if (expected.empty()) {
      EXPECT_EQ(bitmap.metadata(), nullptr);
    } else {
      ASSERT_NE(bitmap.metadata(), nullptr);
      EXPECT_EQ(*bitmap.metadata(), expected);
    }
    const test::PillowPicture stored = test::decodeWithPillow(sample(c.file));
    // Without this stop, a picture Pillow could not read would show up as a confusing pixel
    // mismatch below.
    ASSERT_TRUE(stored.read);
    std::vector<std::uint8_t> wanted = stored.rgb;
    if (c.pixels == Pixels::ThroughGamma) {
      for (std::uint8_t& level : wanted) level = gammaOf100000(level);
    }
    EXPECT_EQ(rgbPixels(bitmap), wanted);
  }
}

// Covers both layouts the writer has to order: a picture without a palette and one with a PLTE
// chunk, which has to come after the profile. Both are given the same three blocks, whatever their
// own file held.
TEST_F(PngMetadataFiles, WriteThenReadKeepsTheThreeBlocks) {
  const Bytes xmpBytes = sampleBytes("xmp.xml");
  const SharedMetadata metadata = shareMetadata(
      {adobeRgbProfile(), sampleBytes("exif.tiff"), std::string(xmpBytes.begin(), xmpBytes.end())});
  for (const char* file : {"rgb_all.png", "palette_profile.png"}) {
    SCOPED_TRACE(file);
    Bitmap source = readPngFile(sample(file));
    // Replaces the metadata that came with the file, so the palette picture, read with a profile
    // alone, gains EXIF and XMP here.
    source.setMetadata(metadata);
    const Bytes written = pngFileData(source);
    const auto chunks = test::parseChunks(written);
    std::vector<std::string> types;
    // Comparing the whole list of types checks order, absence and duplicates in one step: a stray
    // gAMA or a second IDAT would fail it.
    for (const auto& chunk : chunks) types.push_back(chunk.type);
    // Before PLTE and IDAT, and no sRGB or gAMA beside the profile.
    const bool palette = isIndexed(source.pixelFormat());
    std::vector<std::string> expected = {"IHDR", "iCCP", "eXIf", "iTXt"};
    if (palette) expected.push_back("PLTE");
    expected.insert(expected.end(), {"IDAT", "IEND"});
    EXPECT_EQ(types, expected);
    // The profile is named after its description and compressed with deflate.
    const std::string name = "Compatible with Adobe RGB (1998)";
    const Bytes& iccp = chunks[1].data;
    // The name has 32 characters, so its zero byte is at index 32, the compression method at 33
    // and the zlib data from 34 on. The size check comes first because the lines below index that
    // far.
    ASSERT_GT(iccp.size(), name.size() + 2);
    EXPECT_EQ(std::string(iccp.begin(), iccp.begin() + static_cast<std::ptrdiff_t>(name.size())),
              name);
    EXPECT_EQ(iccp[name.size()], 0);
    EXPECT_EQ(iccp[name.size() + 1], 0);
    // zlibInflate returns an empty vector for a damaged or cut stream, so a bad stream fails this
    // comparison too.
    EXPECT_EQ(test::zlibInflate(
                  Bytes(iccp.begin() + static_cast<std::ptrdiff_t>(name.size()) + 2, iccp.end())),
              metadata->iccProfile);

    const Bitmap back = readPngData(written);
    ASSERT_NE(back.metadata(), nullptr);
    EXPECT_EQ(*back.metadata(), *metadata);
    EXPECT_EQ(rgbPixels(back), rgbPixels(source));
    // The palette picture has to come back as a palette picture; equal RGB levels alone would not
    // show that.
    EXPECT_EQ(back.pixelFormat(), source.pixelFormat());
  }
}

// Two kinds of unusable profile are tried: a real one for grey pictures on a colour picture, and
// 600 bytes of noise. Both must lead to the same output, a file without iCCP whose pixels went
// through the sRGB conversion.
TEST(PngMetadata, ProfileAColourImageCannotCarryIsNotEmbedded) {
  const Bitmap chart = test::makeColourChart(16, 8);
  for (const auto& [name, profile] :
       {std::pair{"grey", greyProfile()}, std::pair{"not a profile", test::randomBytes(600, 3)}}) {
    SCOPED_TRACE(name);
    Bitmap tagged = chart;
    tagged.setMetadata(shareMetadata({profile, {}, "<x:xmpmeta/>"}));
    const Bytes written = pngFileData(tagged);
    for (const auto& chunk : test::parseChunks(written)) EXPECT_NE(chunk.type, "iCCP");
    // The pixels are written in sRGB instead; the photo's own data stays.
    Bitmap converted = tagged;
    // The expectation comes from the library's own conversion applied to a copy. The test thus
    // ties the encoder to that function and does not pin particular colour values.
    convertToSrgb(converted);
    const Bitmap back = readPngData(written);
    EXPECT_EQ(rgbPixels(back), rgbPixels(converted));
    ASSERT_NE(back.metadata(), nullptr);
    // Only the profile is gone after the round trip. The outer parentheses keep the macro from
    // splitting its arguments at the commas inside the braces.
    EXPECT_EQ(*back.metadata(), (ImageMetadata{{}, {}, "<x:xmpmeta/>"}));
    // The bitmap given is left as it was.
    EXPECT_EQ(tagged.iccProfile(), profile);
  }
}

TEST(PngMetadata, ProfileNamesAreLatin1Keywords) {
  // Descriptions go in as UTF-8 and names come out as Latin-1, so the two bytes C3 A9 become the
  // one byte E9. Characters without a Latin-1 form and malformed bytes are dropped, then runs of
  // blanks shrink to one space and the ends are trimmed; if nothing is left, the name is "ICC
  // profile". The last literal is split because B is a hex digit and would otherwise join the
  // escape before it.
  const struct {
    const char* description;
    const char* name;
  } cases[] = {
      {"Compatible with Adobe RGB (1998)", "Compatible with Adobe RGB (1998)"},
      {"", "ICC profile"},
      {"  two  spaces\tand a tab  ", "two spaces and a tab"},
      {"Caf\xC3\xA9 \xC2\xAE \xE2\x98\x83 x", "Caf\xE9 \xAE x"},  // a snowman is not Latin-1
      {"\xE6\x97\xA5\xE6\x9C\xAC", "ICC profile"},
      {"\xFF\xC3 broken", "broken"},
      {"A\xC2\xA0"
       "B",
       "A B"},  // no-break space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(profileNameFor(c.description), c.name);
  }
  const std::string longName(100, 'x');
  // PNG limits a keyword to 79 bytes, so 100 characters lose their last 21.
  EXPECT_EQ(profileNameFor(longName), std::string(79, 'x'));
  // The cut at 79 bytes falls just after the space, which would leave a trailing blank. The blank
  // has to go as well, leaving 78 characters, so trimming must also hold after the cut.
  EXPECT_EQ(profileNameFor(std::string(78, 'x') + " yz"), std::string(78, 'x'));
}

// A 1 x 1 RGB image (10, 128, 250) with chunks before and after its data.
Bytes rgbPixelStream(const Bytes& before, const Bytes& after = {}) {
  // The leading 0 of the row is its filter type, meaning unfiltered. pngStream accepts extra
  // chunks only before the image data, so the finished stream is opened again: its IEND is cut
  // off, `after` is added and IEND is put back.
  const Bytes stream = pngStream(ihdrData(1, 1, 8, 2), {0, 10, 128, 250}, before);
  const Bytes end = pngChunk("IEND", {});
  return concat(
      {Bytes(stream.begin(), stream.end() - static_cast<std::ptrdiff_t>(end.size())), after, end});
}

Bytes iccpChunk(const Bytes& profile, std::uint8_t method = 0) {
  // The profile's name is "ICC", followed by its zero byte and the method. The data is deflated
  // whatever the method says, so a case with method 1 differs from a good chunk in that one byte
  // only.
  Bytes data = {'I', 'C', 'C', 0, method};
  const Bytes packed = zlibCompress(profile);
  data.insert(data.end(), packed.begin(), packed.end());
  return pngChunk("iCCP", data);
}

Bytes itxtChunk(const std::string& keyword, const std::string& text, bool compress = false,
                std::uint8_t method = 0) {
  Bytes data(keyword.begin(), keyword.end());
  // After the keyword come its zero byte, the compression flag and the method. The language tag
  // "ja" and the translated keyword "XMP" follow, each with its own zero byte. Only the text after
  // them is ever compressed.
  data.insert(data.end(), {0, static_cast<std::uint8_t>(compress ? 1 : 0), method});
  data.insert(data.end(), {'j', 'a', 0, 'X', 'M', 'P', 0});
  const Bytes body =
      compress ? zlibCompress(Bytes(text.begin(), text.end())) : Bytes(text.begin(), text.end());
  data.insert(data.end(), body.begin(), body.end());
  return pngChunk("iTXt", data);
}

// Nearly every case holds the same gAMA chunk, so the single pixel shows whether the chunk beside
// it was accepted: accepted means stored levels, refused means gamma applied.
TEST(PngMetadata, ColourSpaceChunksCountOnlyWhereTheStandardPlacesThem) {
  const Bytes gama = pngChunk("gAMA", {0, 1, 0x86, 0xA0});  // 100000
  const Bytes adobe = iccpChunk(adobeRgbProfile());
  const Bytes srgb = pngChunk("sRGB", {0});
  const Bytes plte = pngChunk("PLTE", {1, 2, 3});  // a suggested palette
  // A profile of 17 MiB: far more than any real one, and only a few
  // kilobytes compressed.
  Bytes huge = adobeRgbProfile();
  // Growing the vector appends zero bytes, which deflate to almost nothing. The size limit
  // therefore has to be applied to the inflated data, not to the chunk's length.
  huge.resize(std::size_t{17} << 20);
  const struct {
    const char* name;
    Bytes before;
    Bytes after;
    // False with gammaApplied also false is the accepted sRGB chunk: it leaves no profile behind
    // but still sets gAMA aside. In the last case a damaged iCCP uses up the one chance, and the
    // good one after it is not taken.
    bool profile;
    bool gammaApplied;
  } cases[] = {
      {"gAMA alone", gama, {}, false, true},
      {"gAMA, then iCCP", concat({gama, adobe}), {}, true, false},
      {"iCCP, then gAMA", concat({adobe, gama}), {}, true, false},
      {"gAMA, then sRGB", concat({gama, srgb}), {}, false, false},
      {"sRGB and iCCP", concat({srgb, adobe, gama}), {}, true, false},
      {"sRGB of two bytes", concat({pngChunk("sRGB", {0, 0}), gama}), {}, false, true},
      {"sRGB of an unknown intent", concat({pngChunk("sRGB", {4}), gama}), {}, false, true},
      {"iCCP after PLTE", concat({gama, plte, adobe}), {}, false, true},
      {"sRGB after PLTE", concat({gama, plte, srgb}), {}, false, true},
      {"iCCP after IDAT", gama, adobe, false, true},
      {"iCCP of compression method 1",
       concat({gama, iccpChunk(adobeRgbProfile(), 1)}),
       {},
       false,
       true},
      {"iCCP without the name's zero byte",
       concat({gama, pngChunk("iCCP", {'I', 'C', 'C'})}),
       {},
       false,
       true},
      {"iCCP of 17 MiB", concat({gama, iccpChunk(huge)}), {}, false, true},
      {"a damaged iCCP, then a good one",
       concat({gama, iccpChunk(test::randomBytes(500, 1)), adobe}),
       {},
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap bitmap = readPngData(rgbPixelStream(c.before, c.after));
    EXPECT_EQ(bitmap.iccProfile().empty(), !c.profile);
    if (c.profile) {
      EXPECT_EQ(bitmap.iccProfile(), adobeRgbProfile());
    }
    const ColourValue stored = makeColour(10, 128, 250);
    // The stored (10, 128, 250) becomes (59, 186, 253). All three channels differ, so the two
    // outcomes cannot be confused.
    const ColourValue mapped =
        makeColour(gammaOf100000(10), gammaOf100000(128), gammaOf100000(250));
    EXPECT_EQ(bitmap.pixel(0, 0), c.gammaApplied ? mapped : stored);
  }
}

TEST(PngMetadata, ExifAndXmpWhereverTheyStand) {
  const Bytes exif = test::minimalExif();
  const std::string xmp = test::smallXmp();
  // In "the first of each" the second eXIf is a well-formed little-endian block with no entries,
  // so it loses by position alone. The damaged EXIF block points its first directory at
  // 0xFFFFFFFF, far outside the data, and unlike a damaged iCCP it does not block the good one
  // after it. The damaged text has a zlib header and nothing behind it.
  const struct {
    const char* name;
    Bytes before;
    Bytes after;
    // The fields are the profile, EXIF and XMP in that order; an empty value means nothing of that
    // kind may be reported.
    ImageMetadata expected;
  } cases[] = {
      {"before the image data",
       concat({pngChunk("eXIf", exif), itxtChunk(kXmpKeyword, xmp)}),
       {},
       {{}, exif, xmp}},
      // eXIf after IDAT was allowed until the third edition of the standard.
      {"after the image data",
       {},
       concat({pngChunk("eXIf", exif), itxtChunk(kXmpKeyword, xmp)}),
       {{}, exif, xmp}},
      {"compressed XMP", itxtChunk(kXmpKeyword, xmp, true), {}, {{}, {}, xmp}},
      {"the first of each",
       concat({pngChunk("eXIf", exif), itxtChunk(kXmpKeyword, xmp),
               pngChunk("eXIf", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}),
               itxtChunk(kXmpKeyword, "<second/>")}),
       {},
       {{}, exif, xmp}},
      {"a damaged EXIF block, then a good one",
       concat(
           {pngChunk("eXIf", {'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xFF}), pngChunk("eXIf", exif)}),
       {},
       {{}, exif, {}}},
      {"text of other keywords",
       concat({itxtChunk("Title", xmp), pngChunk("tEXt", {'X', 0})}),
       {},
       {}},
      {"compression method 1", itxtChunk(kXmpKeyword, xmp, true, 1), {}, {}},
      {"damaged compressed text",
       pngChunk("iTXt",
                concat({Bytes(kXmpKeyword, kXmpKeyword + 17), {0, 1, 0, 0, 0, 0x78, 0x9C}})),
       {},
       {}},
      {"fields without their zero bytes",
       pngChunk("iTXt", concat({Bytes(kXmpKeyword, kXmpKeyword + 17), {0, 0, 0, 'j', 'a'}})),
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap bitmap = readPngData(rgbPixelStream(c.before, c.after));
    // Turns the null pointer of a picture without metadata into an empty value, so one comparison
    // serves all cases.
    EXPECT_EQ(bitmap.metadata() ? *bitmap.metadata() : ImageMetadata{}, c.expected);
    EXPECT_EQ(bitmap.pixel(0, 0), makeColour(10, 128, 250));
  }
  // The chunk keeps every field of international text.
  const Bytes compressed = rgbPixelStream(itxtChunk(kXmpKeyword, xmp, true));
  // A Bitmap passes on only the XMP text, so the chunk object is read directly to see the other
  // fields.
  PngMemoryInputStream stream(compressed);
  TPNGObject png;
  png.readFromStream(stream);
  const auto* text = png.findChunk<TChunkiTXt>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->keyword, kXmpKeyword);
  EXPECT_TRUE(text->compressed);
  EXPECT_EQ(text->languageTag, "ja");
  EXPECT_EQ(text->translatedKeyword, "XMP");
  // The text is already inflated here, although `compressed` still records how it was stored in
  // the file.
  EXPECT_EQ(text->text, xmp);
}

}  // namespace
}  // namespace pixmend
