#pragma once
// The device manager's site: the bridge on the real library with the
// operator "admin" logged in, and the in-process simulator with three
// recorders of family 0 and one camera of family 1 on the test's own
// loopback block, the only targets of the LAN search. Devices 0, 1 and 3 use
// the installation's credentials of their family; device 2 has a password
// of its own. Serial numbers are twelve hexadecimal digits.

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include <string>

#include "BridgeTestSupport.h"
#include "DeviceSimulator.h"
#include "SimTestSite.h"

constexpr char kSharedPassword[] = "site-shared";
constexpr char kOwnPassword[] = "own-pw2";

class DeviceManagerSite : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        site = devsim::MakeSite(4, std::string());
        for (devsim::DeviceSpec& d : site.devices) {
            d.password = kSharedPassword;
            char serial[16];
            std::snprintf(serial, sizeof serial, "A1B2C3D400%02X", unsigned(d.index + 1));
            d.serial = serial;
        }
        site.devices[2].password = kOwnPassword;
        site.devices[3].family = DEV_FAC_ONVIF;
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        WriteSearchTargets(sim);
        ASSERT_EQ(client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kTestAdminPassword), 0), 1);
        for (int type : {DEV_FAC_SDK, DEV_FAC_ONVIF}) {
            const QString group = QStringLiteral("DeviceCredentials/Type%1/").arg(type);
            SetInstallValue(group + QStringLiteral("User"), QStringLiteral("admin"));
            SetInstallValue(group + QStringLiteral("Password"), QString::fromLatin1(kSharedPassword));
        }
    }
    void TearDown() override
    {
        BridgeTest::TearDown();
        sim.Stop();
    }

    QString address(int index) const { return QString::fromStdString(sim.device(index).address); }
    QString serial(int index) const { return QString::fromStdString(sim.device(index).serial); }

    // The row of `model` whose cell in `column` holds `value` under `role`; -1 when none.
    static int RowWith(QStandardItemModel* model, int column, const QString& value, int role = CClient::kValueRole)
    {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->item(r, column) && model->item(r, column)->data(role).toString() == value)
                return r;
        return -1;
    }
    // The LAN row of simulated device `index` (by its address); -1 when none.
    int LanRow(int index) { return RowWith(client->lanSearchModel(), 3, address(index)); }
    // The added row of the device with `serial` (by the serial part of its identifier).
    int AddedRow(const QString& serialText)
    {
        QStandardItemModel* model = client->addedDevicesModel();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->item(r, 2) &&
                model->item(r, 2)->data(CClient::kValueRole).toString().startsWith(serialText + '_'))
                return r;
        return -1;
    }
    QString AddedStatus(const QString& serialText)
    {
        const int row = AddedRow(serialText);
        return row < 0 ? QStringLiteral("<no row>") : client->addedDevicesModel()->item(row, 4)->text();
    }
    // Searches the LAN as the main window's start-up does and waits for all four devices.
    bool SearchAll()
    {
        client->searchDevice(3000);
        return WaitUntil([&] { return client->lanSearchModel()->rowCount() == 4; }, 15000);
    }
    // Fills the library's list up to 36 devices with devices at addresses of
    // the test's block where nothing listens.
    void FillToLimit()
    {
        int count = 0;
        Tessel_Client_GetDeviceList(1, nullptr, &count);
        for (int i = count; i < kMaxDevices; ++i) {
            const std::string where = devsim::OffsetAddress(sim.device(0).address, 100 + i);
            ASSERT_GE(Tessel_Client_AddDeviceByIP(0, 34567, "admin", "x", DEV_FAC_SDK, where.c_str(), 0), 1);
        }
        Tessel_Client_GetDeviceList(1, nullptr, &count);
        ASSERT_EQ(count, kMaxDevices);
    }
    QString Toast() const { return FancyMessageBox::instance()->text(); }
    void ClearToast() const { FancyMessageBox::instance()->setText(QString()); }
    QString OperatorFile(const QString& name) const { return home.file(QStringLiteral("User/admin/") + name); }
    static QByteArray FileText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
};

// Presses at `at` in `target`, moves by `by` and releases; how far `window` went.
inline QPoint DragBy(QWidget* window, QWidget* target, QPoint at, QPoint by)
{
    const QPoint before = window->pos();
    const QPoint pointer = target->mapToGlobal(at + by);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    // The move is sent as the window system would with the button held.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + by), QPointF(pointer), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(pointer));
    QCoreApplication::processEvents();
    return window->pos() - before;
}
