/*
 * Checks which metadata and colour profile a picture has after it is read from HEIC or AVIF.
 * Sample files cover profiles, EXIF and XMP; files encoded in memory with chosen nclx code points
 * cover the way from the box through the reader to a profile; descriptions filled in by hand go
 * straight to the conversion, for values that the encoded files do not have. Profiles are compared
 * by the colours they give to the same levels and not by their bytes, so a different layout of an
 * equal profile passes.
 */
#include "formats/heif/heif_metadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour/colour_profile.h"
#include "formats/heif/heif_reader.h"
#include "support/colour_support.h"
#include "support/metadata_samples.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// Adds nothing to its base; the name of its own gives these tests a suite of their own, since
// TEST_F takes the suite name from the fixture.
class HeifMetadataTest : public test::MetadataSamplesTest {};

// libheif reports failure by return value. Throwing instead ends the test at the first failed
// call, and the owners already set up in the caller free their objects on the way out. The
// exception keeps its own copy of the message.
void check(const heif_error& error) {
  if (error.code != heif_error_Ok) throw std::runtime_error(error.message);
}

// A HEIC or AVIF file of a picture whose colours an nclx box describes by
// these code points. heif-enc 1.15 takes such code points on its command
// line but writes no nclx box with them, so the files are made here through
// libheif's encoding interface.
std::vector<std::uint8_t> encodeWithDescription(const Bitmap& picture,
                                                heif_compression_format format, int primaries,
                                                int transfer) {
  // The C interface hands out raw pointers, so each object goes to an owner with libheif's own
  // free function as soon as its creation has succeeded.
  const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                            &heif_context_free);
  heif_image* raw = nullptr;
  check(heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &raw));
  const std::unique_ptr<heif_image, decltype(&heif_image_release)> image(raw, &heif_image_release);
  check(heif_image_add_plane(image.get(), heif_channel_interleaved, picture.width(),
                             picture.height(), 8));
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  const std::vector<std::uint8_t> rgb = test::rgbPixels(picture);
  // Copied row by row because libheif may pad its rows: a picture 40 wide has 120 bytes of pixels
  // per row, while stride can be larger.
  for (int y = 0; y < picture.height(); ++y)
    std::copy_n(rgb.data() + static_cast<std::size_t>(y) * picture.width() * 3, picture.width() * 3,
                plane + static_cast<std::ptrdiff_t>(y) * stride);
  const std::unique_ptr<heif_color_profile_nclx, decltype(&heif_nclx_color_profile_free)> nclx(
      heif_nclx_color_profile_alloc(), &heif_nclx_color_profile_free);
  check(heif_nclx_color_profile_set_color_primaries(nclx.get(),
                                                    static_cast<std::uint16_t>(primaries)));
  check(heif_nclx_color_profile_set_transfer_characteristics(nclx.get(),
                                                             static_cast<std::uint16_t>(transfer)));
  // The matrix is the same for every file, so the cases differ only in format, primaries and
  // curve.
  check(heif_nclx_color_profile_set_matrix_coefficients(nclx.get(), 6));
  check(heif_image_set_nclx_color_profile(image.get(), nclx.get()));
  heif_encoder* rawEncoder = nullptr;
  check(heif_context_get_encoder_for_format(context.get(), format, &rawEncoder));
  const std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(
      rawEncoder, &heif_encoder_release);
  // Lossy coding does no harm here: the test that reads these files looks at size and metadata,
  // not at pixel values.
  check(heif_encoder_set_lossy_quality(encoder.get(), 90));
  const std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options(
      heif_encoding_options_alloc(), &heif_encoding_options_free);
  // The options hold a bare pointer to the description, so nclx has to live until the encoding
  // call is done.
  options->output_nclx_profile = nclx.get();
  // With this workaround on, libheif can leave out the nclx box, and the box is what these files
  // are made for.
  options->macOS_compatibility_workaround_no_nclx_profile = 0;
  check(
      heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), nullptr));
  std::vector<std::uint8_t> file;
  heif_writer writer{};
  writer.writer_api_version = 1;
  // A lambda without captures converts to the C function pointer that libheif wants, so the target
  // vector comes in through the last argument, which is the &file given to heif_context_write.
  // Data is appended, so it may arrive in more than one call.
  writer.write = [](heif_context*, const void* data, size_t size, void* out) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(out);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
  };
  check(heif_context_write(context.get(), &writer, &file));
  return file;
}

// The colour difference between what two profiles make of the same levels,
// over a chart of colours.
double differenceInMeaning(const std::vector<std::uint8_t>& profile,
                           const std::vector<std::uint8_t>& other) {
  // Both sides get the same levels, so the whole difference comes from the profiles. An empty
  // profile stands for sRGB.
  const std::vector<std::uint8_t> levels = test::rgbPixels(test::makeColourChart(48, 32));
  return test::meanDeltaE(levels, profile, levels, other);
}

