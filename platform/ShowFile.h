#pragma once
// Showing a file selected in its folder in the desktop's file manager: the
// file manager's ShowItems call on the session bus, else the file's folder
// opened through xdg-open (a detached start through the program runner,
// never a shell). A replaceable shower keeps tests away from the real desktop.

#include <QString>

#include <functional>

class QDBusConnection;

namespace platform {

// Shows `file` selected in its folder. Returns at once: the file manager is
// asked asynchronously and the folder is opened instead when it does not
// answer (no bus, no such service, an error reply). False for an empty path
// or when not even the fallback could be started.
bool ShowFileInFolder(const QString& file);

// The same over `bus` (used by ShowFileInFolder with the session bus).
bool ShowFileInFolderOnBus(const QDBusConnection& bus, const QString& file);

// The fallback alone: xdg-open with the absolute folder of `file`.
bool OpenFolderOf(const QString& file);

// Replaces what ShowFileInFolder does; an empty function restores the real one.
using FileShower = std::function<bool(const QString& file)>;
void SetFileShower(FileShower shower);

}  // namespace platform
