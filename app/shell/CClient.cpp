/*
 * Joins the Tessel client library to the Qt side of the program. Requests go down as direct
 * library calls, mostly with text turned into local 8-bit bytes, while answers come back through
 * one callback whose events handleEvent sorts by category and type and passes on as signals.
 * Per-window recording, sound and PTZ flags are kept between calls, next to the two item models
 * for found and added devices. The callback works only while the bridge is the registered target,
 * so the target is set before the library starts and cleared before it ends.
 */
#include "CClient.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTextCodec>

#include <array>
#include <cstring>
#include <memory>

#include "AppDirs.h"
#include "EmitAcrossThreads.h"
#include "FancyMessageBox.h"
#include "IPTest.h"
#include "LibraryCallThread.h"
#include "OperatorSettings.h"

namespace {

// Owned here: created by the first instance() call, released by destroyInstance().
CClient* g_client = nullptr;
// The bridge the callback may still reach; cleared before the library ends.
std::atomic<CClient*> g_callbackTarget{nullptr};

// The result is a temporary at the call sites, so its constData() pointer holds until the library
// call it is passed to has returned, and no longer.
QByteArray Local8(const QString& text)
{
    return text.toLocal8Bit();
}

// Copies the bytes into a QString, so a signal can carry the text after the event's memory is
// gone. A null pointer gives a null string.
QString TextOfLocal(intptr_t data)
{
    return data ? QString::fromLocal8Bit(reinterpret_cast<const char*>(data)) : QString();
}

// Like TextOfLocal, but each byte becomes one character whatever the system's code page is.
QString TextOfAscii(intptr_t data)
{
    return data ? QString::fromLatin1(reinterpret_cast<const char*>(data)) : QString();
}

// Copies `text` into a fixed field, cut at a character boundary, zero-terminated.
void CopyLocalText(char* field, int size, const QString& text)
{
    // Clearing the whole field first supplies the terminating zero, since at most size - 1 bytes
    // are copied over it below.
    std::memset(field, 0, size_t(size));
    QString cut = text;
    QByteArray bytes = Local8(cut);
    // Shortens the text and converts again instead of cutting the bytes, which could split a
    // multi-byte character. With size 8 and four characters of two bytes each, 8 bytes exceed 7,
    // so one character goes and 6 bytes are copied.
    while (bytes.size() > size - 1 && !cut.isEmpty()) {
        cut.chop(1);
        bytes = Local8(cut);
    }
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// Packs the date into one decimal number, the form the record queries take: 5 March 2024 becomes
// 20240000 + 300 + 5 = 20240305.
int YyyyMmDd(const QDate& date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// The recordings of a day as the library hands them out; the array is
// released here after the caller has copied what it needs.
struct DayRecords {
    Tessel_RecordInfo* records = nullptr;
    int count = 0;
    explicit DayRecords(const QDate& date)
    {
        count = Tessel_Client_QureyRecordByDate(YyyyMmDd(date), &records);
        // Without a positive count the pointer is not kept, so the destructor deletes null and the
        // query loops, which test the pointer first, read nothing.
        if (count <= 0)
            records = nullptr;
    }
    ~DayRecords() { delete[] records; }
    // A copy would release the same array a second time.
    DayRecords(const DayRecords&) = delete;
    DayRecords& operator=(const DayRecords&) = delete;
};

// A rate answer lives in the library's event only during the callback, while
// its receivers read it later on the GUI thread. The copy travels by pointer
// and is released by a call queued behind the signal's deliveries, so it
// outlives every queued receiver on the bridge's thread.
class RateAnswerCopy {
public:
    RateAnswerCopy(QObject* owner, intptr_t data) : m_owner(owner)
    {
        // An event without data leaves the copy empty; data() then returns null and receivers have
        // to expect that.
        if (data) {
            m_copy = std::make_shared<std::array<char, TESSEL_RATE_ANSWER_BYTES>>();
            // The copy has a fixed length, so an event with data must point to at least
            // TESSEL_RATE_ANSWER_BYTES readable bytes.
            std::memcpy(m_copy->data(), reinterpret_cast<const char*>(data), m_copy->size());
        }
    }
    ~RateAnswerCopy()
    {
        // The empty lambda exists to own the block: Qt destroys it after running it on the owner's
        // thread, and that frees the memory. Calls posted earlier to the same thread run first,
        // which is why this object must be destroyed after the emit and not before.
        if (m_copy)
            QMetaObject::invokeMethod(m_owner, [copy = std::move(m_copy)] {}, Qt::QueuedConnection);
    }
    RateAnswerCopy(const RateAnswerCopy&) = delete;
    RateAnswerCopy& operator=(const RateAnswerCopy&) = delete;
    char* data() const { return m_copy ? m_copy->data() : nullptr; }

private:
    QObject* m_owner;
    std::shared_ptr<std::array<char, TESSEL_RATE_ANSWER_BYTES>> m_copy;
};

// Indexed by alarm type, so the order has to stay the same as in kAlarmNames.
const char* const kAlarmSoundFiles[kAlarmTypeCount] = {
    "loss.wav", "io.wav", "motion.wav", "analyse.wav", "blind.wav", "diskfull.wav", "diskerror.wav",
};

// Names of the alarm types 0-6 in the order of AlarmType.
const char* const kAlarmNames[kAlarmTypeCount] = {
    QT_TRANSLATE_NOOP("CClient", "Video Loss"),   QT_TRANSLATE_NOOP("CClient", "Sensor"),
    QT_TRANSLATE_NOOP("CClient", "Motion Detect"), QT_TRANSLATE_NOOP("CClient", "Video Analyse"),
    QT_TRANSLATE_NOOP("CClient", "Video Blind"),  QT_TRANSLATE_NOOP("CClient", "Disk Full"),
    QT_TRANSLATE_NOOP("CClient", "Disk Error"),
};

}  // namespace

// The first call builds the bridge and with it starts the library. The calling thread becomes the
// one the bridge belongs to, where its queued slots and calls run.
CClient* CClient::instance()
{
    if (!g_client)
        g_client = new CClient();
    return g_client;
}

// The pointer is reset after the destructor has finished, so code running during the teardown
// still gets the existing bridge from instance() instead of creating a second one. Without a
// bridge the delete does nothing.
void CClient::destroyInstance()
{
    delete g_client;
    g_client = nullptr;
}

CClient::CClient()
{
    m_lanSearch = new QStandardItemModel();
    m_lanSearch->setHorizontalHeaderLabels(
        {tr("No."), tr("Name"), tr("ClounID"), tr("IP/Port"), tr("Network")});
    m_addedDevices = new QStandardItemModel();
    m_addedDevices->setHorizontalHeaderLabels(
        {tr("Channel"), tr("Name"), tr("ClounID"), tr("IP/Port"), tr("Status")});

    // Queued signals copy their arguments through Qt's type registry; an unregistered type would
    // make Qt drop the delivery with a warning.
    qRegisterMetaType<Tessel_RecordInfo>("Tessel_RecordInfo");
    qRegisterMetaType<Tessel_LogInfo>("Tessel_LogInfo");
    qRegisterMetaType<AlarmSettings>("AlarmSettings");
    qRegisterMetaType<Tessel_LanDeviceInfo>("Tessel_LanDeviceInfo");
    qRegisterMetaType<Tessel_UserInfo>("Tessel_UserInfo");
    // The configuration signals carry pointers into buffers the receiving window owns.
    qRegisterMetaType<char*>("char*");
    qRegisterMetaType<const char*>("const char*");

    connect(CIPTest::instance(), &CIPTest::IPDelay, this, &CClient::onNetwork);
    // The bridge listens to its own signals. An event raised on a library thread thus reaches
    // these slots on the bridge's thread, where the item models may be changed.
    connect(this, &CClient::updateDevice, this, &CClient::onUpdateDevice);
    connect(this, &CClient::updateDeviceStatus, this, &CClient::onUpdateDeviceStatus);
    connect(this, &CClient::updateDeviceStatusByChangedWnd, this,
            &CClient::onUpdateDeviceStatusByChangedWnd);
    connect(this, &CClient::saveConfigErrorValue, this, &CClient::onSaveConfigErrorValue);
    connect(this, &CClient::sig_onSearchDeviceInfo, this, &CClient::onSearchDeviceInfo);
    connect(this, &CClient::updateDeviceStatusUnderRoundRobin, this,
            &CClient::onUpdateDeviceStatusUnderRoundRobin);
    connect(this, &CClient::updateRemoveDeviceResult, this, &CClient::onUpdateRemoveDeviceResult);
    connect(this, &CClient::updateRemoveAllDeviceResult, this,
            &CClient::onUpdateRemoveAllDeviceResult);

    // The flags get their start values before the library is started below, because handleEvent
    // may write them as soon as the callback is registered. An unset PTZ state makes
    // getWndPtzState supply the defaults on first use.
    for (int i = 0; i < kLiveWindows; ++i) {
        m_recording[i] = false;
        m_sound[i] = false;
        m_ptzStateSet[i] = false;
        std::memset(m_ptzState[i], 0, kPtzButtons);
    }
    m_removalIdle = true;

    m_libraryCalls = new CLibraryCallThread();
    // Must precede the start of the library: clientEventCallback drops events while the target
    // differs from the user pointer, so events raised during the start would be lost.
    g_callbackTarget = this;
    Tessel_Client_Init(0, &CClient::clientEventCallback, this);
}

CClient::~CClient()
{
    // A removal or exchange that runs ends first; no call comes after.
    delete m_libraryCalls;
    CIPTest::destroyInstance();
    // Events still in flight while the library ends are dropped.
    g_callbackTarget = nullptr;
    Tessel_Client_UnInit();
    // The models were created without a parent, so nothing else deletes them.
    delete m_addedDevices;
    delete m_lanSearch;
}

// ---------------------------------------------------------------------------
// Event callback

int TESSEL_CALL CClient::clientEventCallback(int32_t category, int32_t type, int32_t device,
                                             int32_t channel, int32_t value, intptr_t data1,
                                             intptr_t data2, int32_t extra, void* user)
{
    CClient* client = static_cast<CClient*>(user);
    // The user pointer is compared with the current target before it is used, so a late event
    // carrying the pointer of a bridge being destroyed is dropped without touching the object.
    if (!client || client != g_callbackTarget.load())
        return 0;
    client->handleEvent(category, type, device, channel, value, data1, data2, extra);
    return 0;
}

// Runs inside the library's callback. The meaning of the number and data words changes with
// category and type: data1 can be a text, a structure, a buffer or a plain number. Whatever lives
// only as long as the event must be copied before the signal goes out; configuration buffers
// travel as bare pointers because the requesting window owns them.
void CClient::handleEvent(int32_t category, int32_t type, int32_t d, int32_t ch, int32_t v,
                          intptr_t data1, intptr_t data2, int32_t e)
{
    char* text1 = reinterpret_cast<char*>(data1);
    char* text2 = reinterpret_cast<char*>(data2);
    switch (category) {
    case EVENT_CAT_LAN_SEARCH:
        // The record is copied into a local structure, so the signal carries a value of its own.
        // An event without a record is ignored.
        if (data1) {
            Tessel_LanDeviceInfo info;
            std::memcpy(&info, text1, sizeof info);
            emitAcrossThreads(this, &CClient::sig_onSearchDeviceInfo, info, TextOfAscii(data2));
        }
        return;
    case EVENT_CAT_DEVICE:
        switch (type) {
        case EVENT_DEVICE_EDITED: emitAcrossThreads(this, &CClient::updateDevices); return;
        case 1: emitAcrossThreads(this, &CClient::updateDevice, d); return;
        case EVENT_DEVICE_REMOVED: emitAcrossThreads(this, &CClient::updateRemoveDeviceResult, d, ch, v != 0); return;
        case EVENT_ALL_DEVICES_REMOVED: emitAcrossThreads(this, &CClient::updateRemoveAllDeviceResult, v != 0); return;
        case EVENT_DEVICE_STATUS: emitAcrossThreads(this, &CClient::updateDeviceStatus, d, ch, v, TextOfLocal(data1)); return;
        default: return;
        }
    case EVENT_CAT_VIDEO:
        switch (type) {
        case EVENT_VIDEO_CLOSED: emitAcrossThreads(this, &CClient::closeVideo, v); return;
        case EVENT_PTZ_ANSWER:
            // Answers other than 28 and 29 are dropped. The signal takes the value before the
            // channel, the reverse of the event's order.
            if (v == 28 || v == 29)
                emitAcrossThreads(this, &CClient::updatePtzStatus, d, v, ch);
            return;
        case EVENT_SNAPSHOT:
            // A negative value means the capture failed and is reported at once. Otherwise the
            // extra word picks the signal: 0 for capturePicture, 1 for
            // capturePictureByDeviceConfig, and other numbers are ignored.
            if (v < 0)
                showFancyMessage(tr("Capture Failed!"));
            else if (e == 0)
                emitAcrossThreads(this, &CClient::capturePicture, d, 0, ch, TextOfLocal(data1));
            else if (e == 1)
                emitAcrossThreads(this, &CClient::capturePictureByDeviceConfig, d, ch, v, TextOfLocal(data1));
            return;
        case EVENT_RESOLUTION_CHANGED: emitAcrossThreads(this, &CClient::resolutionChanged, d, ch, v); return;
        case EVENT_WINDOW_CHANGED: emitAcrossThreads(this, &CClient::updateDeviceStatusByChangedWnd, d, ch, v); return;
        case EVENT_PLAYBACK_CONTROL: emitAcrossThreads(this, &CClient::updatePlayBackStatue, v); return;
        case EVENT_WINDOWS_EXCHANGED:
            // Value 0 clears the alarm display of window ch. Value -2 brings the window's sound
            // state in data1; isLiveWindow guards the array index, and the flag is stored before
            // the signal so that a receiver asking isWndSoundOn gets the new state.
            if (v == 0) {
                clearAlarmTip(ch);
            } else if (v == -2 && isLiveWindow(ch)) {
                m_sound[ch] = data1 != 0;
                emitAcrossThreads(this, &CClient::updateAudioStatus, ch, data1 != 0);
            }
            return;
        case EVENT_AVI_PROGRESS:
            emitAcrossThreads(this, &CClient::sig_updateConverFilePos, v, TextOfLocal(data1), TextOfLocal(data2));
            return;
        case EVENT_ROBIN_VIDEO_OPENED:
            // data1 is a number here, not a pointer, and the status text is left empty.
            emitAcrossThreads(this, &CClient::updateDeviceStatusUnderRoundRobin, d, ch, e, QString(), int(data1));
            return;
        case EVENT_RECORD_STATE:
            // The window comes in v and the new state in e. The flag is kept for live windows,
            // while the signal goes out for other window numbers too.
            if (isLiveWindow(v))
                m_recording[v] = e != 0;
            emitAcrossThreads(this, &CClient::updateRecordState, d, ch, v, e);
            return;
        default: return;
        }
    case EVENT_CAT_CONFIG:
        switch (type) {
        case EVENT_CLOCK_SET: emitAcrossThreads(this, &CClient::deviceUpgradeSysTime, e); return;
        case EVENT_UPGRADE_PROGRESS: emitAcrossThreads(this, &CClient::deviceUpgradeDate, d, ch, v, text1, text2, e); return;
        case EVENT_CONFIG_READ:
            // Type 64 is the encode record that CStreamSettings edits; it has signals of its own,
            // so the stream page's answers stay apart from those of the other configuration pages.
            // data2 carries the buffer's size as a number.
            if (v == 64)
                emitAcrossThreads(this, &CClient::deviceConfigUpdatedbyStream, d, ch, 64, text1, int(data2), e);
            else
                emitAcrossThreads(this, &CClient::deviceConfigUpdated, d, ch, v, text1, int(data2), e);
            return;
        case EVENT_QUALIFIED_RATE: {
            // Lives until the return below, after the emit; its destructor then queues the release
            // behind the deliveries. Moving it into a narrower scope before the emit would free
            // the data too early.
            const RateAnswerCopy answer(this, data1);
            if (v == 64)
                emitAcrossThreads(this, &CClient::getQualifiedRatebyStream, d, ch, e, answer.data());
            else
                emitAcrossThreads(this, &CClient::getQualifiedRate, d, ch, e, answer.data());
            return;
        }
        case EVENT_CONFIG_SAVED:
            // For a finished write data1 is the result code, not an address.
            if (v == 64)
                emitAcrossThreads(this, &CClient::deviceConfigSavedByStream, d, ch, 64, int(data1));
            else
                emitAcrossThreads(this, &CClient::deviceConfigSaved, d, ch, v, int(data1));
            return;
        case EVENT_BIT_RATE: {
            const RateAnswerCopy answer(this, data1);
            // The signal is chosen by the channel word here, not by v as in the cases above: 65
            // and 66 go to the stream signal.
            if (ch == 65 || ch == 66)
                emitAcrossThreads(this, &CClient::deviceConfigGetEncodeBitRateValueByStream, d, ch, v, answer.data(), e);
            else
                emitAcrossThreads(this, &CClient::deviceConfigGetEncodeBitRateValue, d, ch, v, answer.data(), e);
            return;
        }
        case EVENT_DEVICE_LOG:
            // Values below 1 report the state of the search. From 1 upwards the event brings one
            // log row, which is copied so the signal does not depend on the event's memory; a row
            // without data is dropped.
            if (v < 1) {
                emitAcrossThreads(this, &CClient::deviceLogInfoSearchState, v);
            } else if (data1) {
                Tessel_LogInfo log;
                std::memcpy(&log, text1, sizeof log);
                emitAcrossThreads(this, &CClient::deviceLogInfoSearch, v, log);
            }
            return;
        case EVENT_DEVICE_LOG_BUTTON: emitAcrossThreads(this, &CClient::emitgetBtnState, d, ch, v); return;
        case EVENT_CONFIG_FAILURE:
            // The library puts the device's raw result into the channel word
            // and the buffer of a read into data1 (a write has none): the
            // error file's kind (0 read, 1 write) and device error come from there.
            emitAcrossThreads(this, &CClient::saveConfigErrorValue, d, v, e, data1 ? 0 : 1, ch);
            return;
        default: return;
        }
    case EVENT_CAT_DATABASE:
        // (6, 0): a database of the library could not be opened; (6, 1) kept
        // for any other message of the library.
        if ((type == EVENT_DATABASE_OPEN_FAILED || type == 1) && data1)
            showFancyMessage(TextOfLocal(data1));
        return;
    case EVENT_CAT_ALARM:
        // The type indexes the alarm tables and the settings' items, so it is checked before the
        // call. A data1 of zero means the alarm starts, any other value that it ends.
        if (type >= 0 && type < kAlarmTypeCount)
            handleAlarm(type, d, v, data1 == 0);
        return;
    default:
        return;
    }
}

void CClient::handleAlarm(int type, int32_t device, int32_t time, bool on)
{
    // The library names the play window that shows the alarm's device; an
    // alarm of a device that no window shows belongs to none.
    if (device < 0 || device >= kPlayWindows)
        return;
    // A looping sound ends with its alarm, also when the reaction was turned
    // off while the alarm lasted.
    const int soundKey = alarmSoundKey(device, type);
    // Sent before the settings are read, since a disabled alarm returns further down and its loop
    // would otherwise keep playing.
    if (!on)
        emitAcrossThreads(this, &CClient::stopSound, soundKey);
    // Settings are fetched anew for each alarm, so a change takes effect with the next event.
    // `device` is the window number, the same key onSetAlarmSetting stores under.
    AlarmSettings settings;
    Tessel_Client_GetAlarmSettings(device, &settings);
    const AlarmSettingItem& item = settings.Items[type];
    if (!item.Enable)
        return;
    // The event's time is in seconds since the epoch; the result is local time, and both the tip
    // and the log row use it.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(time);
    emitAcrossThreads(this, &CClient::alarmTip, device, type, on, when);
    writeAlarmLog(device, type, on, when);
    // Only an alarm that starts calls for attention.
    // The local alarm prompt's "Loop Play" repeats it until the alarm ends.
    if (on && item.Sound) {
        const QString file = alarmSoundFile(type, item.SoundFile);
        // Looping needs the key so that stopSound can find the sound again; a sound played once
        // ends by itself and is sent without one.
        if (AlarmPromptConfig::Loop.read() != 0)
            emitAcrossThreads(this, &CClient::loopSound, soundKey, file);
        else
            emitAcrossThreads(this, &CClient::playSound, file);
    }
    if (on && item.MaxWindow)
        emitAcrossThreads(this, &CClient::maximazeWindow, device);
}

// The state word follows the name for a start and precedes it for an end: "Video Loss Happening",
// "Stop Video Loss". The table holds source texts, translated here at each call. An unknown type
// gives an empty string.
QString CClient::alarmDescription(int type, bool on)
{
    if (type < 0 || type >= kAlarmTypeCount)
        return QString();
    const QString name = tr(kAlarmNames[type]);
    return on ? name + QLatin1Char(' ') + tr("Happening") : tr("Stop") + QLatin1Char(' ') + name;
}

// Gives each pair of window and type its own number. With the seven types 0 to 6, window 2 and
// type 3 give 2 * 7 + 3 = 17, and window 3 starts at 21. loopSound and stopSound must both use
// this key.
int CClient::alarmSoundKey(int wnd, int type)
{
    return wnd * kAlarmTypeCount + type;
}

QString CClient::alarmSoundFile(int type, const QString& ownFile)
{
    // The file from the device's alarm settings comes first and is returned before the type is
    // checked.
    if (!ownFile.isEmpty())
        return ownFile;
    if (type < 0 || type >= kAlarmTypeCount)
        return QString();
    // The operator's own sound for the kind (the local alarm prompt), then the program's.
    if (const TextSetting* prompt = AlarmPromptConfig::soundPathOf(type)) {
        const QString chosen = prompt->read();
        if (!chosen.isEmpty())
            return chosen;
    }
    // The last resort is the supplied file for the current language; for type 2 the path ends in
    // motion.wav.
    return ProgramDir() + QStringLiteral("/sound/%1/%2").arg(g_language, QLatin1String(kAlarmSoundFiles[type]));
}

void CClient::writeAlarmLog(int device, int type, bool on, const QDateTime& time)
{
    Tessel_DeviceInfo info;
    // Cleared first, so a lookup that fills nothing in leaves an empty device name in the log row.
    std::memset(&info, 0, sizeof info);
    Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(device), &info);

    Tessel_LogInfo log;
    std::memset(&log, 0, sizeof log);
    log.LogType = 1;
    log.SubLogType = type;
    const QDate date = time.date();
    const QTime clock = time.time();
    log.Year = date.year();
    log.Month = date.month();
    log.Day = date.day();
    log.Hour = clock.hour();
    log.Minute = clock.minute();
    log.Second = clock.second();
    // The row is stored under the window number, not under the library's device ID used for the
    // name lookup above.
    log.DeviceID = device;
    log.ChannelID = 0;
    // Copies the full length of the log's field, so DevName must not be the shorter of the two.
    // The last byte is then set to zero because a name may fill the whole field.
    std::memcpy(log.DeviceName, info.DevName, sizeof log.DeviceName);
    log.DeviceName[sizeof log.DeviceName - 1] = 0;
    CopyLocalText(log.Info, int(sizeof log.Info), alarmDescription(type, on));
    // queryLocalLogMarks skips rows with 0 here, so alarm starts become marks on the time bar and
    // alarm ends do not.
    log.DescrType = on ? 1 : 0;
    Tessel_Client_WriteLocalLogInfo(log);
}

// Stops the sound key of each type for the window, because the bridge does not remember which of
// them are playing. The tip is then switched off with type 0 and the current time.
int CClient::clearAlarmTip(int wnd)
{
    // The window's alarms are no longer shown (its device moved, or the
    // operator switched its external alarm off): nor are they heard.
    for (int type = 0; type < kAlarmTypeCount; ++type)
        emit stopSound(alarmSoundKey(wnd, type));
    emit alarmTip(wnd, 0, false, QDateTime::currentDateTime());
    return 1;
}

// ---------------------------------------------------------------------------
// Live view and per-window flags

void CClient::startPreview(int wnd, int streamType, int deviceCount)
{
    // Window -1 stands for all windows; deviceCount matters in that case alone.
    if (wnd == -1)
        Tessel_Client_StartPreviewAll(deviceCount, streamType);
    else
        Tessel_Client_StartPreview(wnd, streamType);
}

int CClient::stopPreview(int wnd)
{
    // A negative window number is answered with 0 without calling the library.
    return wnd >= 0 ? Tessel_Client_StopPreview(wnd) : 0;
}

int CClient::capturePictureByWnd(int wnd, int flag)
{
    return Tessel_Client_CapturePicture(wnd, 0, nullptr, flag);
}

int CClient::setWndRecord(int wnd, bool on)
{
    // A window without a plan gets a whole-day plan of every day (without a
    // day the plan would never record).
    RecordPlanSection plan;
    // These defaults go in before the stored plan is read, so they remain when the library has
    // nothing to put over them. 86399 is 23:59:59, the last second of a day.
    std::memset(&plan, 0, sizeof plan);
    plan.Enabled = 1;
    plan.DayMask = 1;
    plan.EndTime = 86399;
    Tessel_Client_GetRecordPlan(wnd, &plan);
    // Set after the read, which may have overwritten the structure; the rest of the stored plan is
    // written back as it was read.
    plan.WndNo = wnd;
    plan.Enabled = on ? 1 : 0;
    Tessel_Client_SetRecordPlan(&plan);
    return 1;
}

bool CClient::setWndSound(int wnd, bool on)
{
    const int result = on ? Tessel_Client_OpenSound(wnd) : Tessel_Client_CloseSound(wnd);
    // The flag records the state that results, not the success of the call: a failed opening
    // leaves it false, and a failed closing leaves it true because the sound is still on. The
    // return value tells whether the call succeeded.
    if (isLiveWindow(wnd))
        m_sound[wnd] = on ? result > 0 : result <= 0;
    return result > 0;
}

int CClient::setDisplayRegion(int wnd, int left, int top, int right, int bottom, int flag)
{
    return Tessel_Client_SetDisplayRegion(wnd, left, top, right, bottom, flag);
}

void CClient::switchWindow(int wndA, int wndB)
{
    // The exchange closes both windows' video and waits for the closes:
    // it runs on the library-call thread, and the rows and statuses follow
    // here once it has returned.
    m_libraryCalls->post([wndA, wndB] { return Tessel_Client_ChangedDeviceByWnd(wndA, wndB); }, this,
                         [this, wndA, wndB](int result) { showSwitchedWindows(wndA, wndB, result); });
}

void CClient::showSwitchedWindows(int wndA, int wndB, int result)
{
    for (int wnd : {wndA, wndB}) {
        // Each window's place in the device list now holds the other's
        // device: its row shows that device, so later status finds it there.
        Tessel_DeviceInfo device;
        std::memset(&device, 0, sizeof device);
        // The window number doubles as the row number of the model. A row is rewritten only after
        // a successful exchange, if it exists and the library knows the window's device.
        if (result == 1 && wnd < m_addedDevices->rowCount() &&
            Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(wnd), &device) == 1)
            setAddedDeviceRow(wnd, device);
        // Sent for both windows even when the exchange failed, because their video may have been
        // closed on the way.
        emit updateChannelStatus(wnd, statusTextOfWindow(wnd));
    }
}

