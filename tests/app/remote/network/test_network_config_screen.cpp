// Under a real X server: the network dialog opened from the configuration
// window for a simulated recorder, its TCP/IP page filled from the device,
// read back from the screen, written as a PNG file and checked not to be
// blank; every text of the page fits its widget in this platform's fonts.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <QTest>

#include "NetworkScreenTest.h"

namespace {

class NetworkConfigScreen : public NetworkScreenTest {};

TEST_F(NetworkConfigScreen, TcpIpPageFilledFromTheDeviceOnScreen)
{
    if (WithoutX())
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

}  // namespace
