// Under a real X server: the network dialog's service tabs for a simulated
// device, each filled from the device, grabbed from the screen, written as a
// PNG file and checked not to be blank; no text of a tab is cut.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "CNetWifiConfig.h"
#include "NetworkScreenTest.h"

namespace {

class NetworkServiceScreen : public NetworkScreenTest {};

TEST_F(NetworkServiceScreen, EveryServiceTabFilledFromTheDeviceOnScreen)
{
    if (WithoutX())
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    CNetworkConfig* network = OpenOnScreen(CDeviceConfigWidget::kNetworkFunction);
    ASSERT_NE(nullptr, network);
    for (const char* label : {"DAS", "Cloud", "Email", "FTP", "DDNS", "PPPOE", "RTSP", "NTP", "UPnP", "Mobile", "3G", "Phone", "MMS",
                              "Domain", "Lumivar", "VPN", "Platform", "SPVMN", "AlarmCenter", "ARSP", "KeyBoard", "WiFi", "IPFilter",
                              "PMS"}) {
        SCOPED_TRACE(label);
        CConfigPageBase* page = network->page(label);
        ASSERT_NE(nullptr, page) << "the device offers the tab";
        network->tabWidget()->setCurrentWidget(page);
        ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded() && page->isEnabled(); }, 10000));
        if (auto* wifi = qobject_cast<CNetWifiConfig*>(page)) {  // the access points the device sees
            wifi->onbtnSearch();
            ASSERT_TRUE(WaitUntil([&] { return wifi->accessPoints().i32(0) > 0 && !wifi->isSearching(); }, 10000));
        }
        QTest::qWait(200);
        const QImage shot = Grab(network->frame());
        SaveShot(shot, QStringLiteral("network_config_%1.png").arg(QString::fromLatin1(label).toLower()));
        int light = 0;
        EXPECT_GT(Colours(shot, qRgb(0xF4, 0xF4, 0xF4), &light), 20) << "texts and fields on the frame";
        EXPECT_GT(light, shot.width() * shot.height() / 10) << "the frame's light ground";
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->isVisible())
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        for (QGroupBox* g : page->findChildren<QGroupBox*>())
            EXPECT_GE(g->width(), g->fontMetrics().horizontalAdvance(g->title())) << g->title().toStdString();
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            if (b->isVisible())
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
    network->onCancel();
    qApp->setStyleSheet(QString());
}

}  // namespace
