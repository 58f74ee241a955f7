/*
 * Runs one live video stream from opening to close. An open call copies the device record, starts
 * the window's decode channel, then asks the device's connection for the stream; frames come back
 * through the static callback and are pushed into that channel. The channel pointer is not kept:
 * m_decodeIndex is set by an open or a window change, and each operation looks the channel up
 * again through it. Recording, sound, picture and colour calls therefore need an earlier open, and
 * a close resets the index only after the stream and the decoder have been stopped.
 */
#include "RealPlaySession.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <ctime>
#include <mutex>

#include "DataCenter.h"
#include "DecodeChannelManager.h"
#include "DiskUtils.h"
#include "LogicMdl.h"
#include "MessageHub.h"
#include "PlayWndState.h"
#include "SocketFactory.h"
#include "StorageManager.h"

namespace {

// Guards g_clock, which all sessions share and which may be replaced while another thread asks for
// the time.
std::mutex g_clockMutex;
LiveClock g_clock;

// Decode channel volume of a full level.
constexpr int32_t kFullVolume = 65535;
constexpr int32_t kVolumeLevels = 10;

}  // namespace

CRealPlaySession::CRealPlaySession(int32_t deviceId, int32_t channel, int32_t wndNo)
    : m_deviceId(deviceId), m_channel(channel), m_wndNo(wndNo)
{
}

CRealPlaySession::~CRealPlaySession()
{
    // A nonzero handle means a stream was opened with this object as its callback argument. The
    // close passes check 0, so a missing decode channel does not keep it from disconnecting.
    if (m_lPlayHandle != 0)
        CloseVideo(0, 0);
}

void CRealPlaySession::SetClock(LiveClock clock)
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = std::move(clock);
}

int64_t CRealPlaySession::Now()
{
    {
        // The clock runs with the lock held, so a clock function must not call Now or SetClock
        // itself: std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_clock)
            return g_clock();
    }
    return int64_t(std::time(nullptr));
}

CDecodeChannel* CRealPlaySession::DecodeChannel() const
{
    return CDecodeChannelManager::Instance()->GetChannel(m_decodeIndex);
}

// The window handle is set before the stream opens, and the preview is tried only if OpenStream
// succeeded.
bool CRealPlaySession::StartDecoding(CDecodeChannel* decode, quintptr wndHandle, int32_t devFac)
{
    decode->SetWindowHandle(wndHandle);
    return decode->OpenStream(0, devFac, 1) && decode->StartPreview(0);
}

void CRealPlaySession::StopDecoding(CDecodeChannel* decode)
{
    // Null is accepted because Disconnect passes on its channel lookup unchecked. The steps below
    // undo StartDecoding in reverse order.
    if (!decode)
        return;
    decode->StopPreview(0, 0);
    decode->CloseStream(0);
}

// The caller gets two results: the connection, and in *device a snapshot whose login handles it
// passes on to that connection. Later changes to the shared record do not show in the snapshot.
ISocketInterFace* CRealPlaySession::DeviceConnection(Tessel_DeviceInfo* device) const
{
    if (!CDataCenter::Instance()->CopyDeviceByID(m_deviceId, device))
        return nullptr;
    return GetSocketInterFace(device->DevType, device->DevFac);
}