bool CClient::isWndRecording(int wnd) const
{
    return isLiveWindow(wnd) && m_recording[wnd];
}

bool CClient::isWndSoundOn(int wnd) const
{
    return isLiveWindow(wnd) && m_sound[wnd];
}

// `state` must have room for kPtzButtons bytes; the array size in the parameter is not enforced by
// the language. For a window that is not live the defaults are returned with result 0 and nothing
// is stored.
int CClient::getWndPtzState(int wnd, char state[kPtzButtons])
{
    static const char kFresh[kPtzButtons] = {1, 1, 1, 1, 0};
    if (!isLiveWindow(wnd)) {
        std::memcpy(state, kFresh, kPtzButtons);
        return 0;
    }
    // The first request stores the defaults, so later calls return the same state until
    // setWndPtzState replaces it.
    if (!m_ptzStateSet[wnd]) {
        std::memcpy(m_ptzState[wnd], kFresh, kPtzButtons);
        m_ptzStateSet[wnd] = true;
    }
    std::memcpy(state, m_ptzState[wnd], kPtzButtons);
    return 1;
}

int CClient::setWndPtzState(int wnd, const char state[kPtzButtons])
{
    if (!isLiveWindow(wnd))
        return 0;
    // Marks the state as set, otherwise the next getWndPtzState would overwrite it with the
    // defaults.
    m_ptzStateSet[wnd] = true;
    std::memcpy(m_ptzState[wnd], state, kPtzButtons);
    return 1;
}

