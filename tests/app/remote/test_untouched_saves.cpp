// The pages of the remote-configuration window, filled from records whose
// values lie off every list and range the form offers (records of noise), and
// saved without an edit: the save carries back the bytes that were read.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <functional>
#include <memory>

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
#include "ConfigRecordSizes.h"
#include "FancyMessageBox.h"
#include "PageHarness.h"

namespace {

struct PageCase {
    const char* name;
    std::function<CConfigPageBase*()> make;
    // Bytes an untouched save may move all the same: none but the system
    // page's clock, which runs on from the read.
    std::function<bool(int offset)> moves = [](int) { return false; };
};

template <class Page>
PageCase Case(const char* name)
{
    return {name, [] { return new Page; }};
}

std::vector<PageCase> Pages()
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
    PageCase system = Case<CSystemConfig>("System");
    system.moves = [](int offset) { return offset >= 8620 && offset < 8648; };  // the clock
    pages.push_back(system);
    return pages;
}

TEST(UntouchedSaves, EveryPageWritesBackTheBytesItRead)
{
    ScopedBinding binding(7, 3);
    for (const PageCase& c : Pages()) {
        std::unique_ptr<CConfigPageBase> page(c.make());
        for (uint32_t seed : {11u, 12u, 13u}) {
            const QByteArray read = PatternRecord(page->configSize(), seed);
            const SaveResult saved = SaveUntouched(*page, read);
            EXPECT_TRUE(saved.sent) << c.name;
            int moved = 0;
            for (int offset : saved.changed)
                moved += !c.moves(offset);
            EXPECT_EQ(0, moved) << c.name << " seed " << seed << ": first changed byte at "
                                << saved.changed.value(0);
        }
    }
}

}  // namespace

namespace {

QString Toast()
{
    return FancyMessageBox::instance()->text();
}

// Edited values outside what their field takes refuse the save with a message
// that names the field; nothing is sent.
TEST(EditedValues, OutsideTheirFieldRefuseTheSaveWithAMessage)
{
    ScopedBinding binding(7, 3);
    struct Row {
        const char* page;
        std::function<CConfigPageBase*()> make;
        const char* edit;
        QString typed;
        QString message;
    };
    const Row rows[] = {
        {"PTZ", [] { return new CPTZConfig; }, "lineEditAddress", QStringLiteral("999"),
         QStringLiteral("Address must be from 0 to 255")},
        {"Email", [] { return new CNetEmailConfig; }, "lineEditPort", QStringLiteral("99999"),
         QStringLiteral("Port must be from 0 to 65535")},
        // 35 characters, and 16 of two bytes each: the recipient keeps its terminating zero.
        {"Email", [] { return new CNetEmailConfig; }, "lineEditRecipient", QString(35, QLatin1Char('r')),
         QStringLiteral("Recipient is too long: at most 31 bytes")},
        {"Email", [] { return new CNetEmailConfig; }, "lineEditRecipient",
         QString(16, QChar(0x00E9)), QStringLiteral("Recipient is too long: at most 31 bytes")},
        {"Email", [] { return new CNetEmailConfig; }, "lineEditPassword", QString(40, QChar(0x00E9)),
         QString()},  // one byte a character: 40 fit
        {"FTP", [] { return new CNetFTPConfig; }, "lineEditServerAddress", QString(40, QChar(0x00E9)),
         QStringLiteral("Server Address is too long: at most 64 bytes")},
        {"DAS", [] { return new CNetDASConfig; }, "lineEditServerAddress", QString(40, QChar(0x00E9)),
         QStringLiteral("Server Address is too long: at most 64 bytes")},
        {"DDNS", [] { return new CNetDDNSConfig; }, "lineEditDomain", QString(40, QChar(0x00E9)),
         QStringLiteral("Domain is too long: at most 64 bytes")},
        {"PPPoE", [] { return new CNetPPOEConfig; }, "lineEditUserName", QString(40, QChar(0x00E9)),
         QStringLiteral("UserName is too long: at most 64 bytes")},
        {"TCP/IP", [] { return new CNetTCPIPConfig; }, "lineEditGateway", QStringLiteral("10.0.0"),
         QStringLiteral("Gateway is not an IPv4 address")},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CConfigPageBase> page(row.make());
        const QByteArray read = PatternRecord(page->configSize(), 5);
        page->applyRecord(read.constData(), read.size());
        auto* edit = Child<QLineEdit>(*page, row.edit);
        edit->setText(row.typed);
        showFancyMessage(QStringLiteral("-"));
        const SaveResult saved = SaveAgainst(*page, read);
        if (row.message.isEmpty()) {
            EXPECT_TRUE(saved.sent) << row.page << " " << row.edit;
            continue;
        }
        EXPECT_FALSE(saved.sent) << row.page << " " << row.edit;
        EXPECT_EQ(row.message, Toast()) << row.page;
    }
}

}  // namespace
