// The device models and the texts of the library's results, on the real
// library with simulated devices.
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <arpa/inet.h>

#include <cstring>

#include "BridgeSiteSupport.h"
#include "IPTest.h"
#include "setwerk_records.h"

namespace {

QString Cell(QStandardItemModel* model, int row, int column, int role = Qt::DisplayRole)
{
    const QStandardItem* item = model->item(row, column);
    return item ? item->data(role).toString() : QStringLiteral("<none>");
}

// Collects the header texts in column order; comparing the whole list also fixes the number of
// columns.
QStringList Headers(QStandardItemModel* model)
{
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    return headers;
}

}  // namespace

TEST(ClientTexts, ResultCodesLoginStatesLatenciesAndRights)
{
    const struct {
        int code;
        const char* text;
    } results[] = {
        {1, "Success"}, {-1, "Invalid Param"}, {-2, "Device Not Exist"}, {-3, "Offline"},
        {-4, "Timeout"}, {-5, "Connect Server Error!"}, {-6, "Group Not Exist"},
        {-7, "Invalid Password"}, {-8, "User Not Exist"}, {-10, "Open Channel Failed!"},
        {-12, "Device Name Is Exist"}, {-25, "Function is not supported"}, {-27, "User is Locked"},
        {-28, "In BlackList"}, {-100, "Success,Take effect affter reboot device"},
        {0, "Unknow Error"}, {-9, "Unknow Error"}, {-38, "Unknow Error"}, {2, "Unknow Error"},
    };
    for (const auto& r : results) {
        EXPECT_EQ(CClient::errorText(r.code), QString::fromLatin1(r.text)) << r.code;
        // The expected flag is derived from the table's text: -3 has a text of its own and expects
        // true, while 0, -9, -38 and 2 fall back to "Unknow Error" and expect false. A new row
        // needs no flag of its own.
        EXPECT_EQ(CClient::hasErrorText(r.code), std::strcmp(r.text, "Unknow Error") != 0) << r.code;
    }

    // Both sides of each limit are tried: only 0 is "Very Good", 1 and 99 are "Good", 100 and 499
    // are "SoSo", and 500 is the first "Bad". Among the negative values -2 is the timeout, while
    // -1 and -3 count as failed.
    const struct {
        int delay;
        const char* text;
    } latencies[] = {
        {-2, "TimeOut"}, {-1, "Failed"}, {-3, "Failed"}, {0, "Very Good"}, {1, "Good"}, {99, "Good"},
        {100, "SoSo"}, {499, "SoSo"}, {500, "Bad"}, {200000, "Bad"},
    };
    for (const auto& l : latencies)
        EXPECT_EQ(CClient::latencyText(l.delay), QString::fromLatin1(l.text)) << l.delay;

    EXPECT_EQ(CClient::loginStateText(1), QStringLiteral("Logined"));
    EXPECT_EQ(CClient::loginStateText(-7), QStringLiteral("Password Error"));
    EXPECT_EQ(CClient::loginStateText(-28), QStringLiteral("User is in blacklit"));
    EXPECT_EQ(CClient::loginStateText(-4), QStringLiteral("UnknownError"));
    // The same state -4 has two texts: the second argument picks the timeout text, and without it
    // the state counts as unknown.
    EXPECT_EQ(CClient::loginStateText(-4, true), QStringLiteral("Login Timeout"));
    EXPECT_EQ(CClient::loginStateText(0), QStringLiteral("UnknownError"));

    EXPECT_EQ(CClient::rightName(3), QStringLiteral("DeviceManger"));
    EXPECT_EQ(CClient::rightName(13), QStringLiteral("RoundRobin"));
    // The number after the last named right tested gives an empty string, not a fallback text.
    EXPECT_EQ(CClient::rightName(14), QString());
}

// Both calls write to the one shared message box, so its text has to be read after each call,
// before the next one replaces it.
TEST_F(BridgeTest, RightTipIsAToast)
{
    CClient::showRightTip(3, false);
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("No Power -- DeviceManger"));
    CClient::showRightTip(1, true);
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Power -- Playback"));
}

