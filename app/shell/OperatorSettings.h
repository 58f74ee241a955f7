#pragma once
// The program's keys in the logged-in operator's "Config.ini"
// (application directory + "/User/" + operator + "/Config.ini"), a file the
// library writes its own keys into as well.

#include <QString>

// The "Config.ini" of the operator who logged in (g_currentUserName).
QString operatorConfigPath();

// "Local/shutdown": power the computer off when the program ends.
constexpr char kShutdownKey[] = "Local/shutdown";
constexpr char kShowWizardKey[] = "Local/showwizard";
constexpr char kWizardWaitTimeKey[] = "Local/wizardwaittime";
constexpr char kAutoLoginKey[] = "Login/AutoLogin";

// True when the operator's "Local/shutdown" is set (false without a login).
bool operatorWantsShutdown();
