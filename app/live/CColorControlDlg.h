#pragma once
// CColorControlDlg: brightness, contrast, saturation and hue of a live
// window. The main window keeps one, hidden until asked for; setWnd binds it
// to a window and loadColor reads that window's values from the library.

#include <QFrame>

class QSlider;

class CColorControlDlg : public QFrame {
    Q_OBJECT
public:
    static constexpr int kValues = 4;

    explicit CColorControlDlg(QWidget* parent = nullptr);

    void setWnd(int wnd) { m_wnd = wnd; }
    int wnd() const { return m_wnd; }
    // Reads the window's colour into the sliders; the library's result.
    int loadColor();
    int value(int index) const;

private:
    int m_wnd = -1;
    QSlider* m_sliders[kValues] = {};
};
