#pragma once

#include <QString>

#include "settings/auto_ini.h"
#include "ui/platform_services.h"

class QWidget;

namespace pixmend {

// Reads window's section of the settings file at path into its controls.
// A file that cannot be read is reported in a plain box and then an error
// box; the controls keep their values. Nothing happens for an empty path.
void loadWindowSettings(QWidget* window, const QString& path, const AutoIniOptions& options,
                        PlatformServices& services);

// Writes window's section, keeping the other sections. Returns false after
// reporting a failure as loading does. An empty path writes nothing.
bool saveWindowSettings(QWidget* window, const QString& path, const AutoIniOptions& options,
                        PlatformServices& services);

}  // namespace pixmend
