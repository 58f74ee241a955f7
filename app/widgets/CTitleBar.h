#pragma once
// CTitleBar: the painted title band of the frameless windows (windowTitle()
// in white on dark grey) with a close button at its right, for a window that
// would otherwise rely on the window manager's frame. Without a window
// manager such a window has no title and no way to close it by mouse; with
// this bar it looks and behaves the same with or without one. The window is
// dragged by the bar.

#include <QWidget>

#include "FramelessPanel.h"

class QToolButton;

class CTitleBar : public QWidget {
    Q_OBJECT
public:
    // Height of the bar: the title band and the grey strip under it.
    static constexpr int kHeight = FramelessPanel::kTitleBandHeight + 3;

    // Gives `window` (a top-level widget, before it is first shown, its form
    // built) a bar: the window becomes frameless, its form moves down by the
    // bar's height and the window grows by as much. The close button closes
    // `closes` (the window itself unless named: an overlay dialog names the
    // overlay that owns its panel), as the window manager's button would.
    static CTitleBar* install(QWidget* window, QWidget* closes = nullptr);

    QToolButton* closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CTitleBar(QWidget* window, QWidget* closes);
    void place();

    QToolButton* m_close;
    WindowDragger m_dragger;
};
