#pragma once
// CPtzCtrlPanel: the non-modal dialog that steers the PTZ camera of one live
// window: the direction pad, zoom, focus and iris buttons, the speed slider
// and the preset and tour pages. Every control reports a panel command code
// (0-23) with a value through ptzContral; the panel turns each code into one
// PTZ command of the library for its window. The main window keeps one,
// hidden until the operator asks for it; showForWnd binds it to a window and
// its device.

#include <QDialog>

#include <cstdint>
#include <functional>

class CCommandButton;
class CPTZButtons;
class CPtzPresetWidget;
class CPtzTourWidget;
class QLabel;
class QSlider;
class QTabWidget;
class QToolButton;

class CPtzCtrlPanel : public QDialog {
    Q_OBJECT
public:
    // The lens buttons by their command codes.
    enum Lens { kZoomReduce = 8, kZoomAdd, kFocusReduce, kFocusAdd, kIrisAdd, kIrisReduce };
    static constexpr int kLensButtons = 6;
    static constexpr int kFirstSpeed = 1;
    static constexpr int kLastSpeed = 8;

    // How the panel reaches the library: (window, command, speed, param,
    // extra). The library's PTZ call unless a test sets another (unset: the
    // library's again).
    using CommandSender = std::function<int(int, int, int, int, int)>;
    static void SetCommandSender(CommandSender sender);

    explicit CPtzCtrlPanel(QWidget* parent = nullptr);

    void showForWnd(int wnd, long device);
    int boundWnd() const { return m_wnd; }
    long boundDevice() const { return m_device; }
    int speed() const { return m_speed; }

    // Enables or disables the pad, the lens buttons and the speed slider.
    void setControlsEnabled(bool enabled);
    // Attaches a widget shown below the panel while the extension button is
    // checked (none by default; the button stays hidden).
    void setExtendWidget(QWidget* widget);

    CPTZButtons* pad() const { return m_pad; }
    CCommandButton* lensButton(int code) const;
    QSlider* speedSlider() const { return m_slider; }
    QLabel* speedLabel() const { return m_speedLabel; }
    QTabWidget* tabs() const { return m_tabs; }
    CPtzPresetWidget* presetPage() const { return m_presetPage; }
    CPtzTourWidget* tourPage() const { return m_tourPage; }

signals:
    void ptzContral(int code, int value);

public slots:
    void onPTZControl(int code, int value);
    void onSpeedValueChange(int value);
    void onTabChanged(int index);
    void onUpdatePtzStatus(long device, int command, int result);
    void onShowExtend(bool show);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void send(int command, int param, int extra);
    void placeExtension();

    int m_wnd = 0;
    long m_device = -1;
    int m_speed = 5;
    QWidget* m_extension = nullptr;
    CPTZButtons* m_pad = nullptr;
    CCommandButton* m_lens[kLensButtons] = {};
    QSlider* m_slider = nullptr;
    QLabel* m_speedLabel = nullptr;
    QToolButton* m_extendButton = nullptr;
    QTabWidget* m_tabs = nullptr;
    CPtzPresetWidget* m_presetPage = nullptr;
    CPtzTourWidget* m_tourPage = nullptr;
};
