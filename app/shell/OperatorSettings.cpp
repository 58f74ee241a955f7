#include "OperatorSettings.h"

#include "AppDirs.h"
#include "GuiSettings.h"

QString operatorConfigPath()
{
    const QString folder = OperatorFolderPath(g_currentUserName);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Config.ini");
}
