// The device manager's small dialogs: adding by serial number, channel
// information and the address change, on the real library where they use it.
#include <QHostAddress>
#include <QRegion>
#include <QSignalSpy>

#include <cstring>

#include "CAddDeviceDlg.h"
#include "CChannelStatusDlg.h"
#include "CModifyDeviceIP.h"
#include "DeviceManagerSite.h"
#include "SiteFile.h"

// The small dialogs on the real library in a fresh application directory.
class DeviceDialogs : public BridgeTest {};

namespace {

// Reads the text of the message box that the whole process shares. Reading does not clear it, so a
// check that a leftover message could satisfy needs the text emptied beforehand.
QString Toast()
{
    return FancyMessageBox::instance()->text();
}

}  // namespace

// ---------------------------------------------------------------------------
// Adding a device by its serial number

TEST_F(DeviceDialogs, AddDialogFormTakesOnlyHexadecimalSerialsOfSixteenCharacters)
{
    CAddDeviceDlg dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CAddDeviceDlg"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Device"));
    EXPECT_EQ(dialog.size(), QSize(380, 250));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.label->text(), QStringLiteral("Cloud ID(Serial NO):"));
    EXPECT_EQ(dialog.Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.UserName->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(dialog.Password->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(dialog.CloudID->contextMenuPolicy(), Qt::DefaultContextMenu);

    // Keys are typed rather than set, so the field's own filter decides. From 12g-Z4aF x9 it drops
    // g, the dash, Z, the space and x, which leaves 124aF9 with the case of the letters as typed.
    QTest::keyClicks(dialog.CloudID, QStringLiteral("12g-Z4aF x9"));
    EXPECT_EQ(dialog.CloudID->text(), QStringLiteral("124aF9"));
    dialog.CloudID->clear();
    // Seventeen valid digits are typed. The last one, the capital A, is refused because the field
    // already holds sixteen, so the limit cuts at the end and does not shift earlier digits out.
    QTest::keyClicks(dialog.CloudID, QStringLiteral("0123456789abcdefA"));
    EXPECT_EQ(dialog.CloudID->text(), QStringLiteral("0123456789abcdef"));
    QTest::keyClicks(dialog.UserName, QString(40, QLatin1Char('u')));
    EXPECT_EQ(dialog.UserName->text().size(), 31);
}

// The demo site's devices can be added by hand: their serials are typed whole.
TEST_F(DeviceDialogs, AddDialogTakesTheDemoSitesSerials)
{
    devsim::SiteSpec demo;
    std::string error;
    ASSERT_TRUE(devsim::LoadSiteFile(HALVEX_DEMO_SITE, &demo, &error)) << error;
    // With an empty device list the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(demo.devices.empty());
    for (const devsim::DeviceSpec& device : demo.devices) {
        SCOPED_TRACE(device.name);
        // A new dialog for each device gives an empty field; a serial typed after a previous one
        // would run into the sixteen-character limit.
        CAddDeviceDlg dialog;
        QTest::keyClicks(dialog.CloudID, QString::fromStdString(device.serial));
        EXPECT_EQ(dialog.CloudID->text().toStdString(), device.serial);
        // Equality above shows that no character was dropped. The length is checked separately
        // because a shorter serial in the site file would also come through unchanged.
        EXPECT_EQ(dialog.CloudID->text().size(), 16);
    }
}

// Covers the checks behind the accept button and their order: the serial's length comes first,
// then the user name. A refusal gives a message, leaves the dialog open and adds nothing to the
// library's device list.
TEST_F(DeviceDialogs, AddDialogRefusesMalformedInputAndStaysOpen)
{
    ASSERT_EQ(client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kTestAdminPassword), 0), 1);
    CAddDeviceDlg dialog;
    dialog.show();
    // Lengths 0, 11 and 15 are refused, while 10 passes. The second case lacks a user name too,
    // yet the serial message is expected, which fixes the order. The last case has a valid length
    // and so gets as far as the user name check.
    const struct {
        const char* serial;
        const char* user;
        const char* toast;
    } cases[] = {
        {"", "admin", "Wrong serial format!"},
        {"0123456789a", "", "Wrong serial format!"},  // 11 digits, before the user name
        {"0123456789abcde", "admin", "Wrong serial format!"},
        {"0123456789", "", "User name is Empty!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        // The first three cases expect the same message, so without this reset the second and
        // third could pass on the text left by the one before.
        FancyMessageBox::instance()->setText(QString());
        dialog.CloudID->setText(QString::fromLatin1(c.serial));
        dialog.UserName->setText(QString::fromLatin1(c.user));
        dialog.AcceptBtn->click();
        EXPECT_EQ(Toast(), QString::fromLatin1(c.toast));
        EXPECT_TRUE(dialog.isVisible());
        // A result of 0 is also what a rejected dialog has, so it rules out acceptance only; the
        // visibility check above is what shows that the dialog was not closed.
        EXPECT_EQ(dialog.result(), 0);
    }
    // Starts at -1 so that the expected 0 has to come from the library's answer and not from the
    // initial value.
    int count = -1;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    EXPECT_EQ(count, 0);
}