// Adds one device with its right password and one with a wrong one, then checks the rows as loaded
// and again after the library reports a login state.
TEST_F(BridgeSiteTest, AddedDevicesListWithColumnsRolesAndLoginStates)
{
    QStandardItemModel* model = client->addedDevicesModel();
    EXPECT_EQ(Headers(model), (QStringList{"Channel", "Name", "ClounID", "IP/Port", "Status"}));
    EXPECT_EQ(Headers(client->lanSearchModel()), (QStringList{"No.", "Name", "ClounID", "IP/Port", "Network"}));

    client->loadDevices();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(client->hasDevices());

    const int32_t good = AddByAddress(1);
    // A wrong password does not stop the add: the device still gets an ID, and the refusal shows
    // only later as its login state.
    const int32_t refused = AddByAddress(2, "not-the-password");
    ASSERT_GE(good, 1);
    ASSERT_GE(refused, 1);
    // Both logins have to be over before the rows are loaded, because the serial and MAC expected
    // below are known only after a login.
    ASSERT_TRUE(WaitForLogin(good));
    ASSERT_TRUE(WaitForLogin(refused, LOGIN_STATE_WRONG_PASSWORD));

    client->loadDevices();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_TRUE(client->hasDevices());
    const devsim::DeviceSpec d1 = sim.device(1);
    const QString address1 = QString::fromStdString(d1.address);
    // The channel is the row's place counted from 1, not the library's ID; that one sits in column
    // 2 under kDeviceIdRole.
    EXPECT_EQ(Cell(model, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(model->item(0, 0)->data(CClient::kValueRole).toInt(), DEV_FAC_SDK);
    EXPECT_EQ(model->item(0, 0)->textAlignment(), Qt::AlignCenter);
    EXPECT_EQ(Cell(model, 0, 1), address1);
    // Added by its address, the device told its serial and MAC at its login.
    EXPECT_EQ(Cell(model, 0, 2), QString::fromStdString(d1.serial));
    // The cell shows the serial alone, while its value role holds serial and MAC joined by an
    // underscore. This longer form is the identifier that edit and remove take.
    EXPECT_EQ(Cell(model, 0, 2, CClient::kValueRole), QString::fromStdString(d1.serial + "_" + d1.mac));
    EXPECT_EQ(model->item(0, 2)->data(CClient::kDeviceIdRole).toInt(), good);
    const QString address2 = QString::fromStdString(sim.device(2).address);
    EXPECT_EQ(Cell(model, 1, 2, CClient::kValueRole), address2 + QStringLiteral("_000000000000"))
        << "a device that never logged in keeps the identifier it was added under";
    EXPECT_EQ(Cell(model, 0, 3), QStringLiteral("%1:%2").arg(address1).arg(d1.port));
    EXPECT_EQ(Cell(model, 0, 4), QStringLiteral("Logined"));
    EXPECT_EQ(Cell(model, 1, 0), QStringLiteral("2"));
    // Loading the list shows a refused device as plain "Offline"; the reason appears in the row
    // only with a login report, as checked further down.
    EXPECT_EQ(Cell(model, 1, 4), QStringLiteral("Offline"));
    // Rows count from 0 here, so the device whose channel reads "2" is in row 1.
    EXPECT_EQ(client->addedDeviceRow(refused), 1);

    // A login state the library reports reaches the row and the device's window.
    QSignalSpy channel(client, &CClient::updateChannelStatus);
    QSignalSpy upgrade(client, &CClient::updateDeviceStateForUpgradeDlg);
    // Logs in again with the same wrong password to get a fresh report. The spies are already in
    // place, and the report comes later, so the test waits for it.
    Tessel_Client_LoginDevice(refused);
    ASSERT_TRUE(WaitUntil([&] { return upgrade.count() >= 1; }, 8000));
    EXPECT_EQ(upgrade.last().at(0).toInt(), 1) << "the device's place in the device list";
    EXPECT_EQ(upgrade.last().at(1).toInt(), LOGIN_STATE_WRONG_PASSWORD);
    EXPECT_EQ(Cell(model, 1, 4), QStringLiteral("Password Error"));
    ASSERT_GE(channel.count(), 1);
    EXPECT_EQ(channel.last().at(0).toInt(), 1);
    EXPECT_EQ(channel.last().at(1).toString(), QStringLiteral("Password Error"));
}

TEST_F(BridgeSiteTest, DevicesAddedByAddressAreEditedAndRemovedByTheirIdentifier)
{
    const int32_t first = AddByAddress(1);
    const int32_t second = AddByAddress(3);
    // The identifier changes from its address form to serial and MAC at the login, so it may be
    // read from the rows only after both logins.
    ASSERT_TRUE(WaitForLogin(first));
    ASSERT_TRUE(WaitForLogin(second));
    client->loadDevices();
    QStandardItemModel* model = client->addedDevicesModel();
    ASSERT_EQ(model->rowCount(), 2);
    const QString identifier = Cell(model, 0, 2, CClient::kValueRole);

    QSignalSpy devices(client, &CClient::updateDevices);
    // The edit finds the device by its identifier and answers 1; the record is then read back from
    // the library by ID to show that the new name and password arrived there.
    EXPECT_EQ(client->editDevice(identifier, QStringLiteral("Gate"), QStringLiteral("admin"),
                                 QStringLiteral("pw1")), 1);
    Tessel_DeviceInfo info{};
    ASSERT_EQ(Tessel_Client_GetDeviceInfo(first, &info), 1);
    EXPECT_STREQ(info.DevName, "Gate");
    EXPECT_STREQ(info.PassWord, "pw1");
    ASSERT_TRUE(WaitUntil([&] { return devices.count() == 1; }, 2000));
    // The other device's name is taken.
    EXPECT_EQ(client->editDevice(Cell(model, 1, 2, CClient::kValueRole), QStringLiteral("Gate"),
                                 QStringLiteral("admin"), QStringLiteral("pw3")), -1);

    // Removing a row: the idle flag drops until the library's answer, which
    // brings the rows up to date and enables the buttons again.
    QSignalSpy buttons(client, &CClient::updateDeviceManagerBtnEnabled);
    // The 1 only says that the removal has begun. Its end is told by
    // updateDeviceManagerBtnEnabled, so rows and flag are checked after that signal.
    EXPECT_EQ(client->removeDevice(0), 1);
    ASSERT_TRUE(WaitUntil([&] { return buttons.count() == 1; }, 12000));
    EXPECT_TRUE(client->isRemovalIdle());
    EXPECT_EQ(buttons.first().at(0).toBool(), true);
    EXPECT_EQ(buttons.first().at(1).toBool(), true);
    ASSERT_EQ(model->rowCount(), 1);
    // The remaining device was channel 2 and is now 1: the rows are numbered anew after a removal.
    EXPECT_EQ(Cell(model, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(model, 0, 2, CClient::kValueRole), Identifier(second));
    // The library answers 0 for an ID that is gone, so the device has left its list and not just
    // the model.
    EXPECT_EQ(Tessel_Client_GetDeviceInfo(first, &info), 0);

    // The wrapper by identifier removes too.
    EXPECT_TRUE(client->removeDeviceById(Identifier(second), 0));
    // The spy keeps counting from the first removal, so the second answer makes 2.
    ASSERT_TRUE(WaitUntil([&] { return buttons.count() == 2 && model->rowCount() == 0; }, 12000));
    EXPECT_FALSE(client->hasDevices());

    // A row without an identifier answers at once and leaves the flag idle.
    model->appendRow(new QStandardItem(QStringLiteral("x")));
    // The appended row has an item in column 0 only, so there is no identifier in column 2. The
    // call answers 0 and the signal has come by the time it returns, hence no wait; its second
    // argument is false here, where a finished removal gives true.
    EXPECT_EQ(client->removeDevice(0), 0);
    EXPECT_TRUE(client->isRemovalIdle());
    ASSERT_EQ(buttons.count(), 3);
    EXPECT_EQ(buttons.last().at(1).toBool(), false);
}

// Follows an address change from the configuration call through the lost link to the new login,
// watching the device's one row throughout.
TEST_F(BridgeSiteTest, ANetworkSaveTheDeviceTakesMovesItsRowToTheNewAddress)
{
    const int32_t id = AddByAddress(1);
    ASSERT_TRUE(WaitForLogin(id));
    client->loadDevices();
    QStandardItemModel* model = client->addedDevicesModel();
    ASSERT_EQ(model->rowCount(), 1);
    const devsim::DeviceSpec d = sim.device(1);
    const QString moved = QString::fromStdString(devsim::OffsetAddress(d.address, 40));
    // Cleared first, so each field not set below goes to the device as zero. inet_pton stores the
    // address in network byte order.
    NET_CONFIG_INFO net{};
    inet_pton(AF_INET, moved.toLatin1().constData(), &net.address);
    // The port stays the same, so only the address part of the "IP/Port" cell is expected to
    // change.
    net.tcpPort = d.port;
    net.httpPort = 80;
    ASSERT_EQ(Tessel_Client_SetDeviceConfig(id, 0, 2, reinterpret_cast<const char*>(&net), int(sizeof net)), 1);
    // The device moves and drops the link; the row shows where it is now, named by it.
    const QString shown = QStringLiteral("%1:%2").arg(moved).arg(d.port);
    EXPECT_TRUE(WaitUntil([&] { return Cell(model, 0, 3) == shown; }, 20000)) << Cell(model, 0, 3).toStdString();
    EXPECT_EQ(Cell(model, 0, 1).toStdString(), moved.toStdString());
    EXPECT_TRUE(WaitUntil([&] { return Cell(model, 0, 4) == QStringLiteral("Logined"); }, 30000))
        << Cell(model, 0, 4).toStdString();
    // Checked a second time after the new login, which must not bring the old address back.
    EXPECT_EQ(Cell(model, 0, 3).toStdString(), shown.toStdString());
}

// Calls the status slot directly between the start of a removal and its answer, when the idle flag
// is down.
TEST_F(BridgeSiteTest, StatusUpdatesWaitWhileARemovalRuns)
{
    const int32_t id = AddByAddress(1);
    ASSERT_TRUE(WaitForLogin(id));
    client->loadDevices();
    QStandardItemModel* model = client->addedDevicesModel();
    QSignalSpy buttons(client, &CClient::updateDeviceManagerBtnEnabled);
    QSignalSpy channel(client, &CClient::updateChannelStatus);
    // Row -1 stands for all rows; here it removes the only one.
    EXPECT_EQ(client->removeDevice(-1), 1);
    EXPECT_FALSE(client->isRemovalIdle());
    // A status arriving before the removal's answer changes nothing.
    client->onUpdateDeviceStatus(id, 0, LOGIN_STATE_WRONG_PASSWORD, QString());
    if (model->rowCount() == 1) {
        EXPECT_EQ(Cell(model, 0, 4), QStringLiteral("Logined"));
    }
    // The held-back status must not reach the device's window either, so no channel signal is
    // allowed.
    EXPECT_EQ(channel.count(), 0);
    ASSERT_TRUE(WaitUntil([&] { return buttons.count() == 1; }, 12000));
    EXPECT_TRUE(client->isRemovalIdle());
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(BridgeSiteTest, SearchFillsTheLanRowsAndAddingMovesThemOver)
{
    // One device is added already: its search row goes without a second add.
    const int32_t known = Tessel_Client_AddDeviceByID(
        (sim.device(2).serial + "_" + sim.device(2).mac).c_str(), "admin", "pw2", 0, "known", 0);
    // This device was added by serial and MAC, the identifier its search row will carry too; that
    // is how the two can be matched.
    ASSERT_GE(known, 1);
    client->loadDevices();
    QStandardItemModel* lan = client->lanSearchModel();
    QStandardItemModel* added = client->addedDevicesModel();

    // A new search empties the rows; the found devices arrive as (0, 0) from
    // the library's thread. The search finds the three devices not added yet
    // (named by their addresses); the added one is left out of it, so this
    // test raises its record the way the library would.
    lan->appendRow(new QStandardItem(QStringLiteral("old row")));
    recorder->clear();
    client->searchDevice(500);
    // No wait here: the old row must be gone when searchDevice returns, or it would be counted
    // among the three found.
    EXPECT_EQ(lan->rowCount(), 0);
    ASSERT_TRUE(WaitUntil([&] { return lan->rowCount() == 3; }, 3000));
    // The three signals are emitted outside the GUI thread, but none may be handled there, because
    // the item models belong to the GUI thread.
    EXPECT_EQ(recorder->emittedOffGui().count("sig_onSearchDeviceInfo"), 3);
    EXPECT_EQ(recorder->offGuiThread, 0);
    // Device 2 is the one added already. The others may arrive in any order, so each row is looked
    // up by its address.
    for (int index : {0, 1, 3}) {
        SCOPED_TRACE(index);
        const devsim::DeviceSpec d = sim.device(index);
        const QString address = QString::fromStdString(d.address);
        int row = -1;
        for (int r = 0; r < lan->rowCount(); ++r)
            if (Cell(lan, r, 3, CClient::kValueRole) == address)
                row = r;
        // A row of -1 means the address was not found; stopping here keeps the item calls below
        // from using a null pointer.
        ASSERT_GE(row, 0);
        EXPECT_EQ(lan->item(row, 0)->data(CClient::kValueRole).toInt(), DEV_FAC_SDK);
        EXPECT_EQ(Cell(lan, row, 1), address);
        EXPECT_EQ(Cell(lan, row, 2, CClient::kValueRole),
                  QString::fromStdString(d.serial) + QLatin1Char('_') + QString::fromStdString(d.mac));
        EXPECT_EQ(Cell(lan, row, 3), QStringLiteral("%1:%2").arg(address).arg(d.port));
        EXPECT_EQ(lan->item(row, 3)->data(CClient::kPortRole).toInt(), d.port);
    }
    {
        const devsim::DeviceSpec d = sim.device(2);
        Tessel_LanDeviceInfo found;
        std::strncpy(found.DevName, d.name.c_str(), sizeof found.DevName - 1);
        std::strncpy(found.Adress, d.address.c_str(), sizeof found.Adress - 1);
        std::strncpy(found.Clound, d.serial.c_str(), sizeof found.Clound - 1);
        std::strncpy(found.MAC, d.mac.c_str(), sizeof found.MAC - 1);
        found.Port = d.port;
        // The record is passed as a bare address and its variable ends with this block, before the
        // wait below. Nothing may read it after Raise returns.
        Raise(EVENT_CAT_LAN_SEARCH, 0, 0, 0, 0, reinterpret_cast<intptr_t>(&found),
              reinterpret_cast<intptr_t>("2130706434"));
    }
    ASSERT_TRUE(WaitUntil([&] { return lan->rowCount() == 4; }, 3000));
    // The latency test runs by itself; every loopback device answers.
    ASSERT_TRUE(WaitUntil([&] {
        // One row with any other text is enough to go on waiting, so the wait ends only when all
        // four rows have their answer.
        for (int r = 0; r < lan->rowCount(); ++r)
            if (Cell(lan, r, 4) != QStringLiteral("Very Good"))
                return false;
        return true;
    }, 6000));
    int row1 = -1;
    for (int r = 0; r < lan->rowCount(); ++r)
        if (Cell(lan, r, 3, CClient::kValueRole) == QString::fromStdString(sim.device(1).address))
            row1 = r;
    ASSERT_GE(row1, 0);
    // Kept as a copy, because adding empties the search rows and the device must be found again in
    // the other list.
    const QString id1 = Cell(lan, row1, 2, CClient::kValueRole);
    // The search list shows the whole identifier, serial and MAC, while the list of added devices
    // shows the serial alone.
    EXPECT_EQ(Cell(lan, row1, 2), id1);

    // Testing again shows "Testting" until the answers come back.
    client->testSearchedDevices();
    // Read without waiting: the text is set before testSearchedDevices returns. This also keeps
    // the next wait from passing on the old answers.
    EXPECT_EQ(Cell(lan, 0, 4), QStringLiteral("Testting"));
    ASSERT_TRUE(WaitUntil([&] { return Cell(lan, 0, 4) == QStringLiteral("Very Good"); }, 6000));

    // Row -1 takes every row, with the installation's credentials of type 0.
    SetInstallValue(QStringLiteral("DeviceCredentials/Type0/User"), QStringLiteral("admin"));
    SetInstallValue(QStringLiteral("DeviceCredentials/Type0/Password"), QStringLiteral("pw1"));
    // Four search rows go, but only three devices are new: with the known one that makes 4 added
    // rows and not 5.
    EXPECT_EQ(client->addSearchedDevices(-1), 1);
    EXPECT_EQ(lan->rowCount(), 0);
    ASSERT_EQ(added->rowCount(), 4);   // the known one and three found
    int addedRow1 = -1;
    for (int r = 0; r < added->rowCount(); ++r)
        if (Cell(added, r, 2, CClient::kValueRole) == id1)
            addedRow1 = r;
    ASSERT_GE(addedRow1, 0);
    EXPECT_EQ(Cell(added, addedRow1, 1), QString::fromStdString(sim.device(1).address)) << "the found name";
    EXPECT_EQ(Cell(added, addedRow1, 3),
              QStringLiteral("%1:%2").arg(QString::fromStdString(sim.device(1).address)).arg(sim.device(1).port));
    Tessel_DeviceInfo info{};
    ASSERT_EQ(Tessel_Client_GetDeviceByID(id1.toLatin1().constData(), &info), 1);
    EXPECT_STREQ(info.UserName, "admin");
    EXPECT_STREQ(info.PassWord, "pw1");
    // Whether the stored user and password really fit the device shows only at its login.
    ASSERT_TRUE(WaitForLogin(info.ID));
}

// Two rows at one address: two devices behind it on other ports (or one box
// answering both searches). Each row gets its own latency.
TEST_F(BridgeSiteTest, TwoLanRowsAtOneAddressAreBothTested)
{
    const devsim::DeviceSpec d = sim.device(0);
    // The rows differ in serial, MAC and port and share only the address. If an answer were
    // matched to the first row at its address, the other row would stay unanswered.
    const struct {
        const char* serial;
        const char* mac;
        int port;
    } rows[] = {{"BEHIND1", "02:48:56:00:01:01", d.port}, {"BEHIND2", "02:48:56:00:01:02", d.port + 1000}};
    for (const auto& r : rows) {
        Tessel_LanDeviceInfo found;
        std::strncpy(found.DevName, r.serial, sizeof found.DevName - 1);
        std::strncpy(found.Adress, d.address.c_str(), sizeof found.Adress - 1);
        std::strncpy(found.Clound, r.serial, sizeof found.Clound - 1);
        std::strncpy(found.MAC, r.mac, sizeof found.MAC - 1);
        found.Port = r.port;
        Raise(EVENT_CAT_LAN_SEARCH, 0, 0, 0, 0, reinterpret_cast<intptr_t>(&found), 0);
    }
    QStandardItemModel* lan = client->lanSearchModel();
    ASSERT_TRUE(WaitUntil([&] { return lan->rowCount() == 2; }, 3000));
    // Used for both waits below, which need the answer in both rows at the same moment.
    auto bothAnswered = [&] { return Cell(lan, 0, 4) == "Very Good" && Cell(lan, 1, 4) == "Very Good"; };
    EXPECT_TRUE(WaitUntil(bothAnswered, 6000)) << Cell(lan, 0, 4).toStdString() << " / " << Cell(lan, 1, 4).toStdString();
    // The manager's test hands both rows over at once.
    client->testSearchedDevices();
    // testSearchedDevices sets the rows back to "Testting" before it returns, as the search test
    // checks, so the answers of the first round cannot satisfy this wait.
    EXPECT_TRUE(WaitUntil(bothAnswered, 6000)) << Cell(lan, 0, 4).toStdString() << " / " << Cell(lan, 1, 4).toStdString();
    // Two tests at one address must leave no entry waiting for that host once both are answered.
    EXPECT_EQ(CIPTest::instance()->pendingHosts(), 0);
}

TEST_F(BridgeSiteTest, FoundDeviceOfTypeFiveGetsItsShippedCredentials)
{
    InstallSettings::passwordKey();   // the installation file with its shipped values
    Tessel_LanDeviceInfo found;
    std::strcpy(found.DevName, "P2P box");
    std::strcpy(found.Adress, "127.0.0.1");
    std::strcpy(found.Clound, "PELK0001");
    std::strcpy(found.MAC, "02:48:56:00:00:99");
    // The family of a found device travels in the first element of SearchWords2; after the add it
    // is read back as DevFac.
    found.SearchWords2[0] = DEV_FAC_P2P;
    // The slot is called directly on the test's own thread, so the row can be checked at once,
    // before its latency is known.
    client->onSearchDeviceInfo(found, QString());
    QStandardItemModel* lan = client->lanSearchModel();
    ASSERT_EQ(lan->rowCount(), 1);
    EXPECT_EQ(Cell(lan, 0, 4), QStringLiteral("Testting"));
    // The same device again updates its row.
    client->onSearchDeviceInfo(found, QString());
    // Serial, MAC and address are the same as before, so the second report must not append a row.
    ASSERT_EQ(lan->rowCount(), 1);

    EXPECT_EQ(client->addSearchedDevices(0), 1);
    EXPECT_EQ(lan->rowCount(), 0);
    Tessel_DeviceInfo info{};
    ASSERT_EQ(Tessel_Client_GetDeviceByID("PELK0001_02:48:56:00:00:99", &info), 1);
    // The test gives no user or password for this device; they come from the installation file by
    // the device's family.
    EXPECT_STREQ(info.UserName, "abc");
    EXPECT_STREQ(info.PassWord, "947");
    EXPECT_EQ(info.DevFac, DEV_FAC_P2P);
    QStandardItemModel* added = client->addedDevicesModel();
    ASSERT_EQ(added->rowCount(), 1);
    EXPECT_EQ(Cell(added, 0, 2), QString()) << "no serial shown for another family";

    // Found again after it was added: the row only goes ("Repeated").
    client->onSearchDeviceInfo(found, QString());
    // The call still answers 1 when the device is known already: the search row goes and the added
    // list keeps its single row.
    EXPECT_EQ(client->addSearchedDevices(-1), 1);
    EXPECT_EQ(lan->rowCount(), 0);
    EXPECT_EQ(added->rowCount(), 1);
}

// Tries failures that must not be written, then two that must, and checks the exact form of the
// lines.
TEST_F(BridgeSiteTest, ErrorFileHoldsOneLineOfUnknownFailuresOnly)
{
    const int32_t id = AddByAddress(1);
    ASSERT_GE(id, 1);
    // The name holds a line break on purpose. The edit accepts it, and the file has to show a
    // space there, or one failure would look like two lines.
    ASSERT_EQ(client->editDevice(Identifier(id), QStringLiteral("Gate\nforged 2026-01-01"),
                                 QStringLiteral("admin"), QStringLiteral("pw1")), 1);
    const QString path = home.path() + QStringLiteral("/errorconfig.txt");

    // A failure with a text of its own, a user-management type, an unknown
    // device: nothing is written.
    client->onSaveConfigErrorValue(id, 9, API_NOT_SUPPORTED, 0, -1);
    // The value -11 is written for type 9 below, so here it is the type 53 alone that keeps the
    // line out.
    client->onSaveConfigErrorValue(id, 53, -11, 1, -1);
    client->onSaveConfigErrorValue(id + 100, 9, -11, 0, -1);
    EXPECT_FALSE(QFile::exists(path));

    // In the line, 9 becomes the ConfigType, -11 the client value and 10005 the last value; the 0
    // makes it a "GetConfig" line.
    client->onSaveConfigErrorValue(id, 9, -11, 0, 10005);
    // The same fields in the callback's order: 10007 is the last value of the line, 17 the
    // ConfigType and -21 the client value.
    Raise(3, 8, id, 10007, 17, 0, 0, -21);   // a failed write, through the callback
    ASSERT_TRUE(WaitUntil([&] {
        QFile f(path);
        // Until the file exists the open fails, which counts as not yet written. Two line ends
        // mean that both lines are complete.
        return f.open(QIODevice::ReadOnly) && f.readAll().count('\n') == 2;
    }, 2000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    // Two lines, each closed by a line end, split into three parts, the last of them empty; text
    // after the second line end would show up there.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty());
    // Anchored at both ends, so spacing and order are fixed as well. Only the digits of date and
    // time are left open, and %1 takes the device's ID.
    const QRegularExpression first(QStringLiteral(
        "^1   \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d   DeviceID:%1   DeviceName:Gate forged 2026-01-01    "
        "GetConfig     ConfigType:9    Client Error Value:-11     Brisca Erroe Value:10005$").arg(id));
    EXPECT_TRUE(first.match(lines[0]).hasMatch()) << lines[0].toStdString();
    // The leading number counts the lines of the file, so the second failure starts with 2.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2   "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(
        "SetConfig     ConfigType:17    Client Error Value:-21     Brisca Erroe Value:10007")))
        << lines[1].toStdString();
}
