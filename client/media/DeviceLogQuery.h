#pragma once
// The device log of request 267, a page of at most 128 entries at a time.
// Each entry goes to the API side as event 267 (4 entries in the page, 10
// device, a Tessel_LogInfo from word 14 on) and every page ends with event
// 268 (4 a previous page exists, 5 a next page may exist, 10 device). Pages
// read are kept, so going back and forth asks the device only for pages it
// has not sent yet. Runs on the configuration module's thread only.
//
// A device entry becomes a Tessel_LogInfo of
//   LogType 0, SubLogType = the log type (1 system, 2 configuration,
//   3 storage, 4 alarm event, 5 record, 6 account, 7 file access),
//   DescrType = the sub-type (alarm events: 12 x kind + source), the date and
//   time fields, DeviceID, ReservedText = the user of an account entry and
//   Info = the data text (always terminated).

#include <cstdint>
#include <vector>

#include "ModuleMessage.h"
#include "TesselTypes.h"
#include "brisca.h"

class CProcessBase;

class CDeviceLogQuery {
public:
    static constexpr int kPageEntries = BRISCA_LOG_PAGE_ENTRIES;
    // Pages asked for by word 6.
    enum Page : int32_t { kNewSearch = 0, kPreviousPage = 1, kNextPage = 2 };

    // The log of `module`, made on first use; Forget drops it with the module.
    static CDeviceLogQuery& Of(const void* module);
    static void Forget(const void* module);

    // Request 267 for `module`. 0 when handled (the request is answered 0);
    // otherwise the result the request is to be answered with.
    int Handle(CProcessBase& module, const ModuleMessage& request);

    // One device entry as the record the API side gets.
    static void ParseEntry(const BRISCA_LOG_ENTRY& entry, int32_t deviceId, Tessel_LogInfo* out);

private:
    int NewSearch(CProcessBase& module, const ModuleMessage& request);
    int NextPage(CProcessBase& module, const ModuleMessage& request);
    void PreviousPage(CProcessBase& module, int32_t device);
    // Asks the device for the entries after those read so far; 1 on success.
    int ReadPage(std::vector<Tessel_LogInfo>* page);
    void ShowPage(CProcessBase& module, int index);
    void SendButtons(CProcessBase& module, int32_t device, bool previous, bool next);
    // One event 267 with the value 0 and no record: the search ended without
    // a page (device unknown, offline or refusing), so the caller stops waiting.
    static void SendSearchFailed(CProcessBase& module, int32_t device);
    bool IsLastPage(int index) const { return m_lastPage >= 0 && index >= m_lastPage; }

    int32_t m_device = 0;
    BRISCA_LOG_QUERY m_query{};
    std::vector<std::vector<Tessel_LogInfo>> m_pages;
    int m_currentPage = -1;
    int m_lastPage = -1;  // -1 while the device may have more
    uint32_t m_entriesRead = 0;
};
