/*
 * Binds a strip of function buttons to one device and channel and stands between the settings
 * dialogs and the client library. A click opens a dialog that is created once and kept; requests
 * go out through the library calls, and answers come back as CClient signals, which are sorted by
 * type and passed on to dialogs and pages. m_bound remembers the device's serial, MAC and address
 * beside its ID, because an ID can come to name another device. When the device list changes, the
 * window uses them to follow its device, or closes if the device is gone.
 */
#include "CDeviceConfigWidget.h"

#include <QHBoxLayout>
#include <QIcon>

#include "CCaptureDialog.h"
#include "CClient.h"
#include "CDeviceConfigPanel.h"
#include "CFancyDialog.h"
#include "CFunctionDialog.h"
#include "CGeneralConfig.h"
#include "ConfigRecordSizes.h"
#include "FancyMessageBox.h"
#include "FixedTextField.h"
#include "GuiSettings.h"
#include "QuestionRunner.h"
#include "alarm/CVideoDetectConfig.h"
#include "encode/CEncodeConfig.h"
#include "network/CNetworkConfig.h"
#include "storage/CDiskSettingConfig.h"
#include "system/CSystemInfoConfig.h"
#include "users/CUserManagerConfig.h"

namespace {

// One table for the whole process, built at first use. Handing it out by reference lets
// setLibraryCalls replace it for code that already uses libraryCalls().
CDeviceConfigWidget::LibraryCalls& Calls()
{
    static CDeviceConfigWidget::LibraryCalls calls;
    return calls;
}

constexpr int kAlarmInputType = 46;
constexpr int kEncodeRecordType = 37;
constexpr int kVideoFormatBytes = 28;  // SDK_VIDEO_FORMAT

// The bytes of a fixed char field of a library record, up to its first zero.
template <size_t N>
QByteArray FieldBytes(const char (&field)[N])
{
    // A field filled to its last byte has no zero; qstrnlen stops at N, so the read stays inside
    // the array.
    return QByteArray(field, int(qstrnlen(field, N)));
}

}  // namespace

CDeviceConfigWidget* CDeviceConfigWidget::s_current = nullptr;

const CDeviceConfigWidget::LibraryCalls& CDeviceConfigWidget::libraryCalls()
{
    return Calls();
}

CDeviceConfigWidget::LibraryCalls CDeviceConfigWidget::setLibraryCalls(LibraryCalls calls)
{
    // The old table is returned so that the caller can put it back later.
    LibraryCalls before = Calls();
    Calls() = std::move(calls);
    return before;
}

CDeviceConfigWidget* CDeviceConfigWidget::current()
{
    return s_current;
}

