/*
 * Makes the colour profiles for the metadata tests, prepares the sample files and checks a
 * picture's metadata against them. The CMYK profile and cmykTestProfileColour share one ink
 * formula, so expected colours follow from the same rule that fills the profile's grid. Suite
 * setup writes the made profiles first and then runs the Python script on the same folder; tests
 * name the files there, and expectMetadata compares their bytes with what the Bitmap carries.
 */
#include "support/metadata_samples.h"

#include <lcms2.h>

#include <cmath>
#include <stdexcept>

#include "core/file_io.h"
#include "support/colour_support.h"

namespace pixmend::test {
namespace {

// 11 points for four inks are 14641 nodes; with three 16-bit values each the grid takes 87846
// bytes, more than the 65535 a JPEG segment's length can state.
constexpr int kGridPoints = 11;

// Light of one channel under the test profile's inks, 0 to 1 (sRGB levels).
double profileLight(double ink, double black, double power) {
  // No ink gives 1 and full ink gives 0 whatever the power. Half ink without black gives about
  // 0.57 at power 0.8, 0.5 at 1.0 and 0.42 at 1.25.
  return std::pow((1 - ink) * (1 - black), power);
}

// Little CMS calls this for each grid node, with 65535 as full ink; lab is the transform handed to
// the sampling call.
int sampleInk(const cmsUInt16Number in[], cmsUInt16Number out[], void* lab) {
  const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
  // Cyan takes away red, magenta green and yellow blue, while black darkens the three together.
  const double rgb[3] = {profileLight(c, k, 0.8), profileLight(m, k, 1.0),
                         profileLight(y, k, 1.25)};
  cmsCIELab colour;
  cmsDoTransform(static_cast<cmsHTRANSFORM>(lab), rgb, &colour, 1);
  // Writes the version 4 encoding of Lab, matching the profile version set below.
  cmsFloat2LabEncoded(out, &colour);
  // A zero here would stop the sampling.
  return TRUE;
}

void describe(cmsHPROFILE profile, const char* text) {
  cmsMLU* description = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(description, "en", "US", text);
  // The tag is stored as a copy, so the text object is freed here.
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
  cmsMLUfree(description);
}

}  // namespace

std::vector<std::uint8_t> cmykTestProfile() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab =
      cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsStage* grid = cmsStageAllocCLut16bit(nullptr, kGridPoints, 4, 3, nullptr);
  // The grid is filled during this call, so the transform has to live until it returns and isn't
  // needed afterwards.
  cmsStageSampleCLut16bit(grid, sampleInk, toLab, 0);
  cmsDeleteTransform(toLab);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  // A v4 lookup table is curves, grid, curves; the curves do nothing here.
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
  // The pipeline takes over its stages; freeing it below frees the grid too.
  cmsPipelineInsertStage(pipeline, cmsAT_END, grid);
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));

  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  // An input profile needs a table from inks to Lab and none back, so AToB0 is enough.
  cmsSetDeviceClass(profile, cmsSigInputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  describe(profile, "Pixmend test CMYK");
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
  cmsPipelineFree(pipeline);
  return takeProfileBytes(profile);
}

// Inks run from 0 to 255. Black 128 alone leaves 127/255 of the light, which gives 146, 127 and
// 107. This is the exact formula; a colour engine interpolates between the grid's nodes and can
// differ slightly.
std::vector<std::uint8_t> cmykTestProfileColour(int c, int m, int y, int k) {
  const double black = k / 255.0;
  std::vector<std::uint8_t> rgb;
  for (const auto& [ink, power] : {std::pair{c, 0.8}, {m, 1.0}, {y, 1.25}})
    rgb.push_back(
        static_cast<std::uint8_t>(std::lround(255 * profileLight(ink / 255.0, black, power))));
  return rgb;
}

std::vector<std::uint8_t> greyTestProfile() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  // Has to come before takeProfileBytes, which closes the profile.
  describe(profile, "Pixmend test grey");
  return takeProfileBytes(profile);
}

std::unique_ptr<TemporaryFolder> MetadataSamplesTest::samples_;

void MetadataSamplesTest::SetUpTestSuite() {
  samples_ = std::make_unique<TemporaryFolder>();
  writeFileBytes(samples_->file("cmyk.icc"), cmykTestProfile());
  writeFileBytes(samples_->file("grey.icc"), greyTestProfile());
  const std::string script = std::string(PIXMEND_TEST_TOOLS_DIR) + "/metadata_samples.py";
  // Error output is merged into the captured text, so the assertion below can show why the script
  // failed.
  const CommandResult result = runCommand(
      "/usr/bin/python3 " + shellQuote(script) + " " + shellQuote(samples_->path().string()) + " " +
      shellQuote(testDataPath("icc/colord/AdobeRGB1998.icc")) + " " +
      shellQuote(testDataPath("icc/colord/ProPhotoRGB.icc")) + " 2>&1");
  ASSERT_EQ(result.status, 0) << result.output;
}

void MetadataSamplesTest::TearDownTestSuite() { samples_.reset(); }

std::string MetadataSamplesTest::sample(const std::string& name) { return samples_->file(name); }

std::vector<std::uint8_t> MetadataSamplesTest::sampleBytes(const std::string& name) {
  return readFileBytes(sample(name));
}

void MetadataSamplesTest::expectMetadata(const Bitmap& picture, const Expected& row) {
  // Adds the file name to failures, since one test may check many rows.
  SCOPED_TRACE(row.file);
  const ImageMetadata none;
  // The empty block takes the place of absent metadata, so the comparisons below work for both
  // cases.
  const ImageMetadata& found = picture.metadata() ? *picture.metadata() : none;
  const std::vector<std::uint8_t> profile =
      row.profile ? sampleBytes(row.profile) : std::vector<std::uint8_t>{};
  const std::vector<std::uint8_t> exif =
      row.exif ? sampleBytes(row.exif) : std::vector<std::uint8_t>{};
  const std::vector<std::uint8_t> xmp =
      row.xmp ? sampleBytes(row.xmp) : std::vector<std::uint8_t>{};
  // Compared as a bool so that a failure prints the two sizes rather than thousands of bytes.
  EXPECT_TRUE(found.iccProfile == profile)
      << "profile of " << found.iccProfile.size() << " bytes, expected " << profile.size();
  EXPECT_TRUE(found.exif == exif) << "EXIF of " << found.exif.size() << " bytes, expected "
                                  << exif.size();
  EXPECT_EQ(found.xmp, std::string(xmp.begin(), xmp.end()));
  // A picture without any of them carries no block at all.
  if (profile.empty() && exif.empty() && xmp.empty()) {
    EXPECT_EQ(picture.metadata(), nullptr);
  }
}

}  // namespace pixmend::test
