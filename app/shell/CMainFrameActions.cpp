// CMainFrame: the action bar's actions (device manager, snapshot, playback,
// layout menu, local settings, record all and none, Auto Build Net).

#include "CMainFrame.h"


#include <cstring>

#include "CClient.h"
#include "CDeviceManagerDlg.h"
#include "CLocalSettingsDlg.h"
#include "CPlayBackDlg.h"
#include "CVideoWnd.h"
#include "CWaitingWidget.h"
#include "DiskUtils.h"
#include "FancyMessageBox.h"
#include "FramelessPanel.h"
#include "OperatorSettings.h"
#include "RecordPartitions.h"
#include "TesselClient.h"

namespace {

constexpr int kDefaultLeaveSpaceMb = 5000;
constexpr int kDefaultPackageMinutes = 10;
constexpr int kEveryDay = 255;
// 24 * 3600 - 1: counted in seconds from 0, a plan from 0 to this value covers the whole day.
constexpr int kLastSecondOfDay = 86399;

// The null list asks for the number alone. The call's result is not checked, so count starts at 0
// and stays there if nothing is written.
int AddedDeviceCount()
{
    int count = 0;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    return count;
}

// A disk entry and a partition path name the same folder with or without the last '/'.
QString WithoutTrailingSlash(QString path)
{
    // The size check keeps the root folder: "/mnt/a//" becomes "/mnt/a", but "/" stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

// Shows the tip itself when the right is missing, so callers just return without a message of
// their own.
bool CMainFrame::granted(int right)
{
    if (CClient::instance()->getUserRightByType(right))
        return true;
    CClient::showRightTip(right, false);
    return false;
}

// Rights are asked before a dialog is created or the library is called. The device manager and
// playback dialogs are made on first use, owned by this window and reused afterwards. Unknown
// numbers are ignored.
void CMainFrame::onAction(int action)
{
    CClient* client = CClient::instance();
    switch (action) {
    case 0:
        if (!granted(kRightDeviceManager))
            return;
        if (!m_deviceManagerDlg)
            m_deviceManagerDlg = new CDeviceManagerDlg(this);
        // show() does nothing on a dialog that is already visible, so it is hidden first to make
        // it open afresh.
        m_deviceManagerDlg->hide();
        m_deviceManagerDlg->show();
        return;
    case 1:
        if (granted(kRightRecord))
            toggleRecordAll();
        return;
    case 2:
        if (!granted(kRightCatchPicture))
            return;
        if (client->capturePictureByWnd(m_ui.m_videoWnd->getActiveWndIndex(), 0) == 0)
            showFancyMessage(tr("The channel has no video!"));
        return;
    case 3:
        if (!granted(kRightPlayback))
            return;
        if (!m_playbackDlg)
            m_playbackDlg = new CPlayBackDlg(this);
        // Set on every opening, because the kept dialog may date from an earlier layout with
        // another window range.
        m_playbackDlg->setLiveWindows(m_shownFirstWnd, m_shownLastWnd);
        FramelessPanel::showFullScreen(m_playbackDlg);
        return;
    case 4:
        showLayoutMenu();
        return;
    case 5:
        emit emitsetLocalSettingOfStream();
        m_localSettingsDlg->show();
        return;
    case 6:
        if (!granted(kRightRecord))
            return;
        recordAll();
        showFancyMessage(tr("Open All Channels to Record!"));
        return;
    case 7:
        if (!granted(kRightRecord))
            return;
        recordNone();
        showFancyMessage(tr("Close All Channels to Record!"));
        return;
    case 8:
        if (granted(kRightAutoBuildNet))
            autoBuildNet();
        return;
    default:
        return;
    }
}

// Builds one whole-day entry per added device, numbered from 0: three devices give windows 0, 1
// and 2. It sends nothing; recordAll and recordNone do that. The old entries are deleted here, so
// a pointer taken from recordPlans() must not be kept across a call.
void CMainFrame::prepareRecordPlans(bool enabled)
{
    m_recordPartitions.clear();
    FindRecordPartitions(&m_recordPartitions);
    qDeleteAll(m_recordPlans);
    m_recordPlans.clear();
    const int count = AddedDeviceCount();
    for (int wnd = 0; wnd < count; ++wnd) {
        auto* plan = new RecordPlanSection;
        // Fields not assigned below reach the library as zero instead of as leftover memory.
        std::memset(plan, 0, sizeof *plan);
        plan->WndNo = wnd;
        plan->Enabled = enabled ? 1 : 0;
        plan->DayMask = kEveryDay;
        plan->StartTime = 0;
        plan->EndTime = kLastSecondOfDay;
        m_recordPlans.insert(wnd, plan);
    }
}

// Completes the stored disk settings and saves them before it sends the plans that enable
// recording.
void CMainFrame::recordAll()
{
    prepareRecordPlans(true);

    RecordSettings settings;
    // The defaults go in before the read, so they hold if the library fills in nothing; the checks
    // after it replace a stored 0 or negative value.
    settings.LeaveSpace = kDefaultLeaveSpaceMb;
    settings.PackageTime = kDefaultPackageMinutes;
    settings.IsCover = false;
    Tessel_Client_GetRecordSettings(&settings);
    if (settings.LeaveSpace < 1)
        settings.LeaveSpace = kDefaultLeaveSpaceMb;
    if (settings.PackageTime < 1)
        settings.PackageTime = kDefaultPackageMinutes;

    // With no disk chosen, every partition just found by prepareRecordPlans is used and IsCover is
    // switched on.
    if (settings.Disks.isEmpty()) {
        settings.IsCover = true;
        settings.Disks = m_recordPartitions;
    } else if (!settings.IsCover) {
        QStringList usable;
        for (const QString& partition : m_recordPartitions)
            usable.append(WithoutTrailingSlash(partition));
        // One listed disk with a negative free margin is enough to switch IsCover on for all. A
        // disk that is not among the found partitions is passed over and cannot cause the switch.
        for (const QString& disk : settings.Disks) {
            if (usable.contains(WithoutTrailingSlash(disk)) && GetDiskFreeMargin(disk, settings.LeaveSpace) < 0)
                settings.IsCover = true;
        }
    }
    Tessel_Client_SetRecordSettings(&settings);
    for (const RecordPlanSection* plan : qAsConst(m_recordPlans))
        Tessel_Client_SetRecordPlan(plan);
}

// Sends the same entries with Enabled at 0 and leaves the stored disk settings alone.
void CMainFrame::recordNone()
{
    prepareRecordPlans(false);
    for (const RecordPlanSection* plan : qAsConst(m_recordPlans))
        Tessel_Client_SetRecordPlan(plan);
}

void CMainFrame::toggleRecordAll()
{
    CClient* client = CClient::instance();
    // The loop ends at the first idle grid window, so a single idle one makes the action start
    // recording; it stops recording only when all 36 record.
    bool allRecording = true;
    for (int wnd = 0; wnd < kGridWindows && allRecording; ++wnd)
        allRecording = client->isWndRecording(wnd);
    // Window -1 is the plan entry of every window.
    client->setWndRecord(-1, !allRecording);
}

// Keeps at most one countdown. The dialog has no parent and is not deleted when exec() returns: it
// stays in g_autoBuildWaiting, and the next call disposes of it.
void CMainFrame::autoBuildNet()
{
    if (g_autoBuildWaiting) {
        CWaitingWidget* old = g_autoBuildWaiting;
        g_autoBuildWaiting = nullptr;
        // Stopped before it is dropped, because its timeout is connected to onAddAllNearbyDevice.
        old->stopCountdown();
        // A countdown still running modally (the action came from inside it)
        // ends its loop first and goes when control is back in the event loop.
        if (old->isVisible()) {
            old->hide();
            old->deleteLater();
        } else {
            delete old;
        }
    }
    const int seconds = OperatorConfig::WizardWaitTime.read();
    auto* waiting = new CWaitingWidget(seconds, tr("Please wait for the program to automatically add nearby devices"));
    // Stored before exec(), whose nested event loop can bring control back into this method; that
    // inner call must find this dialog to end it.
    g_autoBuildWaiting = waiting;
    connect(waiting, &CWaitingWidget::sig_timeout, this, &CMainFrame::onAddAllNearbyDevice);
    waiting->startCountdown();
    waiting->exec();
}
