/*
 * Joins the live video grid, the action bar, the clock strip, the status readers and the tool
 * dialogs into one window. The constructor builds them in a fixed order (form, grid, action bar,
 * readers, dialogs, connections) because later steps use objects from earlier ones; initStartup
 * then starts the clock and the watching workers. Tile signals go mostly to CLiveTileActions,
 * which reaches back into the frame through hooks, while client signals drive sounds, messages and
 * tile texts. Closing needs a confirmed login, after which the workers stop before the windows
 * close.
 */
#include "CMainFrame.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSignalMapper>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "CCaptureDialog.h"
#include "CCheckThread.h"
#include "CClient.h"
#include "CColorControlDlg.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceManagerDlg.h"
#include "CDeviceUpgrade.h"
#include "CLiveTileActions.h"
#include "CLocalSettingsDlg.h"
#include "CNoPictureWatch.h"
#include "CLoginDlg.h"
#include "CPlayBackDlg.h"
#include "CPtzCtrlPanel.h"
#include "CRecordStateReader.h"
#include "CStreamSettings.h"
#include "CSysInfoReader.h"
#include "CVideoWnd.h"
#include "CWaitingWidget.h"
#include "FancyActionBar.h"
#include "FancyMessageBox.h"
#include "FixedTextField.h"
#include "GuiSettings.h"
#include "OperatorSettings.h"
#include "SoundPlayer.h"
#include "TesselClient.h"

// Set at the start of the constructor and cleared by the destructor, so it is null while no frame
// exists.
CMainFrame* g_mainFrame = nullptr;
// Belongs to the process, not to a frame: once the start-up wait has been shown, a second frame
// would not show it again.
bool g_startupWaitingShown = false;
// The frame's destructor deletes this and sets it back to null, so nothing is left pointing at a
// deleted widget.
CWaitingWidget* g_autoBuildWaiting = nullptr;

namespace {

constexpr int kLiveKind = 0;

const char kSysShowStyle[] =
    "QFrame{border:1px solid rgb(70,84,112);"
    "background:qlineargradient(x1:0,y1:1,x2:0,y2:0,stop:0 rgb(52,68,102),stop:1 rgb(39,54,81));}"
    "QFrame{color:white;}";
const char kFrameStyle[] =
    "#frame{border-top:1px solid rgb(25,109,182);"
    "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgba(9,75,162,255),stop:1 rgba(6,52,118,255));}";
const char kTileStyle[] =
    "QSubWidget{background:rgb(10,20,20);}CVideoWindow{background:rgb(46,46,46);border:1px solid rgb(10,10,10)}";

// These three wrappers give the library exports plain function addresses, which LibraryCalls holds
// as its defaults and SetLibraryCalls can replace.
int SetWndStreamTypeExport(int wnd, int type)
{
    return Tessel_Client_SetWndStreamType(wnd, type);
}
int CreatePlayWindowExport(int wnd, uintptr_t handle, int kind)
{
    return Tessel_Client_CreatePlayWindow(wnd, handle, kind);
}
int ChangedDecodePortExport(int flag, int first, int last)
{
    return Tessel_Client_ChangedDecodePort(flag, first, last);
}

// Shared by all frames. The constructor already calls through it in buildGrid, so a replacement
// must be set before the frame is created to take part in the window set-up.
CMainFrame::LibraryCalls g_libraryCalls;
CMainFrame::MenuRunner g_menuRunner;

struct ActionRow {
    int number;
    const char* subtitle;
    const char* icon;   // in the skin's "menu" folder; the small mode adds "min_"
};
// The order here is the order on the bar, but onAction receives the number, not the position:
// Capture is the second row and sends 2. No row uses 1. QT_TRANSLATE_NOOP only marks the texts for
// translation; buildActionBar translates them with tr().
const ActionRow kActionRows[] = {
    {0, QT_TRANSLATE_NOOP("CMainFrame", "DeviceManage"), "menu_config.png"},
    {2, QT_TRANSLATE_NOOP("CMainFrame", "Capture"), "menu_capture.png"},
    {3, QT_TRANSLATE_NOOP("CMainFrame", "Playback"), "menu_playbacknormal.png"},
    {4, QT_TRANSLATE_NOOP("CMainFrame", "Layout"), "menu_modeset.png"},
    {5, QT_TRANSLATE_NOOP("CMainFrame", "Configure"), "menu_othernormal.png"},
    {6, QT_TRANSLATE_NOOP("CMainFrame", "RecordAll"), "menu_startRecord.png"},
    {7, QT_TRANSLATE_NOOP("CMainFrame", "RecordNone"), "menu_stopRecord.png"},
    {8, QT_TRANSLATE_NOOP("CMainFrame", "Auto Build Net"), "menu_autoBuildNet.png"},
};

// A label of the clock strip at `geometry`, wider where this platform's font
// needs more for `widest`.
QLabel* MakeLineLabel(QWidget* parent, const char* name, const QRect& geometry, int pointSize,
                      const QString& widest)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    const QFontMetrics metrics(font);
    // The given size is a minimum. With a width of 201 and a widest text of 210 pixels the label
    // becomes 212 wide; with a text of 150 it stays at 201.
    label->setGeometry(geometry.x(), geometry.y(), std::max(geometry.width(), metrics.horizontalAdvance(widest) + 2),
                       std::max(geometry.height(), metrics.height()));
    label->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    return label;
}

}  // namespace

