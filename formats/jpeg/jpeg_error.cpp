#include "formats/jpeg/jpeg_error.h"

#include <string>

namespace pixmend {

JpegError::JpegError(int code) : Error("JPEG エラー #" + std::to_string(code)), code_(code) {}

JpegErrorManager::JpegErrorManager() : manager_{} {
  jpeg_std_error(&manager_.base);
  manager_.base.error_exit = errorExit;
  manager_.base.emit_message = emitMessage;
  manager_.base.output_message = outputMessage;
}

void JpegErrorManager::errorExit(j_common_ptr info) {
  // base is the first member, so the manager's address is the struct's.
  auto* manager = reinterpret_cast<Manager*>(info->err);
  std::longjmp(manager->jump, 1);
}

// Warnings (corrupt data that libjpeg can step over) and traces go nowhere;
// decoding goes on.
void JpegErrorManager::emitMessage(j_common_ptr, int) {}

void JpegErrorManager::outputMessage(j_common_ptr) {}

}  // namespace pixmend
