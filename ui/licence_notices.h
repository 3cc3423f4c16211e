#pragma once

#include <span>
#include <string>
#include <vector>

namespace pixmend {

// One library the program may ship with and the notice its licence asks
// the program to show.
struct LicenceNotice {
  const char* library;
  // The start of the library's shared object name ("libz.so"), by which the
  // program finds out whether it links the library.
  const char* sharedObject;
  const char* notice;
};

// Every library the program can be built with, in the order the about box
// lists them.
std::span<const LicenceNotice> licenceNotices();

// The shared objects the running program was linked with (its DT_NEEDED
// entries), such as "libz.so.1".
std::vector<std::string> linkedSharedObjects();

// The notices of those rows whose library is among `linked`, one after the
// other, each headed by the library's name.
std::string licenceNoticeText(const std::vector<std::string>& linked);

}  // namespace pixmend
