/*
 * Moves a window's control values between its widgets and an ini file. Both directions wrap the
 * window in a QtSettingsWindow and hand that to a TAutoIni, and exceptions thrown while loading or
 * saving end in message boxes instead of reaching the caller.
 */
#include "ui/window_settings.h"

#include <exception>

#include "settings/settings_location.h"
#include "ui/settings_controls.h"

namespace pixmend {

void loadWindowSettings(QWidget* window, const QString& path, const AutoIniOptions& options,
                        PlatformServices& services) {
  if (path.isEmpty()) return;
  const TAutoIni ini(path.toStdString(), options);
  QtSettingsWindow settings(window);
  try {
    ini.load(settings);
  } catch (const std::exception& error) {
    services.plainBox(window, QString::fromUtf8(kCannotLoadIniMessage));
    services.errorBox(window, QString::fromUtf8(error.what()), QString());
  }
}

bool saveWindowSettings(QWidget* window, const QString& path, const AutoIniOptions& options,
                        PlatformServices& services) {
  // Having nowhere to save counts as success, so false always means a reported failure.
  if (path.isEmpty()) return true;
  const TAutoIni ini(path.toStdString(), options);
  QtSettingsWindow settings(window);
  try {
    // Runs before the save, and inside the try so that its failure is reported too.
    ensureParentFolder(ini.path());
    ini.save(settings);
    return true;
  } catch (const std::exception& error) {
    services.plainBox(window, QString::fromUtf8(kCannotSaveIniMessage));
    services.errorBox(window, QString::fromUtf8(error.what()), QString());
    return false;
  }
}

}  // namespace pixmend
