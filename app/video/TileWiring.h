#pragma once
// Wiring between a tile, its surface and the grid that owns them. The grid
// and the tiles meet by the names of their signals and slots; a parent that
// lacks one of them (a tile shown on its own) is simply not connected.

class QObject;

// QObject::connect by SIGNAL()/SLOT() texts when both ends have the member;
// true when connected.
bool ConnectWhenPresent(const QObject* sender, const char* signal, const QObject* receiver, const char* member);
