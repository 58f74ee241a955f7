#pragma once
// CPtzCtrlPanel: the pan-tilt-zoom panel of a live window. The main window
// keeps one, hidden until the operator asks for it; showForWnd binds it to
// a window and its device and shows it.

#include <QFrame>

#include <cstdint>

class QLabel;

class CPtzCtrlPanel : public QFrame {
    Q_OBJECT
public:
    explicit CPtzCtrlPanel(QWidget* parent = nullptr);

    void showForWnd(int wnd, int32_t device);
    int boundWnd() const { return m_wnd; }
    int32_t boundDevice() const { return m_device; }

private:
    int m_wnd = -1;
    int32_t m_device = 0;
    QLabel* m_title = nullptr;
};
