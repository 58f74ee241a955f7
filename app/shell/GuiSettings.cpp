/*
 * Turns the theme and language texts of the application's settings into globals that can serve as
 * parts of paths. loadGuiSettings checks each stored text and puts a fallback in place of one that
 * fails; skinPath then builds on g_theme, so it has to run after loading to see the stored theme.
 */
#include "GuiSettings.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include "AppDirs.h"

QString g_theme = QStringLiteral("default");
QString g_language = QStringLiteral("en_us");
QString g_currentUserName;

QString appConfigPath()
{
    return ApplicationHomeDir() + QStringLiteral("/Config.ini");
}

bool isPlainSettingName(const QString& name)
{
    for (const QChar c : name) {
        // Compared as ASCII ranges, so accented letters fail too, and '.' or '/' can't lead a path
        // out of its folder.
        const ushort u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                           u == '_' || u == '-';
        if (!plain)
            return false;
    }
    return true;
}

bool isLanguageCode(const QString& code)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{2,3}(_[A-Za-z]{2,4})?$"));
    return pattern.match(code).hasMatch();
}

QString languageSetting()
{
    const QString stored = AppConfig::Language.read();
    if (stored == QLatin1String("zh_CN") || stored == QLatin1String("en_us"))
        return stored;
    // Any other language code is taken as written; anything else (an absent
    // key reads empty) could name files outside the catalogues' and sounds'
    // folders.
    return isLanguageCode(stored) ? stored : languageOfLocale(QLocale::system().name());
}

QString languageOfLocale(const QString& localeName)
{
    // Every Chinese variant shares one catalogue: "zh_TW" gives "zh_CN", while "de_DE" gives
    // "en_us".
    return localeName.startsWith(QLatin1String("zh")) ? QStringLiteral("zh_CN") : QStringLiteral("en_us");
}

void loadGuiSettings()
{
    const QString theme = AppConfig::Theme.read();
    g_theme = isPlainSettingName(theme) ? theme : AppConfig::Theme.absent();
    g_language = languageSetting();
}

QString skinPath()
{
    return QDir(ProgramDir() + QStringLiteral("/skin/") + g_theme).absolutePath();
}
