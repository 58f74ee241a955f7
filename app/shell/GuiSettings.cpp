#include "GuiSettings.h"

#include <QDir>
#include <QLocale>
#include <QSettings>

#include "AppDirs.h"

QString g_theme = QStringLiteral("default");
QString g_language = QStringLiteral("en_us");
QString g_currentUserName;

namespace {

const char kDefaultTheme[] = "default";

}  // namespace

QString appConfigPath()
{
    return ApplicationHomeDir() + QStringLiteral("/Config.ini");
}

bool isPlainSettingName(const QString& name)
{
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                           u == '_' || u == '-';
        if (!plain)
            return false;
    }
    return true;
}

void loadGuiSettings()
{
    const QSettings ini(appConfigPath(), QSettings::IniFormat);
    const QString theme = ini.value(QStringLiteral("GUI/theme"), QLatin1String(kDefaultTheme)).toString();
    g_theme = isPlainSettingName(theme) ? theme : QLatin1String(kDefaultTheme);

    // "zh_CN" and "en_us" in any case are taken as written, like any other
    // stored value; only a missing (or unusable) value gives the locale's name.
    const QString locale = QLocale::system().name();
    const QString language = ini.value(QStringLiteral("GUI/language"), locale).toString();
    g_language = isPlainSettingName(language) ? language : locale;
}

QString skinPath()
{
    return QDir(ProgramDir() + QStringLiteral("/skin/") + g_theme).absolutePath();
}

void keepAppConfigPrivate()
{
    EnsurePrivateFile(appConfigPath());
}
