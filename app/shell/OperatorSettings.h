#pragma once
// The program's keys in the logged-in operator's "Config.ini" (application
// directory + "/User/" + operator + "/Config.ini"). The library keeps its own
// keys in the same file and reads and writes them itself (client/data,
// CDataCenter): "Path/CapturePath", "Path/RecordPath", "Monitor/RoundRobin",
// "Record/IsCover", "Record/LeaveSpace", "Record/PackageTime" and
// "Record/Disks". The program hands those values over through the library's
// exports and never touches those keys; the library never touches these.

#include <QString>

#include "SettingKeys.h"

// The "Config.ini" of the operator who logged in (g_currentUserName); empty
// without a login or for a name that cannot name a folder under "User".
QString operatorConfigPath();

// Every program key of the operator's "Config.ini", with its value when absent.
namespace OperatorConfig {
// Written by the local settings ("Start up after computer boot") and the
// wizard ("Do not show next time"); nothing acts on it.
inline constexpr BoolSetting ShowWizard{&operatorConfigPath, "Local/showwizard", true};
// Power the computer off when the program ends.
inline constexpr BoolSetting Shutdown{&operatorConfigPath, "Local/shutdown", false};
// Scheduled restart: 0 none, 1-7 Monday..Sunday, 8 every day; and the second
// of the day (hour x 3600 + minute x 60).
inline constexpr IntSetting RebootDay{&operatorConfigPath, "Local/reboot", 0};
inline constexpr IntSetting RebootSecond{&operatorConfigPath, "Local/retime", 0};
// Daily synchronisation of the devices' clocks, and its second of the day.
inline constexpr FlagSetting ClockSync{&operatorConfigPath, "Local/revise", false};
inline constexpr IntSetting ClockSyncSecond{&operatorConfigPath, "Local/revisetime", 0};
// Seconds of the countdown before the devices found nearby are added.
inline constexpr IntSetting WizardWaitTime{&operatorConfigPath, "Local/wizardwaittime", 10};
// The folder the save dialog of an AVI conversion proposes.
inline constexpr TextSetting AviFolder{&operatorConfigPath, "SaveFilePath/H264ToAVIPath"};
// The limits the record page accepts: reserved space in MB, file length in minutes.
inline constexpr IntSetting MinLeaveSpace{&operatorConfigPath, "Record/MinLeaveSpace", 5000};
inline constexpr IntSetting MaxLeaveSpace{&operatorConfigPath, "Record/MaxLeaveSpace", 5000000};
inline constexpr IntSetting MinPackageTime{&operatorConfigPath, "Record/MinPackageTime", 5};
inline constexpr IntSetting MaxPackageTime{&operatorConfigPath, "Record/MaxPackageTime", 120};
// The cloud account frame's account; its password only ever encoded.
inline constexpr TextSetting CloudAccount{&operatorConfigPath, "Cloud/account"};
inline constexpr PasswordSetting CloudPassword{&operatorConfigPath, "Cloud/password"};
}  // namespace OperatorConfig

// The local alarm prompt's "Config.ini" of the operator who logged in:
// application directory + "/data/users/" + operator + "/Config.ini"; empty
// without a login or for a name that cannot name a folder there.
QString alarmPromptConfigPath();

// The keys of the local alarm prompt (CAlarmPromptConfig): the stream an
// alarm opens (0 main, 1 sub), whether its sound loops (0 / 1) and one
// sound file per alarm kind.
namespace AlarmPromptConfig {
inline constexpr IntSetting LinkVideoType{&alarmPromptConfigPath, "AlarmSoundPath/AlarmLinkVideoType", 0};
inline constexpr IntSetting Loop{&alarmPromptConfigPath, "AlarmSoundPath/isLoop", 0};
inline constexpr TextSetting CameraMaskingPath{&alarmPromptConfigPath, "AlarmSoundPath/CameraMaskingPath"};
inline constexpr TextSetting MotionDetectPath{&alarmPromptConfigPath, "AlarmSoundPath/MotionDetectPath"};
inline constexpr TextSetting VideoLossPath{&alarmPromptConfigPath, "AlarmSoundPath/VideoLossPath"};
inline constexpr TextSetting DiskFullPath{&alarmPromptConfigPath, "AlarmSoundPath/DiskFullPath"};
inline constexpr TextSetting DiskErrorPath{&alarmPromptConfigPath, "AlarmSoundPath/DiskErrorPath"};
inline constexpr TextSetting ExternalPath{&alarmPromptConfigPath, "AlarmSoundPath/ExternalPath"};
// The sound file of an alarm type (AlarmType); null for a type without one.
const TextSetting* soundPathOf(int alarmType);
}  // namespace AlarmPromptConfig
