#pragma once
// Every page of the remote-configuration window that saves a record it read,
// for the tables of the tests that hold a rule over all pages: its name, how
// it is made, and the bytes an untouched save may move all the same. Not
// here: the read-only pages (storage information, version, device log, the
// capability record), which send nothing, and the resume-default page, whose
// save is a request to restore, not a record read back.

#include <functional>
#include <string>
#include <vector>

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "CCameraParamConfig.h"
#include "CEncodeMediaConfig.h"
#include "CEncodeOverlayConfig.h"
#include "CEncodeSnapShotConfig.h"
#include "CExceptionHandling.h"
#include "CNet3GConfig.h"
#include "CNetARSPConfig.h"
#include "CNetAlarmCenterConfig.h"
#include "CNetDASConfig.h"
#include "CNetDDNSConfig.h"
#include "CNetDomainServerSetConfig.h"
#include "CNetEmailConfig.h"
#include "CNetFTPConfig.h"
#include "CNetIPFiliter.h"
#include "CNetKeyBoardConfig.h"
#include "CNetLocalSDKPlatformConfig.h"
#include "CNetLumivarConfig.h"
#include "CNetMobileConfig.h"
#include "CNetNTPConfig.h"
#include "CNetPMSConfig.h"
#include "CNetPPOEConfig.h"
#include "CNetPhoneConfig.h"
#include "CNetPhoneMultiMediaMsgConfig.h"
#include "CNetRTSPConfig.h"
#include "CNetSPVMNConfig.h"
#include "CNetTCPIPConfig.h"
#include "CNetUPNPConfig.h"
#include "CNetVPNConfig.h"
#include "CNetWifiConfig.h"
#include "CNetZorvCloudConfig.h"
#include "CPTZConfig.h"
#include "CRecordConfig.h"
#include "CSnapConfig.h"
#include "CSystemConfig.h"
#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"

struct PageCase {
    const char* name;
    std::function<CConfigPageBase*()> make;
    // Bytes an untouched save may move all the same: none but the general
    // record's clock, which runs on from the read.
    std::function<bool(int offset)> moves = [](int) { return false; };
};

template <class Page>
inline PageCase Case(const char* name)
{
    return {name, [] { return new Page; }};
}

inline std::vector<PageCase> AllConfigPages()
{
    std::vector<PageCase> pages = {
        Case<CNetTCPIPConfig>("TCP/IP"),      Case<CNetDASConfig>("DAS"),
        Case<CNetZorvCloudConfig>("Cloud"),   Case<CNetEmailConfig>("Email"),
        Case<CNetFTPConfig>("FTP"),           Case<CNetDDNSConfig>("DDNS"),
        Case<CNetPPOEConfig>("PPPoE"),        Case<CNetRTSPConfig>("RTSP"),
        Case<CNetIPFiliter>("IP filter"),     Case<CNetNTPConfig>("NTP"),
        Case<CNetARSPConfig>("ARSP"),         Case<CNet3GConfig>("3G"),
        Case<CNetMobileConfig>("Mobile"),     Case<CNetUPNPConfig>("UPnP"),
        Case<CNetWifiConfig>("Wi-Fi"),        Case<CNetAlarmCenterConfig>("Alarm centre"),
        Case<CNetPMSConfig>("Push messages"), Case<CNetPhoneConfig>("Phone"),
        Case<CNetPhoneMultiMediaMsgConfig>("MMS"), Case<CNetDomainServerSetConfig>("Domain server"),
        Case<CNetLumivarConfig>("Lumivar"),   Case<CNetKeyBoardConfig>("Keyboard"),
        Case<CNetLocalSDKPlatformConfig>("Platform"), Case<CNetSPVMNConfig>("SPVMN"),
        Case<CNetVPNConfig>("VPN"),           Case<CRecordConfig>("Record schedule"),
        Case<CSnapConfig>("Snap schedule"),   Case<CEncodeMediaConfig>("Media encode"),
        Case<CEncodeSnapShotConfig>("Snapshot encode"), Case<CEncodeOverlayConfig>("Overlay"),
        Case<CPTZConfig>("PTZ"),              Case<CCameraParamConfig>("Camera"),
        Case<CExceptionHandling>("Abnormal events"), Case<CVDMotionDetect>("Motion"),
        Case<CVDBlindDetect>("Blind"),        Case<CVDVideoLoss>("Video loss"),
        Case<CAlarmOutputConfig>("Alarm output"), Case<CAlarmInputConfig>("Alarm input"),
    };
    // The general record's clock runs on from the read; the overlay record
    // carries a copy of the general record, its clock included.
    constexpr int kClockFrom = 8620, kClockTo = 8648;
    PageCase system = Case<CSystemConfig>("System");
    system.moves = [](int offset) { return offset >= kClockFrom && offset < kClockTo; };
    pages.push_back(system);
    for (PageCase& page : pages)
        if (std::string(page.name) == "Overlay")
            page.moves = [](int offset) {
                const int at = offset - CEncodeOverlayConfig::kGeneral;
                return at >= kClockFrom && at < kClockTo;
            };
    return pages;
}

