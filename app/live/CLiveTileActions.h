#pragma once
// CLiveTileActions: what the main window does when the operator uses a live
// tile's controls (stream selector, record, audio, PTZ, colour and stream
// setting buttons). Its slots take the grid's relays of the tile signals,
// check the operator's right, and talk to the library through CClient. The
// main window owns one, connects the grid's signals to it and fills in the
// hooks for what only it has (the grid's handle look-up and button states,
// the round-robin state, its PTZ panel, colour dialog and settings dialog).

#include <QObject>

#include <functional>

#include "VideoTypes.h"

class CLiveTileActions : public QObject {
    Q_OBJECT
public:
    // The operator rights these actions ask for.
    enum Right {
        kRightMonitor = 0,
        kRightPtz = 2,
        kRightStreamSetting = 9,
        kRightColor = 10,
        kRightRecord = 11,
        kRightAudio = 12,
    };

    struct Hooks {
        // The live window number of a tile handle (-1 for none).
        std::function<int(void*)> windowOf;
        // Checks or unchecks a tile's record (1) or audio (3) button.
        std::function<void(void*, Btn_Type_EX, bool)> setButtonState;
        // True while the round-robin tour runs (unset: g_roundRobinActive).
        std::function<bool()> roundRobinActive;
        std::function<bool()> ptzPanelVisible;
        std::function<bool()> colorDialogVisible;
        // Binds the PTZ panel to (window, device) and shows it centred.
        std::function<void(int, int)> showPtzPanel;
        // Binds the colour dialog to the window, loads its values and shows it centred.
        std::function<void(int)> showColorDialog;
        // Turns the settings dialog to the window's stream page.
        std::function<void(int)> showStreamSettings;
    };

    explicit CLiveTileActions(Hooks hooks, QObject* parent = nullptr);

    // The window last switched to sound (-1: none).
    int soundWindow() const { return m_soundWnd; }

signals:
    // An action was refused for the right (after the right tip was shown).
    void rightRefused(int right);
    // A record click found no record disk and the operator chose to pick one.
    void recordDiskWanted();
    // The PTZ panel opens for the window: it becomes the active window.
    void activeWndWanted(int wnd);
    // A window was switched to the main (0) or sub (1) stream.
    void streamChanged(int wnd, int streamType);
    // The one window whose sound is on changed (-1: none).
    void soundWindowChanged(int wnd, void* handle);

public slots:
    void onChangeStream(void* handle, int streamType);
    void onSingleWindowAction(void* handle, Btn_Type_EX button);
    void onClickedStreamSettings(void* handle);
    void onClickedAlarmSettings(void* handle);
    void onClickedPtzSettings(void* handle);
    void onClickedColorSettings(void* handle);

private:
    bool granted(int right);
    int windowOf(void* handle) const;
    bool roundRobin() const;
    void soundOff(int wnd, void* handle);
    void toggleRecord(void* handle, int wnd);
    void toggleSound(void* handle, int wnd);

    Hooks m_hooks;
    int m_soundWnd = -1;
    void* m_soundHandle = nullptr;
};
