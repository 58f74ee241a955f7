#pragma once
// What the overlay dialogs (CFancyDialog, CMessageBox) do for the frameless
// panel they show in the middle of themselves: paint its light rounded
// background, cut its corners round, keep it centred on the overlay, and let
// the operator drag it by any spot that no child widget takes.

#include <QBitmap>
#include <QPoint>

class QEvent;
class QFont;
class QPainter;
class QString;
class QMouseEvent;
class QWidget;

namespace FramelessPanel {

// Height of the painted title band of frameless panels and small dialogs.
constexpr int kTitleBandHeight = 35;

// Light grey rounded rectangle of radius 5 over the whole panel.
void paintBackground(QWidget* panel);
// The frame of a frameless panel or dialog: the dark title band from (1, 1)
// down to 35, a grey strip under it at opacity 0.6, the rounded outline of
// radius 5 along the edge (at `outlineOpacity`) and windowTitle() in bold
// 11-point white, centred in the band.
void paintTitleFrame(QWidget* widget, qreal outlineOpacity = 0.6);
// The band and strip of that frame alone, `width` wide, with `title` centred
// in the band less `clear` pixels at either end.
void paintTitleBand(QPainter& p, int width, const QString& title, const QFont& base, int clear = 0);
// Mask bitmap of `size` whose four corners are arcs of radius 6.
QBitmap cornerMask(const QSize& size);
// Moves `panel` (a top-level window) to the centre of `overlay`.
void centreOn(QWidget* overlay, QWidget* panel);
// The overlay's event-filter part for its panel: paints on Paint, masks and
// re-centres on Resize. Returns nothing: the event always goes on to the panel.
void filterPanelEvent(QWidget* overlay, QWidget* panel, QEvent* event);
// Shows a top-level window full screen on the primary screen. Without a
// window manager the full-screen state alone leaves the size as it was, so
// the window takes the screen's geometry first.
void showFullScreen(QWidget* window);

} // namespace FramelessPanel

// Drags a frameless top-level window by presses that reach the window itself
// (empty spots, labels and other widgets that do not take the press). The
// window manager moves the window when it can (QWindow::startSystemMove);
// otherwise the window follows the mouse until the button is released.
class WindowDragger {
public:
    // Each returns true when it consumed the event.
    bool press(QWidget* window, QMouseEvent* event);
    bool move(QWidget* window, QMouseEvent* event);
    bool release(QMouseEvent* event);
    bool dragging() const { return m_dragging; }

private:
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_windowStart;
};
