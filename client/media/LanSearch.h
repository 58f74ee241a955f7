#pragma once
// The LAN search of the configuration module: the device library's search
// (event 272, answers on that library's thread) and the camera discovery
// (event 273, on the module's thread) at once. Every device found is kept in
// the data center's LAN cache and reported once per search as (0, 0) with
// the found record in data1 and its IPv4 number (host order, decimal text)
// in data2.
//
// One search state per module, made on first use and forgotten with the
// module. The device library's answers reach it through a registry key, so
// an answer that arrives after the module has gone touches nothing.

#include <QByteArray>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "ModuleMessage.h"
#include "TesselTypes.h"
#include "brisca.h"

class CLanSearch {
public:
    // Discovery: records asked for at most, and the wait of one discovery.
    static constexpr int32_t kDiscoveryCapacity = 128;
    static constexpr int32_t kDiscoveryWaitMs = 2000;

    // The search of `module`, made on first use.
    static std::shared_ptr<CLanSearch> Of(const void* module);
    // Ends the search of `module`: once this returns, no answer of it runs
    // and nothing more is reported.
    static void Forget(const void* module);

    // Event 272: words 4 filter flag, 5 store flag, 6 wait (ms).
    void StartDeviceSearch(const ModuleMessage& event);
    // Event 273: the camera discovery; blocks for its wait. Returns 1.
    int RunDiscovery(const ModuleMessage& event);

    // The serial given to a device that reports none: the MAC's hex digits
    // as a number plus 5, as 12 hex digits, through MD5String mode 0.
    static QByteArray SerialFromMac(const QByteArray& mac);
    // "001122aabbcc" -> "00:11:22:aa:bb:cc"; other texts unchanged.
    static QByteArray ColonMac(const QByteArray& mac);

private:
    explicit CLanSearch(int key) : m_key(key) {}

    static void BRISCA_CALL OnDeviceEntry(const BRISCA_SEARCH_ENTRY* entry, void* context);
    void HandleDeviceEntry(const BRISCA_SEARCH_ENTRY& entry, uint32_t generation);
    void HandleDiscovered(Tessel_LanDeviceInfo record);
    // The reported map's key of a record: its MAC text when it has the
    // 17-character form, else its serial.
    static QByteArray ReportKey(const Tessel_LanDeviceInfo& record);
    bool AddressReported(const QByteArray& address) const;
    void Report(const Tessel_LanDeviceInfo& record);

    const int m_key;
    std::mutex m_mutex;  // everything below; held while an answer is handled
    bool m_closed = false;
    uint32_t m_generation = 0;  // of the device library's search; older answers are dropped
    bool m_filter = false;
    bool m_store = false;
    std::map<QByteArray, Tessel_LanDeviceInfo> m_reported;
    Tessel_LanDeviceInfo m_work;  // the device library's record, reused per answer
    uint32_t m_lastAddress = 0;
};
