/*
 * Carries the ICC profile, EXIF and XMP between PNG chunks and ImageMetadata. When reading, the
 * chunks check their payload as it arrives, and metadataOf later gathers what proved usable. When
 * writing, appendMetadataChunks adds chunks with finished payloads to the end of the list, so it
 * has to run after IHDR is added and before PLTE and IDAT.
 */
#include "formats/png/png_metadata.h"

#include <memory>
#include <optional>
#include <vector>

#include "colour/colour_profile.h"
#include "formats/png/png_chunk.h"
#include "formats/png/png_zlib.h"
#include "metadata/exif_block.h"

namespace pixmend {

namespace {

// Far beyond any real profile; a profile that would inflate beyond it is
// taken as damaged rather than allowed to exhaust memory.
constexpr std::size_t kMaxProfileBytes = std::size_t{16} << 20;
constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";
// The PNG limit for a keyword in bytes, not counting the zero that ends it.
constexpr std::size_t kMaxKeywordLength = 79;

bool isGreyColourType(int colourType) { return colourType == 0 || colourType == 4; }

// Colour space chunks describe the pixels only before the palette and the
// image data, where the standard places them.
bool beforePaletteAndImageData(const TPNGObject& png) {
  // Works during reading because the list then holds only the chunks met so far.
  return png.findChunk<TChunkPLTE>() == nullptr && png.findChunk<TChunkIDAT>() == nullptr;
}

// Adds no closing zero; the callers append it.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

// Returns true even for a profile it rejects, so bad colour data does not stop the image from
// loading.
bool TChunkiCCP::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  TPNGObject& png = owner();
  const TChunkIHDR* header = png.header();
  // Of several iCCP chunks, only the one findChunk returns may set the profile.
  if (header == nullptr || png.findChunk<TChunkiCCP>() != this || !beforePaletteAndImageData(png))
    return true;
  const std::span<const std::uint8_t> p = payload();
  std::size_t at = 0;
  // On success `at` is past the name's zero: with the name "abc" it is 4, the method byte, and the
  // compressed data starts at 5.
  std::optional<std::string> name = readZeroTerminated(p, at);
  // Deflate (method 0) is the only compression method there is.
  if (!name || at >= p.size() || p[at] != 0) return true;
  std::optional<std::vector<std::uint8_t>> inflated =
      inflateChunkData(p.subspan(at + 1), kMaxProfileBytes);
  if (!inflated) return true;
  const SharedProfile opened = ColourProfile::fromIcc(*inflated);
  // The profile must fit the pixels: grey for colour types 0 and 4, RGB for the others, palette
  // images included.
  const ProfileSpace wanted =
      isGreyColourType(header->colourType) ? ProfileSpace::Grey : ProfileSpace::Rgb;
  if (opened == nullptr || opened->space() != wanted) return true;
  // Both fields are set only after every check, so a rejected chunk leaves them untouched.
  profileName = std::move(*name);
  profile = std::move(*inflated);
  png.followColourSpaceChunk();
  return true;
}

bool TChunksRGB::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  const auto& p = payload();
  // The size test comes first, so p[0] is not read from an empty payload.
  if (p.size() != 1 || p[0] > 3 || !beforePaletteAndImageData(owner())) return true;
  renderingIntent = p[0];
  owner().followColourSpaceChunk();
  return true;
}

bool TChunkeXIf::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  // The payload stays in the chunk either way; metadataOf passes over it when this is false.
  usable = ExifBlock::open(payload()).has_value();
  return true;
}

// The first usable chunk of each kind in list order wins, since a filled field is not overwritten.
ImageMetadata metadataOf(const TPNGObject& png) {
  ImageMetadata metadata;
  for (const auto& chunk : png.chunkList()) {
    if (const auto* iccp = dynamic_cast<const TChunkiCCP*>(chunk.get())) {
      if (metadata.iccProfile.empty()) metadata.iccProfile = iccp->profile;
    } else if (const auto* exif = dynamic_cast<const TChunkeXIf*>(chunk.get())) {
      if (metadata.exif.empty() && exif->usable) metadata.exif = exif->payload();
    } else if (const auto* text = dynamic_cast<const TChunkiTXt*>(chunk.get())) {
      if (metadata.xmp.empty() && text->keyword == kXmpKeyword) metadata.xmp = text->text;
    }
  }
  return metadata;
}

