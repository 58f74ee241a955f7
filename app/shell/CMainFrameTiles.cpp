// CMainFrame: the layout menu with the round-robin tour, the tiles' stream
// types, the right-button menu of a window, and the library's events about
// single windows.

#include "CMainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <cstring>

#include "CCaptureDialog.h"
#include "CClient.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceUpgrade.h"
#include "CRecordStateReader.h"  // g_roundRobinActive
#include "CVideoWnd.h"
#include "FancyMessageBox.h"
#include "GuiSettings.h"
#include "SoundPlayer.h"
#include "TesselClient.h"

namespace {

const char kLayoutMenuStyle[] =
    "QMenu{border:1px solid gray;background:rgb(244,244,244)}QMenu::item{ padding:7px 18px 7px 20px;}"
    "QMenu::item:selected{color:white;background:rgba(0,114,198,150);}";
const char kTileMenuStyle[] =
    "QMenu{ border:1px solid yellow;color:black;background:rgb(244,244,244)}QMenu::item{ padding:3px 3px 3px 20px;}"
    "QMenu::item:selected{color:white;background:rgba(0,114,198,150);}";

// The mode passed to the library is also the number of tour windows, which startRoundRobin uses to
// work out the last one.
constexpr int kRobinOne = 1;
constexpr int kRobinFour = 4;
constexpr int kStopRobin = -1;

}  // namespace

// The order matters: buildLayoutMenu puts the first six counts (4 to 16) in the menu itself and
// those from 22 on under "More". onLayout accepts no count outside this list.
const QVector<int>& CMainFrame::layoutCounts()
{
    static const QVector<int> counts = {4, 6, 8, 9, 13, 16, 22, 25, 27, 33, 36};
    return counts;
}

// The result is a yes/no answer, not a stream type: main is 1 here but 0 in setStreamType, so
// callers must invert it. Layout 4 gives 1 for tiles 0 to 3, layouts 6, 8 and 13 for tile 0 alone,
// and layout 9 for none.
int CMainFrame::isMainStreamTile(int layout, int index)
{
    switch (layout) {
    case 4:
        return index >= 0 && index <= 3 ? 1 : 0;
    case 6:
    case 8:
    case 13:
        return index == 0 ? 1 : 0;
    default:
        return 0;
    }
}

// ---- Layout menu and round robin ---------------------------------------------------------

void CMainFrame::buildLayoutMenu()
{
    m_layoutMenu = new QMenu(this);
    m_layoutMenu->setStyleSheet(QLatin1String(kLayoutMenuStyle));
    // Only the layout items join the group, so one connection serves them all; the two round-robin
    // items stay outside it and never reach onLayout.
    auto* group = new QActionGroup(m_layoutMenu);
    connect(group, &QActionGroup::triggered, this, &CMainFrame::onLayout);
    QMenu* more = nullptr;
    const QVector<int>& counts = layoutCounts();
    for (int i = 0; i < counts.size(); ++i) {
        // Once set, the submenu takes all later items: i = 6, the 22 tile layout, is the first in
        // it.
        if (i == kLayoutMenuFirstItems)
            more = m_layoutMenu->addMenu(tr("More"));
        QMenu* menu = more ? more : m_layoutMenu;
        QAction* item = menu->addAction(tr("%1 Frame").arg(counts[i]));
        // onLayout reads the count from here, since the text is translated.
        item->setData(counts[i]);
        group->addAction(item);
    }
    m_layoutMenu->addSeparator();
    connect(m_layoutMenu->addAction(tr("Turns the display by one")), &QAction::triggered, this,
            &CMainFrame::onRoundRobin1);
    connect(m_layoutMenu->addAction(tr("Turns the display by four")), &QAction::triggered, this,
            &CMainFrame::onRoundRobin4);
}

void CMainFrame::showLayoutMenu()
{
    if (!m_layoutMenu)
        buildLayoutMenu();
    runMenu(m_layoutMenu);
}

