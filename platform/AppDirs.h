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

// The operator's data folder, application directory + "/data/users/" + name,
// for a name IsUsableOperatorName accepts and whose cleaned path stays
// inside "data/users"; empty for any other. Creates nothing.
QString OperatorDataFolderPath(const QString& name);

// Creates `path` (and its folder) when missing with mode 0600, so that a
// settings file is private before anything is written to it; an existing
// file loses every right of group and others (0644 becomes 0600, a
// read-only 0444 file 0400).
void EnsurePrivateFile(const QString& path);

// Creates the folder `path` with every missing level (mode 0700) and makes
// the folder itself owner-only, also when it was there before. False when
// it does not exist afterwards.
bool EnsurePrivateFolder(const QString& path);
