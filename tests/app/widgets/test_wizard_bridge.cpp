// The wizard's countdown wired to the bridge as its owner wires it: when the
// count runs out every device of the LAN search model is added to the real
// library; a cancelled count adds none.
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>

#include "BridgeTestSupport.h"
#include "CWaitingWidget.h"
#include "CWizardDlg.h"

namespace {

// Starts each test with the administrator logged in and two devices in the search model, none of
// them in the library yet.
class WizardBridgeTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_EQ(client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kTestAdminPassword), 0), 1);
        operatorIni = home.path() + QStringLiteral("/User/admin/Config.ini");
        for (const char* serial : {"CAM0001", "CAM0002"}) {
            // Value-initialised, so fields not filled below are zero. Both devices share address
            // and MAC and differ in the serial alone, yet must give two rows.
            Tessel_LanDeviceInfo found{};
            std::strcpy(found.DevName, serial);
            std::strcpy(found.Adress, "127.0.0.1");
            std::strcpy(found.Clound, serial);
            std::strcpy(found.MAC, "000000000000");
            client->onSearchDeviceInfo(found, QString());
        }
        ASSERT_EQ(client->lanSearchModel()->rowCount(), 2);
    }
    // A null array asks for the number alone. The count starts at 0, so a call that writes nothing
    // reads as no devices.
    int LibraryDevices()
    {
        int count = 0;
        Tessel_Client_GetDeviceList(1, nullptr, &count);
        return count;
    }
    void Wire(CWizardDlg* wizard)
    {
        // The index -1 stands for all rows of the search model. Signal and receiver live in one
        // thread, so the devices are added while the wizard is still emitting.
        QObject::connect(wizard, &CWizardDlg::sig_addNearbyDevices, client,
                         [this] { client->addSearchedDevices(-1); });
    }
    QString operatorIni;
};

}  // namespace

TEST_F(WizardBridgeTest, CountdownOfZeroAddsEveryFoundDevice)
{
    {
        // The block ends the settings object, which writes the file before the wizard reads it.
        QSettings ini(operatorIni, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Local/wizardwaittime"), 0);
    }
    CWizardDlg wizard(operatorIni);
    Wire(&wizard);
    wizard.show();
    QTest::mouseClick(wizard.findChild<QPushButton*>("pushButtonNext"), Qt::LeftButton);
    // The click has run the whole countdown and the adding by now. Added devices move: the search
    // model drops from 2 rows to 0 while the library and the added model rise to 2.
    EXPECT_EQ(LibraryDevices(), 2);
    EXPECT_EQ(client->lanSearchModel()->rowCount(), 0);
    EXPECT_EQ(client->addedDevicesModel()->rowCount(), 2);
}

TEST_F(WizardBridgeTest, CancelledCountdownAddsNone)
{
    CWizardDlg wizard(operatorIni);   // 10 s: cancelled long before
    Wire(&wizard);
    // Must be armed before onNext(), which does not return until the countdown ends.
    QTimer::singleShot(200, &wizard, [&] {
        QTest::mouseClick(wizard.waitingWidget()->findChild<QPushButton*>("pushButtonCancel"), Qt::LeftButton);
    });
    wizard.onNext();
    // The found devices stay in the search model, so the operator can still add them later.
    EXPECT_EQ(LibraryDevices(), 0);
    EXPECT_EQ(client->lanSearchModel()->rowCount(), 2);
}
