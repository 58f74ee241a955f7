#pragma once
// Starting the program when the desktop session begins: the XDG autostart
// entry "Halvex.desktop" of the user (in $XDG_CONFIG_HOME/autostart, else
// ~/.config/autostart) and of all users (in the first folder of
// $XDG_CONFIG_DIRS + "/autostart", else /etc/xdg/autostart, written only when
// the folder is writable, that is with the rights of an administrator).

#include <QString>

namespace platform {

enum class AutostartScope { CurrentUser, AllUsers };

// The entry's file for a scope.
QString AutostartEntryPath(AutostartScope scope);

// The Exec value that starts `program`: the path in double quotes, with '"',
// '`', '$' and '\' escaped as the desktop entry format asks.
QString AutostartExec(const QString& program);

// Whether the scope's entry exists and starts exactly `program`.
bool IsAutostartEntryOf(AutostartScope scope, const QString& program);

// Writes the entry that starts `program` (the folder is made when missing);
// false when it could not be written. The file is replaced whole, never left
// half-written.
bool WriteAutostartEntry(AutostartScope scope, const QString& program);

// Removes the scope's entry; true when there is none afterwards.
bool RemoveAutostartEntry(AutostartScope scope);

// Whether the scope's folder can take an entry now (exists and is writable,
// or can be made).
bool CanWriteAutostartEntry(AutostartScope scope);

}  // namespace platform
