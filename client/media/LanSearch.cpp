/*
 * Finds devices on the local network and reports them through CMessageHub. StartDeviceSearch
 * starts the device library's search, whose answers arrive later through OnDeviceEntry;
 * RunDiscovery makes one call on the ONVIF connection and handles the results before it returns.
 * Both use the same m_reported, flags and mutex, and only StartDeviceSearch clears m_reported, so
 * a discovery run after it skips the addresses already found. The library holds a key and a
 * generation instead of a pointer, which lets answers for a forgotten module or an older search be
 * recognised and dropped.
 */
#include "LanSearch.h"

#include <QDebug>

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "DataCenter.h"
#include "DeviceText.h"
#include "FixedText.h"
#include "MessageHub.h"
#include "PasswordCodec.h"
#include "SocketFactory.h"
#include "SocketInterFace.h"

namespace {

constexpr int kColonMacLength = 17;   // "00:11:22:33:44:55"
constexpr int kBareMacLength = 12;    // "001122334455"
constexpr int kMacDigitsRead = 32;
constexpr int32_t kDiscoveryUnused = 50;

// Searches by registry key; the key travels as the device library's context.
std::mutex g_registryMutex;
std::map<int, std::shared_ptr<CLanSearch>> g_byKey;
std::map<const void*, int> g_keyOfModule;
// Raised before each use, so the first key is 1. A forgotten module's key is not handed to the
// next module, and a late answer carrying it finds nothing.
int g_nextKey = 0;

// The returned shared pointer keeps the search alive while an answer is handled, even if Forget
// removes it from the registry meanwhile.
std::shared_ptr<CLanSearch> FindByKey(int key)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto found = g_byKey.find(key);
    return found == g_byKey.end() ? nullptr : found->second;
}

// The context word: registry key in the high half, search generation in the low.
void* PackContext(int key, uint32_t generation)
{
    // Key 3 and generation 2 become 0x0000000300000002. Both halves fit only where a pointer has
    // 64 bits.
    return reinterpret_cast<void*>(uintptr_t(uint64_t(uint32_t(key)) << 32 | generation));
}
void UnpackContext(void* context, int* key, uint32_t* generation)
{
    const uint64_t word = uint64_t(reinterpret_cast<uintptr_t>(context));
    *key = int(uint32_t(word >> 32));
    *generation = uint32_t(word);
}

QByteArray DottedAddress(const uint8_t (&bytes)[4])
{
    // Four numbers of up to three digits and three dots make 15 characters, which leaves exactly
    // one byte for the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    return QByteArray(text);
}

// The IPv4 number of a dotted address in host order; 0 when it is none.
uint32_t AddressNumber(const QByteArray& address)
{
    in_addr parsed{};
    return inet_pton(AF_INET, address.constData(), &parsed) == 1 ? ntohl(parsed.s_addr) : 0;
}

bool DeviceWithAddress(const QByteArray& address)
{
    CDataCenter* dc = CDataCenter::Instance();
    // The lock is held across the lookup, and the pointer is only compared with null, so none into
    // the device list leaves this function.
    auto lock = dc->LockDevices();
    return dc->GetDeviceByAddress(address.constData()) != nullptr;
}

bool DeviceWithIdentifier(const QByteArray& identifier)
{
    Tessel_DeviceInfo device{};
    return CDataCenter::Instance()->CopyDeviceBySerial(identifier.constData(), &device);
}

}  // namespace

std::shared_ptr<CLanSearch> CLanSearch::Of(const void* module)
{
    // Lookup and creation happen under one lock, so two threads asking for the same module get the
    // same search.
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto known = g_keyOfModule.find(module);
    if (known != g_keyOfModule.end())
        return g_byKey[known->second];
    const int key = ++g_nextKey;
    std::shared_ptr<CLanSearch> search(new CLanSearch(key));
    g_byKey[key] = search;
    g_keyOfModule[module] = key;
    return search;
}

void CLanSearch::Forget(const void* module)
{
    // This copy keeps the search alive after it leaves the registry. The registry lock ends with
    // the inner block, so lookups for other modules do not wait while this one waits for an answer
    // in progress.
    std::shared_ptr<CLanSearch> search;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        auto known = g_keyOfModule.find(module);
        if (known == g_keyOfModule.end())
            return;
        search = g_byKey[known->second];
        g_byKey.erase(known->second);
        g_keyOfModule.erase(known);
    }
    // Waits for an answer being handled; later ones find the search closed.
    std::lock_guard<std::mutex> lock(search->m_mutex);
    search->m_closed = true;
}