// Adds serials of the three lengths 10, 12 and 16, then tries one of them again. Each serial is
// the beginning of the next, so three separate records also show that a common prefix does not
// count as a duplicate.
TEST_F(DeviceDialogs, AddDialogAddsTheSerialWithAnyMacAndRefusesItTwice)
{
    ASSERT_EQ(client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kTestAdminPassword), 0), 1);
    for (const char* serial : {"0123456789", "0123456789ab", "0123456789abcdef"}) {
        SCOPED_TRACE(serial);
        CAddDeviceDlg dialog;
        dialog.show();
        dialog.CloudID->setText(QString::fromLatin1(serial));
        dialog.UserName->setText(QStringLiteral("operator"));
        dialog.AcceptBtn->click();   // the password may be empty
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_FALSE(dialog.isVisible());
        Tessel_DeviceInfo info{};
        // A device added by hand has no known MAC, so its identifier is the serial, an underscore
        // and twelve zeros, for example 0123456789_000000000000. The serial also serves as the
        // device's name until it is given another.
        ASSERT_EQ(Tessel_Client_GetDeviceByID((QByteArray(serial) + "_000000000000").constData(), &info), 1);
        EXPECT_STREQ(info.Clound, serial);
        EXPECT_STREQ(info.DevName, serial);
        EXPECT_STREQ(info.UserName, "operator");
        EXPECT_STREQ(info.PassWord, "");
        EXPECT_STREQ(info.MAC, "000000000000");
        EXPECT_EQ(info.DevFac, DEV_FAC_SDK);
    }
    QStandardItemModel* added = client->addedDevicesModel();
    // Stops the test here if a row is missing, because the next line dereferences the item of the
    // third row.
    ASSERT_EQ(added->rowCount(), 3);
    EXPECT_EQ(added->item(2, 2)->data(CClient::kValueRole).toString(), QStringLiteral("0123456789abcdef_000000000000"));

    // The second attempt uses another user name and password than the stored record, which shows
    // that the credentials play no part in recognising a duplicate.
    CAddDeviceDlg again;
    again.show();
    again.CloudID->setText(QStringLiteral("0123456789ab"));
    again.UserName->setText(QStringLiteral("admin"));
    again.Password->setText(QStringLiteral("pw"));
    again.AcceptBtn->click();
    EXPECT_EQ(Toast(), QStringLiteral("Device is exist!"));
    EXPECT_TRUE(again.isVisible());
    // A refusal keeps what the operator typed, so the entry can be corrected without starting
    // again.
    EXPECT_EQ(again.CloudID->text(), QStringLiteral("0123456789ab"));
    EXPECT_EQ(again.Password->text(), QStringLiteral("pw"));
    EXPECT_EQ(added->rowCount(), 3);

    QSignalSpy rejected(&again, &QDialog::rejected);
    again.CancelBtn->click();
    EXPECT_EQ(rejected.count(), 1);
}

// ---------------------------------------------------------------------------
// Channel information