// ---------------------------------------------------------------------------
// Devices

int CClient::editDevice(const QString& identifier, const QString& name, const QString& user,
                        const QString& password)
{
    // The library takes the name after user and password, unlike this method's own order; four
    // strings in a row make a mix-up easy to miss.
    const int result = Tessel_Client_EditDeviceByID(Local8(identifier).constData(),
                                                    Local8(user).constData(),
                                                    Local8(password).constData(),
                                                    Local8(name).constData(), 0);
    return result > 0 ? 1 : -1;
}

bool CClient::removeDeviceById(const QString& identifier, int row)
{
    return Tessel_Client_RemoveDeviceByID(Local8(identifier).constData(), row) > 0;
}

// The check thread calls this from its own thread for list positions 0 to count - 1, so it should
// stay with library calls and not touch the models.
int CClient::syncDeviceTime(int wnd, int flag)
{
    return Tessel_Client_SetDeviceTime(Tessel_Client_GetDeviceIDByWnd(wnd), flag);
}

int CClient::upgradeDevice(int wnd, const QString& file)
{
    return Tessel_Client_SetDeviceUpGrade(wnd, Tessel_Client_GetDeviceIDByWnd(wnd),
                                          Local8(file).constData());
}

int CClient::queryDeviceLogInfo(int32_t device, int a, int b, const QDateTime& start,
                                const QDateTime& end, int page)
{
    return Tessel_Client_QueryDeviceLogInfo(device, a, b, start.toSecsSinceEpoch(),
                                            end.toSecsSinceEpoch(), page);
}