CMainFrame::LibraryCalls::LibraryCalls()
    : setWndStreamType(&SetWndStreamTypeExport),
      createPlayWindow(&CreatePlayWindowExport),
      changedDecodePort(&ChangedDecodePortExport)
{
}

void CMainFrame::SetLibraryCalls(const LibraryCalls& calls)
{
    g_libraryCalls = calls;
}

void CMainFrame::SetMenuRunner(MenuRunner runner)
{
    g_menuRunner = std::move(runner);
}

// An installed runner takes the place of the blocking exec() and decides itself what happens with
// the menu. Setting an empty runner brings back the normal popup at the mouse pointer.
void CMainFrame::runMenu(QMenu* menu)
{
    if (g_menuRunner)
        g_menuRunner(menu);
    else
        menu->exec(QCursor::pos());
}

// The one place that announces which windows are shown, so the stored range, the no-picture watch
// and the library stay in step. Both ends are included: a layout of four windows starting at 0 is
// passed as 0 and 3. The result is the library's.
int CMainFrame::changedDecodePort(int first, int last)
{
    m_shownFirstWnd = first;
    m_shownLastWnd = last;
    if (m_noPictureWatch)
        m_noPictureWatch->setShownRange(first, last);
    return g_libraryCalls.changedDecodePort(0, first, last);
}

// Both sides must be large enough: 1280 x 720 is large, while 1920 x 700 and 1024 x 768 are small.
bool CMainFrame::isLargeMode(const QSize& desktop)
{
    return desktop.width() >= 1200 && desktop.height() >= 715;
}

