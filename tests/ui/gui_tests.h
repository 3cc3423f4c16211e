#pragma once

namespace pixmend::test {

// Runs every QTest class of the user-interface tests; non-zero on failure.
int runUiTests(int argc, char** argv);

// The size dialogs' tests; the number of failures.
int runSizeDialogTests(int argc, char** argv);

// The settings page's tests; the number of failures.
int runSettingsPageTests(int argc, char** argv);

// The system clipboard's tests; the number of failures.
int runClipboardTests(int argc, char** argv);

// The picture view's tests; the number of failures.
int runImageViewTests(int argc, char** argv);

// The tests of cropping from the window; the number of failures.
int runCropTests(int argc, char** argv);

// The tests of playing an animation in the window; the number of failures.
int runAnimationPlayTests(int argc, char** argv);

// The share dialog's tests; the number of failures.
int runShareDialogTests(int argc, char** argv);

// The printing tests; the number of failures.
int runPrintImageTests(int argc, char** argv);

// The tests of opening a batch in the background; the number of failures.
int runBackgroundOpeningTests(int argc, char** argv);

// The licence notices' tests; the number of failures.
int runLicenceNoticesTests(int argc, char** argv);

// The tests of the conversion between bitmaps and QImage; the number of failures.
int runBitmapImageTests(int argc, char** argv);

// The tests of the colours sent to the screen, the clipboard and the
// printer; the number of failures.
int runScreenColoursTests(int argc, char** argv);

// The option that makes the test program print the clipboard's image and
// exit: another program reading what the tests put there.
inline constexpr const char* kDescribeClipboardOption = "--describe-clipboard";
// Prints "WxH" and the colour of each pixel, row by row, of the clipboard's image.
int describeClipboard();

// The option that makes the test program put something on the clipboard and
// serve it until another program takes the clipboard: "image" (a 3 x 2
// picture) or "fake-image" (text also offered under an image's format name).
inline constexpr const char* kOfferClipboardOption = "--offer-clipboard";
int offerClipboard(const char* what);

}  // namespace pixmend::test
