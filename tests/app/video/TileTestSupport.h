#pragma once
// Helpers of the tile tests: a grid stand-in that has the grid's slots and
// relay signals and notes what the tiles send it, and mouse and wheel input
// delivered to a widget as the window system would.

#include <QPoint>
#include <QString>
#include <QVector>
#include <QWidget>

#include "VideoTypes.h"
#include "WidgetTestSupport.h"  // Spin

// One call a tile made into the grid.
struct GridCall {
    QString what;      // "active", "menu", "button", "double", "right", "stream"
    void* handle = nullptr;
    int value = -1;    // button kind or stream type
};

class GridProbe : public QWidget {
    Q_OBJECT
public:
    QVector<GridCall> calls;
    QVector<GridCall> of(const QString& what) const;
    void clear() { calls.clear(); }

signals:
    void sig_OnRightMouseBtnMenuSelect(void* handle);
    void sig_switchWindow(int sourceIndex, int targetIndex);
    void sig_setDisplayRegion(int index, QPoint start, QPoint end, bool enable);
    void emitSetDisplayLevel(int wnd);
    void sig_updateDbkClickedResult(bool roundRobin, int state);

public slots:
    void slot_setActiveWnd(void* handle) { calls.append({QStringLiteral("active"), handle}); }
    void slot_OnWndBtnClicked(void* handle, Btn_Type_EX button)
    {
        calls.append({QStringLiteral("button"), handle, int(button)});
    }
    void slot_dbWndClick(void* handle) { calls.append({QStringLiteral("double"), handle}); }
    void slot_OnRightMouseClick(void* handle) { calls.append({QStringLiteral("right"), handle}); }
    void slot_OnChangeStream(void* handle, int type) { calls.append({QStringLiteral("stream"), handle, type}); }
};

// Input delivered straight to `target` at `pos` (its own coordinates).
void Press(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void Move(QWidget* target, QPoint pos, Qt::MouseButtons held = Qt::LeftButton);
void Release(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void DoubleClick(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void Wheel(QWidget* target, QPoint pos, int delta);

class QSubWidget;
// A drag of `source`'s tile onto `target` through the window system (a real
// X server), as an operator's hand does it: press on the source, hold until
// the tile arms its drag, move (the drag starts and runs its own event loop),
// move over the target and let go there. The input goes to the top-level
// window as the window system delivers it. False when the tile did not arm
// or the drag did not end within `timeoutMs`.
bool DragTile(QSubWidget* source, QWidget* target, int timeoutMs = 10000);