// Changes an item model, so it has to run on the GUI thread; the check thread queues its call for
// that reason. The latency test is stopped and its hosts are forgotten along with the old rows, as
// they belong to the previous search.
void CClient::searchDevice(int timeoutMs)
{
    m_lanSearch->removeRows(0, m_lanSearch->rowCount());
    CIPTest* tester = CIPTest::instance();
    tester->stopTest();
    tester->clearHosts();
    // Passed with a count of 0 and not read afterwards: the devices found arrive one by one as LAN
    // search events.
    Tessel_LanDeviceInfo result;
    Tessel_Client_SearchDevice(0, &result, 0, timeoutMs);
}

// The library may fill the buffer after this call has returned, so the caller must keep it alive
// until the answer arrives as a configuration event.
int CClient::getDeviceConfig(int32_t device, int channel, int type, char* buffer, int size, int flag)
{
    return Tessel_Client_GetDeviceConfig(device, channel, type, buffer, size, flag);
}

int CClient::setDeviceConfig(int32_t device, int channel, int type, const char* buffer, int size)
{
    return Tessel_Client_SetDeviceConfig(device, channel, type, buffer, size);
}

int CClient::getDevConfig(int wnd, int command, char* buffer)
{
    // The size is fixed at 4, so the caller's buffer needs at least four bytes.
    return Tessel_Client_DevGetConfig(wnd, command, buffer, 4);
}