bool CRealPlaySession::OpenVideo(quintptr wndHandle, int32_t wndNo)
{
    // Has to come before DecodeChannel(), which looks up by this index. m_wndNo is not touched
    // here.
    m_decodeIndex = wndNo;
    CDataCenter* dc = CDataCenter::Instance();
    Tessel_DeviceInfo device{};
    ISocketInterFace* connection = DeviceConnection(&device);
    CDecodeChannel* decode = DecodeChannel();
    if (!decode || !connection)
        return false;
    // The decoder must be running before ConnectChanel, because frames can arrive on the
    // connection's thread as soon as the stream exists.
    if (!StartDecoding(decode, wndHandle, device.DevFac))
        return false;
    qDebug("pSocket->ConnectChanel, wndNo=%d", wndNo);
    // The last argument comes back as the callback's user word, which is how the static function
    // finds this session.
    const int32_t handle = connection->ConnectChanel(device.LoginHandle, m_channel, m_streamType, wndHandle,
                                                     &CRealPlaySession::StreamDataCallback, this);
    qDebug("CRealPlaySession::OpenVideo  pSocket->ConnectChanel lDeviceID:%d ,nWndNo:%d,  lPlayHandle:%d",
           m_deviceId, wndNo, handle);
    if (handle != 0) {
        m_lPlayHandle = handle;
        // A success only changes a video state that already exists; the failure path below also
        // creates one when the update finds none.
        if (dc->HasVideoState(m_deviceId))
            dc->UpdateVideoState(m_deviceId, 2);
        return true;
    }
    StopDecoding(decode);
    if (!dc->UpdateVideoState(m_deviceId, 1))
        dc->SetVideoState(m_deviceId, 1);
    // The module may be absent, in which case the open just fails without asking for a login.
    if (CLogicMdl* logic = CMessageHub::Instance()->PeekLogicMdl())
        logic->LoginDevice(m_deviceId);
    return false;
}

// Unlike OpenVideo, a failure here neither changes the device's video state nor asks for a login;
// the caller just gets false.
bool CRealPlaySession::OpenVideoForRobin(quintptr wndHandle, int32_t wndNo)
{
    qDebug("CRealPlaySession::OpenVideoForRobin");
    m_decodeIndex = wndNo;
    CDataCenter* dc = CDataCenter::Instance();
    Tessel_DeviceInfo device{};
    ISocketInterFace* connection = DeviceConnection(&device);
    if (!connection)
        return false;
    const int loginState = dc->GetLoginState(m_deviceId);
    qDebug("CRealPlaySession::OpenVideoForRobin  loginHandleForRobin:%d ,nStatus:%d", device.RobinLoginHandle,
           loginState);
    int32_t robinLogin = device.RobinLoginHandle;
    // The second login is made on first use and then reused. With a stored handle of 0 and login
    // state 2, a ConnectDevice result of 7 is saved and used below; the next open finds 7 and
    // skips this block.
    if (robinLogin <= 0 && loginState == 2) {
        Tessel_DeviceInfo result = device;
        robinLogin = connection->ConnectDevice(device, &result);
        qDebug("CRealPlaySession::OpenVideoForRobin-----pSocket->ConnectDevice  loginHandleForRobin:%d ",
               robinLogin);
        // The lock is taken only after the login call, so other users of the device list are not
        // held up by it. The record is looked up again because the local one is just a copy and
        // the device may have gone meanwhile.
        auto lock = dc->LockDevices();
        if (Tessel_DeviceInfo* record = dc->GetDeviceByID(m_deviceId))
            record->RobinLoginHandle = robinLogin;
    }
    if (robinLogin <= 0)
        return false;
    CDecodeChannel* decode = DecodeChannel();
    if (!decode || !StartDecoding(decode, wndHandle, device.DevFac))
        return false;
    qDebug("CRealPlaySession::OpenVideoForRobin --- pSocket->ConnectChanel, wndNo=%d", wndNo);
    const int32_t handle = connection->ConnectChanel(robinLogin, m_channel, m_streamType, wndHandle,
                                                     &CRealPlaySession::StreamDataCallback, this);
    qDebug("CRealPlaySession::OpenVideoForRobin --- pSocket->ConnectChanel, wndNo=%d,PlayHandle:%d", wndNo,
           handle);
    if (handle != 0) {
        m_lPlayHandle = handle;
        return true;
    }
    StopDecoding(decode);
    return false;
}

// Shared end of both close calls, which differ in the login handle they pass. It still needs the
// play handle and the decode index, so callers clear those afterwards. logText is a printf format
// that must take exactly one int.
void CRealPlaySession::Disconnect(int32_t loginHandle, const char* logText)
{
    Tessel_DeviceInfo device{};
    ISocketInterFace* connection = DeviceConnection(&device);
    if (connection && m_lPlayHandle != 0)
        connection->DisconnectChannel(m_lPlayHandle, loginHandle, m_channel);
    StopDecoding(DecodeChannel());
    qDebug(logText, int(m_decodeIndex));
}

