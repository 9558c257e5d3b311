/*
 * Opens the two settings stores and turns a Key into its stored name and its text.
 */
#include "SettingsKeys.h"

#include <QObject>

namespace zanto::settings {

QSettings applicationSettings() {
    return QSettings(QLatin1String(kOrganization), QLatin1String(kApplication));
}

QSettings suiteSettings() {
    return QSettings(QLatin1String(kOrganization), QLatin1String(kSuite));
}

QString Key::key() const {
    return QLatin1String(name);
}

// Number 3 turns "GridLevel%1BackColor" into "GridLevel3BackColor".
QString Key::key(int number) const {
    return key().arg(number);
}

// The default serves only for an absent key; a value stored as empty text is returned empty.
QString Key::read(const QSettings& settings) const {
    return settings.value(key(), QLatin1String(defaultValue)).toString();
}

QString Key::read(const QSettings& settings, int number) const {
    return settings.value(key(number), QLatin1String(defaultValue)).toString();
}

QString sectionOf(const QObject* window) {
    return window->objectName().mid(3);
}

}  // namespace zanto::settings