CDeviceConfigWidget::CDeviceConfigWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CDeviceConfigWidget"));
    // A window of its own in the window system, so that raising it puts it
    // above the native video windows of the grid.
    setAttribute(Qt::WA_NativeWindow);
    resize(560, 100);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, QColor(0x2D, 0x3F, 0x5B));
    setPalette(p);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);  // seven buttons of 80 x 85 fill the 560 x 100 strip
    m_panel = new CDeviceConfigPanel(this);
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_panel);

    static const struct {
        int id;
        const char* label;
        const char* icon;
    } kButtons[] = {
        {kGeneralFunction, QT_TR_NOOP("General"), "/deviceconfig_buttons/General.png"},
        {kEncodeFunction, QT_TR_NOOP("Encode"), "/deviceconfig_buttons/EncodeConfig.png"},
        {kAlarmFunction, QT_TR_NOOP("Alarm"), "/deviceconfig_buttons/AlarmInOut.png"},
        {kNetworkFunction, QT_TR_NOOP("Network"), "/deviceconfig_buttons/Network.png"},
        {kUserFunction, QT_TR_NOOP("User"), "/deviceconfig_buttons/UserManager.png"},
        {kSystemFunction, QT_TR_NOOP("System"), "/deviceconfig_buttons/SystemConfig.png"},
        {kDropOutFunction, QT_TR_NOOP("Drop Out"), "/deviceconfig_buttons/DropOut.png"},
    };
    for (const auto& b : kButtons)
        m_panel->addFunctionButton(CDeviceConfigPanel::kFunctionButtonKind, tr(b.label), tr(b.label),
                                   QIcon(skinPath() + QLatin1String(b.icon)), b.id);
    // Wide enough for the seven buttons in this platform's fonts.
    if (width() < layout->sizeHint().width())
        resize(layout->sizeHint().width(), height());
    if (height() < layout->sizeHint().height())
        resize(width(), layout->sizeHint().height());

    connect(this, &CDeviceConfigWidget::emitbindDeviceChannel, m_panel, &CDeviceConfigPanel::onBindDeviceChannel);
    connect(m_panel, &CDeviceConfigPanel::functionSelected, this, &CDeviceConfigWidget::onFunctionSelected);
    CClient* client = CClient::instance();
    connect(client, &CClient::deviceConfigUpdated, this, &CDeviceConfigWidget::onDeviceConfigUpdate);
    connect(client, &CClient::deviceConfigSaved, this, &CDeviceConfigWidget::onDeviceConfigSaved);
    connect(client, &CClient::deviceConfigGetEncodeBitRateValue, this,
            &CDeviceConfigWidget::onDeviceConfigGetEncodeBitRateValue);
    connect(client, &CClient::capturePictureByDeviceConfig, this,
            &CDeviceConfigWidget::onCapturePictureByDeviceConfig);
    connect(client, &CClient::getQualifiedRate, this, &CDeviceConfigWidget::onUpdateQualifiedRate);
    // Every change of the device list the library reports: edits and swaps,
    // removals, and the status that follows a device to a new address.
    connect(client, &CClient::updateDevices, this, &CDeviceConfigWidget::scheduleFollow);
    connect(client, &CClient::updateRemoveDeviceResult, this, &CDeviceConfigWidget::scheduleFollow);
    connect(client, &CClient::updateRemoveAllDeviceResult, this, &CDeviceConfigWidget::scheduleFollow);
    connect(client, &CClient::updateDeviceStatus, this, &CDeviceConfigWidget::scheduleFollow);
    s_current = this;
}

CDeviceConfigWidget::~CDeviceConfigWidget()
{
    // A newer window may have taken over s_current; destroying the older one must not clear it.
    if (s_current == this)
        s_current = nullptr;
}

QDialog* CDeviceConfigWidget::functionDialog(int id) const
{
    // Both network functions share one dialog, kept under kNetworkFunction. find() adds no entry,
    // so asking for a dialog not opened yet gives null and leaves the map alone.
    auto it = m_dialogs.find(id == kModifyIpFunction ? kNetworkFunction : id);
    return it != m_dialogs.end() ? it->second.data() : nullptr;
}

void CDeviceConfigWidget::onBindDeviceChannel(int wnd, long device, int channel)
{
    // The comparison comes before the members are overwritten. noteBoundDevice runs even for an
    // unchanged binding, since the address behind the ID may differ, but the panel is told of real
    // changes alone.
    const bool changed = wnd != m_wnd || device != m_device || channel != m_channel;
    m_wnd = wnd;
    m_device = device;
    m_channel = channel;
    noteBoundDevice();
    if (changed)
        emit emitbindDeviceChannel(device, channel);
}

void CDeviceConfigWidget::noteBoundDevice()
{
    // Cleared first, so a failed lookup leaves an empty serial. followBoundDevice and
    // idHoldsBoundDevice take that as a device they cannot recognise.
    m_bound = BoundDevice();
    Tessel_DeviceInfo info{};
    if (m_device <= 0 || Calls().getDeviceInfo(int32_t(m_device), &info) != 1)
        return;
    m_bound.serial = FieldBytes(info.Clound);
    m_bound.mac = FieldBytes(info.MAC);
    m_bound.address = FieldBytes(info.Adress);
    m_bound.port = info.Port;
    // Remembers whether the window number was the device's place in the list at binding time; if
    // so, followBoundDevice moves the window along with the device.
    m_bound.wndIsPlace = Tessel_Client_GetDeviceIDByWnd(m_wnd) == m_device;
}

void CDeviceConfigWidget::scheduleFollow()
{
    // The library reports a change from inside it (a swap edits both IDs one
    // after the other): the list is looked at once the change is done.
    if (m_followPending)
        return;
    // Several reports in a row lead to one queued look at the list. The flag is cleared before
    // that look, so a change reported during it queues another. Qt drops the queued call if this
    // window is destroyed first.
    m_followPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_followPending = false;
            followBoundDevice();
        },
        Qt::QueuedConnection);
}