void CRealPlaySession::CloseVideo(int32_t check, int32_t)
{
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByID(m_deviceId, &device))
        return;
    if (check && !DecodeChannel())
        return;
    // A manual file ends with its video (the scheduled one stays open).
    if (m_manualRecording)
        StopManualRecord();
    // The connection promises no data callback after DisconnectChannel, so
    // the decode channel stops behind the last frame.
    Disconnect(device.LoginHandle, "Close Channel %d");
    // Cleared only now because Disconnect reads the handle and the index. The stream type falls
    // back to 0, so a reopened stream uses 0 unless SetStreamType is called first. The manual flag
    // is cleared again because StopManualRecord leaves it set when there is no decode channel.
    m_lPlayHandle = 0;
    m_streamType = 0;
    m_manualRecording = false;
    m_decodeIndex = -1;
}

void CRealPlaySession::CloseVideoForRobin(int32_t check, int32_t)
{
    qDebug("CRealPlaySession::CloseVideoForRobin");
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByID(m_deviceId, &device))
        return;
    if (check && !DecodeChannel())
        return;
    qDebug("CRealPlaySession::CloseVideoForRobin   m_lPlayHandle:%d ,loginHandleForRobin:%d ", m_lPlayHandle,
           device.RobinLoginHandle);
    // The stream was opened under the second login, so it is disconnected with that handle. The
    // login itself stays in the device record for the next open.
    Disconnect(device.RobinLoginHandle, "Close Channel ForRobin %d");
    m_lPlayHandle = 0;
    m_streamType = 0;
    m_manualRecording = false;
    m_decodeIndex = -1;
}

QByteArray CRealPlaySession::NewFileName(const QByteArray& folder)
{
    // Two files started in the same millisecond (a manual and a scheduled
    // recording moved to a new window together) never share a name.
    QDateTime start = QDateTime::currentDateTime();
    QByteArray name;
    // If ...09123.h264 exists, the next try is ...09124.h264; addMSecs carries into seconds and
    // minutes. Nothing is created here, so the check sees only files already on disk.
    do {
        name = start.toString("yyyyMMddhhmmsszzz").toLocal8Bit() + ".h264";
        start = start.addMSecs(1);
    } while (QFileInfo::exists(QString::fromLocal8Bit(folder + "/" + name)));
    return name;
}

QByteArray CRealPlaySession::RecordFolder(const QByteArray& root) const
{
    // Folders count from 1 while windows count from 0: window 0 records into root/1.
    const QByteArray folder = root + "/" + QByteArray::number(m_wndNo + 1);
    if (!QDir(QString::fromLocal8Bit(folder)).exists())
        MakeDirPath(folder.constData());
    return folder;
}

bool CRealPlaySession::StartManualRecord(int32_t recordType, const QByteArray& root)
{
    // Kept even if the start fails below, so ManualRoot() gives the last root asked for, not the
    // last one used.
    m_manualRoot = root;
    const QByteArray folder = RecordFolder(root);
    Tessel_DeviceInfo device{};
    CDecodeChannel* decode = DecodeChannel();
    if (!CDataCenter::Instance()->CopyDeviceByID(m_deviceId, &device) || !decode)
        return false;
    const QByteArray name = NewFileName(folder);
    const QByteArray path = folder + "/" + name;
    m_manualRecording = decode->StartManualRecord(0, path.constData(), recordType);
    // Name, start time and index session change only when a file was really opened; after a failed
    // start they still describe the previous file.
    if (m_manualRecording) {
        m_manualFileName = name;
        m_manualStart = Now();
        m_manualIndexSession = CStorageManager::CurrentSession();
    }
    return m_manualRecording;
}

void CRealPlaySession::StopManualRecord()
{
    CDecodeChannel* decode = DecodeChannel();
    if (!decode)
        return;
    // File name, start time and index session are left in place, so they can still be read
    // together with the end time after the stop.
    m_manualRecording = false;
    m_manualEnd = Now();
    decode->StopManualRecord(0);
}

