#pragma once

#include <QRect>

#include "core/bitmap.h"

class QPrinter;

namespace pixmend {

// Where an image of imageWidth x imageHeight goes on a page of pageWidth x
// pageHeight device pixels: scaled up or down as far as the page allows with
// its proportions kept, at the top-left corner.
QRect printTarget(int pageWidth, int pageHeight, int imageWidth, int imageHeight);

// Prints image on one page of printer at printTarget of the printable area,
// each pixel drawn as a block of one colour (scaled pixels are picked, never
// blended), in sRGB colours, pixels with alpha laid over white. Indexed
// images print with their palette's colours. An Error when the printer cannot start the document.
void printImage(QPrinter& printer, const Bitmap& image);

// The message when the printer does not start a document.
inline constexpr const char* kCannotStartPrintingMessage = "印刷を開始できません";

}  // namespace pixmend
