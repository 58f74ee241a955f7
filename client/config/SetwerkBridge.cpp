/*
 * Runs one device's configuration calls into the library and carries the library's device commands
 * out over that device's own connection. The constructor registers two static transports with the
 * bridge as their context. ReadConfig and WriteConfig then go through the record table, while the
 * bit-rate calls enter the library directly. Each transport call looks up login handle and family
 * afresh, so a new login takes effect with the next command. The bridges share one table of
 * family-0 calls, guarded by a mutex.
 */
#include "SetwerkBridge.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "ConfigRecords.h"
#include "DataCenter.h"
#include "SocketFactory.h"
#include "SocketInterFace.h"
#include "TesselTypes.h"
#include "setwerk.h"

namespace {

std::mutex g_apiMutex;
BriscaApi g_api;

// Hands out a copy so the mutex is free again before the long write, which may wait 300000 ms
// (five minutes).
BriscaApi Api()
{
    std::lock_guard<std::mutex> lock(g_apiMutex);
    return g_api;
}

// The device's login handle and family, copied under the registry's lock.
bool DeviceLink(int32_t deviceId, int32_t* loginHandle, int32_t* family)
{
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByID(deviceId, &device))
        return false;
    *loginHandle = device.LoginHandle;
    *family = device.DevFac;
    return true;
}

}  // namespace

CSetwerkBridge::CSetwerkBridge(std::string name, int32_t deviceId, int first, int second)
    : m_name(std::move(name)), m_deviceId(deviceId), m_first(first), m_second(second)
{
    // The library keeps this address as context, so the bridge must not move; the deleted copy
    // operations rule out moves too.
    Setwerk_init(&CSetwerkBridge::ReadTransport, &CSetwerkBridge::WriteTransport, this, deviceId);
}

int CSetwerkBridge::ReadConfig(int32_t type, int32_t channel, int32_t flag, void* buffer, int32_t size)
{
    if (!buffer)
        return -1;
    const ConfigRecordRow* row = FindConfigRecord(type, flag);
    if (!row)
        return 1;
    // The large records (encode, accounts, digital channels) live on the heap for the call.
    std::vector<uint8_t> record(size_t(row->bytes), 0);
    // A row without reader counts as result 0, so the caller gets 1 and a zeroed record.
    const int result = row->read ? row->read(record.data(), channel, flag, m_deviceId) : 0;
    // Never more than the caller asked for, never more than the record.
    const int32_t copied = size < 0 ? 0 : std::min(size, row->bytes);
    // For a 100-byte record, size 40 copies 40 bytes, 500 copies 100 and -1 copies none; the rest
    // of the caller's buffer stays untouched.
    std::memcpy(buffer, record.data(), size_t(copied));
    return result == 0 ? 1 : result;
}

int CSetwerkBridge::WriteConfig(int32_t type, int32_t channel, const void* buffer, int32_t size)
{
    if (!buffer)
        return -1;
    const ConfigRecordRow* row = FindConfigRecord(type);
    if (!row || !row->write)
        return API_NOT_SUPPORTED;
    if (size < row->bytes)
        return SETWERK_ERR_BAD_ARGUMENT;  // a short record is never sent in part
    return row->write(static_cast<const uint8_t*>(buffer), channel, m_deviceId);
}

int CSetwerkBridge::StreamBitRates(const void* encodeRecord, int32_t channel, int32_t stream,
                                   int32_t* answer)
{
    if (!encodeRecord || !answer)
        return -1;
    return Setwerk_GetCodeStreamValue(static_cast<const ENCODE_CONFIG_INFO*>(encodeRecord), channel,
                                      stream, answer, m_deviceId);
}

int CSetwerkBridge::FrameChangeBitRates(const void* encodeRecord, int32_t channel,
                                        const void* videoFormat, int32_t stream, int32_t* answer)
{
    if (!encodeRecord || !videoFormat || !answer)
        return -1;
    // The library takes the format by value, and copying the bytes puts no alignment demand on the
    // caller's pointer. The encode record is used in place.
    SDK_VIDEO_FORMAT format;
    std::memcpy(&format, videoFormat, sizeof format);
    return Setwerk_FrameChange(static_cast<const ENCODE_CONFIG_INFO*>(encodeRecord), channel, format,
                               stream, answer, m_deviceId);
}

int CSetwerkBridge::ReadTransport(int command, int channel, void* buffer, int size, void* context, int)
{
    if (!context)
        return 0;
    const auto* bridge = static_cast<const CSetwerkBridge*>(context);
    int32_t loginHandle = 0, family = 0;
    if (!DeviceLink(bridge->m_deviceId, &loginHandle, &family) || loginHandle < 1)
        return 0;
    ISocketInterFace* connection = GetSocketInterFace(0, family);
    if (!connection)
        return 0;
    int32_t returned = 0;
    // What the call stores in `returned` is dropped; the library sees only the return value.
    return connection->GetConfig(loginHandle, bridge->m_deviceId, command, channel, buffer, size,
                                 &returned);
}

int CSetwerkBridge::WriteTransport(int command, int channel, void* buffer, int size, void* context, int)
{
    if (!context)
        return -1;
    const auto* bridge = static_cast<const CSetwerkBridge*>(context);
    int32_t loginHandle = 0, family = 0;
    // Unknown device and missing login get separate codes here, whereas the read transport answers
    // 0 to both.
    if (!DeviceLink(bridge->m_deviceId, &loginHandle, &family))
        return -2;
    if (loginHandle <= 0)
        return -3;
    ISocketInterFace* connection = GetSocketInterFace(0, family);
    if (!connection)
        return 0;
    // Placed after the connection check, so command 29 also answers 0 without a connection,
    // although it goes out through the shared table.
    if (command == kLongWriteCommand)
        return Api().SetDevConfig(loginHandle, command, channel, buffer, size, kLongWriteWaitMs);
    return connection->SetConfig(loginHandle, bridge->m_deviceId, command, channel, buffer, size);
}

void CSetwerkBridge::SetBriscaApiForTest(const BriscaApi& api)
{
    std::lock_guard<std::mutex> lock(g_apiMutex);
    g_api = api;
}

void CSetwerkBridge::ResetBriscaApiForTest()
{
    // The setter takes g_apiMutex itself; locking it here as well would deadlock.
    SetBriscaApiForTest(BriscaApi());
}