// ---------------------------------------------------------------------------
// Recordings and playback

int CClient::countRecordByDate(const QDate& date)
{
    return Tessel_Client_CountRecordByDate(YyyyMmDd(date));
}

// Emits one signal for each recording of the channel but returns the count for the whole day. With
// ten recordings, three of them on the channel, it emits three signals and returns 10.
int CClient::queryRecordByDate(int channel, const QDate& date)
{
    const DayRecords day(date);
    for (int i = 0; day.records && i < day.count; ++i)
        if (day.records[i].WndNo == channel)
            emit sig_queryRecordResult(day.records[i]);
    return day.count;
}

RecordTimeMark CClient::dayBar(const Tessel_RecordInfo& record, const QDate& date)
{
    const qint64 midnight = QDateTime(date, QTime(0, 0)).toSecsSinceEpoch();
    RecordTimeMark mark;
    mark.channel = record.WndNo;
    // Times become seconds since local midnight, held to 0..86399. A recording from 23:50 the day
    // before until 00:10 has start -600 and end 600, and so is drawn from 0 to 600.
    mark.start = qBound<qint64>(0, record.StartTime - midnight, 86399);
    mark.end = qBound<qint64>(0, record.EndTime - midnight, 86399);
    return mark;
}

int CClient::queryRecordsOfDay(const QDate& date, QList<RecordTimeMark>* list)
{
    const DayRecords day(date);
    // A null list is allowed and leaves just the count as the result.
    for (int i = 0; day.records && list && i < day.count; ++i)
        list->append(dayBar(day.records[i], date));
    return day.count;
}

