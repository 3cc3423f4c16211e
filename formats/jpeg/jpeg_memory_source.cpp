#include "formats/jpeg/jpeg_memory_source.h"

#include <jerror.h>

namespace pixmend {

namespace {

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

}  // namespace

JpegMemorySource::JpegMemorySource(std::span<const std::uint8_t> data) : data_(data) {
  manager_.init_source = initSource;
  manager_.fill_input_buffer = fillInputBuffer;
  manager_.skip_input_data = skipInputData;
  manager_.resync_to_restart = jpeg_resync_to_restart;
  manager_.term_source = termSource;
}

void JpegMemorySource::attach(j_decompress_ptr info) {
  manager_.next_input_byte = data_.data();
  manager_.bytes_in_buffer = data_.size();
  info->src = &manager_;
}

void JpegMemorySource::initSource(j_decompress_ptr) {}

// Called only when the block is used up: what follows is a fake end of image.
boolean JpegMemorySource::fillInputBuffer(j_decompress_ptr info) {
  WARNMS(info, JWRN_JPEG_EOF);
  info->src->next_input_byte = kEndOfImage;
  info->src->bytes_in_buffer = sizeof kEndOfImage;
  return TRUE;
}

void JpegMemorySource::skipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  // A skip past the end leaves nothing; the next fill supplies the end marker.
  if (static_cast<unsigned long>(count) >= source->bytes_in_buffer) {
    source->next_input_byte += source->bytes_in_buffer;
    source->bytes_in_buffer = 0;
    return;
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void JpegMemorySource::termSource(j_decompress_ptr) {}

}  // namespace pixmend
