/*
 * Builds the two settings paths from g_currentUserName on each call, so they follow a change of
 * operator, and maps alarm types to sound settings.
 */
#include "OperatorSettings.h"

#include "AppDirs.h"
#include "GuiSettings.h"
#include "TesselTypes.h"

QString operatorConfigPath()
{
    const QString folder = OperatorFolderPath(g_currentUserName);
    // Empty must stay empty: with the suffix alone the path would be "/Config.ini" in the file
    // system's root.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Config.ini");
}

QString alarmPromptConfigPath()
{
    const QString folder = OperatorDataFolderPath(g_currentUserName);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Config.ini");
}

const TextSetting* AlarmPromptConfig::soundPathOf(int alarmType)
{
    switch (alarmType) {
    case ALARM_BLIND: return &CameraMaskingPath;
    case ALARM_MOTION: return &MotionDetectPath;
    case ALARM_VIDEO_LOSS: return &VideoLossPath;
    case ALARM_DISK_FULL: return &DiskFullPath;
    case ALARM_DISK_ERROR: return &DiskErrorPath;
    case ALARM_IO: return &ExternalPath;
    default: return nullptr;
    }
}
