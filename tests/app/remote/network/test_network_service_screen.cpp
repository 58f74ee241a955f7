// Under a real X server: the network dialog's service tabs (NTP, UPnP,
// mobile, 3G, phone, MMS) opened for a simulated recorder, each filled from
// the device, grabbed from the screen and checked not to be blank, with no
// label cut in this platform's fonts.

#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "CFancyDialog.h"
#include "CNetworkConfig.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"

namespace {

class NetworkServiceScreen : public RemoteSiteTest {};

TEST_F(NetworkServiceScreen, ServiceTabsFilledFromTheDeviceOnScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    ASSERT_TRUE(UseSkin());
    host->setGeometry(0, 0, 900, 600);
    host->show();
    BindTo(0);
    window->show();
    ASSERT_TRUE(WaitForCapabilities());
    window->onFunctionSelected(CDeviceConfigWidget::kNetworkFunction);
    auto* network = qobject_cast<CNetworkConfig*>(window->functionDialog(CDeviceConfigWidget::kNetworkFunction));
    ASSERT_NE(nullptr, network);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(network->frame()));
    QTabWidget* tabs = network->tabWidget();
    for (const char* label : {"NTP", "UPnP", "Mobile", "3G", "Phone", "MMS"}) {
        SCOPED_TRACE(label);
        int index = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QLatin1String(label))
                index = i;
        ASSERT_GE(index, 0);
        tabs->setCurrentIndex(index);
        CConfigPageBase* page = network->page(label);
        ASSERT_NE(nullptr, page);
        ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded() && page->isEnabled(); }, 10000));
        QTest::qWait(200);
        const QImage shot = Grab(network->frame());
        SaveShot(shot, QStringLiteral("network_service_%1.png").arg(QLatin1String(label)));
        int light = 0;
        EXPECT_GT(Colours(shot, qRgb(0xF4, 0xF4, 0xF4), &light), 20) << "texts and fields on the frame";
        EXPECT_GT(light, shot.width() * shot.height() / 10) << "the frame's light ground";
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->isVisible())
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
    }
    network->onCancel();
    qApp->setStyleSheet(QString());
}

}  // namespace
