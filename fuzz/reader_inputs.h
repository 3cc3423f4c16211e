#pragma once

// What each fuzz target does with one input, shared by the libFuzzer targets,
// their replay programs and the test that replays every input a fuzzer has
// flagged (tests/data/fuzz/<reader>/).
//
// Each function feeds the bytes to one reader and uses its result the way the
// program would (conversion, writing, reading back). A refusal is the reader's
// pixmend::Error, which leaves the function; a result that breaks a promise
// (written and read again, the pixels differ) aborts, as a crash would.

#include <cstddef>
#include <cstdint>
#include <span>

namespace pixmend::fuzz {

using Input = std::span<const std::uint8_t>;

void feedBmpReader(Input data);
void feedPngReader(Input data);
// The last byte chooses quantized output (bit 0) and turning the picture as
// its EXIF orientation says (bit 1), so one corpus covers every decoding
// path; the bytes before it are the stream.
void feedJpegReader(Input data);
void feedGifReader(Input data);
void feedMagReader(Input data);
// A picture that reads is written again losslessly and read back, which
// must give the same pixels.
void feedWebpReader(Input data);
void feedTiffReader(Input data);
void feedHeifReader(Input data);
// The bytes are an EXIF block as a JPEG file's APP1 segment holds it.
void feedExifOrientation(Input data);
// The bytes are an ICC profile, as a file embeds it. A profile that opens
// carries a small photo and a palette picture to sRGB, and an sRGB picture
// into an RGB profile, as a screen's profile takes it.
void feedIccProfile(Input data);

// A libFuzzer entry point's body: feeds the input and takes the reader's
// Error as the expected refusal.
int runFuzzInput(void (*feed)(Input), const std::uint8_t* data, std::size_t size);

}  // namespace pixmend::fuzz
