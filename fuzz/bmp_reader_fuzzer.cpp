// Feeds arbitrary bytes to the BMP reader; a read either succeeds or fails
// with the program's error, and a result's pixels and conversions stay in bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bitmap.h"
#include "core/error.h"
#include "formats/bmp/bmp_reader.h"
#include "formats/bmp/bmp_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pixmend::Bitmap bitmap;
  try {
    bitmap = pixmend::readBmpData(std::span(data, size));
  } catch (const pixmend::Error&) {
    return 0;
  }
  // Touch what a reader's result is used for: conversion and writing.
  volatile std::uint32_t sink = bitmap.transparentColour();
  if (static_cast<std::int64_t>(bitmap.width()) * bitmap.height() <= (1 << 22)) {
    sink = sink + static_cast<std::uint32_t>(pixmend::bmpFileData(bitmap).size());
    bitmap.setPixelFormat(pixmend::PixelFormat::Format24Bit);
    sink = sink + bitmap.row(0)[0];
  }
  return 0;
}
