#pragma once
// CColorControlDlg: brightness, contrast, saturation and hue of one live
// window, each 1-128 with 64 neutral. A slider move applies the four values
// to the window's decoder at once; "SetDefault" applies them again as a
// save (to every device's window with "Apply to All Channel") and "Reset"
// saves 64 everywhere. The main window keeps one, hidden until asked for.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;

class CColorControlDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kValues = 4;     // brightness, contrast, saturation, hue
    static constexpr int kNeutral = 64;

    // The library calls the dialog makes; the exports unless a test wraps them.
    struct LibraryCalls {
        std::function<int(int wnd, int* values)> getColor;
        std::function<int(int wnd, const int* values)> setColor;
        std::function<int()> deviceCount;
    };
    static LibraryCalls DefaultLibraryCalls();

    explicit CColorControlDlg(QWidget* parent = nullptr, LibraryCalls calls = DefaultLibraryCalls());

    void setWnd(int wnd);
    int wnd() const { return m_wnd; }
    int deviceCount() const { return m_deviceCount; }
    // Reads the window's four values into the sliders; sends nothing.
    void loadColor();
    // The slider of brightness (0), contrast (1), saturation (2) or hue (3).
    QSlider* slider(int index) const;

signals:
    void colorChanged(int brightness, int contrast, int saturation, int hue);

public slots:
    void onBrightnessChanged(int value);
    void onContrastChanged(int value);
    void onSaturationChanged(int value);
    void onHueChanged(int value);
    void onDefault();
    void onSetDefault();
    void onSetChangedColor(int brightness, int contrast, int saturation, int hue);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    void sliderMoved(int index, int value);
    void saveCurrent();

    LibraryCalls m_calls;
    int m_wnd = 0;
    int m_deviceCount = 0;
    bool m_sending = true;
    bool m_saving = false;
    QSlider* m_sliders[kValues] = {};
    QCheckBox* m_applyAll = nullptr;
    QToolButton* m_reset = nullptr;
    QToolButton* m_setDefault = nullptr;
};
