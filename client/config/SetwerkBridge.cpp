#include "SetwerkBridge.h"

#include <mutex>

#include "DataCenter.h"
#include "SocketFactory.h"
#include "SocketInterFace.h"
#include "TesselTypes.h"
#include "setwerk.h"

namespace {

std::mutex g_apiMutex;
BriscaApi g_api;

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
    Setwerk_init(&CSetwerkBridge::ReadTransport, &CSetwerkBridge::WriteTransport, this, deviceId);
}

int CSetwerkBridge::ReadConfig(int32_t, int32_t, int32_t, void* buffer, int32_t)
{
    if (!buffer)
        return -1;
    // The readers per type join here as the library grows.
    return 1;
}

int CSetwerkBridge::WriteConfig(int32_t, int32_t, const void* buffer, int32_t)
{
    if (!buffer)
        return -1;
    return API_NOT_SUPPORTED;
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
    return connection->GetConfig(loginHandle, bridge->m_deviceId, command, channel, buffer, size,
                                 &returned);
}

int CSetwerkBridge::WriteTransport(int command, int channel, void* buffer, int size, void* context, int)
{
    if (!context)
        return -1;
    const auto* bridge = static_cast<const CSetwerkBridge*>(context);
    int32_t loginHandle = 0, family = 0;
    if (!DeviceLink(bridge->m_deviceId, &loginHandle, &family))
        return -2;
    if (loginHandle <= 0)
        return -3;
    ISocketInterFace* connection = GetSocketInterFace(0, family);
    if (!connection)
        return 0;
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
    SetBriscaApiForTest(BriscaApi());
}
