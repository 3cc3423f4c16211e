#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/test_support.h"

namespace pixmend::test {

// A suite whose tests read the samples of tools/format_samples.py (WebP,
// TIFF, EXIF-oriented JPEG), written once for the suite into a temporary
// folder.
class FormatSamplesTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // The path of a sample, or of another file in the samples' folder.
  static std::string sample(const std::string& name);

 private:
  static std::unique_ptr<TemporaryFolder> samples_;
};

}  // namespace pixmend::test
