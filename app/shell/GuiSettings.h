#pragma once
// The skin the windows take their style sheet and pictures from.

#include <QString>

// The skin name ("GUI/theme"); "default" until the GUI settings set it.
extern QString g_theme;

// The skin folder beside the program: ProgramDir() + "/skin/" + g_theme,
// absolute, without a trailing separator.
QString skinPath();
