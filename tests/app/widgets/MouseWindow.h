#pragma once
// Qt remembers the window last under the mouse in a plain pointer, cleared
// when that window's native window is destroyed. A window whose native
// window went first and that the mouse entered after (an X enter event
// queued for it) keeps the pointer once it is deleted, and the next modal
// dialog shown reads through it. The program ends its process after its
// windows go; a test that starts the program again in the same process
// forgets such a pointer first.

#include <QGuiApplication>
#include <QWindow>

#include <cstdio>

#include <dlfcn.h>

inline void ForgetDeletedMouseWindow()
{
    static QWindow** const remembered = static_cast<QWindow**>(
        dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate18currentMouseWindowE"));
    if (!remembered || !*remembered || QGuiApplication::allWindows().contains(*remembered))
        return;
    std::fprintf(stderr, "The window last under the mouse was deleted; forgotten before the next start\n");
    *remembered = nullptr;
}