void CDeviceConfigWidget::followBoundDevice()
{
    if (m_device <= 0 || m_bound.serial.isEmpty())
        return;
    // Window n shows the n-th device of the list: the place is the window.
    int place = -1;
    // The loop stops at the first match, so afterwards `info` still describes the device found. If
    // the list holds IDs 7, 9 and 4 and the third matches, place is 2 and info.ID is 4. A negative
    // ID marks the end of the list.
    Tessel_DeviceInfo info{};
    for (int n = 0; place < 0; ++n) {
        const int id = Tessel_Client_GetDeviceIDByWnd(n);
        if (id < 0)
            break;
        if (Calls().getDeviceInfo(id, &info) == 1 && FieldBytes(info.Clound) == m_bound.serial &&
            FieldBytes(info.MAC) == m_bound.mac)
            place = n;
    }
    if (place < 0) {
        leaveRemovedDevice();
        return;
    }
    const int wnd = m_bound.wndIsPlace ? place : m_wnd;
    // If devices swap IDs 5 and 8 while the window is bound to 5, the serial is found under 8 and
    // the window binds to 8. That is done before boundDeviceChanged, so listeners meet the new
    // binding.
    if (info.ID != m_device) {
        // Another ID holds the device now: bind to it, and the pages read from it.
        onBindDeviceChannel(wnd, info.ID, m_channel);
        emit boundDeviceChanged();
        return;
    }
    if (wnd != m_wnd)
        m_wnd = wnd;  // moved up a window by a removal; the records are the same device's
    if (FieldBytes(info.Adress) != m_bound.address || info.Port != m_bound.port) {
        // The device took another address: what the dialogs show was read
        // before; their pages read again when they are opened again.
        m_bound.address = FieldBytes(info.Adress);
        m_bound.port = info.Port;
        closeFunctionDialogs();
    }
}

// The signal goes out last, when m_device is 0 and the panel has forgotten the device, so
// listeners see the unbound state. From then on onGetDeviceConfig sends nothing until the next
// binding.
void CDeviceConfigWidget::leaveRemovedDevice()
{
    closeFunctionDialogs();
    close();
    m_device = 0;
    m_channel = 0;
    m_bound = BoundDevice();
    m_panel->forgetDevice();
    emit boundDeviceChanged();
}

// Dialogs that are not visible are skipped. An entry whose dialog was deleted holds null, which
// qobject_cast passes through as null.
void CDeviceConfigWidget::closeFunctionDialogs()
{
    for (auto& entry : m_dialogs) {
        auto* dialog = qobject_cast<CFunctionDialog*>(entry.second.data());
        if (dialog && dialog->frame()->isVisible())
            dialog->onCancel();
    }
}

