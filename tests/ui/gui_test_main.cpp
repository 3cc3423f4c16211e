/*
 * Chooses by the first argument whether this process describes the clipboard, offers something on
 * it, or runs the user-interface tests. The platform is settled before the application object,
 * which reads it when it is built.
 */
#include <QTest>
#include <cstdlib>
#include <cstring>

#include "gui_tests.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  // Without a display the tests run on Qt's offscreen platform.
  const auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset.
    return value == nullptr || *value == '\0';
  };
  if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  pixmend::Application application(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], pixmend::test::kDescribeClipboardOption) == 0) {
    return pixmend::test::describeClipboard();
  }
  if (argc > 2 && std::strcmp(argv[1], pixmend::test::kOfferClipboardOption) == 0) {
    return pixmend::test::offerClipboard(argv[2]);
  }
  return pixmend::test::runUiTests(argc, argv);
}
