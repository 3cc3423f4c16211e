#include "ui/licence_notices.h"

#include <QTest>
#include <string>

#include "gui_tests.h"

namespace pixmend::test {

// The licence notices the about box shows: those of the libraries the
// program links, and no others.
class LicenceNoticesTest : public QObject {
  Q_OBJECT

 private slots:
  void theNoticesOfTheLinkedLibrariesAreShown() {
    const std::string notices = licenceNoticeText(linkedSharedObjects());
    for (const char* expected :
         {"■ Qt 6", "GNU Lesser General Public License version 3", "■ zlib",
          "Jean-loup Gailly and Mark Adler", "■ libjpeg-turbo",
          "based in part on the work of the Independent JPEG Group", "■ Highway",
          "Apache License, Version 2.0", "■ libxcb", "Bart Massey, Jamey Sharp, and Josh Triplett",
          "■ Little CMS", "Marti Maria Saguer", "■ Exempi", "Adobe Systems Incorporated"}) {
      QVERIFY2(notices.find(expected) != std::string::npos, expected);
    }
  }

  void aLibraryIsListedOnlyWhenLinked() {
    // In the table's order, whatever the order of the shared objects.
    const std::string some = licenceNoticeText({"libtiff.so.6", "libfoo.so.1", "libz.so.1"});
    QVERIFY(some.starts_with("■ zlib\n"));
    QVERIFY(some.find("■ libtiff\n") != std::string::npos);
    QVERIFY(some.find("■ Qt 6") == std::string::npos);
    QCOMPARE(licenceNoticeText({}), std::string());
  }
};

int runLicenceNoticesTests(int argc, char** argv) {
  LicenceNoticesTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixmend::test

#include "licence_notices_test.moc"
