/*
 * Keeps one table of tabs and turns it into pages on demand. On a rebuild the tab bar is emptied,
 * each entry is weighed against the function id and the current device, and a wanted entry gets
 * its page, made and wired at first use and reused later. The table and m_pages share one index,
 * so entry i belongs to slot i. Signals cross the dialog in both directions, matched by signature.
 */
#include "CNetworkConfig.h"

#include <QTabWidget>
#include <QTimer>

#include "CConfigPageBase.h"
#include "CDeviceConfigWidget.h"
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
#include "CurrentDevice.h"

// The tabs, in the dialog's order. A page joins the dialog with one line:
// its label, the capability byte that offers it, and its class.
const QVector<CNetworkConfig::PageEntry>& CNetworkConfig::pageEntries()
{
    // Built once and constant afterwards, which keeps the indexes into m_pages valid. The labels
    // stay untranslated because they are also the keys page() searches for; rebuildTabs translates
    // them.
    static const QVector<PageEntry> entries = {
        {QT_TRANSLATE_NOOP("CNetworkConfig", "TCP/IP"), kAlways, &makeNetworkPage<CNetTCPIPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "DAS"), kCapDas, &makeNetworkPage<CNetDASConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Cloud"), kCapCloud, &makeNetworkPage<CNetZorvCloudConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Email"), kCapEmail, &makeNetworkPage<CNetEmailConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "FTP"), kCapFtp, &makeNetworkPage<CNetFTPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "DDNS"), kCapDdns, &makeNetworkPage<CNetDDNSConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "PPPOE"), kCapPppoe, &makeNetworkPage<CNetPPOEConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "RTSP"), kCapRtsp, &makeNetworkPage<CNetRTSPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "NTP"), kCapNtp, &makeNetworkPage<CNetNTPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "UPnP"), kCapUpnp, &makeNetworkPage<CNetUPNPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Mobile"), kCapMobile, &makeNetworkPage<CNetMobileConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "3G"), kCap3g, &makeNetworkPage<CNet3GConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Phone"), kCapPhone, &makeNetworkPage<CNetPhoneConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "MMS"), kCapMms, &makeNetworkPage<CNetPhoneMultiMediaMsgConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Domain"), kCapDomainServer, &makeNetworkPage<CNetDomainServerSetConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Lumivar"), kCapLumivar, &makeNetworkPage<CNetLumivarConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "VPN"), kCapVpn, &makeNetworkPage<CNetVPNConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Platform"), kCapPlatformAccess, &makeNetworkPage<CNetLocalSDKPlatformConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "SPVMN"), kCapSpvmn, &makeNetworkPage<CNetSPVMNConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "AlarmCenter"), kCapAlarmCenter, &makeNetworkPage<CNetAlarmCenterConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "ARSP"), kCapRegistrationServer, &makeNetworkPage<CNetARSPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "KeyBoard"), kCapNetKeyboard, &makeNetworkPage<CNetKeyBoardConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "WiFi"), kCapWifi, &makeNetworkPage<CNetWifiConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "IPFilter"), kCapIpFilter, &makeNetworkPage<CNetIPFiliter>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "PMS"), kCapPushMessages, &makeNetworkPage<CNetPMSConfig>},
    };
    return entries;
}

// The fit runs from the event loop, after the tab change has been handled. With the dialog as the
// timer's context, a pending call is dropped if the dialog is destroyed first.
CNetworkConfig::CNetworkConfig(QWidget* parent)
    : CFunctionDialog(tr("NetWork Config"), parent)
{
    setObjectName(QStringLiteral("CNetworkConfig"));
    m_rebuildTabs = true;
    // One null slot per table entry; pageFor indexes m_pages directly, so this must come before
    // the first rebuild.
    m_pages.resize(pageEntries().size());
    // A page shown measures itself in its final fonts: the frame grows to
    // the one shown where it needs more (the Wi-Fi page with its list).
    connect(tabWidget(), &QTabWidget::currentChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { fitFrameToPages(); }); });
}

// Compares the label's text, not its address, and makes no page. An unknown label also gives null,
// so null does not tell a wrong label from a page not yet made.
CConfigPageBase* CNetworkConfig::page(const char* label) const
{
    const QVector<PageEntry>& entries = pageEntries();
    for (int i = 0; i < entries.size(); ++i)
        if (qstrcmp(entries[i].label, label) == 0)
            return m_pages.value(i);
    return nullptr;
}

// Wiring happens at creation alone: repeating it on each rebuild would add duplicate connections
// and deliver a signal several times. The slots are QPointers, so a page destroyed elsewhere reads
// as null and is made and wired again.
CConfigPageBase* CNetworkConfig::pageFor(int entry)
{
    if (!m_pages[entry]) {
        m_pages[entry] = pageEntries()[entry].create(this);
        connectRelays(m_pages[entry]);
    }
    return m_pages[entry];
}

void CNetworkConfig::connectRelays(QObject* page)
{
    // A page takes part in a relay by declaring the slot or signal of the
    // table: the dialog passes the window's relays on to it, and its
    // requests on to the window.
    const QMetaObject* meta = page->metaObject();
    const struct { const char* dialogSignal; const char* pageSlot; } in[] = {
        {SIGNAL(updateNetEmailTestResult(long,int,int)), SLOT(onUpdateNetEmailTestResult(long,int,int))},
        {SIGNAL(getSeviceWifiDevices(char*)), SLOT(onGetSeviceWifiDevices(char*))},
        {SIGNAL(updateNetPMSClearPhoneInfoNum(int)), SLOT(onUpdateNetPMSClearPhoneInfoNum(int))},
    };
    // SIGNAL and SLOT put a digit before the signature; + 1 skips it for the lookup, while connect
    // needs it left in. A page without the slot is passed over, which avoids Qt's runtime warning.
    // CNetWifiConfig, for example, matches getSeviceWifiDevices here and emitSearchWifiDevices
    // below.
    for (const auto& r : in)
        if (meta->indexOfSlot(QMetaObject::normalizedSignature(r.pageSlot + 1)) >= 0)
            connect(this, r.dialogSignal, page, r.pageSlot);
    // Here a signal is connected to a signal: the page's emission makes the dialog emit its own
    // with the same arguments.
    const struct { const char* pageSignal; const char* dialogSignal; } out[] = {
        {SIGNAL(emitSearchWifiDevices(char*)), SIGNAL(emitSearchWifiDevices(char*))},
        {SIGNAL(emitclearPhoneInfoNum(int,char*,int)), SIGNAL(emitclearPhoneInfoNum(int,char*,int))},
    };
    for (const auto& r : out)
        if (meta->indexOfSignal(QMetaObject::normalizedSignature(r.pageSignal + 1)) >= 0)
            connect(page, r.pageSignal, this, r.dialogSignal);
}

void CNetworkConfig::rebuildTabs()
{
    QTabWidget* tabs = tabWidget();
    tabs->clear();  // the pages stay alive
    const QVector<PageEntry>& entries = pageEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const PageEntry& e = entries[i];
        // kAlways is tested first, so -1 is not passed on as a capability. With function id 20 the
        // second half is false for each entry, which leaves TCP/IP as the single tab.
        const bool wanted = e.capability == kAlways ||
                            (m_functionId == CDeviceConfigWidget::kNetworkFunction && currentDeviceOffers(e.capability));
        if (wanted)
            tabs->addTab(pageFor(i), tr(e.label));
    }
    // TCP/IP heads the table and is unconditional, so index 0 exists and each rebuild opens on it.
    tabs->setCurrentIndex(0);
}