QByteArray CLanSearch::SerialFromMac(const QByteArray& mac)
{
    QByteArray digits = mac;
    digits.replace(':', QByteArray());
    digits = digits.left(kMacDigitsRead);
    // The number made from the MAC is raised by 5 and printed as at least 12 lowercase hex digits,
    // which are then hashed: "00:11:22:33:44:55" gives the text "00112233445a". Text without hex
    // digits counts as 0 and gives "000000000005".
    const unsigned long long number = std::strtoull(digits.constData(), nullptr, 16);
    char text[32];
    std::snprintf(text, sizeof text, "%012llx", number + 5);
    char serial[33] = {};
    MD5String(serial, text, 0);
    return QByteArray(serial);
}

QByteArray CLanSearch::ColonMac(const QByteArray& mac)
{
    // Only a text of exactly 12 characters is taken for a MAC without colons; any other length
    // comes back unchanged.
    if (mac.size() != kBareMacLength)
        return mac;
    QByteArray out;
    for (int i = 0; i < kBareMacLength; i += 2) {
        if (i)
            out += ':';
        out += mac.mid(i, 2);
    }
    return out;
}

QByteArray CLanSearch::ReportKey(const Tessel_LanDeviceInfo& record)
{
    // A MAC of the full colon form identifies the device; otherwise the serial text in Clound has
    // to.
    const QByteArray mac = FieldText(record.MAC);
    return mac.size() == kColonMacLength ? mac : FieldText(record.Clound);
}

bool CLanSearch::AddressReported(const QByteArray& address) const
{
    // The map is keyed by MAC or serial, so finding an address means going through all the
    // records.
    for (const auto& reported : m_reported)
        if (FieldText(reported.second.Adress) == address)
            return true;
    return false;
}

void CLanSearch::Report(const Tessel_LanDeviceInfo& record)
{
    // data1 and data2 are valid during the call only.
    Tessel_LanDeviceInfo copy = record;
    // The address number comes from m_lastAddress, not from the record, so callers must set it for
    // this record first. They also hold m_mutex, which keeps the two together.
    const QByteArray number = QByteArray::number(m_lastAddress);
    qDebug("dwIP %u", m_lastAddress);
    CMessageHub::Instance()->NotifyCaller(EVENT_CAT_LAN_SEARCH, EVENT_LAN_DEVICE_FOUND, 0, 0, 0,
                                          reinterpret_cast<intptr_t>(&copy),
                                          reinterpret_cast<intptr_t>(number.constData()), 0);
}

// ---- The device library's search -----------------------------------------------------------

void CLanSearch::StartDeviceSearch(const ModuleMessage& event)
{
    CDataCenter* dc = CDataCenter::Instance();
    uint32_t generation = 0;
    {
        // Clearing the list and raising the generation under one lock means an answer to the older
        // search is either finished before the clear or refused afterwards. The lock is released
        // before the library starts, because the answers need it too.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reported.clear();
        dc->ClearIgnoredSearchIDs();
        dc->SetLanSearching(true);
        m_filter = event.words[4] != 0;
        m_store = event.words[5] != 0;
        generation = ++m_generation;
    }
    // Answers come on the library's thread until the wait has passed.
    Brisca_StartSearchDevice(&CLanSearch::OnDeviceEntry, PackContext(m_key, generation),
                             event.words[6]);
}

void CLanSearch::OnDeviceEntry(const BRISCA_SEARCH_ENTRY* entry, void* context)
{
    int key = 0;
    uint32_t generation = 0;
    UnpackContext(context, &key, &generation);
    std::shared_ptr<CLanSearch> search = FindByKey(key);
    if (search && entry)
        search->HandleDeviceEntry(*entry, generation);
}

