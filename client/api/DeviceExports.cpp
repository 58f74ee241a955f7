// Exported functions of the device list: lookups, adding, editing, removing,
// the device login and the LAN search.
#include <QString>

#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "ExportSupport.h"
#include "FixedText.h"
#include "MessageHub.h"
#include "MonitorHandle.h"
#include "Ping.h"
#include "TesselClient.h"

namespace {

// The default login user of a device added without one.
const char kDefaultDeviceUser[] = "admin";

// Shared by both ways of adding a device. A null user becomes the default one, while an empty
// string is stored as given. A null password leaves the field alone, which in the zeroed records
// of the callers means an empty password.
void SetCredentials(Tessel_DeviceInfo* record, const char* user, const char* password)
{
    SetFieldText(record->UserName, QByteArray(user ? user : kDefaultDeviceUser));
    if (password)
        SetFieldText(record->PassWord, QByteArray(password));
}

}  // namespace

TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceList(int mode, Tessel_DeviceInfo* devices, int* count)
{
    // Any mode but 1 gives an empty list. The count is still written, so a caller that reads only
    // *count sees 0 and not an old value; the device array stays untouched.
    if (mode != 1) {
        if (count)
            *count = 0;
        return 0;
    }
    // Works on one copied list, so the records written, *count and the return value agree with
    // each other even if the device list changes meanwhile.
    const QList<Tessel_DeviceInfo> all = CDataCenter::Instance()->CopyAllDevices();
    // No capacity is passed in, so the array must have room for every device. With a null array
    // the call only reports how many there are.
    if (devices) {
        for (int i = 0; i < all.size(); ++i)
            devices[i] = all[i];
    }
    if (count)
        *count = all.size();
    return all.size();
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceInfo(int32_t id, Tessel_DeviceInfo* out)
{
    // && binds tighter than ?:, so a null out ends in 0 before the data center is asked. The
    // lookups below rely on the same order.
    return out && CDataCenter::Instance()->CopyDeviceByID(id, out) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceByID(const char* identifier, Tessel_DeviceInfo* out)
{
    return identifier && out && CDataCenter::Instance()->CopyDeviceBySerial(identifier, out) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetFirstDevice(Tessel_DeviceInfo* out, int)
{
    return out && CDataCenter::Instance()->CopyFirstDevice(out) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetNextDevice(Tessel_DeviceInfo* out, int)
{
    // Continues the walk begun with Tessel_Client_GetFirstDevice. 0 ends it, and a null out gives
    // 0 too.
    return out && CDataCenter::Instance()->CopyNextDevice(out) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceIDByWnd(int wndNo)
{
    // The window number is used as an index for the device lookup, not to ask which device a live
    // window is showing. -1 means no device at that index.
    Tessel_DeviceInfo device{};
    return CDataCenter::Instance()->CopyDeviceByIndex(wndNo, &device) ? device.ID : -1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetLanDeviceInfo(QString identifier, Tessel_LanDeviceInfo* out)
{
    if (!out)
        return 0;
    // The lookup's result is dropped, so 1 only says that out was not null. The temporary from
    // toLocal8Bit lives until the end of this statement, which keeps the text pointer valid during
    // the call.
    CDataCenter::Instance()->GetLanDeviceInfo(out, identifier.toLocal8Bit().constData());
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_TestIP(const char* host)
{
    // 0 means the host answered and -1 that it did not or that host is null, so success is not the
    // 1 of the lookups above.
    return host && PingHost(host, CDataCenter::kPingTimeoutMs) ? 0 : -1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_AddDeviceByID(const char* identifier, const char* user,
                                                       const char* password, int devFac,
                                                       const char* name, int)
{
    CDataCenter* dc = CDataCenter::Instance();
    // The limit is tested before the arguments, so with a full list even a null identifier gives
    // API_DEVICE_LIMIT.
    if (dc->GetDeviceCount() >= kMaxDevices)
        return API_DEVICE_LIMIT;
    if (!identifier)
        return API_INVALID_PARAM;
    const QByteArray text(identifier);
    // The identifier is split at its first underscore, and the MAC ends at the next space:
    // "SN1_AABB rest" gives the serial "SN1" and the MAC "AABB". A second underscore would stay in
    // the MAC part.
    const int underscore = text.indexOf('_');
    const QByteArray serial = text.left(underscore);
    const QByteArray mac = text.mid(underscore + 1).trimmed().split(' ').value(0);
    // indexOf gives -1 without an underscore and 0 when the text starts with one. Both are refused
    // here, as is an empty MAC, so serial and mac must not be used before this test.
    if (underscore <= 0 || mac.isEmpty())
        return API_INVALID_PARAM;

    Tessel_DeviceInfo record{};
    // A null or empty name falls back to the serial, so the device does not start out nameless.
    SetFieldText(record.DevName, name && *name ? QByteArray(name) : serial);
    SetFieldText(record.Clound, serial);
    SetCredentials(&record, user, password);
    record.Reachability = -1;
    Tessel_LanDeviceInfo lan;
    // A removed device that the search has not found again is added where it was.
    if (!dc->GetLanDeviceInfo(&lan, identifier) || FieldText(lan.Adress).isEmpty())
        dc->RemovedDeviceLanInfo(&lan, identifier);
    // A camera of the web services is reached by its address alone.
    if (devFac == DEV_FAC_ONVIF && FieldText(lan.Adress).isEmpty())
        return API_INVALID_PARAM;
    // For families other than ONVIF the address may still be empty at this point, and the device
    // is added all the same.
    SetFieldText(record.Adress, FieldText(lan.Adress));
    record.Port = lan.Port;
    record.DevFac = devFac;
    SetFieldText(record.MAC, mac);

    // Only an id above 0 counts as added. Other results skip the robin step and go back to the
    // caller unchanged.
    const int id = dc->AddDevice(&record);
    // A device added while the robin is active has to be put into it here. The id exists only
    // after AddDevice, hence the order.
    if (id > 0 && CMessageHub::Instance()->robinActive == 1)
        CMonitorHandle::Instance()->AddRobinDevice(id, 0);
    return id;
}

TESSEL_API int TESSEL_CALL Tessel_Client_AddDeviceByIP(int, int port, const char* user,
                                                       const char* password, int devFac,
                                                       const char* address, int orgId)
{
    CDataCenter* dc = CDataCenter::Instance();
    if (dc->GetDeviceCount() >= kMaxDevices)
        return API_DEVICE_LIMIT;
    if (!address)
        return API_INVALID_PARAM;
    Tessel_DeviceInfo record{};
    // The address serves as name, as Clound and as Adress. With no name argument, another name
    // needs a later Tessel_Client_EditDeviceByID.
    SetFieldText(record.DevName, QByteArray(address));
    SetCredentials(&record, user, password);
    SetFieldText(record.Clound, QByteArray(address));
    record.Reachability = 0;
    record.Port = port;
    record.DevFac = devFac;
    SetFieldText(record.Adress, QByteArray(address));
    // Known by its address, not by a search result: the MAC that matches any
    // MAC keeps its "address_MAC" identifier usable for edits and removal.
    SetFieldText(record.MAC, QByteArray(CDataCenter::kAnyMac));
    record.OrgID = orgId;
    // The result of AddDevice is returned as it is, failures included.
    return dc->AddDevice(&record);
}

TESSEL_API int TESSEL_CALL Tessel_Client_EditDeviceByID(const char* identifier, const char* user,
                                                        const char* password, const char* name, int)
{
    CDataCenter* dc = CDataCenter::Instance();
    // The record is first filled with the stored device and then changed field by field, so what
    // the caller leaves out keeps its value when the whole record is written back.
    Tessel_DeviceInfo record{};
    if (!identifier || !dc->CopyDeviceBySerial(identifier, &record))
        return 0;
    // Null means "keep" here, whereas SetCredentials turns a null user into the default one. An
    // empty string is not null and does overwrite the stored text.
    if (user)
        SetFieldText(record.UserName, QByteArray(user));
    if (password)
        SetFieldText(record.PassWord, QByteArray(password));
    if (name)
        SetFieldText(record.DevName, QByteArray(name));
    // The data center refuses a name that another device has.
    return dc->EditDevice(record.ID, &record) < 0 ? API_DEVICE_NAME_EXISTS : API_SUCCESS;
}

TESSEL_API int TESSEL_CALL Tessel_Client_RemoveDeviceByID(const char* identifier, int flag)
{
    // 0 stands for a null identifier as well as for a device that was not removed.
    return identifier && CDataCenter::Instance()->RemoveDeviceByID(identifier, flag) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_RemoveAllDevice()
{
    CDataCenter::Instance()->RemoveAllDevice();
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_LoginDevice(int32_t id)
{
    CMonitorHandle::Instance()->LoginDevice(id);
    // Says nothing about the outcome of the login; an unknown id gives 1 as well.
    return 1;
}

// The unnamed arguments are ignored. Of flag only the low eight bits reach the search.
TESSEL_API int TESSEL_CALL Tessel_Client_SearchDevice(int, void*, int flag, int timeoutMs)
{
    // The second byte of the search is always 1.
    CConfigureHandle::Instance()->SearchDevice(0, 0, uint8_t(flag), 1, timeoutMs);
    return 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_ModifyDeviceIP(ModifyIpRequest request)
{
    CConfigureHandle::Instance()->ModifyDeviceIP(request);
    return -1;
}
