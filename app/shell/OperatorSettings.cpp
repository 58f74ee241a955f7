#include "OperatorSettings.h"

#include <QSettings>

#include "AppDirs.h"
#include "GuiSettings.h"

QString operatorConfigPath()
{
    return ApplicationHomeDir() + QStringLiteral("/User/") + g_currentUserName + QStringLiteral("/Config.ini");
}

bool operatorWantsShutdown()
{
    if (g_currentUserName.isEmpty())
        return false;
    const QSettings ini(operatorConfigPath(), QSettings::IniFormat);
    return ini.value(QLatin1String(kShutdownKey), false).toBool();
}