// Builds the fixed skeleton: the video area on top, the action bar below it, and the clock strip
// across both columns of the bar's grid. The action buttons, the power and minimize buttons and
// the user label are not in these layouts; they are added later as children of ActionBar and
// placed by coordinates.
void Ui_CMainFrameClass::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("CMainFrameClass"));
    form->resize(1200, 714);
    auto* verticalLayout_2 = new QVBoxLayout(form);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    DisplayBox = new QFrame(form);
    DisplayBox->setObjectName(QStringLiteral("DisplayBox"));
    DisplayBox->setStyleSheet(QStringLiteral("#DisplayBox{border:0px;background:rgb(20,20,20);}"));
    DisplayBox->setFrameShape(QFrame::StyledPanel);
    DisplayBox->setFrameShadow(QFrame::Raised);
    auto* verticalLayout = new QVBoxLayout(DisplayBox);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_videoWnd = new CVideoWnd(DisplayBox);
    m_videoWnd->setObjectName(QStringLiteral("m_videoWnd"));
    // Expanding in both directions lets the grid take the height the action bar does not need,
    // including what onHideToolBar frees.
    m_videoWnd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_videoWnd->setMinimumSize(400, 300);
    m_videoWnd->setStyleSheet(QStringLiteral("#m_videoWnd{border:0px;}"));
    m_videoWnd->setFrameShape(QFrame::StyledPanel);
    m_videoWnd->setFrameShadow(QFrame::Raised);
    verticalLayout->addWidget(m_videoWnd);
    verticalLayout_2->addWidget(DisplayBox);

    ActionBar = new QFrame(form);
    ActionBar->setObjectName(QStringLiteral("ActionBar"));
    ActionBar->setStyleSheet(QStringLiteral("#ActionBar{background:rgb(36,38,43);}"));
    auto* gridLayout_2 = new QGridLayout(ActionBar);
    gridLayout_2->setSpacing(1);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);

    m_sysShow = new QFrame(ActionBar);
    m_sysShow->setObjectName(QStringLiteral("m_sysShow"));
    m_sysShow->setMinimumSize(250, 60);
    m_sysShow->setMaximumWidth(333);
    m_sysShow->setStyleSheet(QLatin1String(kSysShowStyle));
    auto* gridLayout = new QGridLayout(m_sysShow);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(25, 9, 25, 9);
    widgetLogo = new QWidget(m_sysShow);
    widgetLogo->setObjectName(QStringLiteral("widgetLogo"));
    gridLayout->addWidget(widgetLogo, 0, 0);
    gridLayout_2->addWidget(m_sysShow, 0, 0);

    qqq = new QFrame(ActionBar);
    qqq->setObjectName(QStringLiteral("qqq"));
    qqq->setStyleSheet(QLatin1String(kSysShowStyle));
    auto* horizontalLayout = new QHBoxLayout(qqq);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(25, 0, 0, 0);
    m_tools = new QFrame(qqq);
    m_tools->setObjectName(QStringLiteral("m_tools"));
    // The style set on qqq selects every QFrame below it as well, so m_tools has to switch its own
    // border off again.
    m_tools->setStyleSheet(QStringLiteral("#m_tools{border:0px;}"));
    auto* laybtn = new QHBoxLayout(m_tools);
    laybtn->setObjectName(QStringLiteral("laybtn"));
    laybtn->setSpacing(0);
    laybtn->setContentsMargins(0, 1, 3, 0);
    m_btnHide = new QToolButton(m_tools);
    m_btnHide->setObjectName(QStringLiteral("m_btnHide"));
    m_btnHide->setMaximumSize(16, 16);
    // Checkable, so that clicked(bool) carries the new state straight into onHideToolBar and the
    // style sheet can show a different arrow for each state.
    m_btnHide->setCheckable(true);
    laybtn->addWidget(m_btnHide);
    horizontalLayout->addWidget(m_tools);
    gridLayout_2->addWidget(qqq, 0, 1);

    frame = new QFrame(ActionBar);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setMinimumHeight(25);
    frame->setStyleSheet(QLatin1String(kFrameStyle));
    m_lbTime = MakeLineLabel(frame, "m_lbTime", QRect(10, 0, 201, 21), 11, QStringLiteral("0000-00-00 Wed 00:00:00"));
    m_lbTime->setText(QStringLiteral("2000-01-01 Sat 00:00:00"));
    // Each label starts after the real end of the one before, so a wide font pushes them right
    // instead of making them overlap. A clock label 201 wide at x 10 has right() 210, which puts
    // "CPU:" at 211; if the clock needs 230, right() is 239 and "CPU:" starts at 240.
    const int cpuX = std::max(210, m_lbTime->geometry().right() + 1);
    label_2 = MakeLineLabel(frame, "label_2", QRect(cpuX, 0, 28, 21), 10, QStringLiteral("CPU:"));
    // The limit grows with the label, so a label that had to be wider than 40 is not cut back.
    label_2->setMaximumWidth(std::max(40, label_2->width()));
    label_2->setText(QStringLiteral("CPU:"));
    m_lbCPU = MakeLineLabel(frame, "m_lbCPU", QRect(std::max(240, label_2->geometry().right() + 2), 0, 31, 21), 10,
                            QStringLiteral("100%"));
    m_lbCPU->setText(QStringLiteral("100%"));
    gridLayout_2->addWidget(frame, 1, 0, 1, 2);
    verticalLayout_2->addWidget(ActionBar);
}

CMainFrame::CMainFrame(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    g_mainFrame = this;
    m_ui.setupUi(this);
    setWindowTitle(QCoreApplication::applicationName());

    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    // Must be known before buildActionBar, which chooses icon files, sizes and positions by it.
    m_largeMode = isLargeMode(desktop.size());
    m_actionBar = new FancyActionBar(m_ui.ActionBar);

    m_lbCurrentUser = new QLabel(m_ui.ActionBar);
    m_lbCurrentUser->setFixedSize(214, 19);
    m_lbCurrentUser->setAlignment(Qt::AlignCenter);
    m_lbCurrentUser->setStyleSheet(QStringLiteral("QLabel{color:white;background:url(:/Resources/editback.png);}"));
    m_lbCurrentUser->move(desktop.width() / 2, 3);
    Tessel_UserInfo user;
    // Cleared first, so that if the call fills nothing in, the name is empty and the label shows
    // just its prefix.
    std::memset(&user, 0, sizeof user);
    Tessel_Client_GetLoginedUser(&user);
    m_lbCurrentUser->setText(tr("Current:") + FixedFieldText(user.Name));

    m_ui.m_tools->layout()->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_ui.m_btnHide->setStyleSheet(
        QStringLiteral("QToolButton{border:0px;background:url(%1/button/realplay_down.png)}"
                       "QToolButton:checked{background:url(%1/button/realplay_up.png)}")
            .arg(skinPath()));

    buildGrid();
    // A resize can arrive before buildActionBar has made the buttons, which is why eventFilter
    // tests m_btnPower.
    m_ui.ActionBar->installEventFilter(this);
    buildActionBar();
    buildReaders();
    buildDialogs();
    // Has to follow buildDialogs, because it connects to the stream page of m_localSettingsDlg.
    connectSignals();
    setStyleSheet(QLatin1String(kTileStyle));
}

