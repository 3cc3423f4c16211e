#pragma once

namespace pixmend::test {

// Runs every QTest class of the user-interface tests; non-zero on failure.
int runUiTests(int argc, char** argv);

// The size dialogs' tests; the number of failures.
int runSizeDialogTests(int argc, char** argv);

}  // namespace pixmend::test