int CClient::queryLocalLogMarks(int channel, int type, const QDate& date, QList<RecordTimeMark>* list)
{
    QList<Tessel_LogInfo> rows;
    const qint64 start = QDateTime(date, QTime(0, 0, 0)).toSecsSinceEpoch();
    const qint64 end = QDateTime(date, QTime(23, 59, 59)).toSecsSinceEpoch();
    Tessel_Client_QueryLocalLogInfoByKey(channel, 1, type, start, end, &rows);
    for (const Tessel_LogInfo& row : rows) {
        // Rows with DescrType 0, which writeAlarmLog stores for the end of an alarm, get no mark.
        if (!row.DescrType || !list)
            continue;
        // An event has no length of its own, so its mark is made three seconds wide: a row at
        // 01:02:03 gives 3600 + 120 + 3 = 3723 and a mark from 3723 to 3726.
        const qint64 t = row.Hour * 3600 + row.Minute * 60 + row.Second;
        list->append({channel, t, t + 3});
    }
    return 1;
}

void TESSEL_CALL CClient::playPosCallback(int32_t wnd, uint32_t playedTime, void* user)
{
    CClient* client = static_cast<CClient*>(user);
    // The same check as in clientEventCallback: positions reported while the bridge is going away
    // are dropped.
    if (client && client == g_callbackTarget.load())
        emitAcrossThreads(client, &CClient::playbackTimePos, wnd, long(playedTime));
}

