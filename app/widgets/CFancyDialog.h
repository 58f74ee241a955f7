#pragma once
// Frameless dialogs: CFancyDialog is an overlay over its parent (or the whole
// screen) that shows its form in a centred CWindow panel with a painted title
// bar and round corners. CWindow is also used on its own as a frameless
// top-level frame. CMoveWndHander is a drag handle that reports mouse moves.

#include <QDialog>
#include <QFrame>

#include "FramelessPanel.h"

// A frameless top-level panel: 35-pixel title bar showing windowTitle(),
// contents margins 6, 38, 6, 6, dragged by any spot no child takes.
class CWindow : public QFrame {
    Q_OBJECT
public:
    explicit CWindow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WindowDragger m_dragger;
};

class CFancyDialog : public QDialog {
    Q_OBJECT
public:
    // With a parent: the parent's geometry, invisible (opacity 0); without:
    // the primary screen's geometry, a half-transparent veil. The form goes
    // into fancyWindow() (m_window); its title is the title bar's text.
    explicit CFancyDialog(QWidget* parent = nullptr);

    CWindow* fancyWindow() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    CWindow* m_window;
};

// A drag handle: while the left button is held it emits the change of the
// mouse offset since the last move.
class CMoveWndHander : public QFrame {
    Q_OBJECT
public:
    explicit CMoveWndHander(QWidget* parent = nullptr);

signals:
    void toMove(int ndx, int ndy);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_lastOffset;
};