// Switches the grid and the decode range first, then ends a running tour, and sets the streams
// last. A null action yields 0, which is not a layout count and is refused like any other unknown
// number.
void CMainFrame::onLayout(QAction* action)
{
    const int count = action ? action->data().toInt() : 0;
    if (!layoutCounts().contains(count))
        return;
    CVideoWnd* grid = m_ui.m_videoWnd;
    grid->SetShowWndNum(count, false, -1, false);
    m_layoutCount = count;
    changedDecodePort(0, count - 1);
    // Remembered here because the flag is cleared before the stream loop, which still needs to
    // know that a tour was running.
    const bool tourShown = g_roundRobinActive.load();
    if (tourShown) {
        Tessel_Client_RoundRobin(kStopRobin);
        Tessel_Client_StopAllPreviewForRobin();
        // From its next round the record-state reader asks about windows 0-35 again, and the
        // right-button menu is available again.
        g_roundRobinActive = false;
    }
    for (int wnd = 0; wnd < count; ++wnd) {
        void* tile = grid->getWndHandle(wnd);
        const int wanted = isMainStreamTile(count, wnd) ? 0 : 1;
        const int current = grid->getStreamType(tile);
        // After a tour every tile gets its stream set, even if the type looks unchanged. Otherwise
        // only a known type that differs is switched: in layout 6, tile 0 wants 0 and tiles 1 to 5
        // want 1, so a tile 3 already at 1 is left alone.
        if (tourShown || (current >= 0 && current != wanted))
            grid->setStreamType(tile, wanted, false);
    }
}

void CMainFrame::onRoundRobin1()
{
    startRoundRobin(kRobinOne);
}

void CMainFrame::onRoundRobin4()
{
    startRoundRobin(kRobinFour);
}

// The library is asked first, so a refusal leaves the grid, the decode range and the flag as they
// were. m_layoutCount is not touched here and keeps the last grid layout.
void CMainFrame::startRoundRobin(int mode)
{
    if (!granted(kRightRoundRobin))
        return;
    if (Tessel_Client_RoundRobin(mode) == 0) {
        showFancyMessage(tr("The channel number is less than the number of windows"));
        return;
    }
    // Mode 4 gives 36 + 4 - 1 = 39, so windows 36-39 are decoded; mode 1 gives window 36 alone.
    const int last = kFirstRobinWnd + mode - 1;
    changedDecodePort(kFirstRobinWnd, last);
    CVideoWnd* grid = m_ui.m_videoWnd;
    // In this call the count is the last window number plus one, not the number of visible tiles:
    // 40 for mode 4, 37 for mode 1.
    grid->SetShowWndNum(last + 1, true, -1, false);
    g_roundRobinActive = true;
    for (int wnd = kFirstRobinWnd; wnd <= last; ++wnd)
        grid->setStreamType(grid->getWndHandle(wnd), 0, true);
}

// A maximised window always gets the main stream. On the way back, the tile returns to the stream
// that its place in the layout of count tiles calls for.
void CMainFrame::onChangeShowMode(void* hWnd, int count, int maximised)
{
    CVideoWnd* grid = m_ui.m_videoWnd;
    if (maximised) {
        grid->setStreamType(hWnd, 0, false);
        return;
    }
    const int wnd = grid->getWndIndex(hWnd);
    const int current = grid->getStreamType(hWnd);
    if (wnd < 0 || current < 0)
        return;
    // The two values use opposite codes, so equal means wrong stream. In layout 9, tile 2 left at
    // main has current 0 and the function gives 0, so it switches to 1; in layout 4, current 0
    // against 1 is already right.
    if (current == isMainStreamTile(count, wnd))
        grid->setStreamType(hWnd, current == 0 ? 1 : 0, false);
}

// ---- Right-button menu ----------------------------------------------------------------------

