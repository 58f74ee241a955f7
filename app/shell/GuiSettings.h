#pragma once
// The program's own settings, alike for every operator: "Config.ini" in the
// application directory (theme, language, the remembered login), and the
// skin folder the windows take their style sheet and pictures from. The
// operator's "Config.ini" under "User/<name>" belongs to the library.

#include <QString>

// The skin name ("GUI/theme").
extern QString g_theme;
// The language code ("GUI/language"): the translation catalogues and the
// folder of the alarm sounds.
extern QString g_language;
// The operator who logged in last through the login dialog.
extern QString g_currentUserName;

// Application directory + "/Config.ini".
QString appConfigPath();

// Reads "GUI/theme" and "GUI/language" into g_theme and g_language. Writes
// nothing. A value with characters other than letters, digits, '_' and '-'
// is not used: the theme falls back to "default", the language to the
// system locale's name.
void loadGuiSettings();

// The skin folder beside the program: ProgramDir() + "/skin/" + g_theme,
// absolute, without a trailing separator.
QString skinPath();

// True when `name` may be used as one folder or file-name part: letters,
// digits, '_' and '-' only (an empty name passes).
bool isPlainSettingName(const QString& name);

// Makes sure "Config.ini" of the application directory exists and is
// readable by its owner only; called before and after every write of it.
void keepAppConfigPrivate();