bool CRealPlaySession::StartPlanRecord(int32_t, const QByteArray& root)
{
    // ChangeWindow passes m_planRoot itself as root; the assignment to itself leaves it unchanged.
    m_planRoot = root;
    QByteArray folder = root + "/" + QByteArray::number(m_wndNo + 1);
    // A root that already ends in a separator would double it: "D:/Records/" with window 0 gives
    // "D:/Records//1", folded to "D:/Records/1".
    folder.replace("//", "/");
    if (!QDir(QString::fromLocal8Bit(folder)).exists())
        MakeDirPath(folder.constData());
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByID(m_deviceId, &device))
        return false;
    // The device clock follows the PC clock at every start.
    if (ISocketInterFace* connection = GetSocketInterFace(device.DevType, device.DevFac))
        connection->SyncDeviceTime(device.LoginHandle);
    CDecodeChannel* decode = DecodeChannel();
    if (!decode)
        return false;
    const QByteArray name = NewFileName(folder);
    const QByteArray path = folder + "/" + name;
    m_planRecording = decode->StartRecord(0, path.constData());
    // As with the manual series, a failed start keeps the details of the previous file.
    if (m_planRecording) {
        m_planFileName = name;
        m_planStart = Now();
        m_planIndexSession = CStorageManager::CurrentSession();
    }
    return m_planRecording;
}

bool CRealPlaySession::StopPlanRecord()
{
    // The flag and the end time are set even without a decode channel, unlike in StopManualRecord,
    // which then changes nothing.
    m_planRecording = false;
    m_planEnd = Now();
    CDecodeChannel* decode = DecodeChannel();
    return decode ? decode->StopRecord(0) : false;
}

// Asks the decode channel itself, whereas IsPlanFlagSet returns this session's own flag; without a
// channel the answer is false.
bool CRealPlaySession::IsPlanRecording() const
{
    CDecodeChannel* decode = DecodeChannel();
    return decode ? decode->IsRecording() : false;
}

bool CRealPlaySession::CapturePicture(const QByteArray& path)
{
    CDecodeChannel* decode = DecodeChannel();
    if (!decode)
        return false;
    // Either separator may come last: "C:\pics\a.jpg" is cut at 7, giving the folder "C:\pics". A
    // bare file name gives -1 and a file directly under "/" gives 0, and neither needs a folder
    // made.
    const int cut = qMax(path.lastIndexOf('\\'), path.lastIndexOf('/'));
    if (cut > 0)
        MakeDirPath(path.left(cut).constData());  // a failure still tries the snapshot
    return decode->CapturePicture(0, path.constData());
}

bool CRealPlaySession::OpenSound()
{
    CDecodeChannel* decode = DecodeChannel();
    return decode ? decode->OpenSound(0) : false;
}

bool CRealPlaySession::CloseSound()
{
    CDecodeChannel* decode = DecodeChannel();
    return decode ? decode->CloseSound(0) : false;
}

bool CRealPlaySession::SetColor(int32_t brightness, int32_t contrast, int32_t saturation, int32_t hue)
{
    CDecodeChannel* decode = DecodeChannel();
    // Colour can be set only on a channel whose stream is open, so a value sent before the open is
    // refused, not remembered.
    if (!decode || !decode->IsOpen())
        return false;
    return decode->SetColor(0, brightness, contrast, saturation, hue);
}

bool CRealPlaySession::SetVolume(int32_t level)
{
    CDecodeChannel* decode = DecodeChannel();
    if (!decode)
        return false;
    // Multiplying before dividing keeps the precision: level 5 gives 327675 / 10 = 32767, and
    // level 10 gives the full 65535.
    return decode->SetVolume(0, level * kFullVolume / kVolumeLevels);
}

bool CRealPlaySession::GetVolume(int32_t* level)
{
    CDecodeChannel* decode = DecodeChannel();
    if (!decode || !level)
        return false;
    // The division rounds down and any result below 10 is then raised by one, so a channel volume
    // of 0 reads as level 1, while 65535 gives 10 and stays there.
    const int32_t value = int32_t(decode->GetVolume(0)) * kVolumeLevels / kFullVolume;
    *level = value < kVolumeLevels ? value + 1 : value;
    return true;
}

void CRealPlaySession::SetDisplayRegion(quintptr, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                        bool enable)
{
    CDecodeChannel* decode = DecodeChannel();
    if (decode && decode->IsOpen())
        decode->SetDisplayRegion(0, left, top, right, bottom, enable);
}

