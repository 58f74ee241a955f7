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

// Longest login name, in local 8-bit bytes, that names an operator folder.
constexpr int kMaxOperatorNameBytes = 63;

// Whether a login name (local 8-bit) can name the operator's folder under
// "User": not empty, at most kMaxOperatorNameBytes, no '/', '\', "..", leading
// '.' or control characters. Both deliverables decide by this rule.
bool IsUsableOperatorName(const QByteArray& name);

// The operator's folder, application directory + "/User/" + name, for a name
// IsUsableOperatorName accepts; empty for any other. Creates nothing.
QString OperatorFolderPath(const QString& name);

// Creates `path` (and its folder) when missing and gives it mode 0600, so
// that a settings file is private before anything is written to it.
void EnsurePrivateFile(const QString& path);
