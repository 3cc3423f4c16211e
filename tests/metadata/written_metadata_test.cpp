/*
 * Checks what exifToWrite, xmpToWrite and metadataToWrite make of a picture's metadata for a given
 * written size and KeptMetadata policy. EXIF and XMP are tested along the same lines: the result
 * is opened again to see that it is upright, has the new size, has lost its thumbnail and keeps or
 * drops the location, and input that is damaged or left with nothing must give an empty result.
 * exiftool reads the results as well, which would expose a mistake shared by the writing code and
 * the project's own reader. The last test takes the output of the first two functions as its
 * expected value, so it relies on the tests before it.
 */
#include "metadata/written_metadata.h"

#include <exempi/xmpconsts.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/file_io.h"
#include "metadata/exif_block.h"
#include "metadata/xmp_packet.h"
#include "support/camera_exif.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::CameraExif;
using test::kGpsLatitude;

// Accepts both integer forms because a written pixel size may be a SHORT or a LONG. A missing
// entry gives nullopt, which equals no number, so a comparison with one fails.
std::optional<std::uint32_t> numberOf(const ExifBlock& block, ExifIfd ifd, ExifTag tag) {
  const ExifEntry* entry = block.entry(ifd, tag);
  if (entry == nullptr) return std::nullopt;
  if (entry->format == EXIF_FORMAT_SHORT) return exif_get_short(entry->data, block.byteOrder());
  // Whatever is not a SHORT is read as four bytes, so this may only be asked for tags that hold a
  // SHORT or a LONG.
  return exif_get_long(entry->data, block.byteOrder());
}

std::string textOf(const ExifBlock& block, ExifIfd ifd, ExifTag tag) {
  const ExifEntry* entry = block.entry(ifd, tag);
  if (entry == nullptr) return "(none)";
  // The size of an ASCII entry includes its closing NUL, which is left off here; the entry must
  // hold at least that byte.
  return std::string(reinterpret_cast<const char*>(entry->data), entry->size - 1);
}

