#include "GuiSettings.h"

#include <QDir>

#include "AppDirs.h"

QString g_theme = QStringLiteral("default");

QString skinPath()
{
    return QDir(ProgramDir() + QStringLiteral("/skin/") + g_theme).absolutePath();
}