void CRealPlaySession::ReservedCall(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    CDecodeChannel* decode = DecodeChannel();
    if (decode && decode->IsOpen())
        decode->Reserved1(a, b, c, d, e);
}

void CRealPlaySession::UpdateWindowHandle(quintptr wndHandle)
{
    CDecodeChannel* decode = DecodeChannel();
    // An unchanged handle returns early, so repeated calls with the same window do not start the
    // preview again.
    if (!decode || !decode->IsOpen() || decode->WindowHandle() == wndHandle)
        return;
    // The player takes a new window while it plays: the stream stays, the
    // pictures go to the new handle.
    if (decode->SetWindowHandle(wndHandle))
        decode->StartPreview(0);
}

// Has to run before ChangeWindow, while m_decodeIndex still names the old window; afterwards the
// lookup would find the new channel.
void CRealPlaySession::CarryRecordingsTo(int32_t newWnd)
{
    if (CDecodeChannel* old = DecodeChannel())
        old->MoveRecordingsTo(CDecodeChannelManager::Instance()->GetChannel(newWnd));
}

// Moves only the decoding side: the connection's stream and m_lPlayHandle stay as they are, and
// the frames are led to the new window's channel. The result is 0 on every path.
int CRealPlaySession::ChangeWindow(int32_t newWnd, bool keep)
{
    CMessageHub* hub = CMessageHub::Instance();
    const int32_t oldWnd = m_wndNo;
    if (CDecodeChannel* old = DecodeChannel()) {
        if (old->StopPreview(0, 0))
            StopPlanRecord();
        old->CloseStream(0);
        hub->NotifyCaller(EVENT_CAT_VIDEO, EVENT_VIDEO_CLOSED, -1, -1, oldWnd, 0, 0, 0);
    }
    PlayWndState* oldState = hub->GetLiveWnd(oldWnd);
    PlayWndState* newState = hub->GetLiveWnd(newWnd);
    if (oldState && newState) {
        // Read before CopyFrom overwrites the new window's state. The old state survives only if
        // keep is set and the new window already held a device; a move into an empty window resets
        // it in any case.
        const bool newWasEmpty = newState->deviceId == 0;
        newState->CopyFrom(*oldState);
        if (newWasEmpty || !keep)
            oldState->Reset();
    }
    m_wndNo = newWnd;
    // From this store on, the data callback looks up the new window's channel, since it reads the
    // index afresh for every frame.
    m_decodeIndex = newWnd;
    CDecodeChannel* decode = DecodeChannel();
    if (!decode)
        return 0;
    decode->SetWindowHandle(newState ? quintptr(newState->wndHandle) : 0);
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByID(m_deviceId, &device))
        return 0;
    decode->OpenStream(0, device.DevFac, 1);
    decode->StartPreview(0);
    if (m_planRecording)
        StartPlanRecord(0, m_planRoot);
    return 0;
}

void TESSEL_CALL CRealPlaySession::StreamDataCallback(int32_t, int32_t frameType, const uint8_t* data,
                                                      int32_t length, void* user)
{
    if (user)
        static_cast<CRealPlaySession*>(user)->OnStreamData(data, length, frameType);
}

// Runs on the connection's thread for each piece of stream data. The index and window number it
// reads are atomic because the live module may change them at the same time.
void CRealPlaySession::OnStreamData(const uint8_t* data, int32_t length, int32_t frameType)
{
    CDecodeChannel* decode = DecodeChannel();
    if (!decode)
        return;
    decode->InputData(0, data, length, frameType);
    // The size is asked for after the data went in, since the decoder learns it from the stream.
    int32_t width = 0, height = 0;
    if (!decode->GetResolution(0, &width, &height))
        return;
    // Only a change is announced: the first 1920x1080 picture differs from the initial 0x0 and is
    // reported, the following ones are not. The pair is kept across a close, so reopening at the
    // same size sends no event.
    if (width == m_lastWidth && height == m_lastHeight)
        return;
    m_lastWidth = width;
    m_lastHeight = height;
    CMessageHub::Instance()->NotifyCaller(EVENT_CAT_VIDEO, EVENT_RESOLUTION_CHANGED, m_wndNo, width, height, 0, 0,
                                          0);
}