CMainFrame::~CMainFrame()
{
    // The workers stop first, so that none of them is still running while the objects they report
    // to are taken apart. After a confirmed close this call returns at once.
    stopWorkers();
    soundPlayer()->stopAll();
    delete m_startupWaiting;
    delete g_autoBuildWaiting;
    g_autoBuildWaiting = nullptr;
    // Created without a parent, so Qt's parent ownership does not free it; the same holds for
    // m_startupWaiting.
    delete m_captureDlg;
    qDeleteAll(m_recordPlans);
    // The test keeps the pointer intact if another frame has registered itself in the meantime.
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

void CMainFrame::buildGrid()
{
    CVideoWnd* grid = m_ui.m_videoWnd;
    grid->initWnds(CVideoWnd::kLiveMode, kPlayWindows, 5, false);
    // Created before the first changedDecodePort call, so the watch learns the first shown range
    // as well.
    m_noPictureWatch = new CNoPictureWatch(grid, kPlayWindows, kFirstRobinWnd, this);
    grid->SetShowWndNum(kFirstLayoutCount, false, -1, false);
    changedDecodePort(0, kFirstLayoutCount - 1);
    m_layoutCount = kFirstLayoutCount;
    grid->setToolBarEnabled(true);
    grid->setKeepProportion(true);

    // The first layout's windows take the main stream, all others the sub
    // stream, before any window is registered.
    for (int wnd = 0; wnd < kPlayWindows; ++wnd)
        g_libraryCalls.setWndStreamType(wnd, wnd < kFirstLayoutCount ? 0 : 1);
    for (int wnd = 0; wnd < kPlayWindows; ++wnd)
        g_libraryCalls.createPlayWindow(wnd, reinterpret_cast<uintptr_t>(grid->getWndHandleAt(wnd)), kLiveKind);
}

// For "menu_config.png" the large mode gives "menu/menu_config.png" below the skin folder and the
// small mode "menu/min_menu_config.png", so each icon needs both files.
QString CMainFrame::iconPath(const char* name) const
{
    return skinPath() + QStringLiteral("/menu/") + (m_largeMode ? QString() : QStringLiteral("min_")) +
           QLatin1String(name);
}

void CMainFrame::buildActionBar()
{
    m_actionMapper = new QSignalMapper(this);
    connect(m_actionMapper, &QSignalMapper::mappedInt, this, &CMainFrame::onAction);
    for (const ActionRow& row : kActionRows) {
        auto* action = new QAction(QIcon(iconPath(row.icon)), QString(), this);
        // The action's own text stays empty; its caption travels in the "subtitle" property.
        action->setProperty("titledAction", true);
        action->setProperty("subtitle", tr(row.subtitle));
        m_actionBar->appendAction(action);
        m_actionMapper->setMapping(action, row.number);
        // map() without arguments looks up the number by the sender, so the action itself must be
        // connected here; a lambda or relay in between would break the lookup. The empty qOverload
        // selects that version.
        connect(action, &QAction::triggered, m_actionMapper, qOverload<>(&QSignalMapper::map));
        m_actions.append(action);
    }

    const int side = m_largeMode ? 50 : 40;
    m_btnPower = new QToolButton(m_ui.ActionBar);
    m_btnMinimize = new QToolButton(m_ui.ActionBar);
    const QString icons[2] = {skinPath() + QStringLiteral("/button/power.png"),
                              skinPath() + QStringLiteral("/button/minimal.png")};
    QToolButton* buttons[2] = {m_btnPower, m_btnMinimize};
    for (int i = 0; i < 2; ++i) {
        buttons[i]->setFixedSize(side, side);
        buttons[i]->setIconSize(QSize(side, side));
        buttons[i]->setIcon(QIcon(icons[i]));
        buttons[i]->setAutoRaise(true);
        buttons[i]->setStyleSheet(QStringLiteral("QToolButton{border:0px;background:transparent;}"));
    }
    m_btnPower->setObjectName(QStringLiteral("m_btnPower"));
    m_btnMinimize->setObjectName(QStringLiteral("m_btnMinimize"));

    if (m_largeMode) {
        m_ui.m_sysShow->setFixedSize(333, 86);
        m_ui.widgetLogo->setFixedSize(271, 66);
        m_ui.widgetLogo->move(5, 0);
    } else {
        m_ui.m_sysShow->setFixedSize(250, 80);
        m_ui.widgetLogo->setFixedSize(200, 60);
    }
    m_ui.widgetLogo->setStyleSheet(QStringLiteral("border-image:url(%1/logo/mainlogo.png)").arg(skinPath()));

    // 700 x 90 at (350, 20), small 580 x 90 at (267, 15): wider where this
    // platform's fonts need more for the eight subtitles. The row above the
    // clock strip grows to hold the bar, so the subtitles stay under their icons.
    const QSize bar = m_largeMode ? QSize(700, 90) : QSize(580, 90);
    // The design width is a minimum: a size hint of 740 gives 740 x 90 in large mode, a hint of
    // 650 still gives 700 x 90.
    m_actionBar->setFixedSize(std::max(bar.width(), m_actionBar->sizeHint().width()), bar.height());
    m_actionBar->move(m_largeMode ? QPoint(350, 20) : QPoint(267, 15));
    // In large mode the bar ends at 20 + 90 = 110, so the panel grows from 86 to 110; in small
    // mode it ends at 15 + 90 = 105 and the panel grows from 80 to 105. This must come after the
    // bar has its size and place.
    m_ui.m_sysShow->setFixedHeight(std::max(m_ui.m_sysShow->height(), m_actionBar->y() + m_actionBar->height()));
    connect(m_btnPower, &QToolButton::clicked, this, &CMainFrame::onClose);
    connect(m_btnMinimize, &QToolButton::clicked, this, &CMainFrame::onShowMinimized);
}

// Each reader is connected before it starts, so its first result already has a receiver.
void CMainFrame::buildReaders()
{
    m_sysInfoReader = new CSysInfoReader(this);
    connect(m_sysInfoReader, &CSysInfoReader::cpuPercent, this, &CMainFrame::onCpuPercent);
    m_sysInfoReader->startReading();
    m_recordStateReader = new CRecordStateReader(this);
    connect(m_recordStateReader, &CRecordStateReader::changeRecordState, this, &CMainFrame::onRecordState);
    m_recordStateReader->startReading();
}

void CMainFrame::buildDialogs()
{
    m_captureDlg = new CCaptureDialog();
    m_ptzPanel = new CPtzCtrlPanel(this);
    // Qt shows plain child widgets together with their parent unless they were hidden explicitly.
    m_ptzPanel->hide();
    m_colorDlg = new CColorControlDlg(this);
    m_colorDlg->hide();
    m_localSettingsDlg = new CLocalSettingsDlg(this);
    connect(m_localSettingsDlg, &CLocalSettingsDlg::sig_action, this, &CMainFrame::onAction);
    connect(this, &CMainFrame::emitsetLocalSettingOfStream, m_localSettingsDlg,
            &CLocalSettingsDlg::onSetLocalSettingOfStream);

    CVideoWnd* grid = m_ui.m_videoWnd;
    // The tile actions reach the grid and the dialogs through these functions. The lambdas keep
    // bare pointers to the frame and the grid, so they may be called only while both exist.
    CLiveTileActions::Hooks hooks;
    hooks.windowOf = [grid](void* handle) { return grid->getWndIndex(handle); };
    hooks.setButtonState = [grid](void* handle, Btn_Type_EX button, bool on) {
        grid->setWndBtnState(handle, button, on ? 1 : 0);
    };
    // Read at each call, so the answer follows the current state and not the one at set-up.
    hooks.roundRobinActive = [] { return g_roundRobinActive.load(); };
    hooks.ptzPanelVisible = [this] { return m_ptzPanel->isVisible(); };
    hooks.colorDialogVisible = [this] { return m_colorDlg->isVisible(); };
    hooks.showPtzPanel = [this](int wnd, int device) {
        m_ptzPanel->showForWnd(wnd, device);
        m_ptzPanel->show();
        const QScreen* desktop = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect area = desktop->geometry();
        m_ptzPanel->move((area.width() - m_ptzPanel->width()) / 2, (area.height() - m_ptzPanel->height()) / 2);
        m_ptzPanel->raise();
    };
    hooks.showColorDialog = [this](int wnd) {
        // The window is set first because loadColor takes no argument and works on the window
        // chosen here.
        m_colorDlg->setWnd(wnd);
        m_colorDlg->loadColor();
        m_colorDlg->move(rect().center() - m_colorDlg->rect().center());
        m_colorDlg->show();
        m_colorDlg->raise();
    };
    // This does not show the dialog. It selects the channel, and onGetStreamConfigResult shows the
    // dialog once the page reports a positive result.
    hooks.showStreamSettings = [this](int wnd) {
        m_localSettingsDlg->setCurrentTab(CLocalSettingsDlg::kStreamTab);
        m_localSettingsDlg->streamPage()->setCurrentChannel(wnd, true);
    };
    m_tileActions = new CLiveTileActions(hooks, this);
    connect(m_tileActions, &CLiveTileActions::activeWndWanted, this, &CMainFrame::emitsetActiveWnd);
    // Only the first CPU sample after a stream change may warn.
    connect(m_tileActions, &CLiveTileActions::streamChanged, this, [this] { m_cpuWarnArmed = true; });
    connect(m_tileActions, &CLiveTileActions::soundWindowChanged, this, &CMainFrame::setSoundWindow);
    connect(m_tileActions, &CLiveTileActions::recordDiskWanted, this, [this] {
        // 5 is the Configure row of kActionRows, so this takes the same path as a click on that
        // button; the tab is chosen afterwards.
        onAction(5);
        m_localSettingsDlg->setCurrentTab(CLocalSettingsDlg::kRecordTab);
    });
}

void CMainFrame::connectSignals()
{
    CVideoWnd* grid = m_ui.m_videoWnd;
    CClient* client = CClient::instance();
    connect(m_ui.m_btnHide, &QToolButton::clicked, this, &CMainFrame::onHideToolBar);
    connect(grid, &CVideoWnd::sig_ChangeStream, this, &CMainFrame::onChangeStream);
    connect(grid, &CVideoWnd::sig_changeShowMode, this, &CMainFrame::onChangeShowMode);
    connect(grid, &CVideoWnd::sig_ClickedStreamSettings, this, &CMainFrame::onClickedStreamSettings);
    connect(grid, &CVideoWnd::sig_ClickedAlarmSettings, this, &CMainFrame::onClickedAlarmSettings);
    connect(grid, &CVideoWnd::sig_ClickedPtzSetting, this, &CMainFrame::onClickedPtzSettings);
    connect(grid, &CVideoWnd::sig_ClickedColorStting, this, &CMainFrame::onClickedColorSettings);
    connect(grid, &CVideoWnd::sig_activeWnd, this, &CMainFrame::onActiveWnd);
    connect(grid, &CVideoWnd::sig_OnRightMouseBtnMenuSelect, this, &CMainFrame::slot_OnRightMouseBtnMenuSelect);
    connect(grid, &CVideoWnd::wndBtnClicked, this, &CMainFrame::onSingleWindowAction);
    connect(grid, &CVideoWnd::sig_switchWindow, this, &CMainFrame::onSwitchWindow);
    connect(grid, &CVideoWnd::sig_setDisplayRegion, this, &CMainFrame::onSetDisplayRegion);
    connect(client, &CClient::updateChannelStatus, this, &CMainFrame::onUpdateDeviceStatus);
    connect(client, &CClient::alarmTip, this, &CMainFrame::onAlarmTip);
    connect(client, &CClient::playSound, this, &CMainFrame::onPlaySound);
    // Passing this as the context object ends the lambda connections together with the frame,
    // although the lambdas do not use it.
    connect(client, &CClient::loopSound, this, [](int key, const QString& file) { soundPlayer()->loop(key, file); });
    connect(client, &CClient::stopSound, this, [](int key) { soundPlayer()->stop(key); });
    connect(client, &CClient::maximazeWindow, this, &CMainFrame::onMaximazeWindow);
    connect(client, &CClient::resolutionChanged, grid, &CVideoWnd::onRealResolutionChanged);
    connect(client, &CClient::closeVideo, grid, &CVideoWnd::onCloseVideo);
    // SetActiveWnd is overloaded; qOverload<int> picks the version that takes a window index,
    // matching the signal.
    connect(this, &CMainFrame::emitsetActiveWnd, grid, qOverload<int>(&CVideoWnd::SetActiveWnd));
    connect(m_localSettingsDlg->streamPage(), &CStreamSettings::getStreamConfigResult, this,
            &CMainFrame::onGetStreamConfigResult);
    connect(client, &CClient::capturePicture, this, &CMainFrame::onPictureCaptured);
    connect(this, &CMainFrame::emitSetDisplayLevel, grid, &CVideoWnd::emitSetDisplayLevel);
    connect(client, &CClient::deviceUpgradeSysTime, this, &CMainFrame::onDeviceUpgradeSysTime);
    connect(client, &CClient::updateAudioStatus, this, &CMainFrame::onUpdateAudioStatus);
    connect(client, &CClient::updateRecordState, this, &CMainFrame::onUpdateRecordState);
}

void CMainFrame::initStartup()
{
    // Zero means that no clock runs yet, so another call does not start a second timer.
    if (!m_clockTimer)
        m_clockTimer = startTimer(kClockMs);
    m_noPictureWatch->start();
    CCheckThread::startCheckThread();
    // The rest prepares the automatic search and applies only while the device list is empty.
    if (CClient::instance()->hasDevices())
        return;
    // Without the right to build the network automatically the operator gets a tip, and no
    // countdown is prepared.
    if (!CClient::instance()->getUserRightByType(CMainFrame::kRightAutoBuildNet)) {
        CClient::showRightTip(CMainFrame::kRightAutoBuildNet, false);
        return;
    }
    const int seconds = OperatorConfig::WizardWaitTime.read();
    // Only created here; the first clock tick shows it from timerEvent, so its modal loop does not
    // hold up this function. When the countdown runs out, onAddAllNearbyDevice adds the devices
    // found.
    m_startupWaiting = new CWaitingWidget(
        seconds, tr("have not added any device,please wait for the program to automatically  connect nearby device"));
    connect(m_startupWaiting, &CWaitingWidget::sig_timeout, this, &CMainFrame::onAddAllNearbyDevice);
}

void CMainFrame::stopRecordStateReader()
{
    // stopWorkers stops this reader again later, so stopReading must stand being called twice.
    m_recordStateReader->stopReading();
}

void CMainFrame::stopWorkers()
{
    // Both onClose and the destructor come here; the flag lets only the first call do the work.
    if (m_workersStopped)
        return;
    m_workersStopped = true;
    m_noPictureWatch->stop();
    m_recordStateReader->stopReading();
    m_sysInfoReader->stopReading();
    CCheckThread::stopCheckThread();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui.ActionBar && event->type() == QEvent::Resize && m_btnPower) {
        const int width = m_ui.ActionBar->width();
        // Example in large mode with a bar 1200 wide: power goes to 1120, minimize to 1120 - 50 -
        // 10 = 1060, and an action bar of 700 may start at 1060 - 10 - 700 = 350 at most, exactly
        // its home place.
        m_btnPower->move(width - 80, 20);
        // Side by side, 10 apart (never on top of each other).
        m_btnMinimize->move(m_btnPower->x() - m_btnMinimize->width() - 10, m_btnPower->y());
        // The action bar keeps its place unless it would reach the buttons;
        // it never moves onto the logo.
        const int home = m_largeMode ? 350 : 267;
        const int logoEnd = m_ui.widgetLogo->geometry().right() + 2;
        // The inner minimum moves the bar left when space runs short: at a width of 1100 the limit
        // from the example drops to 250. The outer maximum is applied last, so the end of the logo
        // wins over the distance to the buttons.
        m_actionBar->move(std::max(logoEnd, std::min(home, m_btnMinimize->x() - 10 - m_actionBar->width())),
                          m_actionBar->y());
    }
    // The resize is only observed, not consumed, so the bar still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void CMainFrame::timerEvent(QTimerEvent* event)
{
    // Timers other than the clock belong to the base class.
    if (event->timerId() != m_clockTimer) {
        QWidget::timerEvent(event);
        return;
    }
    m_ui.m_lbTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd ddd hh:mm:ss")));
    if (m_startupWaiting && !g_startupWaitingShown) {
        // Set before exec(), because the clock keeps ticking inside that modal loop and the next
        // tick would otherwise open the same dialog again.
        g_startupWaitingShown = true;
        m_startupWaiting->startCountdown();
        m_startupWaiting->exec();
    }
}

void CMainFrame::onClose()
{
    // exec() below runs its own event loop, in which another close request can arrive; the flag
    // stops it from opening a second dialog.
    if (m_closeAsking)
        return;
    m_closeAsking = true;
    CLoginDlg authentication;
    authentication.setMode(CLoginDlg::kAuthenticationMode);
    const bool confirmed = authentication.exec() == QDialog::Accepted;
    m_closeAsking = false;
    if (!confirmed)
        return;
    // Must be set before closeAllWindows, which sends this window a close event; without the flag
    // closeEvent would refuse it and ask again.
    m_closeConfirmed = true;
    // The workers stop while the windows still exist, so no late result meets a closed window.
    stopWorkers();
    // The shutdown command, when the operator asked for it, is main's last step.
    QApplication::closeAllWindows();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The second pass of a close: the first was ignored and led to onClose, and this one is let
    // through because the login was confirmed.
    if (m_closeConfirmed) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    // Asked after the close event has returned, so no modal loop runs inside it.
    QMetaObject::invokeMethod(this, &CMainFrame::onClose, Qt::QueuedConnection);
}

void CMainFrame::onShowMinimized()
{
    showMinimized();
}

void CMainFrame::onCpuPercent(int percent)
{
    // A negative value is shown as 0%.
    if (percent < 0)
        percent = 0;
    m_ui.m_lbCPU->setText(QStringLiteral("%1%").arg(percent));
    // Exactly 90 does not warn, 91 does if armed. The flag is cleared below after a low sample
    // too, so a load that climbs later stays silent until the stream changes again.
    if (percent > 90 && m_cpuWarnArmed)
        showFancyMessage(tr("The CPU performance is too high, please use the Sub stream!"));
    m_cpuWarnArmed = false;
}

// m_btnHide is not in this list: it has to stay visible, as it is the button that brings the
// others back.
void CMainFrame::onHideToolBar(bool hide)
{
    m_ui.m_sysShow->setVisible(!hide);
    m_actionBar->setVisible(!hide);
    m_ui.frame->setVisible(!hide);
    m_btnPower->setVisible(!hide);
    m_btnMinimize->setVisible(!hide);
}

void CMainFrame::onAddAllNearbyDevice()
{
    CClient::instance()->addSearchedDevices(-1);
}

void CMainFrame::onDeviceUpgradeSysTime(long ok)
{
    showFancyMessage(ok != 0 ? tr("The calibration time success!") : tr("The calibration time failed!"));
}

void CMainFrame::onGetStreamConfigResult(int result)
{
    // Zero or a negative result leaves the dialog as it is, so settings that could not be read do
    // not open it.
    if (result > 0)
        m_localSettingsDlg->show();
}

// The live tiles' controls.
void CMainFrame::onChangeStream(void* hWnd, int streamType)
{
    // This and the next five slots pass the tile's handle on unchanged; the decisions are made in
    // CLiveTileActions.
    m_tileActions->onChangeStream(hWnd, streamType);
}

void CMainFrame::onSingleWindowAction(void* hWnd, Btn_Type_EX button)
{
    m_tileActions->onSingleWindowAction(hWnd, button);
}

void CMainFrame::onClickedStreamSettings(void* hWnd)
{
    m_tileActions->onClickedStreamSettings(hWnd);
}

void CMainFrame::onClickedAlarmSettings(void* hWnd)
{
    m_tileActions->onClickedAlarmSettings(hWnd);
}

void CMainFrame::onClickedPtzSettings(void* hWnd)
{
    m_tileActions->onClickedPtzSettings(hWnd);
}

void CMainFrame::onClickedColorSettings(void* hWnd)
{
    m_tileActions->onClickedColorSettings(hWnd);
}

void CMainFrame::onActiveWnd(void* hWnd)
{
    const int wnd = m_ui.m_videoWnd->getWndIndex(hWnd);
    // A handle the grid does not know gives a negative index and changes nothing.
    if (wnd < 0)
        return;
    m_activeWnd = wnd;
    // An open panel follows the operator from tile to tile; a hidden one is left alone and gets
    // its window when it is opened.
    if (m_ptzPanel->isVisible()) {
        const int device = Tessel_Client_GetDeviceIDByWnd(wnd);
        Tessel_DeviceInfo info;
        std::memset(&info, 0, sizeof info);
        // The order matters: the device is queried only when the window has one, and LoginHandle
        // is read only after a successful query. If a test fails, the panel stays with its
        // previous window, although m_activeWnd has already changed.
        if (device != -1 && Tessel_Client_GetDeviceInfo(device, &info) == 1 && info.LoginHandle > 0)
            m_ptzPanel->showForWnd(wnd, device);
    }
    if (m_colorDlg->isVisible()) {
        m_colorDlg->setWnd(wnd);
        m_colorDlg->loadColor();
    }
}

void CMainFrame::setSoundWindow(int wnd, void* handle)
{
    // Index and handle describe the same tile, so they are set together.
    m_audioWnd = wnd;
    m_audioWndHandle = handle;
}

void CMainFrame::onUpdateDeviceStatus(int index, const QString& status)
{
    m_ui.m_videoWnd->setWndStatusText(index, status);
}