// Connections are made here once per dialog, because onFunctionSelected keeps what it gets;
// connecting at each opening would deliver signals several times. The dialogs are children of this
// window and are deleted with it. An id without a dialog gives null.
QDialog* CDeviceConfigWidget::createFunctionDialog(int id)
{
    switch (id) {
    case kGeneralFunction: {
        auto* d = new CGeneralConfig(this);
        connect(d, &CGeneralConfig::catchPicture, this, &CDeviceConfigWidget::onCatchPicture);
        connect(this, &CDeviceConfigWidget::updateCapturePic, d, &CGeneralConfig::updateCapturePic);
        connect(d, &CGeneralConfig::saveBuf, this, &CDeviceConfigWidget::onSaveBuf);
        return d;
    }
    case kNetworkFunction:
    case kModifyIpFunction: {
        auto* d = new CNetworkConfig(this);
        connect(this, &CDeviceConfigWidget::getSeviceWifiDevices, d, &CNetworkConfig::getSeviceWifiDevices);
        connect(this, &CDeviceConfigWidget::updateNetPMSClearPhoneInfoNum, d,
                &CNetworkConfig::updateNetPMSClearPhoneInfoNum);
        connect(d, &CNetworkConfig::emitSearchWifiDevices, this, &CDeviceConfigWidget::onSearchWifiDevices);
        connect(d, &CNetworkConfig::emitclearPhoneInfoNum, this, &CDeviceConfigWidget::onClearPboneInfoNum);
        connect(this, &CDeviceConfigWidget::updateNetEmailTestResult, d, &CNetworkConfig::updateNetEmailTestResult);
        return d;
    }
    case kDiskFunction:
        return new CDiskSettingConfig(this);
    case kUserFunction: {
        auto* d = new CUserManagerConfig(this);
        connect(d, &CUserManagerConfig::getConfig, this, &CDeviceConfigWidget::onGetDeviceConfig);
        connect(this, &CDeviceConfigWidget::updateUserManagerConfig, d, &CUserManagerConfig::onUpdateConfig);
        connect(this, &CDeviceConfigWidget::updateUserManagerResult, d,
                &CUserManagerConfig::onUpdateUserManagerResult);
        connect(this, &CDeviceConfigWidget::updateUserManagerInfo, d, &CUserManagerConfig::onUpdateUserManagerInfo);
        return d;
    }
    case kSystemFunction: {
        auto* d = new CSystemInfoConfig(this);
        connect(this, &CDeviceConfigWidget::clearLogInfo, d, &CSystemInfoConfig::clearLogInfo);
        return d;
    }
    case kAlarmFunction: {
        auto* d = new CVideoDetectConfig(this);
        // CGeneralConfig is connected to the same pair of signals, and updateCapturePic names no
        // receiver: once both dialogs exist, a picture asked for by one reaches both.
        connect(d, &CVideoDetectConfig::catchPicture, this, &CDeviceConfigWidget::onCatchPicture);
        connect(this, &CDeviceConfigWidget::updateCapturePic, d, &CVideoDetectConfig::updateCapturePic);
        return d;
    }
    case kEncodeFunction: {
        auto* d = new CEncodeConfig(this);
        connect(this, &CDeviceConfigWidget::updateEncodeBitRateValue, d, &CEncodeConfig::updateEncodeBitRateValue);
        connect(this, &CDeviceConfigWidget::updateQualifiedRate, d, &CEncodeConfig::updateQualifiedRate);
        connect(d, &CEncodeConfig::getCodeStearmValue, this, &CDeviceConfigWidget::ongetCodeStearmValue);
        connect(d, &CEncodeConfig::getCodeStreamValueByFrameChanged, this,
                &CDeviceConfigWidget::ongetCodeStearmValueByFrameChanged);
        return d;
    }
    default:
        return nullptr;
    }
}

void CDeviceConfigWidget::onFunctionSelected(int id)
{
    if (id == kDropOutFunction) {
        close();
        return;
    }
    const int key = id == kModifyIpFunction ? kNetworkFunction : id;
    // operator[] adds an empty entry for a new key, which is erased again if no dialog can be
    // made. The QPointer turns null when its dialog is deleted, so the next click creates a new
    // one.
    QPointer<QDialog>& dialog = m_dialogs[key];
    if (!dialog) {
        dialog = createFunctionDialog(id);
        if (!dialog) {
            m_dialogs.erase(key);
            return;
        }
        dialog->resize(0, 0);
    }
    // The shared network dialog has to learn at each opening, before it is shown, which of its two
    // functions was chosen.
    if (auto* network = qobject_cast<CNetworkConfig*>(dialog.data()))
        network->setFunctionId(id);
    dialog->show();
    // Sent at each opening, since the kept dialog would otherwise still show the log from the last
    // time.
    if (id == kSystemFunction)
        emit clearLogInfo();
}

void CDeviceConfigWidget::onReturnMainPanel() {}

void CDeviceConfigWidget::onUpdateCurrentConfigPage() {}

void CDeviceConfigWidget::onSearchWifiDevices(char* data)
{
    // The device searches for the access points it sees; the list comes back
    // into `data` as the answer of type 20 (getSeviceWifiDevices).
    onGetDeviceConfig(kWifiSearchType, data, configRecordSize(kWifiSearchType));
}

// A nonzero Reserved1 decides first and gives 0. Otherwise 1 is for channels at or above Channel
// on a device with digital channels: with Channel 4 and DigitChannel 8, channel 2 gives -1 and
// channel 4 gives 1. Without digital channels both give -1.
int CDeviceConfigWidget::alarmInputFlag(const Tessel_DeviceInfo& device, int channel)
{
    if (device.Reserved1 != 0)
        return 0;
    if (device.DigitChannel <= 0 || channel < device.Channel)
        return -1;
    return 1;
}

