#pragma once
// Where the system keeps its files.

#include <QString>

// The application directory: HALVEX_HOME when set, else the program's own
// directory. "User/", "Config.ini", "Pictures", "install.ini" and the other
// files the system writes live here.
QString ApplicationHomeDir();

// The directory of the running program. Read-only resources (skins, style
// sheet, translations, sounds, images) come from here.
QString ProgramDir();

// Creates `path` (and its folder) when missing and gives it mode 0600, so
// that a settings file is private before anything is written to it.
void EnsurePrivateFile(const QString& path);
