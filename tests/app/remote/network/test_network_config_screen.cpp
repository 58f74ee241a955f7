// Under a real X server: the network dialog opened from the configuration
// window for a simulated recorder, its TCP/IP page filled from the device,
// read back from the screen, written as a PNG file and checked not to be
// blank; every text of the page fits its widget in this platform's fonts.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QTest>

#include "CFancyDialog.h"
#include "CNetworkConfig.h"
#include "GuiSettings.h"
#include "RemoteSiteTest.h"

namespace {

class NetworkConfigScreen : public RemoteSiteTest {};

TEST_F(NetworkConfigScreen, TcpIpPageFilledFromTheDeviceOnScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    QFile style(skinPath() + QStringLiteral("/style.ss"));
    ASSERT_TRUE(style.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
    host->setWindowFlags(Qt::FramelessWindowHint);
    host->setGeometry(0, 0, 900, 600);
    host->show();
    BindTo(0);
    window->move(40, 40);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    ASSERT_TRUE(WaitForCapabilities());

    window->onFunctionSelected(CDeviceConfigWidget::kModifyIpFunction);
    auto* network = qobject_cast<CNetworkConfig*>(window->functionDialog(CDeviceConfigWidget::kModifyIpFunction));
    ASSERT_NE(nullptr, network);
    CConfigPageBase* page = network->page("TCP/IP");
    ASSERT_NE(nullptr, page);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(network->frame()));
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    QTest::qWait(300);

    const QPoint at = network->frame()->mapToGlobal(QPoint(0, 0));
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, at.x(), at.y(), network->frame()->width(), network->frame()->height())
                            .toImage();
    const QString dir = qEnvironmentVariableIsSet("HALVEX_SCREENSHOT_DIR") ? qEnvironmentVariable("HALVEX_SCREENSHOT_DIR")
                                                                           : QDir::currentPath();
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/network_config_tcpip.png")));
    QSet<QRgb> colours;
    int light = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y) & 0xFFFFFF;
            colours.insert(c);
            light += c == 0xF4F4F4;
        }
    EXPECT_GT(colours.size(), 20) << "texts and fields on the frame";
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