// The answer arrives later in onDeviceConfigUpdate and is written into `buffer`, so the caller has
// to keep it alive until then. m_lastRequestSent is false on every early return, which tells a
// request that went out from one refused here. Types other than kAlarmInputType carry the flag -1.
void CDeviceConfigWidget::onGetDeviceConfig(int type, char* buffer, int size)
{
    m_lastRequestSent = false;
    if (m_device <= 0 || !buffer || size <= 0)
        return;
    int flag = -1;
    if (type == kAlarmInputType) {
        Tessel_DeviceInfo info{};
        Calls().getDeviceInfo(int32_t(m_device), &info);
        flag = alarmInputFlag(info, m_channel);
    }
    Calls().getDeviceConfig(int32_t(m_device), m_channel, type, buffer, size, flag);
    m_lastRequestSent = true;
}

// Serial and MAC must both match, the same test followBoundDevice uses to find the device. A
// failed lookup counts as no match.
bool CDeviceConfigWidget::idHoldsBoundDevice() const
{
    if (m_bound.serial.isEmpty())
        return true;  // bound to an ID the list did not know: the library answers for it
    Tessel_DeviceInfo info{};
    return Calls().getDeviceInfo(int32_t(m_device), &info) == 1 && FieldBytes(info.Clound) == m_bound.serial &&
           FieldBytes(info.MAC) == m_bound.mac;
}

void CDeviceConfigWidget::onSaveDeviceConfig(int type, char* buffer, int size)
{
    // A change of the list not followed yet: the ID may name another device
    // now. Nothing is written; the window follows its device at once.
    if (!idHoldsBoundDevice()) {
        // A write under a reused ID would change another device's settings, so the request is
        // given up, not redirected, and recorded as not sent.
        m_lastRequestSent = false;
        followBoundDevice();
        return;
    }
    // The library copies the record when it takes the request.
    Calls().setDeviceConfig(int32_t(m_device), m_channel, type, buffer, size);
    m_lastRequestSent = true;
}

void CDeviceConfigWidget::onClearPboneInfoNum(int type, char* buffer, int size)
{
    onSaveDeviceConfig(type, buffer, size);
}

void CDeviceConfigWidget::onSaveBuf(int command, char* buffer, int size)
{
    // Addressed by window, not by device ID, which is why followBoundDevice has to keep m_wnd
    // current when the list shifts.
    Calls().devSetConfig(m_wnd, command, buffer, size);
}

void CDeviceConfigWidget::onDeviceConfigUpdate(long device, int channel, int type, const char* data, int size,
                                               int result)
{
    // Sent before the filter, so its listeners also hear answers for a device or channel the
    // window has left since. The signals below concern the current binding alone.
    emit configReadAnswered(type, device, channel, data, size, result);
    if (device != m_device || channel != m_channel)
        return;
    if (result <= 0) {
        emit notifyUpdateConfigResult(type, result);
        return;
    }
    if (!data)
        return;
    // A negative size means the type has no fixed record length, and its answers pass unchecked.
    const int expected = configRecordSize(type);
    if (expected >= 0 && size != expected) {
        // The answer is not the record of its type: a failed read.
        emit notifyUpdateConfigResult(type, -1);
        return;
    }
    char* record = const_cast<char*>(data);
    // Wi-Fi search results end here. Types 50, 58 and 60 have a signal of their own and then go on
    // to updateConfig like the rest.
    switch (type) {
    case kWifiSearchType:
        emit getSeviceWifiDevices(record);
        return;
    case 50:
        emit updateUserManagerConfig(type, device, channel);
        break;
    case 58:
        emit updateUserManagerInfo(device, channel, type, record, result);
        break;
    case 60:
        emit updateDigRemoteChannelConfig(device, channel, type, record, result);
        break;
    default:
        break;
    }
    emit updateConfig(type, device, channel);
}

// API_NOTHING says little to the operator, so it becomes API_OFFLINE when the device is unknown or
// has no login handle of 1 or more. Other results pass unchanged.
int CDeviceConfigWidget::shownSaveResult(long device, int result) const
{
    if (result != API_NOTHING)
        return result;
    Tessel_DeviceInfo info{};
    const bool linked = Calls().getDeviceInfo(int32_t(device), &info) == 1 && info.LoginHandle >= 1;
    return linked ? result : int(API_OFFLINE);
}