TEST(ChannelStatusDialog, ShowsTheRecordAndReturnsWhatWasEdited)
{
    // Runs without the bridge fixture: the values go in through setDeviceInfo and come back
    // through the getters, so the dialog needs no logged-in client here.
    CChannelStatusDlg dialog;
    const Ui_CChannelStatusDlg& ui = dialog.form();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CChannelStatusDlg"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Channel Info"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(ui.OKBtn->text(), QStringLiteral("OK"));
    EXPECT_EQ(ui.ExitBtn->text(), QStringLiteral("Cancel"));

    // The four texts all differ, so two fields swapped in the form or in a getter would show up in
    // the checks below.
    dialog.setDeviceInfo(QStringLiteral("A1B2C3D40001"), QStringLiteral("Gate"), QStringLiteral("admin"),
                         QStringLiteral("secret"));
    EXPECT_EQ(ui.m_devSN->text(), QStringLiteral("A1B2C3D40001"));
    EXPECT_EQ(dialog.deviceName(), QStringLiteral("Gate"));
    EXPECT_EQ(dialog.userName(), QStringLiteral("admin"));
    EXPECT_EQ(dialog.password(), QStringLiteral("secret"));

    // The serial can be selected and copied but not changed.
    EXPECT_TRUE(ui.m_devSN->isReadOnly());
    EXPECT_EQ(ui.m_devSN->contextMenuPolicy(), Qt::DefaultContextMenu);
    QTest::keyClicks(ui.m_devSN, QStringLiteral("FF"));
    EXPECT_EQ(ui.m_devSN->text(), QStringLiteral("A1B2C3D40001"));
    // The password is masked, and no field offers its text through a menu.
    EXPECT_EQ(ui.m_passWord->echoMode(), QLineEdit::Password);
    for (QLineEdit* edit : {ui.m_devName, ui.m_userName, ui.m_passWord}) {
        EXPECT_EQ(edit->contextMenuPolicy(), Qt::NoContextMenu) << qPrintable(edit->objectName());
        // The field still holds text from setDeviceInfo. Clearing it first makes the count exact:
        // 40 characters typed, 31 kept.
        edit->clear();
        QTest::keyClicks(edit, QString(40, QLatin1Char('n')));
        EXPECT_EQ(edit->text().size(), 31) << qPrintable(edit->objectName());
    }

    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    ui.OKBtn->click();
    EXPECT_EQ(accepted.count(), 1);
    // OK has closed the dialog, so it is shown again before the other button is tried. Separate
    // spies then prove that each button ends the dialog in its own way.
    dialog.show();
    ui.ExitBtn->click();
    EXPECT_EQ(rejected.count(), 1);
}

// ---------------------------------------------------------------------------
// The address change

namespace {

// The address has to be set before the mask: Qt discards a netmask whose protocol differs from
// that of the entry's address.
QNetworkAddressEntry Entry(const char* ip, const char* mask)
{
    QNetworkAddressEntry entry;
    entry.setIp(QHostAddress(QString::fromLatin1(ip)));
    entry.setNetmask(QHostAddress(QString::fromLatin1(mask)));
    return entry;
}

// Builds a made-up network card for the dialog's interface provider, so that the results do not
// depend on the network of the machine that runs the test.
CModifyDeviceIP::LocalInterface Interface(bool up, QList<QNetworkAddressEntry> entries)
{
    CModifyDeviceIP::LocalInterface nic;
    nic.up = up;
    nic.entries = std::move(entries);
    return nic;
}

}  // namespace

