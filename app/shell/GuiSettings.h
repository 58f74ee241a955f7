#pragma once
// The program's own settings, alike for every operator: "Config.ini" in the
// application directory (theme, language, the remembered login), and the
// skin folder the windows take their style sheet and pictures from. The
// operator's "Config.ini" under "User/<name>" is in OperatorSettings.h.

#include <QString>

#include "SettingKeys.h"

// The skin name ("GUI/theme").
extern QString g_theme;
// The language code ("GUI/language"): the translation catalogues and the
// folder of the alarm sounds.
extern QString g_language;
// The operator who logged in last through the login dialog.
extern QString g_currentUserName;

// Application directory + "/Config.ini".
QString appConfigPath();

// Every key of the application's "Config.ini", with its value when absent.
namespace AppConfig {
// The skin folder's name; read at start by loadGuiSettings.
inline constexpr TextSetting Theme{&appConfigPath, "GUI/theme", "default"};
// The language code; absent: the system locale's program code. Read at start
// (languageSetting()); written by the local settings on a change of language.
inline constexpr TextSetting Language{&appConfigPath, "GUI/language"};
// With SaveLogin: log in with the remembered name and password at start.
inline constexpr FlagSetting AutoLogin{&appConfigPath, "Login/AutoLogin", false};
// Whether the login dialog's name and password are remembered.
inline constexpr BoolSetting SaveLogin{&appConfigPath, "Login/Save", false};
inline constexpr TextSetting LoginUser{&appConfigPath, "Login/User"};
inline constexpr PasswordSetting LoginPassword{&appConfigPath, "Login/Password"};
}  // namespace AppConfig

// True for a text that may name the translation catalogues and the folder of
// the alarm sounds: two or three letters, optionally '_' and two to four
// letters ("zh_CN", "en_us", "pt_BR").
bool isLanguageCode(const QString& code);

// The language of "GUI/language": "zh_CN" or "en_us" as stored; any other
// language code unchanged; the system locale's code (languageOfLocale) when
// the key is absent or holds no language code.
QString languageSetting();
// The program's language code for a locale's name: "zh_CN" for Chinese
// locales, "en_us" for every other ("C", "en_US", ...).
QString languageOfLocale(const QString& localeName);

// Reads "GUI/theme" and "GUI/language" into g_theme and g_language. Writes
// nothing. A theme with characters other than letters, digits, '_' and '-'
// falls back to "default"; the language is languageSetting().
void loadGuiSettings();

// The skin folder beside the program: ProgramDir() + "/skin/" + g_theme,
// absolute, without a trailing separator.
QString skinPath();

// True when `name` may be used as one folder or file-name part: letters,
// digits, '_' and '-' only (an empty name passes).
bool isPlainSettingName(const QString& name);
