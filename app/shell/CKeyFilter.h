#pragma once
// CKeyFilter: keeps the keys that would leave or switch away from the
// program from reaching its windows: the Super (Windows) keys, Alt+Tab,
// Alt+Esc, Ctrl+Esc and Alt+F4. Installed on the application, it sees the
// key events of every window of the program; what the window manager takes
// before the program sees it stays with the window manager.

#include <QObject>

class QKeyEvent;

class CKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit CKeyFilter(QObject* parent = nullptr) : QObject(parent) {}

    // True for a key press or release that the program swallows.
    static bool isSwallowed(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
