/*
 * Writes the sample files into a temporary folder before the suite's first test and deletes the
 * folder after its last.
 */
#include "support/format_samples.h"

namespace pixmend::test {

std::unique_ptr<TemporaryFolder> FormatSamplesTest::samples_;

void FormatSamplesTest::SetUpTestSuite() {
  samples_ = std::make_unique<TemporaryFolder>();
  ASSERT_TRUE(writeFormatSamples(samples_->path()));
}

void FormatSamplesTest::TearDownTestSuite() { samples_.reset(); }

std::string FormatSamplesTest::sample(const std::string& name) { return samples_->file(name); }

}  // namespace pixmend::test
