/*
 * Turns clicks on a live tile into calls on CClient and the library. A slot receives the tile's
 * opaque handle, checks the operator's right, maps the handle to a window number through the hooks
 * and then acts, reporting back by signals and button states. Hooks may be left unset, so they are
 * tested before use. The sound window and its handle are remembered between clicks, which lets a
 * click on one tile silence another.
 */
#include "CLiveTileActions.h"

#include <QApplication>

#include "CClient.h"
#include "CMessageBox.h"
#include "CRecordStateReader.h"  // g_roundRobinActive
#include "FancyMessageBox.h"

CLiveTileActions::CLiveTileActions(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {}

bool CLiveTileActions::granted(int right)
{
    // A refusal shows the tip and emits the signal here, so callers simply return.
    if (CClient::instance()->getUserRightByType(right))
        return true;
    CClient::showRightTip(right, false);
    emit rightRefused(right);
    return false;
}

int CLiveTileActions::windowOf(void* handle) const { return m_hooks.windowOf ? m_hooks.windowOf(handle) : -1; }

bool CLiveTileActions::roundRobin() const
{
    // An unset hook falls back to the global flag; calling an empty std::function would throw.
    return m_hooks.roundRobinActive ? m_hooks.roundRobinActive() : g_roundRobinActive.load();
}

void CLiveTileActions::soundOff(int wnd, void* handle)
{
    CClient::instance()->setWndSound(wnd, false);
    if (m_hooks.setButtonState)
        m_hooks.setButtonState(handle, BTN_AUDIO, false);
}

void CLiveTileActions::onChangeStream(void* handle, int streamType)
{
    // The tour is tested first, so a click during it brings up no right tip.
    if (roundRobin() || !granted(kRightMonitor))
        return;
    const int wnd = windowOf(handle);
    if (wnd < 0)
        return;
    qInfo("onChangeStream, wndNo=%d, stream=%d", wnd, streamType);
    CClient* client = CClient::instance();
    if (streamType == 0 || streamType == 1) {
        // The type is stored before the preview starts, and the preview is given the same type.
        Tessel_Client_SetWndStreamType(wnd, streamType);
        client->startPreview(wnd, streamType, -1);
        if (client->isWndSoundOn(wnd))
            soundOff(wnd, handle);
        // Asking again for a recording that is already on carries it over to the newly chosen
        // stream.
        if (client->isWndRecording(wnd))
            client->setWndRecord(wnd, true);
        emit streamChanged(wnd, streamType);
        return;
    }
    // Closed (2 and above).
    if (client->isWndSoundOn(wnd))
        soundOff(wnd, handle);
    client->setWndRecord(wnd, false);
    Tessel_Client_SetWndStreamType(wnd, streamType);
    client->stopPreview(wnd);
}

void CLiveTileActions::onSingleWindowAction(void* handle, Btn_Type_EX button)
{
    const int wnd = windowOf(handle);
    if (button == BTN_RECORD)
        toggleRecord(handle, wnd);
    else if (button == BTN_AUDIO)
        toggleSound(handle, wnd);
}

void CLiveTileActions::toggleRecord(void* handle, int wnd)
{
    if (roundRobin() || !granted(kRightRecord) || wnd < 0)
        return;
    CClient* client = CClient::instance();
    // Read before any change, since both the new state and the button state below derive from it.
    const bool wasRecording = client->isWndRecording(wnd);
    // Disks matter just for starting; a running recording can be stopped without one.
    if (!wasRecording && !client->hasRecordDisks()) {
        const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Tip"),
                                                 tr("Select a disk partition please"), tr("Ok"));
        if (answer == 0)
            emit recordDiskWanted();
        return;
    }
    client->setWndRecord(wnd, !wasRecording);
    // The library's recording report checks the button later.
    if (m_hooks.setButtonState)
        m_hooks.setButtonState(handle, BTN_RECORD, wasRecording);
}

void CLiveTileActions::toggleSound(void* handle, int wnd)
{
    if (!granted(kRightAudio)) {
        // Undoes the check mark that the click itself has set on the button.
        if (m_hooks.setButtonState)
            m_hooks.setButtonState(handle, BTN_AUDIO, false);
        return;
    }
    if (wnd < 0)
        return;
    CClient* client = CClient::instance();
    // At most one window plays sound: the other one is closed first.
    if (m_soundWnd >= 0 && m_soundWnd != wnd && client->isWndSoundOn(m_soundWnd)) {
        const bool closed = client->setWndSound(m_soundWnd, false);
        if (closed && m_hooks.setButtonState)
            m_hooks.setButtonState(m_soundHandle, BTN_AUDIO, false);
    }
    const bool switched = client->setWndSound(wnd, !client->isWndSoundOn(wnd));
    // The button shows the window's sound as it is, also when the call failed.
    if (m_hooks.setButtonState)
        m_hooks.setButtonState(handle, BTN_AUDIO, client->isWndSoundOn(wnd));
    if (!switched)
        return;
    m_soundWnd = wnd;
    m_soundHandle = handle;
    emit soundWindowChanged(wnd, handle);
}

void CLiveTileActions::onClickedStreamSettings(void* handle)
{
    if (!granted(kRightStreamSetting))
        return;
    const int wnd = windowOf(handle);
    if (wnd >= 0 && m_hooks.showStreamSettings)
        m_hooks.showStreamSettings(wnd);
}

void CLiveTileActions::onClickedAlarmSettings(void*) {}

void CLiveTileActions::onClickedPtzSettings(void* handle)
{
    if (!granted(kRightPtz))
        return;
    // The PTZ panel and the colour dialog exclude each other: this slot gives way to an open
    // dialog, and onClickedColorSettings to an open panel.
    if (m_hooks.colorDialogVisible && m_hooks.colorDialogVisible())
        return;
    const int wnd = windowOf(handle);
    // A missing window and a window without a device both end as -1 and are dropped without a
    // message.
    const int device = wnd >= 0 ? Tessel_Client_GetDeviceIDByWnd(wnd) : -1;
    if (device == -1)
        return;
    Tessel_DeviceInfo info{};
    // A login handle below 1 counts as offline, even when the library knows the device.
    if (Tessel_Client_GetDeviceInfo(device, &info) != 1 || info.LoginHandle < 1) {
        showFancyMessage(tr("The device is not online!"));
        return;
    }
    // Emitted before the panel is shown, so directly connected receivers have switched windows by
    // then.
    emit activeWndWanted(wnd);
    if (m_hooks.showPtzPanel)
        m_hooks.showPtzPanel(wnd, device);
}

void CLiveTileActions::onClickedColorSettings(void* handle)
{
    if (!granted(kRightColor))
        return;
    if (m_hooks.ptzPanelVisible && m_hooks.ptzPanelVisible())
        return;
    const int wnd = windowOf(handle);
    if (wnd >= 0 && m_hooks.showColorDialog)
        m_hooks.showColorDialog(wnd);
}