void CMainFrame::slot_OnRightMouseBtnMenuSelect(void* hWnd)
{
    // Tour windows get no menu.
    if (g_roundRobinActive)
        return;
    const int wnd = m_ui.m_videoWnd->getWndIndex(hWnd);
    int devices = 0;
    Tessel_Client_GetDeviceList(1, nullptr, &devices);
    // Windows at or past the device count have no device to act on; with 5 devices, only windows 0
    // to 4 go on.
    if (wnd < 0 || wnd >= devices)
        return;
    Tessel_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    // A device without a positive login handle gets no menu, as does one whose details cannot be
    // read.
    if (Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(wnd), &info) != 1 || info.LoginHandle <= 0)
        return;

    QMenu menu(this);
    menu.setStyleSheet(QLatin1String(kTileMenuStyle));
    auto* group = new QActionGroup(&menu);
    connect(group, &QActionGroup::triggered, this, &CMainFrame::slotSubMenuAction);
    // Other devices are offered the time item alone.
    const bool sdkDevice = info.DevFac == 0;
    struct Item {
        const char* text;
        const char* icon;
        int data;
        bool shown;
    };
    const Item items[] = {
        {QT_TR_NOOP("adjusting timing"), "/menu/sys_time.png", kMenuSyncTime, true},
        {QT_TR_NOOP("upgrade Device"), "/menu/device_upgrade.png", kMenuUpgrade, sdkDevice},
        {QT_TR_NOOP("Modify DeviceIP"), "/menu/remote_device_IP.png", kMenuModifyIp, sdkDevice},
        {QT_TR_NOOP("remote configuration"), "/menu/remote_configuration.png", kMenuRemoteConfig, sdkDevice},
    };
    m_tileMenuActions.clear();
    for (const Item& item : items) {
        if (!item.shown)
            continue;
        QAction* action = menu.addAction(QIcon(skinPath() + QLatin1String(item.icon)), tr(item.text));
        action->setData(item.data);
        group->addAction(action);
        m_tileMenuActions.append(action);
    }
    runMenu(&menu);
    // The menu lives on the stack and takes its actions with it on return, so the list must not
    // keep their pointers.
    m_tileMenuActions.clear();
}

// Creates the widget once and binds it anew to the active window on each call. It does not show
// it: callers decide that. The connection has to exist before the emit, or the first binding would
// be lost.
CDeviceConfigWidget* CMainFrame::placedDeviceConfig()
{
    if (!m_deviceConfig) {
        m_deviceConfig = new CDeviceConfigWidget(this);
        connect(this, &CMainFrame::emitbindDeviceChannel, m_deviceConfig, &CDeviceConfigWidget::onBindDeviceChannel);
    }
    emit emitbindDeviceChannel(m_activeWnd, Tessel_Client_GetDeviceIDByWnd(m_activeWnd), 0);
    // At the cursor, kept inside the desktop.
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    const QPoint cursor = QCursor::pos();
    // Keeps the right edge on the screen: with a 1920 wide desktop, an 800 wide widget and the
    // cursor at 1500, x becomes 1120. A widget wider than the desktop starts at 0.
    const int x = qMax(0, qMin(cursor.x(), desktop.width() - m_deviceConfig->width()));
    const int y = qMax(0, qMin(cursor.y(), desktop.height() - m_deviceConfig->height()));
    // A child widget is moved in its parent's coordinates, so the screen point is converted first.
    m_deviceConfig->move(mapFromGlobal(QPoint(x, y)));
    return m_deviceConfig;
}

// Works on m_activeWnd, not on the window the menu was opened for, so the clicked window must
// already be the active one. Rights are asked here, when an item is chosen, not when the menu is
// built.
void CMainFrame::slotSubMenuAction(QAction* pAction)
{
    if (!pAction)
        return;
    switch (pAction->data().toInt()) {
    case kMenuSyncTime:
        // Changing a device's clock is configuration: it needs the device configuration right.
        if (granted(kRightDeviceConfig))
            CClient::instance()->syncDeviceTime(m_activeWnd, 1);
        return;
    case kMenuUpgrade:
        // Firmware goes onto the device: the same right as its configuration.
        if (!granted(kRightDeviceConfig))
            return;
        if (!m_deviceUpgrade) {
            m_deviceUpgrade = new CDeviceUpgrade(this);
            // Connected only at creation; doing it on every opening would run the slots several
            // times per signal.
            connect(m_deviceUpgrade, &CDeviceUpgrade::sig_StartUpgrade, this, &CMainFrame::onDevStartUpgrade);
            connect(CClient::instance(), &CClient::updateDeviceStateForUpgradeDlg, m_deviceUpgrade,
                    &CDeviceUpgrade::onUpdateDeviceStateForUpgradeDlg);
        }
        m_deviceUpgrade->loadDevices(m_activeWnd);
        m_deviceUpgrade->show();
        return;
    case kMenuRemoteConfig:
        if (granted(kRightDeviceConfig)) {
            placedDeviceConfig()->show();
            m_deviceConfig->raise();  // above the grid's video windows
        }
        return;
    case kMenuModifyIp:
        if (!granted(kRightModifyIp))
            return;
        // The widget is bound to the active window but stays hidden, and its address function is
        // started directly.
        placedDeviceConfig()->hide();
        m_deviceConfig->onFunctionSelected(CDeviceConfigWidget::kModifyIpFunction);
        return;
    default:
        return;
    }
}