// The order of the tests matters. Types 23, 6 and 51 to 57 hand over whatever result they get, so
// -100 for type 51 goes to the user dialog, while -100 for type 36 reaches the restart question.
// Unlike read answers, these are not filtered by the current binding.
void CDeviceConfigWidget::onDeviceConfigSaved(long device, int channel, int type, int rawResult)
{
    emit configSaveAnswered(type, device, channel, rawResult);
    const int result = shownSaveResult(device, rawResult);
    if (type == 23) {
        emit updateNetPMSClearPhoneInfoNum(result);
    } else if (type == 6) {
        emit updateNetEmailTestResult(device, channel, result);
    } else if (type >= 51 && type <= 57) {
        emit updateUserManagerResult(device, channel, type, result);
    } else if (type == 36 && result == -4) {
        showFancyMessage(tr("The netinfo has changed! Please add the device again!"));
    } else if (type == 38 && result == -40) {
        showFancyMessage(tr("The channel's name is too long!"));
    } else if (result == -100) {
        askToReboot(device);
    } else {
        emit notifySaveConfigResult(type, result);
    }
}

void CDeviceConfigWidget::askToReboot(long device)
{
    Tessel_DeviceInfo info{};
    const bool known = Calls().getDeviceInfo(int32_t(device), &info) == 1;
    Question q;
    q.parent = this;
    q.title = tr("Prompt");
    q.text = tr("Save Config") + CClient::errorText(-100) + QLatin1Char(',') + tr("Whether to restart immediately?");
    // The device the answer came from, which need not be the one shown now.
    if (known)
        q.text += QLatin1Char('\n') + FixedFieldText(info.DevName);
    q.yes = tr("Yes");
    q.no = tr("No");
    // Answer 0 stands for yes; any other leaves the device running with the restart still due.
    if (askQuestion(q) == 0)
        Calls().rebootDevice(int32_t(device));
}

// Answers are matched to questions by order alone: each one drops the oldest kept question, whose
// buffers the library no longer needs.
void CDeviceConfigWidget::onDeviceConfigGetEncodeBitRateValue(long, int, int value, char* data, int extra)
{
    // The library has read every question up to this answer.
    if (!m_rateQuestions.empty())
        m_rateQuestions.pop_front();
    emit updateEncodeBitRateValue(value, data, extra);
}

void CDeviceConfigWidget::onUpdateQualifiedRate(long, int, int value, char* data)
{
    emit updateQualifiedRate(value, data);
}

// The library reads the buffers after the call has returned, so each question keeps deep copies
// until its answer arrives; the page may change or free its own record meanwhile. The reference
// returned is to the stored element, since pointers into the local one would not last.
const CDeviceConfigWidget::RateQuestion& CDeviceConfigWidget::keepRateQuestion(const char* record, const char* format)
{
    RateQuestion q;
    if (record)
        q.record = QByteArray(record, configRecordSize(kEncodeRecordType));
    if (format)
        q.format = QByteArray(format, kVideoFormatBytes);
    m_rateQuestions.push_back(std::move(q));
    return m_rateQuestions.back();
}

void CDeviceConfigWidget::ongetCodeStearmValue(char* record, int pageChannel, int stream, int*)
{
    // Checked before anything is kept: a question stored but not sent would get no answer, and
    // later answers would drop the wrong entries.
    if (m_device <= 0 || !record)
        return;
    const RateQuestion& q = keepRateQuestion(record, nullptr);
    Tessel_Client_GetDeviceEncodeConfigBitRateValue(int32_t(m_device), m_channel, q.record.constData(), pageChannel,
                                                    stream, 0, 0);
}

void CDeviceConfigWidget::ongetCodeStearmValueByFrameChanged(char* record, int pageChannel, char* previousFormat,
                                                             int stream, int*)
{
    if (m_device <= 0 || !record || !previousFormat)
        return;
    // This question needs the format from before the change as well, so both buffers are kept in
    // one entry and released by one answer.
    const RateQuestion& q = keepRateQuestion(record, previousFormat);
    Tessel_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(int32_t(m_device), m_channel, q.record.constData(),
                                                                  pageChannel, q.format.constData(), stream, 0, 0);
}

void CDeviceConfigWidget::onCatchPicture()
{
    CClient::instance()->capturePictureByWnd(m_wnd, 1);
}

// The order is what makes this work: directly connected pages load the file inside the emit,
// before it is removed. A page that kept the path to load it later would find nothing there.
void CDeviceConfigWidget::onCapturePictureByDeviceConfig(long, int, int, QString path)
{
    // The pages read the picture at once; it is their background, not a
    // snapshot of the operator's, so it leaves the snapshot folder again.
    emit updateCapturePic(path);
    CCaptureDialog::removeDroppedSnapshot(path, CCaptureDialog::captureFolder());
}