int CClient::playbackByTime(int wnd, const QDateTime& start, int32_t device, int channel)
{
    // Playback is requested up to the last second of the day it starts in, so it does not run on
    // into the next day.
    const qint64 end = QDateTime(start.date(), QTime(23, 59, 59)).toSecsSinceEpoch();
    return Tessel_Client_PlaybackByTime(device, wnd, start.toSecsSinceEpoch(), end,
                                        &CClient::playPosCallback, this, channel);
}

int CClient::convertRecordToAvi(int index, const QString& source, const QString& target, int flag)
{
    return Tessel_Client_ChangedRecordFormatFromH264ToAVI(index, source, target, flag);
}

int CClient::cancelRecordConvert(int index, const QString& file)
{
    return Tessel_Client_CancelChangdRecordFormat(index, file);
}

bool CClient::hasRecordDisks()
{
    RecordSettings settings;
    // Start values for the read below; the answer depends on the disk list alone.
    settings.LeaveSpace = 5000;
    settings.PackageTime = 10;
    settings.IsCover = false;
    Tessel_Client_GetRecordSettings(&settings);
    return !settings.Disks.isEmpty();
}

// ---------------------------------------------------------------------------
// Users

QString CClient::loggedInUserName()
{
    Tessel_UserInfo user;
    // If the library fills in no user, the cleared structure yields an empty name.
    std::memset(&user, 0, sizeof user);
    Tessel_Client_GetLoginedUser(&user);
    user.Name[sizeof user.Name - 1] = 0;
    return QString::fromLocal8Bit(user.Name);
}