void CLanSearch::HandleDeviceEntry(const BRISCA_SEARCH_ENTRY& e, uint32_t generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || generation != m_generation)
        return;  // the module has gone, or a newer search runs
    // The number serves only for the test against zero, so its byte order does not matter here.
    uint32_t address = 0;
    std::memcpy(&address, e.Address, sizeof address);
    const QByteArray mac = FieldText(e.Mac);
    if (mac.isEmpty() || address == 0)
        return;
    QByteArray serial = FieldText(e.SerialNumber);
    // A device that sends no serial gets one derived from its MAC, so it has the same identifier
    // in every search.
    if (serial.isEmpty())
        serial = SerialFromMac(mac);

    Tessel_LanDeviceInfo& r = m_work;
    const QByteArray dotted = DottedAddress(e.Address);
    SetTerminatedText(r.DevName, dotted);
    SetTerminatedText(r.Adress, dotted);
    SetTerminatedText(r.SubMask, DottedAddress(e.Mask));
    SetTerminatedText(r.GateWay, DottedAddress(e.Gateway));
    SetTerminatedText(r.Clound, serial);
    SetTerminatedText(r.MAC, mac);
    r.Port = e.TcpPort;
    r.SearchWords[0] = e.DeviceType;
    r.SearchWords[1] = e.DeviceKind;
    r.SearchWords[2] = e.Channels;
    r.SearchWords[3] = e.AlarmInPorts;
    r.SearchWords[4] = e.AlarmOutPorts;
    r.SearchWords[5] = e.HttpPort;
    r.SearchWords[6] = e.Family;
    r.SearchByte = e.Dhcp;
    r.SearchWords2[0] = 0;
    r.SearchWords2[1] = 0;

    CDataCenter* dc = CDataCenter::Instance();
    const QByteArray identifier = FieldText(r.Clound) + '_' + FieldText(r.MAC);
    // Storing comes before the checks below, so the stored data is refreshed even for devices that
    // are not reported again.
    if (m_store)
        dc->SetLanDeviceInfo(identifier.constData(), r);
    if (!m_filter && DeviceWithIdentifier(identifier))
        return;  // already in the device list
    const QByteArray key = ReportKey(r);
    if (m_reported.count(key))
        return;
    // An ignored device is recorded too, though not reported, so its repeated answers already end
    // at the check above.
    m_reported[key] = r;
    m_lastAddress = AddressNumber(dotted);
    if (!dc->IsIgnoredSearchID(FieldText(r.Clound)))
        Report(r);
}

// ---- Camera discovery -----------------------------------------------------------------------

int CLanSearch::RunDiscovery(const ModuleMessage& event)
{
    CDataCenter* dc = CDataCenter::Instance();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_filter = event.words[4] != 0;
        m_store = event.words[5] != 0;
    }
    ISocketInterFace* connection = GetSocketInterFace(0, DEV_FAC_ONVIF);
    if (!connection) {
        // Nothing more will come of this search: removals count as usual again.
        dc->SetLanSearching(false);
        return 1;
    }
    std::vector<Tessel_LanDeviceInfo> found(static_cast<size_t>(kDiscoveryCapacity));
    // Going in, count is the room in the array; coming out, it is the number found. It is limited
    // to the array's size afterwards, and a negative value makes the loop run zero times.
    int32_t count = kDiscoveryCapacity;
    if (!connection->SearchLanDevice(found.data(), kDiscoveryUnused, &count, kDiscoveryWaitMs))
        count = 0;
    if (count > kDiscoveryCapacity)
        count = kDiscoveryCapacity;
    for (int32_t i = 0; i < count; ++i)
        HandleDiscovered(found[size_t(i)]);
    // The flag is cleared only after the last result has been handled.
    dc->SetLanSearching(false);
    return 1;
}

void CLanSearch::HandleDiscovered(Tessel_LanDeviceInfo record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return;
    // The record is a copy, so the array is not changed. Colons go in before the identifier and
    // the report key are built, since ReportKey accepts a MAC only in its 17-character form.
    SetTerminatedText(record.MAC, ColonMac(FieldText(record.MAC)));
    const QByteArray serial = FieldText(record.Clound);
    const QByteArray address = FieldText(record.Adress);
    const QByteArray identifier = serial + '_' + FieldText(record.MAC);
    CDataCenter* dc = CDataCenter::Instance();
    // The address is compared as well as the identifier, because the two searches may give
    // different serials or MACs for the same device.
    if (DeviceWithAddress(address) || DeviceWithIdentifier(identifier) ||
        dc->IsIgnoredSearchID(serial) || AddressReported(address))
        return;
    // Without the store flag a discovered device is neither recorded nor reported.
    if (!m_store)
        return;
    m_reported[ReportKey(record)] = record;
    dc->SetLanDeviceInfo(identifier.constData(), record);
    m_lastAddress = AddressNumber(address);
    Report(record);
}
