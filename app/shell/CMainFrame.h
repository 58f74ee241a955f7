#pragma once
// CMainFrame: the program's main window. It holds the live video grid with
// its forty play windows (0-35 the grid, 36-39 the round-robin tour), the
// action bar with the clock and CPU line at the bottom, the two reader
// threads and the dialogs its actions open. The constructor builds it all and
// registers the play windows with the library; initStartup starts the clock
// and the check thread.

#include <QDateTime>
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <cstdint>

#include "VideoTypes.h"

class CCaptureDialog;
class CColorControlDlg;
class CDeviceConfigWidget;
class CDeviceManagerDlg;
class CDeviceUpgrade;
class CLiveTileActions;
class CLocalSettingsDlg;
class CPlayBackDlg;
class CPtzCtrlPanel;
class CRecordStateReader;
class CSysInfoReader;
class CVideoWnd;
class CWaitingWidget;
class FancyActionBar;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSignalMapper;
class QToolButton;
struct RecordPlanSection;

// The form of the main window (object name "CMainFrameClass").
class Ui_CMainFrameClass {
public:
    QFrame* DisplayBox = nullptr;
    CVideoWnd* m_videoWnd = nullptr;
    QFrame* ActionBar = nullptr;
    QFrame* m_sysShow = nullptr;
    QWidget* widgetLogo = nullptr;
    QFrame* qqq = nullptr;
    QFrame* m_tools = nullptr;
    QToolButton* m_btnHide = nullptr;
    QFrame* frame = nullptr;
    QLabel* m_lbTime = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* m_lbCPU = nullptr;

    void setupUi(QWidget* form);
};

class CMainFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPlayWindows = 40;
    static constexpr int kFirstLayoutCount = 4;
    static constexpr int kClockMs = 1000;

    // The library calls through which the window sets up its play windows;
    // default-made they are the library's own exports. Tests wrap them to see
    // the order of the calls and forward to the library.
    struct LibraryCalls {
        int (*setWndStreamType)(int wnd, int streamType);
        int (*createPlayWindow)(int wnd, uintptr_t handle, int kind);
        int (*changedDecodePort)(int flag, int firstWnd, int lastWnd);
        LibraryCalls();
    };
    static void SetLibraryCalls(const LibraryCalls& calls);

    // The large mode needs a desktop of at least 1200 x 715.
    static bool isLargeMode(const QSize& desktop);

    explicit CMainFrame(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CMainFrame() override;

    // Starts the clock and the check thread and prepares the start-up
    // waiting dialog when the library had no device.
    void initStartup();
    // Stops the record-state reader (clears its flag and waits for it).
    void stopRecordStateReader();
    // Stops both readers and the check thread; every later call does nothing.
    void stopWorkers();

    bool largeMode() const { return m_largeMode; }
    CVideoWnd* videoWnd() const { return m_ui.m_videoWnd; }
    FancyActionBar* actionBar() const { return m_actionBar; }
    QToolButton* powerButton() const { return m_btnPower; }
    QToolButton* minimizeButton() const { return m_btnMinimize; }
    QLabel* currentUserLabel() const { return m_lbCurrentUser; }
    const Ui_CMainFrameClass& form() const { return m_ui; }
    QList<QAction*> actions() const { return m_actions; }
    CSysInfoReader* sysInfoReader() const { return m_sysInfoReader; }
    CRecordStateReader* recordStateReader() const { return m_recordStateReader; }
    CWaitingWidget* startupWaiting() const { return m_startupWaiting; }
    CLocalSettingsDlg* localSettingsDlg() const { return m_localSettingsDlg; }
    int layoutCount() const { return m_layoutCount; }
    int shownFirstWnd() const { return m_shownFirstWnd; }
    int shownLastWnd() const { return m_shownLastWnd; }

signals:
    void emitsetActiveWnd(int wnd);
    void emitSetDisplayLevel(int level);
    void emitbindDeviceChannel(int wnd, long device, int channel);
    void emitsetLocalSettingOfStream();

public slots:
    void onClose();
    void onShowMinimized();
    void onCpuPercent(int percent);
    void onRecordState(int wnd, bool recording);
    void onAction(int action);
    void onLayout(QAction* action);
    void onHideToolBar(bool hide);
    void onChangeStream(void* hWnd, int streamType);
    void onSingleWindowAction(void* hWnd, Btn_Type_EX button);
    void onAlarmTip(int wnd, int type, bool on, const QDateTime& time);
    void onPlaySound(const QString& file);
    void onMaximazeWindow(int wnd);
    void onRoundRobin1();
    void onRoundRobin4();
    void onUpdateDeviceStatus(int index, const QString& status);
    void onClickedStreamSettings(void* hWnd);
    void onClickedAlarmSettings(void* hWnd);
    void onClickedPtzSettings(void* hWnd);
    void onClickedColorSettings(void* hWnd);
    void onChangeShowMode(void* hWnd, int count, int maximised);
    void onAddAllNearbyDevice();
    void onGetStreamConfigResult(int result);
    void onActiveWnd(void* hWnd);
    void slot_OnRightMouseBtnMenuSelect(void* hWnd);
    void onPictureCaptured(long device, int zero, int wnd, const QString& file);
    void onSwitchWindow(int sourceWnd, int targetWnd);
    void onSetDisplayRegion(int nWnd, QPoint start, QPoint end, bool bEnable);
    void slotSubMenuAction(QAction* pAction);
    void onDevStartUpgrade(int wnd, const QString& file);
    void onDeviceUpgradeSysTime(long ok);
    void onUpdateAudioStatus(int wnd, bool on);
    void onUpdateRecordState(long device, int channel, int wnd, int recording);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void buildActionBar();
    void buildGrid();
    void buildReaders();
    void buildDialogs();
    void connectSignals();
    QString iconPath(const char* name) const;

    CDeviceConfigWidget* m_deviceConfig = nullptr;
    Ui_CMainFrameClass m_ui;
    QSignalMapper* m_actionMapper = nullptr;
    QToolButton* m_btnPower = nullptr;
    QToolButton* m_btnMinimize = nullptr;
    FancyActionBar* m_actionBar = nullptr;
    CPlayBackDlg* m_playbackDlg = nullptr;
    QMenu* m_layoutMenu = nullptr;
    CSysInfoReader* m_sysInfoReader = nullptr;
    QLabel* m_lbCurrentUser = nullptr;
    CRecordStateReader* m_recordStateReader = nullptr;
    CDeviceManagerDlg* m_deviceManagerDlg = nullptr;
    CLocalSettingsDlg* m_localSettingsDlg = nullptr;
    CPtzCtrlPanel* m_ptzPanel = nullptr;
    CColorControlDlg* m_colorDlg = nullptr;
    CCaptureDialog* m_captureDlg = nullptr;
    QStringList m_recordPartitions;
    QMap<int, RecordPlanSection*> m_recordPlans;
    CWaitingWidget* m_startupWaiting = nullptr;
    int m_audioWnd = -1;
    void* m_audioWndHandle = nullptr;
    int m_activeWnd = 0;
    CDeviceUpgrade* m_deviceUpgrade = nullptr;
    int m_layoutCount = kFirstLayoutCount;
    int m_shownFirstWnd = 0;
    int m_shownLastWnd = kFirstLayoutCount - 1;
    bool m_cpuWarnArmed = false;

    bool m_largeMode = false;
    int m_clockTimer = 0;
    bool m_workersStopped = false;
    QList<QAction*> m_actions;
    CLiveTileActions* m_tileActions = nullptr;
};

// The one main window (set by its constructor, cleared by its destructor).
extern CMainFrame* g_mainFrame;
// True once the start-up waiting dialog has run.
extern bool g_startupWaitingShown;