int CClient::userLogin(const QString& user, const QString& password, int flag)
{
    return Tessel_Client_UserLogin(Local8(user).constData(), Local8(password).constData(), flag);
}

int CClient::loadUsers()
{
    Tessel_UserInfo user;
    std::memset(&user, 0, sizeof user);
    // The library walks its user list with a first/next pair, so the first entry is already in
    // hand when the loop begins. Returns 0 when there is none.
    if (Tessel_Client_GetFirstUser(&user) <= 0)
        return 0;
    do {
        emit userAdded(user);
        // Cleared between entries so that no bytes of the previous user remain in the next one.
        std::memset(&user, 0, sizeof user);
    } while (Tessel_Client_GetNextUser(&user) > 0);
    return 1;
}

int CClient::addUser(const QString& name, const QString& password, int rights)
{
    const int result = Tessel_Client_AddUser(Local8(name).constData(), Local8(password).constData(), rights);
    // A result of 1 or more is the new user's ID. The entry is rebuilt from the arguments and
    // announced through the same signal loadUsers uses, so a receiver handles both alike.
    // CopyLocalText may shorten long texts in this entry, while the library was given them in
    // full.
    if (result >= 1) {
        Tessel_UserInfo user;
        std::memset(&user, 0, sizeof user);
        user.ID = result;
        CopyLocalText(user.Name, int(sizeof user.Name), name);
        CopyLocalText(user.Password, int(sizeof user.Password), password);
        user.Type = 1;
        user.Right = rights;
        emit userAdded(user);
    }
    return result;
}

int CClient::editUser(const QString& name, const QString& newName, const QString& password, int rights)
{
    return Tessel_Client_EditUser(Local8(name).constData(), Local8(newName).constData(),
                                  Local8(password).constData(), rights);
}

bool CClient::removeUser(const QString& name)
{
    return Tessel_Client_RemoveUser(Local8(name).constData()) > 0;
}

int CClient::addDeviceToUser(int user, int device)
{
    return Tessel_Client_AddDeviceToUser(user, device);
}

int CClient::removeDeviceFromUser(int user, int device)
{
    return Tessel_Client_RemoveDeviceFromUser(user, device);
}

int CClient::getUserInfoByName(const char* name, Tessel_UserInfo* out)
{
    // The result is always 1 and says nothing about whether the name was found; callers have to
    // judge by the contents of `out`.
    Tessel_Client_GetUserInfoByName(name, out);
    return 1;
}

bool CClient::checkUserPassword(const QString& name, const QString& password)
{
    return Tessel_Client_CheckUserPassword(Local8(name).constData(), Local8(password).constData()) == 1;
}

bool CClient::getUserRightByType(int right)
{
    return Tessel_Client_GetUserRightByType(right);
}

// ---------------------------------------------------------------------------
// Latency tester

void CClient::startIPTest()
{
    CIPTest::instance()->startTest();
}

void CClient::stopIPTest()
{
    CIPTest::instance()->stopTest();
}

// ---------------------------------------------------------------------------
// Receivers of the device models

void CClient::onSetAlarmSetting(int device, AlarmSettings settings)
{
    // The settings come by value, so the pointer refers to this call's own copy and is valid only
    // until the call returns.
    Tessel_Client_SetAlarmSettings(device, &settings);
}