// Turns a UTF-8 description into a valid PNG keyword: printable Latin-1, no leading, trailing or
// doubled spaces, 1 to 79 bytes.
std::string profileNameFor(std::string_view description) {
  std::string name;
  for (std::size_t i = 0; i < description.size();) {
    const auto lead = static_cast<unsigned char>(description[i]);
    const auto continues = [&](std::size_t at) {
      return at < description.size() &&
             (static_cast<unsigned char>(description[at]) & 0xC0) == 0x80;
    };
    unsigned character = lead;
    std::size_t length = 1;
    if (lead >= 0x80) {
      // Two bytes reach Latin-1; longer sequences, and stray bytes, do not.
      if ((lead & 0xE0) == 0xC0 && continues(i + 1)) {
        // For bytes C3 A9 this gives 3 << 6 | 0x29 = 0xE9, the Latin-1 e with acute accent. Leads
        // from C4 up give 0x100 or more, which fails the printable test below.
        character = (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(description[i + 1]) & 0x3Fu);
        length = 2;
      } else {
        while (continues(i + length)) ++length;
        // Just outside the printable ranges, so the whole sequence becomes a single gap.
        character = 0x100;
      }
    }
    i += length;
    // The space itself and the no-break space (0xA0) are left out, so they are handled as gaps
    // too.
    const bool printable =
        (character >= 0x21 && character <= 0x7E) || (character >= 0xA1 && character <= 0xFF);
    if (printable) {
      name += static_cast<char>(character);
    } else if (!name.empty() && name.back() != ' ') {
      // Gaps at the start vanish and runs shrink to one space.
      name += ' ';
    }
  }
  // Cut before trimming, because the cut can leave a space at the end. Each character is one byte
  // by now, so none is split.
  if (name.size() > kMaxKeywordLength) name.resize(kMaxKeywordLength);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // A keyword may not be empty, so this also covers a profile that does not open.
  return name.empty() ? "ICC profile" : name;
}

void appendMetadataChunks(TPNGObject& png, const ImageMetadata& metadata) {
  TPNGList& list = png.chunkList();
  if (!metadata.iccProfile.empty()) {
    auto iccp = std::make_unique<TChunkiCCP>(png);
    const SharedProfile opened = ColourProfile::fromIcc(metadata.iccProfile);
    // The name is only a label: the profile is embedded even when it could not be opened.
    iccp->profileName = profileNameFor(opened != nullptr ? opened->description() : "");
    iccp->profile = metadata.iccProfile;
    std::vector<std::uint8_t> data = bytesOf(iccp->profileName);
    data.insert(data.end(), {0, 0});  // the name's end, compression method 0
    const std::vector<std::uint8_t> compressed = deflateChunkData(iccp->profile);
    data.insert(data.end(), compressed.begin(), compressed.end());
    iccp->setPayload(std::move(data));
    list.push_back(std::move(iccp));
  }
  if (!metadata.exif.empty()) {
    auto exif = std::make_unique<TChunkeXIf>(png);
    exif->setPayload(metadata.exif);
    list.push_back(std::move(exif));
  }
  if (!metadata.xmp.empty()) {
    auto xmp = std::make_unique<TChunkiTXt>(png);
    xmp->keyword = kXmpKeyword;
    xmp->text = metadata.xmp;
    // Keyword, not compressed, method 0, no language tag, no translated
    // keyword, then the packet as it stands.
    std::vector<std::uint8_t> data = bytesOf(xmp->keyword);
    // In order: the keyword's end, the compression flag, the method, and the ends of the two empty
    // strings.
    data.insert(data.end(), {0, 0, 0, 0, 0});
    data.insert(data.end(), xmp->text.begin(), xmp->text.end());
    xmp->setPayload(std::move(data));
    list.push_back(std::move(xmp));
  }
}

}  // namespace pixmend
