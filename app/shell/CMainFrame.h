#pragma once
// CMainFrame: the program's main window. It holds the live video grid with
// its forty play windows (0-35 the grid, 36-39 the round-robin tour), the
// action bar with the clock and CPU line at the bottom, the two reader
// threads and the dialogs its actions open. The constructor builds it all and
// registers the play windows with the library; initStartup starts the clock
// and the check thread.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "CClient.h"
#include "VideoTypes.h"

class CCaptureDialog;
class CColorControlDlg;
class CDeviceConfigWidget;
class CDeviceManagerDlg;
class CDeviceUpgrade;
class CLiveTileActions;
class CLocalSettingsDlg;
class CNoPictureWatch;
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
    static constexpr int kPlayWindows = CClient::kPlayWindows;
    static constexpr int kFirstLayoutCount = 4;
    static constexpr int kClockMs = 1000;
    static constexpr int kGridWindows = 36;     // windows 0-35; 36-39 are the tour's
    static constexpr int kFirstRobinWnd = 36;

    // The operator rights the window's actions ask for.
    enum Right {
        kRightMonitor = 0,
        kRightPlayback = 1,
        kRightDeviceManager = 3,
        kRightAutoBuildNet = 5,
        kRightDeviceConfig = 6,
        kRightModifyIp = 7,
        kRightCatchPicture = 8,
        kRightRecord = 11,
        kRightRoundRobin = 13,
    };
    // The numbers of the right-button menu's items.
    enum TileMenuItem {
        kMenuSyncTime = 1,
        kMenuUpgrade = 2,
        kMenuRemoteConfig = 4,
        kMenuModifyIp = 5,
    };

    // The tile counts of the layout menu: the first six, then those of "More".
    static const QVector<int>& layoutCounts();
    static constexpr int kLayoutMenuFirstItems = 6;
    // 1 when tile `index` of a layout of `layout` tiles shows the main stream.
    static int isMainStreamTile(int layout, int index);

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
    // Runs the layout and right-button menus; default QMenu::exec at the
    // cursor. Tests replace it to choose an item without a modal loop.
    using MenuRunner = std::function<void(QMenu*)>;
    static void SetMenuRunner(MenuRunner runner);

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
    CPtzCtrlPanel* ptzPanel() const { return m_ptzPanel; }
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
    int activeWnd() const { return m_activeWnd; }
    int audioWnd() const { return m_audioWnd; }
    bool cpuWarnArmed() const { return m_cpuWarnArmed; }
    QMenu* layoutMenu() const { return m_layoutMenu; }
    CDeviceManagerDlg* deviceManagerDlg() const { return m_deviceManagerDlg; }
    CPlayBackDlg* playbackDlg() const { return m_playbackDlg; }
    CDeviceUpgrade* deviceUpgrade() const { return m_deviceUpgrade; }
    CDeviceConfigWidget* deviceConfig() const { return m_deviceConfig; }
    CCaptureDialog* captureDlg() const { return m_captureDlg; }
    const QStringList& recordPartitions() const { return m_recordPartitions; }
    // The plan entries the last RecordAll or RecordNone prepared, by window.
    const QMap<int, RecordPlanSection*>& recordPlans() const { return m_recordPlans; }
    // The items of the last right-button menu (empty until one opened).
    QList<QAction*> tileMenuActions() const { return m_tileMenuActions; }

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
    // Every close (the power button, the window manager's close) asks for the
    // operator's credentials first: an unconfirmed close is ignored.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void buildActionBar();
    void buildGrid();
    void buildReaders();
    void buildDialogs();
    void connectSignals();
    QString iconPath(const char* name) const;
    // Asks the operator's right; without it shows the right tip and says no.
    bool granted(int right);
    void showLayoutMenu();
    void buildLayoutMenu();
    void startRoundRobin(int mode);
    void prepareRecordPlans(bool enabled);
    void recordAll();
    void recordNone();
    void toggleRecordAll();
    void autoBuildNet();
    void setSoundWindow(int wnd, void* handle);
    CDeviceConfigWidget* placedDeviceConfig();
    // Runs a menu at the cursor (tests replace the runner: no modal loop there).
    void runMenu(QMenu* menu);
    // Gives the library the live decode range and remembers it.
    int changedDecodePort(int first, int last);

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
    // Snapshots reported while the capture dialog runs wait here for their
    // turn, oldest first; the dialog shows one at a time.
    struct PendingSnapshot {
        int32_t device;
        int channel;
        QString file;
    };
    QList<PendingSnapshot> m_pendingSnapshots;
    bool m_showingSnapshots = false;
    CNoPictureWatch* m_noPictureWatch = nullptr;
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
    bool m_closeConfirmed = false;
    bool m_closeAsking = false;
    QList<QAction*> m_actions;
    CLiveTileActions* m_tileActions = nullptr;
    QList<QAction*> m_tileMenuActions;
};

// The one main window (set by its constructor, cleared by its destructor).
extern CMainFrame* g_mainFrame;
// True once the start-up waiting dialog has run.
extern bool g_startupWaitingShown;
// The countdown of the last Auto Build Net action (null before the first).
extern CWaitingWidget* g_autoBuildWaiting;