TEST(WrittenExif, IsUprightAtTheWrittenSizeWithoutThumbnailByPolicy) {
  const struct {
    KeptMetadata kept;
    bool gps;
  } cases[] = {{KeptMetadata::All, true}, {KeptMetadata::AllButLocation, false}};
  for (const ExifByteOrder order : {EXIF_BYTE_ORDER_INTEL, EXIF_BYTE_ORDER_MOTOROLA}) {
    const std::vector<std::uint8_t> camera = CameraExif(order).camera().bytes();
    {
      // The fixture is what it claims to be.
      const auto before = ExifBlock::open(camera);
      ASSERT_TRUE(before);
      // The data pointer of libexif's ExifData is the embedded thumbnail. Without one in the
      // fixture, the null check after writing would pass with nothing removed; the same goes for
      // the orientation and the latitude.
      ASSERT_NE(before->data()->data, nullptr);
      ASSERT_EQ(numberOf(*before, EXIF_IFD_0, EXIF_TAG_ORIENTATION), 6u);
      ASSERT_NE(before->entry(EXIF_IFD_GPS, kGpsLatitude), nullptr);
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "order " << order << ", policy " << int(c.kept));
      // 800 x 600 is the size of the picture being written, and it must replace whatever size the
      // camera stored.
      const std::vector<std::uint8_t> written = exifToWrite(camera, 800, 600, c.kept);
      const auto block = ExifBlock::open(written);
      ASSERT_TRUE(block);
      EXPECT_EQ(block->byteOrder(), order);
      EXPECT_EQ(numberOf(*block, EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1u);
      EXPECT_EQ(numberOf(*block, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), 800u);
      EXPECT_EQ(numberOf(*block, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 600u);
      EXPECT_EQ(block->data()->data, nullptr);
      // IFD1 describes the thumbnail, so it has to be emptied along with the image bytes; entries
      // left there would describe an image that is gone.
      EXPECT_EQ(block->data()->ifd[EXIF_IFD_1]->count, 0u);
      EXPECT_EQ(block->entry(EXIF_IFD_GPS, kGpsLatitude) != nullptr, c.gps);
      // The location is more than the latitude: when it is dropped, no entry of the GPS IFD may
      // remain.
      EXPECT_EQ(block->data()->ifd[EXIF_IFD_GPS]->count > 0, c.gps);
      EXPECT_EQ(textOf(*block, EXIF_IFD_0, EXIF_TAG_MAKE), "Fernwick");
      EXPECT_EQ(textOf(*block, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), "2024:05:01 10:20:30");
    }
    // Keeping nothing means no bytes at all, not a block without entries.
    EXPECT_TRUE(exifToWrite(camera, 800, 600, KeptMetadata::None).empty());
  }
}

// exiftool, an independent reader, sees in the written block what was kept
// and nothing of what was dropped.
TEST(WrittenExif, ExiftoolReadsWhatWasKept) {
  test::TemporaryFolder folder;
  const std::vector<std::uint8_t> camera = CameraExif(EXIF_BYTE_ORDER_MOTOROLA).camera().bytes();
  const struct {
    KeptMetadata kept;
    const char* location;
  } cases[] = {{KeptMetadata::All, "GPSLatitude: 35.675\n"},
               {KeptMetadata::AllButLocation, "GPSLatitude: -\n"}};
  // -f prints "-" for a tag the block lacks.
  const auto readWithExiftool = [&](std::span<const std::uint8_t> block) {
    const std::string path = folder.file("block.exif");
    writeFileBytes(path, block);
    return test::runCommand(
        "exiftool -S -n -f -Make -Orientation -DateTimeOriginal -ExifImageWidth "
        "-ExifImageHeight -ThumbnailImage -GPSLatitude " +
        test::shellQuote(path));
  };
  // The camera's block is read first to show that exiftool does find its 64-byte thumbnail. Only
  // then does the "-" expected later mean that the thumbnail was removed.
  const test::CommandResult original = readWithExiftool(camera);
  ASSERT_NE(original.output.find("ThumbnailImage: (Binary data 64 bytes"), std::string::npos)
      << original.output;
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kept));
    const test::CommandResult read = readWithExiftool(exifToWrite(camera, 800, 600, c.kept));
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_NE(read.output.find("Make: Fernwick\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("Orientation: 1\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("DateTimeOriginal: 2024:05:01 10:20:30\n"), std::string::npos);
    EXPECT_NE(read.output.find("ExifImageWidth: 800\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("ExifImageHeight: 600\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("ThumbnailImage: -\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find(c.location), std::string::npos) << read.output;
  }
}

TEST(WrittenExif, ThePixelSizeIsSetInTheFormThatHoldsIt) {
  // A SHORT ends at 65535, so a width of 70000 has to change the entry to a LONG. When the size
  // fits, the form already there is kept, and a size that is newly added is a LONG.
  const struct {
    const char* name;
    ExifFormat given;  // EXIF_FORMAT_UNDEFINED: the EXIF IFD has no size
    int width;
    ExifFormat written;
  } cases[] = {
      {"SHORT kept", EXIF_FORMAT_SHORT, 800, EXIF_FORMAT_SHORT},
      {"LONG kept", EXIF_FORMAT_LONG, 800, EXIF_FORMAT_LONG},
      {"SHORT too small", EXIF_FORMAT_SHORT, 70000, EXIF_FORMAT_LONG},
      {"added where missing", EXIF_FORMAT_UNDEFINED, 800, EXIF_FORMAT_LONG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CameraExif exif(EXIF_BYTE_ORDER_INTEL);
    // The date gives the block an EXIF IFD even in the case without a size. Without it that case
    // would turn into the one after the loop, where no size is added.
    exif.text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "2024:05:01 10:20:30");
    if (c.given != EXIF_FORMAT_UNDEFINED) {
      // The old size differs from the written one on both sides, so a value left unchanged is
      // noticed.
      exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, c.given, 4000);
      exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, c.given, 3000);
    }
    const auto block = ExifBlock::open(exifToWrite(exif.bytes(), c.width, 600, KeptMetadata::All));
    ASSERT_TRUE(block);
    const ExifEntry* x = block->entry(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->format, c.written);
    EXPECT_EQ(numberOf(*block, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION),
              static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(numberOf(*block, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 600u);
  }
  // A block without an EXIF IFD is not given one for the size.
  CameraExif plain(EXIF_BYTE_ORDER_MOTOROLA);
  plain.text(EXIF_IFD_0, EXIF_TAG_MAKE, "Fernwick");
  const auto block = ExifBlock::open(exifToWrite(plain.bytes(), 800, 600, KeptMetadata::All));
  ASSERT_TRUE(block);
  // libexif keeps a content object for each IFD, used or not, so a missing IFD shows as a count of
  // zero and not as a null pointer.
  EXPECT_EQ(block->data()->ifd[EXIF_IFD_EXIF]->count, 0u);
  EXPECT_EQ(block->entry(EXIF_IFD_0, EXIF_TAG_ORIENTATION), nullptr);  // not added either
}

TEST(WrittenExif, DamagedOrEmptiedBlocksAreDropped) {
  const std::vector<std::uint8_t> good = CameraExif(EXIF_BYTE_ORDER_INTEL).camera().bytes();
  std::vector<std::uint8_t> badOffset = good;
  badOffset[4] = 0xF0;  // IFD0 lies far past the end
  CameraExif onlyGps(EXIF_BYTE_ORDER_INTEL);
  // The latitude is the block's only content, so dropping the location leaves no entry, and the
  // result must be empty rather than a bare header.
  onlyGps.latitude();
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    KeptMetadata kept;
  } cases[] = {
      {"random bytes", test::randomBytes(300, 7), KeptMetadata::All},
      {"truncated", {good.begin(), good.begin() + 12}, KeptMetadata::All},
      {"IFD0 past the end", badOffset, KeptMetadata::All},
      {"nothing but the location", onlyGps.bytes(), KeptMetadata::AllButLocation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(exifToWrite(c.bytes, 10, 10, c.kept).empty());
  }
}

// A photo's XMP: orientation, size, date, title, a thumbnail, coordinates
// and the names of the place.
const char kPhotoXmp[] =
    R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about=""
    xmlns:tiff="http://ns.adobe.com/tiff/1.0/"
    xmlns:exif="http://ns.adobe.com/exif/1.0/"
    xmlns:xmp="http://ns.adobe.com/xap/1.0/"
    xmlns:xmpGImg="http://ns.adobe.com/xap/1.0/g/img/"
    xmlns:dc="http://purl.org/dc/elements/1.1/"
    xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"
    xmlns:Iptc4xmpCore="http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"
    xmlns:Iptc4xmpExt="http://iptc.org/std/Iptc4xmpExt/2008-02-29/"
    tiff:Orientation="8" tiff:Make="Fernwick"
    exif:PixelXDimension="4000" exif:PixelYDimension="3000"
    exif:DateTimeOriginal="2024-05-01T10:20:30"
    exif:GPSLatitude="35,0.5N" exif:GPSLongitude="139,45.2E" exif:GPSVersionID="2.3.0.0"
    photoshop:City="Kyoto" photoshop:Country="Japan" photoshop:Headline="Lake"
    Iptc4xmpCore:Location="North shore">
   <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Morning lake</rdf:li></rdf:Alt></dc:title>
   <xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType="Resource">
     <xmpGImg:format>JPEG</xmpGImg:format><xmpGImg:image>/9j/4AAQ</xmpGImg:image>
   </rdf:li></rdf:Alt></xmp:Thumbnails>
   <Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li rdf:parseType="Resource">
     <Iptc4xmpExt:City>Kyoto</Iptc4xmpExt:City>
   </rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>)";

// The other namespaces come from exempi's header. This one must match the declaration in the
// packet above to the letter, or LocationShown would not be found.
constexpr char kIptcExtension[] = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";

TEST(WrittenXmp, IsUprightAtTheWrittenSizeWithoutThumbnailByPolicy) {
  const struct {
    KeptMetadata kept;
    bool location;
  } cases[] = {{KeptMetadata::All, true}, {KeptMetadata::AllButLocation, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kept));
    const std::optional<XmpPacket> xmp = XmpPacket::parse(xmpToWrite(kPhotoXmp, 800, 600, c.kept));
    ASSERT_TRUE(xmp);
    // XMP stores its values as text, so numbers are compared as strings. The packet came with
    // orientation 8 and 4000 x 3000.
    EXPECT_EQ(xmp->value(NS_TIFF, "Orientation"), "1");
    EXPECT_EQ(xmp->value(NS_EXIF, "PixelXDimension"), "800");
    EXPECT_EQ(xmp->value(NS_EXIF, "PixelYDimension"), "600");
    EXPECT_FALSE(xmp->has(NS_XAP, "Thumbnails"));
    // The rest stays.
    EXPECT_EQ(xmp->value(NS_TIFF, "Make"), "Fernwick");
    EXPECT_EQ(xmp->value(NS_EXIF, "DateTimeOriginal"), "2024-05-01T10:20:30");
    // Headline lies in the same namespace as City and Country, so its staying shows that the
    // location is removed property by property and not by namespace.
    EXPECT_EQ(xmp->value(NS_PHOTOSHOP, "Headline"), "Lake");
    EXPECT_TRUE(xmp->has(NS_DC, "title"));
    // The location goes as a whole or stays as a whole.
    for (const char* name : {"GPSLatitude", "GPSLongitude", "GPSVersionID"}) {
      // GPSVersionID names no place, but it belongs to the coordinates and goes with them.
      EXPECT_EQ(xmp->has(NS_EXIF, name), c.location) << name;
    }
    // Names give a place away as coordinates do, so city, country, the location within the city
    // and the structured LocationShown follow the same policy.
    EXPECT_EQ(xmp->has(NS_PHOTOSHOP, "City"), c.location);
    EXPECT_EQ(xmp->has(NS_PHOTOSHOP, "Country"), c.location);
    EXPECT_EQ(xmp->has(NS_IPTC4XMP, "Location"), c.location);
    EXPECT_EQ(xmp->has(kIptcExtension, "LocationShown"), c.location);
  }
  EXPECT_EQ(xmpToWrite(kPhotoXmp, 800, 600, KeptMetadata::None), "");
}