// heif-enc carried a JPEG's profile, EXIF and XMP into HEIC and AVIF files
// (the Exif item behind its offset word); its default colour description,
// sRGB's (or an unspecified one, in AVIF), leaves the picture untagged as
// before.
TEST_F(HeifMetadataTest, ReaderKeepsWhatTheFileCarries) {
  // A null name marks a part the picture should lack. In the junk rows only the damaged part is
  // expected to go: the title stays beside a junk profile, and the profile beside junk EXIF.
  const Expected table[] = {
      {"tagged.heic", "adobe.icc", "camera.exif", "title.xmp"},
      {"tagged.avif", "adobe.icc", "camera.exif", "title.xmp"},
      {"junk_profile.heic", nullptr, nullptr, "title.xmp"},
      {"junk_exif.heic", "adobe.icc", nullptr, nullptr},
      {"plain.heic", nullptr, nullptr, nullptr},
      {"plain.avif", nullptr, nullptr, nullptr},
  };
  for (const Expected& row : table) {
    const Bitmap picture = readHeifFile(sample(row.file));
    EXPECT_EQ(picture.width(), 40) << row.file;
    EXPECT_EQ(picture.height(), 30) << row.file;
    expectMetadata(picture, row);
  }
}

// Files whose colours an nclx box describes: a profile of those primaries
// and that curve, or none for sRGB's, for curves that are not a power law and
// for unspecified ones.
TEST_F(HeifMetadataTest, ColourDescriptionsBecomeProfiles) {
  const TransferCurve srgbCurve{TransferCurve::Kind::Srgb};
  const TransferCurve bt709Curve{TransferCurve::Kind::Bt709};
  // An empty meaning expects a picture with no metadata at all. Curve 13 appears on both sides:
  // with P3 primaries it needs a profile, with primaries 1 it is plain sRGB and needs none. Codes
  // 1 and 14 are expected to give the same curve.
  const struct {
    const char* label;
    heif_compression_format format;
    int primaries, transfer;
    std::optional<std::pair<Primaries, TransferCurve>> meaning;
  } table[] = {
      {"P3, HEVC", heif_compression_HEVC, 12, 13, std::pair{kDisplayP3Primaries, srgbCurve}},
      {"P3, AV1", heif_compression_AV1, 12, 13, std::pair{kDisplayP3Primaries, srgbCurve}},
      {"BT.709", heif_compression_AV1, 1, 1, std::pair{kBt709Primaries, bt709Curve}},
      {"BT.2020", heif_compression_HEVC, 9, 14, std::pair{kBt2020Primaries, bt709Curve}},
      {"linear", heif_compression_HEVC, 1, 8,
       std::pair{kBt709Primaries, TransferCurve{TransferCurve::Kind::Gamma, 1.0}}},
      {"gamma 2.2", heif_compression_HEVC, 1, 4,
       std::pair{kBt709Primaries, TransferCurve{TransferCurve::Kind::Gamma, 2.2}}},
      {"sRGB", heif_compression_HEVC, 1, 13, std::nullopt},
      {"PQ", heif_compression_HEVC, 9, 16, std::nullopt},
      {"unspecified", heif_compression_AV1, 2, 2, std::nullopt},
  };
  const Bitmap chart = test::makeColourChart(40, 30);
  for (const auto& row : table) {
    SCOPED_TRACE(row.label);
    const Bitmap picture =
        readHeifData(encodeWithDescription(chart, row.format, row.primaries, row.transfer));
    EXPECT_EQ(picture.width(), 40);
    if (!row.meaning) {
      EXPECT_EQ(picture.metadata(), nullptr);
      continue;
    }
    // Stops the test here, since an empty profile would be taken for sRGB in the comparisons
    // below.
    ASSERT_FALSE(picture.iccProfile().empty());
    const auto& [primaries, curve] = *row.meaning;
    EXPECT_LT(differenceInMeaning(picture.iccProfile(), makeRgbProfile(primaries, curve, "")),
              0.05);
    // Not sRGB in disguise: the profile changes what the levels mean.
    EXPECT_GT(differenceInMeaning(picture.iccProfile(), {}), 0.5);
  }
}

