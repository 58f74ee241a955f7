// Under a real X server: the network dialog opened from the configuration
// window for a simulated recorder, its TCP/IP page and service tabs filled
// from the device, read back from the screen, written as PNG files and
// checked not to be blank; every text of a page fits its widget in this
// platform's fonts.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <QTest>

#include "CFancyDialog.h"
#include "CNetworkConfig.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"

namespace {

class NetworkConfigScreen : public RemoteSiteTest {
protected:
    // The skinned window bound to simulated device 0 and its network dialog
    // for `function` on screen; null when it did not open.
    CNetworkConfig* OpenOnScreen(int function)
    {
        if (!UseSkin())
            return nullptr;
        host->setGeometry(0, 0, 900, 600);
        host->show();
        BindTo(0);
        window->show();
        if (!WaitForCapabilities())
            return nullptr;
        window->onFunctionSelected(function);
        auto* network = qobject_cast<CNetworkConfig*>(window->functionDialog(function));
        return network && QTest::qWaitForWindowExposed(network->frame()) ? network : nullptr;
    }
};

TEST_F(NetworkConfigScreen, TcpIpPageFilledFromTheDeviceOnScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    CNetworkConfig* network = OpenOnScreen(CDeviceConfigWidget::kModifyIpFunction);
    ASSERT_NE(nullptr, network);
    CConfigPageBase* page = network->page("TCP/IP");
    ASSERT_NE(nullptr, page);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    QTest::qWait(300);

    const QImage shot = Grab(network->frame());
    SaveShot(shot, QStringLiteral("network_config_tcpip.png"));
    int light = 0;
    EXPECT_GT(Colours(shot, qRgb(0xF4, 0xF4, 0xF4), &light), 20) << "texts and fields on the frame";
    EXPECT_GT(light, shot.width() * shot.height() / 10) << "the frame's light ground";
    EXPECT_EQ(QString::fromStdString(sim.device(0).address),
              page->findChild<QLineEdit*>(QStringLiteral("lineEditIP"))->text());

    // No text of the page or the frame is cut.
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisible())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    for (QAbstractButton* b : network->frame()->findChildren<QAbstractButton*>())
        if (b->isVisible())
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
    auto* port = page->findChild<QLineEdit*>(QStringLiteral("lineEditTCPPort"));
    EXPECT_GE(port->width(), port->fontMetrics().horizontalAdvance(QStringLiteral("65535")) + 6);
    network->onCancel();
    qApp->setStyleSheet(QString());
}

// The service tabs, each filled from the device: not blank, no label cut.
TEST_F(NetworkConfigScreen, ServiceTabsFilledFromTheDeviceOnScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    CNetworkConfig* network = OpenOnScreen(CDeviceConfigWidget::kNetworkFunction);
    ASSERT_NE(nullptr, network);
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