// exiftool reads the written packets as they are meant.
TEST(WrittenXmp, ExiftoolReadsWhatWasKept) {
  test::TemporaryFolder folder;
  // The packet's 35,0.5N means 35 degrees and half a minute; 0.5 / 60 = 0.008333, which gives the
  // decimal value expected here.
  const struct {
    KeptMetadata kept;
    const char* location;
  } cases[] = {
      {KeptMetadata::All, "GPSLatitude: 35.0083333333333\nCity: Kyoto\n"},
      {KeptMetadata::AllButLocation, "GPSLatitude: -\nCity: -\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kept));
    const std::string path = folder.file("packet.xmp");
    const std::string packet = xmpToWrite(kPhotoXmp, 800, 600, c.kept);
    writeFileBytes(path,
                   std::span(reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size()));
    const test::CommandResult read = test::runCommand(
        "exiftool -S -n -f -Title -Orientation -ExifImageWidth -ExifImageHeight "
        "-ThumbnailImage -GPSLatitude -City " +
        test::shellQuote(path));
    ASSERT_EQ(read.status, 0) << read.output;
    // The whole output is compared, so the lines must stand in the order in which the command
    // names the tags, and no warning may appear among them.
    EXPECT_EQ(read.output, std::string("Title: Morning lake\nOrientation: 1\nExifImageWidth: 800\n"
                                       "ExifImageHeight: 600\nThumbnailImage: -\n") +
                               c.location);
  }
}

TEST(WrittenXmp, APacketWithNothingToChangeIsWrittenAsItCame) {
  // The orientation is 1 already, the width is 800, and there is neither a thumbnail nor a
  // location, so neither policy finds anything to alter.
  const std::string packet =
      R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
      R"(<rdf:Description rdf:about="" xmlns:tiff="http://ns.adobe.com/tiff/1.0/")"
      R"( xmlns:exif="http://ns.adobe.com/exif/1.0/" tiff:Orientation="1")"
      R"( exif:PixelXDimension="800" tiff:Make="Fernwick"/></rdf:RDF></x:xmpmeta>)";
  // The result must equal the input byte for byte, which rules out parsing the packet and writing
  // it out again in another layout. The absent height does not count as a change.
  EXPECT_EQ(xmpToWrite(packet, 800, 600, KeptMetadata::All), packet);
  EXPECT_EQ(xmpToWrite(packet, 800, 600, KeptMetadata::AllButLocation), packet);
  // Its width changed: written anew.
  const std::optional<XmpPacket> resized =
      XmpPacket::parse(xmpToWrite(packet, 640, 480, KeptMetadata::All));
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->value(NS_EXIF, "PixelXDimension"), "640");
  EXPECT_FALSE(resized->has(NS_EXIF, "PixelYDimension"));  // not given, not added
}