void CMainFrame::onDevStartUpgrade(int wnd, const QString& file)
{
    CClient::instance()->upgradeDevice(wnd, file);
}

// ---- Events of single windows ---------------------------------------------------------------

void CMainFrame::onAlarmTip(int wnd, int, bool on, const QDateTime&)
{
    m_ui.m_videoWnd->setWndAlarm(wnd, on);
}

void CMainFrame::onPlaySound(const QString& file)
{
    soundPlayer()->play(file);
}

void CMainFrame::onMaximazeWindow(int wnd)
{
    // A number without a tile gives a null handle and is skipped.
    if (void* tile = m_ui.m_videoWnd->getWndHandle(wnd))
        m_ui.m_videoWnd->maximizeWnd(tile);
}

void CMainFrame::onRecordState(int wnd, bool recording)
{
    if (void* tile = m_ui.m_videoWnd->getWndHandle(wnd))
        m_ui.m_videoWnd->setWndBtnState(tile, BTN_RECORD, recording ? 1 : 0);
}

// The window number alone picks the tile; device and channel are not used, and any nonzero value
// counts as recording.
void CMainFrame::onUpdateRecordState(long, int, int wnd, int recording)
{
    onRecordState(wnd, recording != 0);
}

void CMainFrame::onUpdateAudioStatus(int wnd, bool on)
{
    void* tile = m_ui.m_videoWnd->getWndHandle(wnd);
    if (!tile)
        return;
    m_ui.m_videoWnd->repaintWnd(tile);
    m_ui.m_videoWnd->setWndBtnState(tile, BTN_AUDIO, on ? 1 : 0);
}

void CMainFrame::onPictureCaptured(long device, int, int channel, const QString& file)
{
    // A report that arrives while the dialog runs (a second snapshot within
    // its event loop) must not fill the dialog again: it waits its turn, so
    // the operator keeps or drops exactly the picture the dialog shows.
    m_pendingSnapshots.append({int32_t(device), channel, file});
    // A nested call only queues its picture; the outer call's loop picks it up after the current
    // dialog closes.
    if (m_showingSnapshots)
        return;
    m_showingSnapshots = true;
    // exec() runs an event loop in which this window may be destroyed. The pointer then turns
    // null, and both the loop and the last step check it before they touch a member.
    const QPointer<CMainFrame> self(this);
    while (self && !m_pendingSnapshots.isEmpty()) {
        // A copy, so the file name stays valid after exec() even if the queue has changed or gone
        // with the window.
        const PendingSnapshot shown = m_pendingSnapshots.takeFirst();
        m_captureDlg->setCaptureInfo(shown.device, 0, shown.channel, shown.file);
        const bool kept = m_captureDlg->exec() == QDialog::Accepted;
        // Any way of closing the dialog other than accepting it drops the picture; an empty name
        // leaves nothing to remove.
        if (!kept && !shown.file.isEmpty())
            CCaptureDialog::removeDroppedSnapshot(shown.file, CCaptureDialog::captureFolder());
    }
    if (self)
        m_showingSnapshots = false;
}

void CMainFrame::onSwitchWindow(int sourceWnd, int targetWnd)
{
    CClient::instance()->switchWindow(sourceWnd, targetWnd);
}

// A region is applied only in the active window. For any other window its number goes out through
// emitSetDisplayLevel and the points are dropped.
void CMainFrame::onSetDisplayRegion(int nWnd, QPoint start, QPoint end, bool bEnable)
{
    if (nWnd == m_activeWnd)
        CClient::instance()->setDisplayRegion(nWnd, start.x(), start.y(), end.x(), end.y(), bEnable ? 1 : 0);
    else
        emit emitSetDisplayLevel(nWnd);
}
