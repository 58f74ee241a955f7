// The firmware upgrade dialog on the real library with simulated devices:
// its rows, the grey rows of devices that take no firmware, the refusals of
// "startupgrade", the progress words of the device library and the queue
// that upgrades one device after the other, to the restart and the new login.

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

#include "CDeviceUpgrade.h"
#include "DialogSite.h"

namespace {

class DeviceUpgradeDialog : public DialogSite {
protected:
    QString Toast() { return FancyMessageBox::instance()->text(); }
    void ClearToast() { FancyMessageBox::instance()->setText(QString()); }
    QString Firmware(int bytes)
    {
        const QString path = home.file(QStringLiteral("firmware.bin"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray image(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            image[i] = char(i * 131 + 7);
        file.write(image);
        return path;
    }
    void Choose(CDeviceUpgrade& dialog, int row, bool on)
    {
        QCheckBox* box = dialog.chooseBox(row);
        ASSERT_TRUE(box) << "row " << row;
        box->setChecked(on);
    }
    // An upgrade progress report as the library raises it.
    void Progress(int32_t device, int32_t total, int32_t sent) { Raise(3, 1, device, total, sent); }
};

TEST_F(DeviceUpgradeDialog, RowsStandForTheDeviceListAndOnlyTheDeviceFamilyThatTakesFirmwareCanBeChosen)
{
    StartSite({0, 1, 0});
    const std::vector<int32_t> ids = AddAll();
    CDeviceUpgrade dialog;
    QTableWidget* table = dialog.tableWidget;
    EXPECT_EQ(dialog.form()->objectName(), QStringLiteral("CDeviceUpgrade"));
    EXPECT_EQ(dialog.form()->windowTitle(), QStringLiteral("BootUpdate"));
    EXPECT_GE(dialog.form()->width(), 505);
    EXPECT_EQ(dialog.form()->height(), 327);
    EXPECT_EQ(dialog.m_lUpFileDir->text(), QCoreApplication::applicationDirPath());
    dialog.loadDevices(2);
    dialog.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(table->rowCount(), 10) << "three devices still give ten rows";
    EXPECT_EQ(table->columnCount(), 6);
    const QStringList headers = {"channal", "deviceIP", "status", "rate of progress", "upgrade state", "choose or not"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(table->horizontalHeaderItem(c)->text(), headers[c]);
    EXPECT_EQ(table->horizontalHeader()->height(), 20);
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(dialog.deviceCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(dialog.cellText(row, 0), QString::asprintf("%02d", row + 1));
        EXPECT_EQ(table->item(row, 0)->data(Qt::UserRole).toInt(), ids[size_t(row)]);
        EXPECT_EQ(dialog.cellText(row, 1), QString::fromStdString(sim.device(row).address));
        EXPECT_EQ(dialog.cellText(row, 4), QStringLiteral("no need"));
        ASSERT_TRUE(dialog.progressBar(row));
        EXPECT_EQ(dialog.progressBar(row)->maximum(), 99);
        EXPECT_EQ(dialog.progressBar(row)->value(), 0);
        EXPECT_EQ(table->item(row, 0)->textAlignment(), int(Qt::AlignCenter));
    }
    for (int row = 3; row < 10; ++row) {
        EXPECT_FALSE(table->item(row, 0)) << "row " << row << " is empty";
        EXPECT_FALSE(dialog.chooseBox(row));
    }
    // Opened from window 2: row "03" is chosen.
    EXPECT_TRUE(dialog.chooseBox(2)->isChecked());
    EXPECT_FALSE(dialog.chooseBox(0)->isChecked());

    // The camera of the web-service family is grey and cannot be chosen.
    EXPECT_EQ(table->item(1, 0)->background().color(), QColor(234, 234, 234));
    EXPECT_EQ(table->item(1, 4)->background().color(), QColor(234, 234, 234));
    EXPECT_NE(table->item(0, 0)->background().color(), QColor(234, 234, 234));
    EXPECT_FALSE(dialog.chooseBox(1)->isCheckable());
    dialog.chooseBox(1)->click();
    EXPECT_FALSE(dialog.chooseBox(1)->isChecked());
    EXPECT_TRUE(dialog.progressBar(1)->styleSheet().contains(QLatin1String("rgb(234, 234, 234)")));
    EXPECT_TRUE(dialog.chooseBox(0)->isCheckable());
    dialog.loadDevices(1);
    EXPECT_FALSE(dialog.chooseBox(1)->isChecked()) << "opened from its window it stays unchosen";

    // Every text the table shows stays whole in its column.
    const QFontMetrics metrics(table->font());
    EXPECT_GE(table->columnWidth(4), metrics.horizontalAdvance(QStringLiteral("Login is unusual,Can not upgrade!")));
    EXPECT_GE(table->columnWidth(2), metrics.horizontalAdvance(QStringLiteral("User is in blacklit")));
}

TEST_F(DeviceUpgradeDialog, TwelveDevicesGiveTwelveRows)
{
    StartSite(std::vector<int>(12, 0));
    AddAll();
    CDeviceUpgrade dialog;
    dialog.loadDevices(11);
    EXPECT_EQ(dialog.tableWidget->rowCount(), 12);
    EXPECT_EQ(dialog.cellText(11, 0), QStringLiteral("12"));
    EXPECT_TRUE(dialog.chooseBox(11)->isChecked());
}

TEST_F(DeviceUpgradeDialog, StartRefusesWithoutAFileATooLongPathOrALoggedInChoice)
{
    StartSite({0, 0});
    sim.RefuseLogins(1, -7);
    const std::vector<int32_t> ids = AddAll();
    ASSERT_TRUE(WaitForLogin(ids[0]));
    CDeviceUpgrade dialog;
    QSignalSpy starts(&dialog, &CDeviceUpgrade::sig_StartUpgrade);
    dialog.loadDevices(1);
    Choose(dialog, 0, true);

    // Right after opening the field still shows the program's folder.
    ClearToast();
    dialog.m_StartUpBtn->click();
    EXPECT_EQ(Toast(), QStringLiteral("Please select upgrade file!"));
    dialog.m_lUpFileDir->clear();
    dialog.m_StartUpBtn->click();
    EXPECT_EQ(Toast(), QStringLiteral("Please select upgrade file!"));

    // A path the library cannot carry (516 bytes and more) is refused here.
    ClearToast();
    dialog.m_lUpFileDir->setText(QStringLiteral("/") + QString(CDeviceUpgrade::kMaxPathBytes, QLatin1Char('a')));
    dialog.m_StartUpBtn->click();
    EXPECT_EQ(Toast(), QStringLiteral("The upgrade file path is too long!"));
    EXPECT_EQ(starts.count(), 0);

    // Only the device that is not logged in is chosen.
    Choose(dialog, 0, false);
    dialog.m_lUpFileDir->setText(Firmware(1024));
    ClearToast();
    dialog.m_StartUpBtn->click();
    EXPECT_EQ(dialog.cellText(1, 4), QStringLiteral("Login is unusual,Can not upgrade!"));
    EXPECT_EQ(Toast(), QStringLiteral("Please choose the need to upgrade device!"));
    EXPECT_EQ(starts.count(), 0);

    // The login state column follows the bridge.
    dialog.onUpdateDeviceStateForUpgradeDlg(1, -27);
    EXPECT_EQ(dialog.cellText(1, 2), QStringLiteral("User Locked"));
    dialog.onUpdateDeviceStateForUpgradeDlg(1, -4);
    EXPECT_EQ(dialog.cellText(1, 2), QStringLiteral("UnknownError"));
    dialog.onUpdateDeviceStateForUpgradeDlg(5, 1);  // no device there
    EXPECT_EQ(dialog.cellText(5, 2), QString());
}

TEST_F(DeviceUpgradeDialog, ProgressWordsShowTheirStateAndOnlyAnEndStartsTheNextDevice)
{
    StartSite({0, 0, 0});
    const std::vector<int32_t> ids = AddAll();
    for (int32_t id : ids)
        ASSERT_TRUE(WaitForLogin(id));
    CDeviceUpgrade dialog;
    QSignalSpy starts(&dialog, &CDeviceUpgrade::sig_StartUpgrade);
    dialog.loadDevices(0);
    Choose(dialog, 2, true);
    const QString first = Firmware(1024);
    dialog.m_lUpFileDir->setText(first);
    dialog.m_StartUpBtn->click();
    ASSERT_EQ(starts.count(), 1);
    EXPECT_EQ(starts[0][0].toInt(), 0);
    EXPECT_EQ(starts[0][1].toString(), first);
    EXPECT_EQ(dialog.upgradeQueue(), QList<int32_t>({ids[0], ids[2]}));

    struct Step {
        int device;  // place in the site
        int total, sent;
        int bar;
        const char* state;
        int starts;
    };
    const Step steps[] = {
        {0, 1000, 250, 25, "send data!", 1},
        {0, -1, 60, 60, "upgrade is under way!", 1},
        {0, 0, -11810, 60, "invalid version!", 1},   // a refusal code waits for the end
        {0, 0, -11804, 60, "no enough memory!", 1},
        {0, 0, -12345, 60, "no enough memory!", 1},  // an unknown code changes nothing
        {1, 1000, -1, 0, "no need", 1},             // not in the queue
        {2, 1000, -1, 99, "upgrade is sucess!", 1}, // queued, but not the one being upgraded
    };
    for (const Step& s : steps) {
        Progress(ids[size_t(s.device)], s.total, s.sent);
        QCoreApplication::processEvents();
        const int row = s.device == 2 ? 2 : s.device;
        EXPECT_EQ(dialog.progressBar(row)->value(), s.bar) << s.state;
        EXPECT_EQ(dialog.cellText(row, 4), QLatin1String(s.state)) << s.total << " " << s.sent;
        EXPECT_EQ(starts.count(), s.starts) << s.state;
    }

    // The end of the first device starts the next with the path shown now.
    const QString second = home.file(QStringLiteral("second.bin"));
    dialog.m_lUpFileDir->setText(second);
    ClearToast();
    Progress(ids[0], 1000, -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.progressBar(0)->value(), 99);
    EXPECT_EQ(dialog.progressBar(0)->text(), QStringLiteral("100%"));
    EXPECT_EQ(dialog.cellText(0, 4), QStringLiteral("upgrade is sucess!"));
    EXPECT_EQ(Toast(), QStringLiteral("device is restart!"));
    ASSERT_EQ(starts.count(), 2);
    EXPECT_EQ(starts[1][0].toInt(), 2);
    EXPECT_EQ(starts[1][1].toString(), second);

    // The last one fails: red, at 0, and nothing more starts.
    Progress(ids[2], 1000, 500);
    Progress(ids[2], 1000, -2);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.progressBar(2)->value(), 0);
    EXPECT_TRUE(dialog.progressBar(2)->isTextVisible());
    EXPECT_TRUE(dialog.progressBar(2)->styleSheet().contains(QLatin1String("rgb(255, 60, 43)")));
    EXPECT_EQ(dialog.cellText(2, 4), QStringLiteral("upgrade is wrong!"));
    EXPECT_EQ(starts.count(), 2);
}

// The whole road: the dialog asks the library (as the main window wires it),
// the library sends a 2 MB file to each simulated device in turn, the device
// writes it and restarts, and the library logs in again.
TEST_F(DeviceUpgradeDialog, TwoDevicesAreUpgradedOneAfterTheOtherAndComeBackLoggedIn)
{
    StartSite({0, 0, 1});
    const std::vector<int32_t> ids = AddAll();
    ASSERT_TRUE(WaitForLogin(ids[0]));
    ASSERT_TRUE(WaitForLogin(ids[1]));
    const std::string before = sim.Observe(0).version;
    CDeviceUpgrade dialog;
    QObject::connect(&dialog, &CDeviceUpgrade::sig_StartUpgrade, client,
                     [this](int row, const QString& file) { client->upgradeDevice(row, file); });
    QObject::connect(client, &CClient::updateDeviceStateForUpgradeDlg, &dialog,
                     &CDeviceUpgrade::onUpdateDeviceStateForUpgradeDlg);
    GuiSignalLog progress(client, &CClient::deviceUpgradeDate);
    GuiSignalLog states(client, &CClient::updateDeviceStateForUpgradeDlg);
    dialog.loadDevices(0);
    EXPECT_FALSE(dialog.chooseBox(2)->isCheckable()) << "the camera row is grey";
    Choose(dialog, 1, true);
    dialog.m_lUpFileDir->setText(Firmware(2 * 1024 * 1024));
    dialog.m_StartUpBtn->click();

    ASSERT_TRUE(WaitUntil(
        [&] {
            return dialog.cellText(0, 4) == QLatin1String("upgrade is sucess!") &&
                   dialog.cellText(1, 4) == QLatin1String("upgrade is sucess!");
        },
        60000))
        << dialog.cellText(0, 4).toStdString() << " / " << dialog.cellText(1, 4).toStdString();
    for (int row : {0, 1})
        EXPECT_EQ(dialog.progressBar(row)->text(), QStringLiteral("100%"));
    // One after the other: the second device's first report follows the first one's end.
    int firstEnd = -1, secondBegin = -1;
    for (int i = 0; i < progress.count(); ++i) {
        const int device = progress.calls[i][0].toInt();
        if (device == ids[0] && progress.calls[i][2].toInt() == TESSEL_UPGRADE_SENT_DONE)
            firstEnd = i;
        if (device == ids[1] && secondBegin < 0)
            secondBegin = i;
    }
    ASSERT_GE(firstEnd, 0);
    EXPECT_GT(secondBegin, firstEnd);

    // Each device restarted with the new firmware and is logged in again.
    for (int i : {0, 1}) {
        EXPECT_TRUE(WaitUntil([&] { return sim.Observe(i).upgrades == 1 && sim.Observe(i).version != before; }, 20000))
            << "device " << i;
        EXPECT_TRUE(WaitUntil(
            [&] {
                bool wentAway = false;
                for (const QVariantList& call : states.calls)
                    wentAway = wentAway || (call[0].toInt() == i && call[1].toInt() != LOGIN_STATE_LOGGED_IN);
                return wentAway && dialog.cellText(i, 2) == QLatin1String("Logined") && LoginState(ids[size_t(i)]) == 1;
            },
            30000))
            << "device " << i << " shows " << dialog.cellText(i, 2).toStdString() << ", states " << [&] {
                   std::string t;
                   for (const QVariantList& call : states.calls)
                       t += std::to_string(call[0].toInt()) + ":" + std::to_string(call[1].toInt()) + " ";
                   return t;
               }();
    }
    EXPECT_EQ(sim.Observe(2).upgrades, 0);
}

// The dialog is not modal: a device removed while the first one upgrades
// moves the later devices up the list. The next upgrade still goes to the
// device that was ticked, at its new place, and to no other.
TEST_F(DeviceUpgradeDialog, ADeviceRemovedDuringTheRunSendsTheNextUpgradeToTheTickedDeviceOnly)
{
    StartSite({0, 0, 0, 0});
    const std::vector<int32_t> ids = AddAll();
    for (int32_t id : ids)
        ASSERT_TRUE(WaitForLogin(id));
    client->loadDevices();
    CDeviceUpgrade dialog;
    QObject::connect(&dialog, &CDeviceUpgrade::sig_StartUpgrade, client,
                     [this](int row, const QString& file) { client->upgradeDevice(row, file); });
    QSignalSpy starts(&dialog, &CDeviceUpgrade::sig_StartUpgrade);
    GuiSignalLog progress(client, &CClient::deviceUpgradeDate);
    dialog.loadDevices(0);
    Choose(dialog, 2, true);
    dialog.m_lUpFileDir->setText(Firmware(2 * 1024 * 1024));
    dialog.m_StartUpBtn->click();
    ASSERT_EQ(starts.count(), 1);

    // The first device reports its progress: the device of row "02" is removed.
    ASSERT_TRUE(WaitUntil([&] { return progress.count() > 0; }, 20000));
    ASSERT_EQ(client->removeDevice(1), 1);
    ASSERT_TRUE(WaitUntil([&] { return CClient::devicePlace(ids[2]) == 1 && client->isRemovalIdle(); }, 20000));

    ASSERT_TRUE(WaitUntil([&] { return dialog.cellText(2, 4) == QLatin1String("upgrade is sucess!"); }, 60000))
        << dialog.cellText(0, 4).toStdString() << " / " << dialog.cellText(2, 4).toStdString();
    EXPECT_EQ(dialog.cellText(0, 4), QStringLiteral("upgrade is sucess!"));
    ASSERT_EQ(starts.count(), 2);
    EXPECT_EQ(starts[1][0].toInt(), 1) << "the ticked device, at its place now";
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(2).upgrades == 1; }, 20000));
    EXPECT_EQ(sim.Observe(3).upgrades, 0) << "nobody ticked the last device";
    EXPECT_EQ(sim.Observe(1).upgrades, 0);
}

// A ticked device that is gone when its turn comes fails in its row; the
// next one starts.
TEST_F(DeviceUpgradeDialog, ATickedDeviceRemovedBeforeItsTurnFailsAndTheNextStarts)
{
    StartSite({0, 0, 0});
    const std::vector<int32_t> ids = AddAll();
    for (int32_t id : ids)
        ASSERT_TRUE(WaitForLogin(id));
    client->loadDevices();
    CDeviceUpgrade dialog;
    QSignalSpy starts(&dialog, &CDeviceUpgrade::sig_StartUpgrade);
    dialog.loadDevices(0);
    Choose(dialog, 1, true);
    Choose(dialog, 2, true);
    dialog.m_lUpFileDir->setText(Firmware(1024));
    dialog.m_StartUpBtn->click();
    ASSERT_EQ(starts.count(), 1);
    ASSERT_EQ(client->removeDevice(1), 1);
    ASSERT_TRUE(WaitUntil([&] { return CClient::devicePlace(ids[1]) < 0 && client->isRemovalIdle(); }, 20000));
    Progress(ids[0], 1000, -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.cellText(1, 4), QStringLiteral("upgrade is wrong!"));
    ASSERT_EQ(starts.count(), 2);
    EXPECT_EQ(starts[1][0].toInt(), 1) << "the third device, now at place 1";
}

}  // namespace
