/*
 * Collects libjpeg's compressed output in one vector that libjpeg writes into directly. Once
 * attached, libjpeg calls back to start the block, to enlarge it whenever it fills, and to cut off
 * the unused tail at the end. Until that cut, the vector's size is the room handed out, not the
 * bytes written.
 */
#include "formats/jpeg/jpeg_memory_destination.h"

#include <jerror.h>

#include <new>
#include <stdexcept>

namespace pixmend {

namespace {

constexpr std::size_t kInitialSize = 64 * 1024;

}  // namespace

JpegMemoryDestination::JpegMemoryDestination() {
  manager_.base.init_destination = initDestination;
  manager_.base.empty_output_buffer = emptyOutputBuffer;
  manager_.base.term_destination = termDestination;
  manager_.owner = this;
}

void JpegMemoryDestination::attach(j_compress_ptr info) { info->dest = &manager_.base; }

JpegMemoryDestination& JpegMemoryDestination::ownerOf(j_compress_ptr info) {
  // base is the first member, so the manager's address is the struct's.
  return *reinterpret_cast<Manager*>(info->dest)->owner;
}

// No exception may pass through libjpeg's C frames, so a failed resize becomes false and the
// callback raises libjpeg's own error.
bool JpegMemoryDestination::grow(std::size_t size) noexcept {
  try {
    bytes_.resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

void JpegMemoryDestination::initDestination(j_compress_ptr info) {
  JpegMemoryDestination& self = ownerOf(info);
  self.bytes_.clear();
  if (!self.grow(kInitialSize)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  info->dest->next_output_byte = self.bytes_.data();
  info->dest->free_in_buffer = self.bytes_.size();
}

// libjpeg calls this when the block is full: double it and go on after the
// bytes already written.
boolean JpegMemoryDestination::emptyOutputBuffer(j_compress_ptr info) {
  JpegMemoryDestination& self = ownerOf(info);
  const std::size_t used = self.bytes_.size();
  if (!self.grow(used * 2)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  // The resize may have moved the block, so the pointer is taken afresh.
  info->dest->next_output_byte = self.bytes_.data() + used;
  info->dest->free_in_buffer = self.bytes_.size() - used;
  return TRUE;
}

void JpegMemoryDestination::termDestination(j_compress_ptr info) {
  JpegMemoryDestination& self = ownerOf(info);
  // Size less free room is what was written: 131072 with 31072 free leaves 100000.
  self.bytes_.resize(self.bytes_.size() - info->dest->free_in_buffer);
}

}  // namespace pixmend
