#include "ui/icon_set.h"

#include <QFile>

namespace pixmend {

QIcon commandIcon(const char* name) {
  const QString path = QStringLiteral(":/icons/%1.svg").arg(QString::fromUtf8(name));
  // QIcon of a missing file is not null; an unknown name must be.
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon applicationIcon() { return commandIcon("pixmend"); }

}  // namespace pixmend