TEST(WrittenXmp, DamagedOrEmptiedPacketsAreDroppedSilently) {
  // Half of this packet ends before its elements are closed, so it is no longer well-formed XML.
  const std::string photo = kPhotoXmp;
  // Its single property is a coordinate, so once the location is dropped no property is left to
  // write.
  const std::string onlyLocation =
      R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
      R"(<rdf:Description rdf:about="" xmlns:exif="http://ns.adobe.com/exif/1.0/")"
      R"( exif:GPSLatitude="35,0.5N"/></rdf:RDF></x:xmpmeta>)";
  const struct {
    const char* name;
    std::string packet;
    KeptMetadata kept;
  } cases[] = {
      {"cut short", photo.substr(0, photo.size() / 2), KeptMetadata::All},
      {"not XML", "Morning lake, Kyoto", KeptMetadata::All},
      {"binary", std::string(200, '\xFF'), KeptMetadata::All},
      {"no properties", R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"/>)", KeptMetadata::All},
      {"nothing but the location", onlyLocation, KeptMetadata::AllButLocation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The capture has to end with GetCapturedStderr before the next case begins, as googletest
    // allows one capture of stderr at a time. Nothing may be printed, since a damaged packet is
    // dropped without a message.
    testing::internal::CaptureStderr();
    const std::string written = xmpToWrite(c.packet, 10, 10, c.kept);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(written, "");
  }
}

TEST(WrittenMetadata, TheProfileStaysWhateverThePolicy) {
  // Four bytes that form no real colour profile: they come through only if the profile is passed
  // on without being parsed.
  const std::vector<std::uint8_t> profile{1, 2, 3, 4};
  const std::vector<std::uint8_t> exif = CameraExif(EXIF_BYTE_ORDER_INTEL).camera().bytes();

  const SharedMetadata profileOnly = shareMetadata({profile, {}, {}});
  for (const KeptMetadata kept :
       {KeptMetadata::All, KeptMetadata::AllButLocation, KeptMetadata::None}) {
    SCOPED_TRACE(int(kept));
    // Nothing to edit: the same block.
    EXPECT_EQ(metadataToWrite(profileOnly, 8, 8, kept), profileOnly);
    // The sides differ, 8 by 6, so swapping width and height would show in the comparisons below.
    const SharedMetadata written =
        metadataToWrite(shareMetadata({profile, exif, kPhotoXmp}), 8, 6, kept);
    // With KeptMetadata::None both EXIF and XMP come out empty, yet the profile alone is enough
    // for a result that is not null.
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->iccProfile, profile);
    EXPECT_EQ(written->exif, exifToWrite(exif, 8, 6, kept));
    EXPECT_EQ(written->xmp, xmpToWrite(kPhotoXmp, 8, 6, kept));
  }
  // No metadata in gives none out.
  EXPECT_EQ(metadataToWrite(nullptr, 8, 8, KeptMetadata::All), nullptr);
  // There is no profile here and the policy drops the rest, so nothing remains and the result is
  // null instead of an empty block.
  EXPECT_EQ(metadataToWrite(shareMetadata({{}, exif, kPhotoXmp}), 8, 8, KeptMetadata::None),
            nullptr);
}

}  // namespace
}  // namespace pixmend