// Pressing the button goes through the interfaces in order and lets later finds replace earlier
// ones, passing over cards that are down, loopback addresses and IPv6 entries. The gateway is the
// chosen address with its last number replaced by 1.
TEST(ModifyDeviceIPDialog, AutoGetAddressTakesTheLastAddressOfTheLastInterfaceThatIsUp)
{
    const auto loopback = Interface(true, {Entry("127.0.0.1", "255.0.0.0"), Entry("::1", "ffff::")});
    const struct {
        const char* name;
        QList<CModifyDeviceIP::LocalInterface> nics;
        const char* address;
        const char* mask;
        const char* gateway;
    } cases[] = {
        {"one card", {loopback, Interface(true, {Entry("192.0.2.23", "255.255.255.0")})},
         "192.0.2.23", "255.255.255.0", "192.0.2.1"},
        {"loopback only", {loopback, Interface(false, {Entry("192.0.2.23", "255.255.255.0")})},
         "", "", "0.0.0.1"},
        {"nothing up", {Interface(false, {Entry("192.0.2.23", "255.255.255.0")})},
         "unchanged", "unchanged", "unchanged"},
        {"last address and card win; a later loopback keeps them",
         {Interface(true, {Entry("198.51.100.7", "255.255.0.0")}),
          Interface(true, {Entry("203.0.113.9", "255.255.255.128"), Entry("fe80::1", "ffff::"),
                           Entry("203.0.113.77", "255.255.255.192")}),
          loopback},
         "203.0.113.77", "255.255.255.192", "203.0.113.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CModifyDeviceIP dialog;
        // The provider captures this list by value and so owns its copy, independent of the table
        // entry.
        const auto nics = c.nics;
        dialog.setInterfaceProvider([nics] { return nics; });
        const Ui_CModifyDeviceIP& ui = dialog.form();
        // The marker text tells a field that was left alone from one that was written with an
        // empty string; the second and third cases differ in just that.
        for (QLineEdit* edit : {ui.lineEditIPAddress, ui.lineEditNetMask, ui.lineEditDefaultGateWay})
            edit->setText(QStringLiteral("unchanged"));
        ui.lineEditTcpPort->setText(QStringLiteral("34567"));
        ui.lineEditName->setText(QStringLiteral("kept"));
        ui.toolButtonAutoGetAddress->click();
        EXPECT_EQ(ui.lineEditIPAddress->text(), QString::fromLatin1(c.address));
        EXPECT_EQ(ui.lineEditNetMask->text(), QString::fromLatin1(c.mask));
        EXPECT_EQ(ui.lineEditDefaultGateWay->text(), QString::fromLatin1(c.gateway));
        EXPECT_EQ(ui.lineEditTcpPort->text(), QStringLiteral("34567"));
        EXPECT_EQ(ui.lineEditName->text(), QStringLiteral("kept"));
    }
}

// Follows the typed fields into the request, with a sender that records it in place of the
// library. The request starts from the LAN record, and the fields are laid over it, apart from the
// MAC.
TEST_F(DeviceDialogs, ModifyDeviceIPRequestCarriesTheFieldsOverTheLanRecordButNeverTheMac)
{
    CModifyDeviceIP dialog;
    const Ui_CModifyDeviceIP& ui = dialog.form();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CModifyDeviceIP"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("CModifyDeviceIP"));
    EXPECT_EQ(ui.toolButtonAutoGetAddress->text(), QStringLiteral("Auto GetAddress"));
    EXPECT_EQ(ui.lineEditPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(ui.lineEditPassword->inputMethodHints() & Qt::ImhHiddenText);

    QList<ModifyIpRequest> sent;
    dialog.setRequestSender([&](const ModifyIpRequest& r) {
        sent.append(r);
        // Reports failure on purpose; the checks below expect the dialog to stay open all the
        // same.
        return -1;
    });
    dialog.show();   // fills the fields from the (default) LAN record
    // The fields are edited after show because showing the dialog fills them and would overwrite
    // earlier input.
    ui.lineEditIPAddress->setText(QStringLiteral("192.0.2.50"));
    ui.lineEditNetMask->setText(QStringLiteral("255.255.255.0"));
    ui.lineEditDefaultGateWay->setText(QStringLiteral("192.0.2.1"));
    ui.lineEditHttpPort->setText(QStringLiteral("8080"));
    ui.lineEditTcpPort->setText(QStringLiteral("port"));   // letters only: 0
    ui.lineEditMac->setText(QStringLiteral("02:48:56:00:00:77"));
    ui.lineEditName->setText(QStringLiteral("Yard"));
    ui.lineEditPassword->setText(QStringLiteral("secret"));
    ui.toolButtonModify->click();
    ASSERT_EQ(sent.size(), 1);
    const ModifyIpRequest& r = sent.first();
    EXPECT_STREQ(r.Lan.Adress, "192.0.2.50");
    EXPECT_STREQ(r.Lan.SubMask, "255.255.255.0");
    EXPECT_STREQ(r.Lan.GateWay, "192.0.2.1");
    EXPECT_EQ(r.Lan.SearchWords[CModifyDeviceIP::kHttpPortWord], 8080);
    EXPECT_EQ(r.Lan.Port, 0);
    // The one name field goes to two places in the request, the LAN record's name and Text1; the
    // password travels in Text2.
    EXPECT_STREQ(r.Lan.DevName, "Yard");
    EXPECT_STREQ(r.Text1, "Yard");
    EXPECT_STREQ(r.Text2, "secret");
    EXPECT_STREQ(r.Lan.MAC, dialog.lanRecord().MAC) << "the MAC field is never sent";
    for (uint8_t byte : r.Extra)
        EXPECT_EQ(byte, 0);
    // No message, and the dialog stays open.
    EXPECT_TRUE(dialog.isVisible());

    // Texts longer than their slots are cut there, at a character boundary.
    ui.lineEditIPAddress->setText(QStringLiteral("192.0.2.50.60.70"));
    ui.lineEditName->setText(QString(70, QChar(0x00e9)));   // two bytes each in UTF-8
    // Builds the request without sending it. The address has 16 characters and keeps 15. The name
    // takes 140 bytes in UTF-8 and is cut to 62, which is 31 whole characters; a 63rd byte would
    // be the first half of the next one.
    const ModifyIpRequest cut = dialog.buildRequest();
    EXPECT_STREQ(cut.Lan.Adress, "192.0.2.50.60.7");
    EXPECT_EQ(std::strlen(cut.Text1), 62u);
    EXPECT_EQ(QString::fromUtf8(cut.Text1), QString(31, QChar(0x00e9)));

    // Cancel in this dialog ends it through accepted, unlike the cancel buttons of the other two,
    // so a caller cannot take an accepted result as a sign that a change was requested.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    ui.toolButtonCancel->click();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DeviceDialogs, ModifyDeviceIPDialogShowsTheLanRecordOfTheKeyAndTheLibraryRefusesTheChange)
{
    CModifyDeviceIP dialog;
    const Ui_CModifyDeviceIP& ui = dialog.form();
    // Set before show to prove that filling the form leaves the password alone, while the other
    // fields are taken from the record.
    ui.lineEditPassword->setText(QStringLiteral("kept"));
    // No LAN search has run in this test, so the key matches no record and the form shows the
    // defaults: empty texts, HTTP port 0 and TCP port 34567.
    dialog.setDevice(QStringLiteral("NOSUCHSERIAL"), QStringLiteral("02:48:56:00:00:01"));
    dialog.show();
    EXPECT_EQ(ui.lineEditIPAddress->text(), QString());
    EXPECT_EQ(ui.lineEditNetMask->text(), QString());
    EXPECT_EQ(ui.lineEditDefaultGateWay->text(), QString());
    EXPECT_EQ(ui.lineEditHttpPort->text(), QStringLiteral("0"));
    EXPECT_EQ(ui.lineEditTcpPort->text(), QStringLiteral("34567"));
    // The MAC given as part of the key does not appear here, because the field shows the record's
    // MAC and not the key's.
    EXPECT_EQ(ui.lineEditMac->text(), QString());
    EXPECT_EQ(ui.lineEditName->text(), QString());
    EXPECT_EQ(ui.lineEditPassword->text(), QStringLiteral("kept"));
    EXPECT_EQ(Tessel_Client_ModifyDeviceIP(dialog.buildRequest()), -1);
    ui.toolButtonModify->click();   // the library's answer is not looked at
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DeviceDialogs, ModifyDeviceIPWindowIsCutToRoundCorners)
{
    CModifyDeviceIP dialog;
    dialog.resize(402, 362);
    dialog.show();
    // Resized after being shown, to check that the mask follows the window's size.
    dialog.resize(420, 380);
    const QRegion mask = dialog.mask();
    // An empty region means that no mask is set, and the two corner checks below would pass on it
    // as well.
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(dialog.width() - 1, dialog.height() - 1)));
    EXPECT_TRUE(mask.contains(QPoint(dialog.width() / 2, 1)));
    // At 420 by 380 this point is (418, 190). A mask left over from the width of 402 would not
    // contain it, so this check is the one that notices a stale mask.
    EXPECT_TRUE(mask.contains(QPoint(dialog.width() - 2, dialog.height() / 2)));
}

// ---------------------------------------------------------------------------
// Dragging the frameless dialogs

TEST_F(DeviceDialogs, SmallDeviceDialogsDragByEmptySpotsButNotByFieldsOrButtons)
{
    CAddDeviceDlg add;
    CChannelStatusDlg channel;
    CModifyDeviceIP modify;
    const struct {
        QDialog* dialog;
        QLineEdit* field;
        QAbstractButton* button;
    } dialogs[] = {
        {&add, add.CloudID, add.CancelBtn},
        {&channel, channel.form().m_devName, channel.form().ExitBtn},
        {&modify, modify.form().lineEditName, modify.form().toolButtonModify},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(qPrintable(d.dialog->objectName()));
        d.dialog->move(100, 100);
        d.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.dialog));
        const QPoint title(d.dialog->width() / 2, 15);
        // The press must land on the dialog itself; if a child widget covered the spot, the drag
        // would not test an empty area.
        ASSERT_EQ(d.dialog->childAt(title), nullptr);
        EXPECT_EQ(DragBy(d.dialog, d.dialog, title, QPoint(40, 25)), QPoint(40, 25));
        const QPoint corner(3, d.dialog->height() - 3);
        ASSERT_EQ(d.dialog->childAt(corner), nullptr);
        // Moves left and down, so both directions are covered. DragBy returns the distance from
        // where the window stood before, so the earlier drag does not affect the result.
        EXPECT_EQ(DragBy(d.dialog, d.dialog, corner, QPoint(-10, 30)), QPoint(-10, 30));
        // The same gesture on a child widget has to leave the window where it is, or selecting
        // text or pressing a button would drag the dialog along.
        EXPECT_EQ(DragBy(d.dialog, d.field, d.field->rect().center(), QPoint(50, 20)), QPoint(0, 0));
        EXPECT_EQ(DragBy(d.dialog, d.button, d.button->rect().center(), QPoint(50, 20)), QPoint(0, 0));
        d.dialog->hide();
    }
}
