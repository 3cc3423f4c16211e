#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "core/reduced_picture.h"
#include "metadata/written_metadata.h"

namespace pixmend {

// Image types by file extension; the values are fixed.
enum ImageType : int {
  kImageUnknown = 0,
  kImageBmp = 1,
  kImageJpeg = 2,
  kImagePng = 3,
  kImageMag = 4,
  kImageGif = 5,
  kImageWebp = 6,
  kImageTiff = 7,
  kImageHeif = 8,
  kImageAvif = 9,
};

// The settings a reader takes besides the file.
struct ReadOptions {
  // JPEG and TIFF: turn the picture upright as its orientation tag says
  // (JPEG's EXIF one, TIFF's own); off, the rows are taken as stored.
  bool autoOrient = true;
};

// What a save does with a picture's colour profile; the values are those of
// the settings page's items.
enum class SaveColour : int {
  EmbedProfile = 0,   // the file carries the profile, where its format can
  ConvertToSrgb = 1,  // the pixels become sRGB and the file carries none
};

// The settings a writer takes besides the picture.
struct WriteOptions {
  int jpegQuality = 75;  // 1 to 100; lossy WebP takes it too
  bool progressiveEncoding = false;
  bool lossless = false;  // WebP
  SaveColour colour = SaveColour::EmbedProfile;
  KeptMetadata metadata = KeptMetadata::All;
  // What pixels with alpha are laid over for a format that cannot keep alpha.
  ColourValue background = kWhite;
};

// Reads the file at path; a failure is the codec's Error.
using ImageReader = Bitmap (*)(const std::string& path, const ReadOptions& options);
// Writes bitmap to path directly, replacing any file there.
using ImageWriter = void (*)(const Bitmap& bitmap, const std::string& path,
                             const WriteOptions& options);

// Decodes the file at a reduced size that still covers least's; see
// ReducedPicture.
using ReducedImageReader = ReducedPicture (*)(const std::string& path, const ReadOptions& options,
                                              const LeastExtent& least);

// Decodes the first frame of an animation alone, as it shows; an empty
// picture for a still.
using FirstFrameReader = Bitmap (*)(const std::string& path, const ReadOptions& options);

// One file type: everything the program knows about it outside its codec.
// Load dispatch, the writers, the dialogs' filters and the command-line
// tool's format names all come from these rows, so a type is added or
// changed here and nowhere else.
struct ImageFormat {
  ImageType type;
  // How texts name the type: "JPEG", "HEIC/HEIF". The README, the manual,
  // the metainfo and the package description list the types by it.
  std::string_view label;
  // With their dots, in the order the dialogs show their patterns. The first
  // is the one a file of this type is written with: the save command forces
  // it on the name and the command-line tool knows the type by it.
  std::vector<std::string_view> extensions;
  // The MIME types files of this type go by; the desktop entry and the
  // metainfo say the program opens them.
  std::vector<std::string_view> mediaTypes;
  // The text of the type's dialog filters, before the patterns.
  std::string_view caption;
  // The extensions are found anywhere in extensionLookupText(), so a prefix
  // of one matches too (".jp"); that is how the first five types have always
  // been looked up. The types added since match their extensions whole.
  bool matchesPrefixes;
  ImageReader read;
  // nullptr for a type that is only read. A type with a writer is a filter
  // of the save dialog.
  ImageWriter write;
  // Whether a written file carries the picture's colour profile; the other
  // types are written in sRGB.
  bool holdsProfile;
  // Whether the writer takes a picture with alpha. GIF does, as its
  // transparent index: its own reduction decides which pixels stay
  // transparent. The other types get pixels with alpha laid over the
  // background.
  bool holdsAlpha;
  // Whether a written file keeps every frame of an animation; a file of the
  // other types holds one picture.
  bool holdsFrames;
  // Decodes the picture smaller than it is, for a first look while it is
  // read whole; nullptr for a type whose decoder cannot.
  ReducedImageReader readReduced;
  // Decodes an animation's first frame alone, for a first look while the
  // whole animation is read; nullptr for a type whose reader cannot.
  FirstFrameReader readFirstFrame;

  // The extension written files get: ".jpg" for JPEG.
  std::string_view writtenExtension() const { return extensions.front(); }
  // The command-line tool's name of the type: "jpg" for JPEG.
  std::string_view name() const { return writtenExtension().substr(1); }
};

// Every file type, in the order the open and save dialogs list them.
std::span<const ImageFormat> imageFormats();

// The row of type; nullptr for kImageUnknown.
const ImageFormat* imageFormatOf(ImageType type);

// Every extension of the types that match prefixes, the types in the order of
// their values: ".bmp.jpg.jpe.jpeg.png.mag.gif".
const std::string& extensionLookupText();

// The type of a lower-case extension (with its dot): the type whose extension
// starts where it first occurs in extensionLookupText(). A prefix of such an
// extension therefore matches as well (".jp", ".b", the bare "." which is
// found at the very start). Only when it does not occur there, the type that
// has exactly this extension (".webp", ".tif"). kImageUnknown when neither
// finds it, and for an empty extension.
ImageType imageTypeOfExtension(std::string_view extension);

// The open dialog's filters as "text (patterns)": every type together, each
// type with all its extensions, then every file.
std::vector<std::string> openDialogFilters();

// The save dialog's filters as "text (pattern)": each type with a writer,
// with the extension it forces.
std::vector<std::string> saveDialogFilters();

// The type of a save dialog filter index (1-based, as the dialog counts);
// nullptr outside the list.
const ImageFormat* saveFormatAt(int filterIndex);

// The type with a writer that has extension (with its dot, in any case)
// among its extensions; nullptr when none has. This exact match is the one
// rule by which a name chooses its writer: ".b" and ".jp" choose none.
const ImageFormat* saveFormatOfExtension(std::string_view extension);

// Every extension that chooses a writer, with its dot, the types in table
// order: ".png", ".jpg", ".jpe", ".jpeg", ...
std::vector<std::string_view> writableExtensions();

// Every MIME type of the types read, in table order, each once.
std::vector<std::string_view> readableMediaTypes();

}  // namespace pixmend