// Fills in a description without any file or encoder. The codes and the coordinates are set
// independently, so a case can pair a code with points that are not its own, or with points no
// display could have. Fields not named here stay zero.
heif_color_profile_nclx description(heif_color_primaries primaries,
                                    heif_transfer_characteristics transfer,
                                    const Primaries& points) {
  heif_color_profile_nclx nclx{};
  nclx.color_primaries = primaries;
  nclx.transfer_characteristics = transfer;
  nclx.color_primary_red_x = static_cast<float>(points.red.x);
  nclx.color_primary_red_y = static_cast<float>(points.red.y);
  nclx.color_primary_green_x = static_cast<float>(points.green.x);
  nclx.color_primary_green_y = static_cast<float>(points.green.y);
  nclx.color_primary_blue_x = static_cast<float>(points.blue.x);
  nclx.color_primary_blue_y = static_cast<float>(points.blue.y);
  nclx.color_primary_white_x = static_cast<float>(points.white.x);
  nclx.color_primary_white_y = static_cast<float>(points.white.y);
  return nclx;
}

// The code points no file above has: the other curves of the table, and
// descriptions that cannot make a profile.
TEST(HeifColourDescription, CodePointsAndImpossibleValues) {
  // Red and blue have y = 0 here. Turning a chromaticity into XYZ divides by y, so such a point
  // has no finite result.
  const Primaries xyz{{1, 0}, {0, 1}, {0, 0}, {1.0 / 3, 1.0 / 3}};
  // Only blue's y is out of line; the other points are those of sRGB, and the case uses known
  // codes, so nothing else can be the reason for a refusal.
  const Primaries blueOnTheEdge{{0.64, 0.33}, {0.3, 0.6}, {0.15, 0.0}, {0.3127, 0.329}};
  // The two unknown codes come with usable coordinates, and with a known code for the other half
  // of the description, so each shows that one unknown code is enough to get no profile.
  const struct {
    const char* label;
    heif_color_profile_nclx nclx;
    std::optional<TransferCurve> curve;  // of a profile with the given primaries
  } table[] = {
      {"BT.601 curve",
       description(heif_color_primaries_ITU_R_BT_601_6, heif_transfer_characteristic_ITU_R_BT_601_6,
                   kBt709Primaries),
       TransferCurve{TransferCurve::Kind::Bt709}},
      {"BT.2020 12-bit curve",
       description(heif_color_primaries_ITU_R_BT_2020_2_and_2100_0,
                   heif_transfer_characteristic_ITU_R_BT_2020_2_12bit, kBt2020Primaries),
       TransferCurve{TransferCurve::Kind::Bt709}},
      {"gamma 2.8",
       description(heif_color_primaries_ITU_R_BT_470_6_System_B_G,
                   heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G, kBt709Primaries),
       TransferCurve{TransferCurve::Kind::Gamma, 2.8}},
      {"HLG",
       description(heif_color_primaries_ITU_R_BT_2020_2_and_2100_0,
                   heif_transfer_characteristic_ITU_R_BT_2100_0_HLG, kBt2020Primaries),
       std::nullopt},
      {"unknown curve code",
       description(heif_color_primaries_ITU_R_BT_709_5,
                   static_cast<heif_transfer_characteristics>(19), kBt709Primaries),
       std::nullopt},
      {"unknown primaries code",
       description(static_cast<heif_color_primaries>(3), heif_transfer_characteristic_linear,
                   kBt709Primaries),
       std::nullopt},
      {"XYZ primaries",
       description(heif_color_primaries_SMPTE_ST_428_1, heif_transfer_characteristic_linear, xyz),
       std::nullopt},
      {"blue at y = 0",
       description(heif_color_primaries_ITU_R_BT_709_5, heif_transfer_characteristic_linear,
                   blueOnTheEdge),
       std::nullopt},
      {"sRGB",
       description(heif_color_primaries_ITU_R_BT_709_5, heif_transfer_characteristic_IEC_61966_2_1,
                   kBt709Primaries),
       std::nullopt},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.label);
    const std::optional<std::vector<std::uint8_t>> profile = profileOfColourDescription(row.nclx);
    // Must stop the test on a mismatch: the comparison below dereferences row.curve, which is
    // certain to be set only if it is set whenever profile is.
    ASSERT_EQ(profile.has_value(), row.curve.has_value());
    if (!profile) continue;
    // Read back from the description and not from the table's constants, so both profiles start
    // from the same values, already rounded to float. The expected profile thus follows the
    // coordinates and not the primaries code: the BT.601 case carries that code but the BT.709
    // points, and has to match the latter.
    const Primaries points{{row.nclx.color_primary_red_x, row.nclx.color_primary_red_y},
                           {row.nclx.color_primary_green_x, row.nclx.color_primary_green_y},
                           {row.nclx.color_primary_blue_x, row.nclx.color_primary_blue_y},
                           {row.nclx.color_primary_white_x, row.nclx.color_primary_white_y}};
    EXPECT_LT(differenceInMeaning(*profile, makeRgbProfile(points, *row.curve, "")), 0.05);
  }
}

}  // namespace
}  // namespace pixmend
