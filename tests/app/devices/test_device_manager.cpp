// The device manager on the real library and a simulated site: searching,
// adding found devices and by serial number, channel information, removing,
// the limit of 36 devices and the round-robin guard.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <cstring>

#include "CAddDeviceDlg.h"
#include "CChannelStatusDlg.h"
#include "CDeviceManagerDlg.h"
#include "CModifyDeviceIP.h"
#include "CRecordStateReader.h"
#include "ChannelInfoDialog.h"
#include "DeviceManagerSite.h"
#include "WidgetTestSupport.h"

namespace {

// The four buttons that a running removal disables and that the round-robin guard blocks. The two
// Add buttons belong to the group as well, so a test that waits for the end of a removal has to
// look at these four together. The list holds plain pointers; the buttons stay the dialog's.
QList<QPushButton*> RemovalButtons(CDeviceManagerDlg& m)
{
    return {m.AddBtn, m.AddAllBtn, m.RemoveBtn, m.RemoveAll};
}

// True when no button differs from the given state. AllEnabled(b, false) is therefore not the
// opposite of AllEnabled(b, true): with three buttons enabled and one disabled, both calls give
// false. An empty list gives true.
bool AllEnabled(const QList<QPushButton*>& buttons, bool enabled)
{
    for (QPushButton* b : buttons)
        if (b->isEnabled() != enabled)
            return false;
    return true;
}

// Makes the row current, as a click on it would; the tables select whole rows, so column 0 is
// enough. A row of -1, which LanRow gives for a device that is not in the table, yields an invalid
// index, that is, no current item.
void Select(QTableView* table, int row)
{
    table->setCurrentIndex(table->model()->index(row, 0));
}

}  // namespace

// Puts the dialog on top of the site that the base class prepares. The tests reach the same state
// by three ways: the dialog's buttons, the client's two table models, and direct library calls
// that check what was really stored.
class DeviceManager : public DeviceManagerSite {
protected:
    void SetUp() override
    {
        // The base comes first because the dialog's tables show models that belong to the client.
        // A failed ASSERT in the base only returns from its own SetUp, so without the check below
        // the dialog would be built on a half-prepared site.
        DeviceManagerSite::SetUp();
        if (HasFatalFailure())
            return;
        parent.setGeometry(0, 0, 1280, 800);
        manager = new CDeviceManagerDlg(&parent);
        manager->show();
    }
    void TearDown() override
    {
        // The dialog goes before the base takes the site down, since its tables still show the
        // client's models. Deleting it here also takes it off the parent's list of children, so
        // the parent, destroyed later with the fixture, does not delete it again. After a failed
        // SetUp the pointer is null and the delete does nothing.
        delete manager;
        manager = nullptr;
        DeviceManagerSite::TearDown();
    }
    // Opens Channel Info for a row of the right table and runs the edit while the dialog is open.
    // With ok set to false the dialog is left without accepting, so whatever the edit typed must
    // have no effect.
    void ChannelInfo(int row, const std::function<void(CChannelStatusDlg*)>& edit, bool ok = true)
    {
        EditChannelInfo(manager, row, edit, ok);
    }

    QWidget parent;
    CDeviceManagerDlg* manager = nullptr;
};

// Needs no device: it checks names, texts, table settings and sizes, then fits the same dialog to
// several desktop sizes.
TEST_F(DeviceManager, FormShowsTheBridgesModelsWithTheFixedLayout)
{
    CDeviceManagerDlg& m = *manager;
    EXPECT_EQ(m.form()->objectName(), QStringLiteral("DeviceManagerDlg"));
    EXPECT_EQ(m.fancyWindow()->windowTitle(), QStringLiteral("Device Manage"));
    EXPECT_EQ(m.groupBox->title(), QStringLiteral("Has been discovered devices:"));
    EXPECT_EQ(m.groupBox_2->title(), QStringLiteral("Has been added devices:"));
    const struct {
        QPushButton* button;
        const char* name;
        const char* text;
        bool shown;
    } buttons[] = {
        {m.ReSearchBtn, "ReSearchBtn", "Search Again", true}, {m.RefreshBtn, "RefreshBtn", "Refresh Signal", false},
        {m.AddBtn, "AddBtn", "Add", true},                     {m.AddAllBtn, "AddAllBtn", "Add All", true},
        {m.RemoveBtn, "RemoveBtn", "Remove", true},            {m.RemoveAll, "RemoveAll", "Remove All", true},
        {m.ModifyIPBtn, "ModifyIPBtn", "Modify IP", false},    {m.AddManualBtn, "AddManualBtn", "Manual Add", true},
        {m.StatusBtn, "StatusBtn", "Channel Info", true},      {m.ExitBtn, "ExitBtn", "Quit", true},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.button->objectName(), QLatin1String(b.name));
        EXPECT_EQ(b.button->text(), QLatin1String(b.text));
        // A widget counts as visible only when its window is shown too, so the true cases also
        // rely on the show() in SetUp. The two hidden buttons still react to click(), which needs
        // a button to be enabled, not visible.
        EXPECT_EQ(b.button->isVisible(), b.shown);
    }
    for (QPushButton* b : RemovalButtons(m)) {
        // Together with the maximum this keeps the width between 70 and 100 pixels. The expected
        // middle column further down uses the same upper limit of 100.
        EXPECT_GE(b->minimumWidth(), 70);
        EXPECT_GE(b->minimumHeight(), 50);
        EXPECT_EQ(b->maximumWidth(), 100);
    }

    // The same model objects, not copies: what the client adds or removes shows in the tables at
    // once. This is why the other tests can read the models instead of the cells on screen.
    EXPECT_EQ(m.UsableDevices->model(), client->lanSearchModel());
    EXPECT_EQ(m.ExistingDevices->model(), client->addedDevicesModel());
    for (QTableView* table : {m.UsableDevices, m.ExistingDevices}) {
        SCOPED_TRACE(qPrintable(table->objectName()));
        EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(table->contextMenuPolicy(), Qt::NoContextMenu);
        EXPECT_FALSE(table->verticalHeader()->isVisible());
        EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 22);
        EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());
        EXPECT_FALSE(table->horizontalHeader()->highlightSections());
        EXPECT_EQ(table->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
        // The designed widths, or the header text's where it needs more.
        for (int column : {0, 1, 2, 3})
            EXPECT_EQ(table->columnWidth(column),
                      std::max((QList<int>{30, 90, 125, 125}).at(column),
                               table->horizontalHeader()->sectionSizeHint(column)));
        // The loop above would also accept a column widened by its header text. These two lines
        // rule that out for columns 1 and 2: their headers must fit into 90 and 125 pixels.
        EXPECT_EQ(table->columnWidth(1), 90);
        EXPECT_EQ(table->columnWidth(2), 125);
    }

    // The design is 1115 by 648 pixels and a larger desktop does not stretch it. A smaller one
    // takes from the boxes and tables: at a width of 1024 each box loses 45 (505 to 460) and each
    // table 45 (487 to 442); at a height of 600 both lose 48 (559 to 511, 494 to 446).
    const struct {
        QSize desktop;
        int box, table, width, boxHeight, tableHeight, height;
    } fits[] = {
        {{1024, 768}, 460, 442, 1024, 559, 494, 648},
        {{1115, 648}, 505, 487, 1115, 559, 494, 648},
        {{1920, 1080}, 505, 487, 1115, 559, 494, 648},
        {{1280, 600}, 505, 487, 1115, 511, 446, 600},
    };
    // The buttons between the boxes keep the width their texts need (up to
    // their 100 pixels); the boxes give up, each, half of what the designed
    // column between them lacks.
    int middle = 0;
    // The width a text needs depends on the font and style of the machine, so the expected value
    // is computed here instead of being written into the table above.
    for (QPushButton* button : {m.AddBtn, m.AddAllBtn, m.RemoveBtn, m.RemoveAll})
        middle = std::max(middle, std::min(100, button->sizeHint().width()));
    for (const auto& f : fits) {
        SCOPED_TRACE(f.desktop.width());
        // The same dialog is fitted again and again, so each result has to come from the designed
        // sizes and not from the present ones: after the 1024 case the boxes must grow back from
        // 460 to 505.
        m.fitToDesktop(f.desktop);
        // What the design leaves between the boxes: 1115 - 12 - 1010 - 12 = 81 pixels, or 1024 -
        // 12 - 920 - 12 = 80. If the buttons need 100, then 19 or 20 pixels are lacking. The half
        // is rounded up, so in both cases each box gives up 10 and the buttons never come out a
        // pixel short.
        const int designedMiddle = f.width - 12 - 2 * f.box - 2 * 6;
        const int less = middle > designedMiddle ? (middle - designedMiddle + 1) / 2 : 0;
        EXPECT_EQ(m.groupBox->size(), QSize(f.box - less, f.boxHeight));
        EXPECT_EQ(m.groupBox_2->size(), QSize(f.box - less, f.boxHeight));
        EXPECT_EQ(m.UsableDevices->size(), QSize(f.table - less, f.tableHeight));
        EXPECT_EQ(m.ExistingDevices->size(), QSize(f.table - less, f.tableHeight));
        EXPECT_EQ(m.fancyWindow()->size(), QSize(f.width, f.height));
        EXPECT_EQ(m.pos(), QPoint(0, 0));
    }

    // Quit only hides the dialog and its panel.
    m.ExitBtn->click();
    EXPECT_FALSE(m.isVisible());
    EXPECT_FALSE(m.fancyWindow()->isVisible());
    EXPECT_EQ(m.result(), int(QDialog::Accepted));
}

// One pass through a device's life, in which each step builds on the state before it. Devices 0
// and 1 are added from the search, device 2 by its serial; device 3 stays in the left table. Then
// device 2 is edited and device 0 removed.
TEST_F(DeviceManager, SearchAddChannelInfoAndRemoveOnTheSimulatedSite)
{
    CDeviceManagerDlg& m = *manager;
    QStandardItemModel* lan = client->lanSearchModel();
    QStandardItemModel* added = client->addedDevicesModel();

    // "Search Again" empties the left table at once and stays disabled for
    // the whole search; the four devices arrive meanwhile.
    lan->appendRow(new QStandardItem(QStringLiteral("left over")));
    // Started before the click, so the time measured at the end cannot be shorter than the time
    // the button was really disabled.
    QElapsedTimer clock;
    clock.start();
    m.ReSearchBtn->click();
    EXPECT_EQ(lan->rowCount(), 0);
    EXPECT_FALSE(m.ReSearchBtn->isEnabled());
    EXPECT_TRUE(m.searchTimer()->isActive());
    EXPECT_EQ(m.searchTimer()->interval(), 6000);
    ASSERT_TRUE(WaitUntil([&] { return lan->rowCount() == 4; }, 15000)) << lan->rowCount();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Answers to a search come in no fixed order, so a device is looked up by its serial and
        // not by its position. Column 0 carries the device family under the value role.
        const int row = LanRow(i);
        ASSERT_GE(row, 0);
        EXPECT_EQ(lan->item(row, 0)->data(CClient::kValueRole).toInt(), i == 3 ? DEV_FAC_ONVIF : DEV_FAC_SDK);
    }
    ASSERT_TRUE(WaitUntil([&] { return m.ReSearchBtn->isEnabled(); }, 20000));
    EXPECT_GE(clock.elapsed(), 6000);
    EXPECT_FALSE(m.searchTimer()->isActive());

    // Adding two found devices moves their rows over; both log in.
    for (int i : {0, 1}) {
        // The row is looked up anew for each device: adding the first one takes its row out and
        // moves the rows below it up.
        Select(m.UsableDevices, LanRow(i));
        ClearToast();
        m.AddBtn->click();
        EXPECT_EQ(LanRow(i), -1);
        EXPECT_GE(AddedRow(serial(i)), 0);
        // An add that works says nothing. The toast was cleared before the click, so a text here
        // would come from this add.
        EXPECT_EQ(Toast(), QString());
    }
    EXPECT_EQ(lan->rowCount(), 2);
    ASSERT_TRUE(WaitUntil([&] {
        return AddedStatus(serial(0)) == QStringLiteral("Logined") &&
               AddedStatus(serial(1)) == QStringLiteral("Logined");
    }, 15000)) << qPrintable(AddedStatus(serial(0))) << " " << qPrintable(AddedStatus(serial(1)));

    // Device 2 added by its serial with a wrong password shows its login result.
    WhenModalShown([&](QWidget* modal) {
        // Runs while the modal dialog is open. A failed ASSERT in here leaves only this callback,
        // not the test.
        auto* dialog = qobject_cast<CAddDeviceDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->CloudID->setText(serial(2));
        dialog->UserName->setText(QStringLiteral("admin"));
        dialog->Password->setText(QStringLiteral("wrong"));
        dialog->AcceptBtn->click();
    });
    // The click returns only when the modal dialog has closed, so the callback that fills and
    // closes it must be in place beforehand.
    m.AddManualBtn->click();
    ASSERT_GE(AddedRow(serial(2)), 0);
    // An identifier is the serial, an underscore and the MAC. A device added by its serial alone
    // has no known MAC yet, and twelve zeros stand in its place.
    EXPECT_EQ(added->item(AddedRow(serial(2)), 2)->data(CClient::kValueRole).toString(),
              serial(2) + QStringLiteral("_000000000000"));
    ASSERT_TRUE(WaitUntil([&] { return AddedStatus(serial(2)) == QStringLiteral("Password Error"); }, 15000))
        << qPrintable(AddedStatus(serial(2)));

    // Channel Info with the right credentials: the device logs in again with them.
    const int acceptedBefore = sim.Observe(2).loginsAccepted;
    ChannelInfo(AddedRow(serial(2)), [&](CChannelStatusDlg* dialog) {
        EXPECT_EQ(dialog->form().m_devSN->text(), serial(2));
        EXPECT_EQ(dialog->userName(), QStringLiteral("admin"));
        EXPECT_EQ(dialog->password(), QStringLiteral("wrong"));
        dialog->form().m_devName->setText(QStringLiteral("Back door"));
        dialog->form().m_passWord->setText(QString::fromLatin1(kOwnPassword));
    });
    const int row2 = AddedRow(serial(2));
    EXPECT_EQ(added->item(row2, 1)->text(), QStringLiteral("Back door"));
    EXPECT_EQ(added->item(row2, 1)->textAlignment(), Qt::AlignCenter);
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(2).loginsAccepted > acceptedBefore; }, 15000));
    ASSERT_TRUE(WaitUntil([&] { return AddedStatus(serial(2)) == QStringLiteral("Logined"); }, 15000))
        << qPrintable(AddedStatus(serial(2)));
    Tessel_DeviceInfo info{};
    // Asks the library for its own record: the row could show the new name even if the edit had
    // not been stored. The identifier with the zeros still finds the device after its login.
    ASSERT_EQ(Tessel_Client_GetDeviceByID((serial(2) + QStringLiteral("_000000000000")).toLatin1().constData(), &info), 1);
    EXPECT_STREQ(info.PassWord, kOwnPassword);
    EXPECT_STREQ(info.DevName, "Back door");

    // Removing device 0: the four buttons stay disabled until the library's
    // answer; it leaves the library's device list file.
    ASSERT_TRUE(WaitUntil([&] { return FileText(OperatorFile(QStringLiteral("devices.xml"))).contains(serial(0).toLatin1()); }, 60000));
    Select(m.ExistingDevices, AddedRow(serial(0)));
    // Connected before the click, so the signal at the end of the removal cannot slip by unseen.
    QSignalSpy buttons(client, &CClient::updateDeviceManagerBtnEnabled);
    ClearToast();
    m.RemoveBtn->click();
    // The end of the removal comes queued: nothing has given the buttons back yet.
    EXPECT_TRUE(AllEnabled(RemovalButtons(m), false));
    ASSERT_TRUE(WaitUntil([&] { return buttons.count() >= 1; }, 20000));
    EXPECT_TRUE(AllEnabled(RemovalButtons(m), true));
    EXPECT_EQ(Toast(), QStringLiteral("Remove Device Success!"));
    EXPECT_EQ(AddedRow(serial(0)), -1);
    EXPECT_GE(AddedRow(serial(1)), 0);
    // The answer is 0 when no device matches, where the lookup of device 2 above gave 1. The real
    // MAC is used because this device was added from its search record, which has one.
    EXPECT_EQ(Tessel_Client_GetDeviceByID((serial(0) + '_' + QString::fromStdString(sim.device(0).mac)).toLatin1().constData(), &info), 0);
    // The file is written some time after the list in memory changes, hence the long wait. The
    // other two conditions matter: an empty or half-written file would also lack the removed
    // serial, but not contain device 1 and the new name.
    ASSERT_TRUE(WaitUntil([&] {
        const QByteArray xml = FileText(OperatorFile(QStringLiteral("devices.xml")));
        return !xml.contains(serial(0).toLatin1()) && xml.contains(serial(1).toLatin1()) &&
               xml.contains("Back door");
    }, 60000));
}

TEST_F(DeviceManager, ARemovalTheLibraryRefusesGivesTheButtonsBackWithoutTheSuccessToast)
{
    CDeviceManagerDlg& m = *manager;
    const int32_t id = Tessel_Client_AddDeviceByIP(0, sim.device(1).port, "admin", kSharedPassword, DEV_FAC_SDK,
                                                   sim.device(1).address.c_str(), 0);
    ASSERT_GE(id, 1);
    // A direct library call adds no row to the right table; the client has to load the list before
    // the row can be selected.
    client->loadDevices();
    QStandardItemModel* added = client->addedDevicesModel();
    ASSERT_EQ(added->rowCount(), 1);
    // The row names a device the library does not have.
    added->item(0, 2)->setData(QStringLiteral("FFFFFFFFFFFF_020000000001"), CClient::kValueRole);
    // Emitted on the library's thread: logged as it reaches the GUI thread.
    GuiSignalLog ended(client, &CClient::updateRemoveDeviceResult);
    QSignalSpy buttons(client, &CClient::updateDeviceManagerBtnEnabled);
    Select(m.ExistingDevices, 0);
    ClearToast();
    m.RemoveBtn->click();
    // The library refuses it on the library-call thread; its end-of-removal
    // report gives the buttons back and does not announce success.
    // Both reports cross from the library's thread; either may reach the GUI thread first.
    ASSERT_TRUE(WaitUntil([&] { return buttons.count() >= 1 && ended.count() >= 1; }, 15000));
    EXPECT_TRUE(client->isRemovalIdle());
    ASSERT_EQ(ended.count(), 1);
    // The third argument tells whether the removal succeeded.
    EXPECT_FALSE(ended.calls.first().at(2).toBool());
    // The first value enables the buttons again; the second is false where no success is to be
    // announced.
    EXPECT_EQ(buttons.first(), (QList<QVariant>{true, false}));
    EXPECT_NE(Toast(), QStringLiteral("Remove Device Success!"));
    EXPECT_TRUE(AllEnabled(RemovalButtons(m), true));
    Tessel_DeviceInfo info{};
    // The refused removal must not have touched the real device, which is still found under its
    // id.
    EXPECT_EQ(Tessel_Client_GetDeviceInfo(id, &info), 1);

    // A row without an identifier is answered by the bridge at once.
    added->item(0, 2)->setData(QString(), CClient::kValueRole);
    // Changing the item's data leaves the row current, so no new Select is needed. Nothing is
    // waited for after this click: the buttons have to be back when it returns.
    m.RemoveBtn->click();
    EXPECT_TRUE(AllEnabled(RemovalButtons(m), true));
    EXPECT_NE(Toast(), QStringLiteral("Remove Device Success!"));
}

// The buttons must stay disabled for the whole batch, not just until the first device is gone. The
// wait therefore watches the buttons, and the toast, the table and the library are read after
// them.
TEST_F(DeviceManager, RemoveAllKeepsTheButtonsDisabledUntilTheLibraryIsDone)
{
    CDeviceManagerDlg& m = *manager;
    for (int i : {0, 1})
        ASSERT_GE(Tessel_Client_AddDeviceByIP(0, sim.device(i).port, "admin", kSharedPassword, DEV_FAC_SDK,
                                              sim.device(i).address.c_str(), 0), 1);
    client->loadDevices();
    ASSERT_EQ(client->addedDevicesModel()->rowCount(), 2);
    ClearToast();
    m.RemoveAll->click();
    EXPECT_TRUE(AllEnabled(RemovalButtons(m), false));
    ASSERT_TRUE(WaitUntil([&] { return AllEnabled(RemovalButtons(m), true); }, 20000));
    EXPECT_EQ(Toast(), QStringLiteral("Remove Device Success!"));
    EXPECT_EQ(client->addedDevicesModel()->rowCount(), 0);
    // With a null array the library reports just the number of devices. Starting from -1 makes a
    // call that leaves the count untouched fail the check.
    int count = -1;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    EXPECT_EQ(count, 0);
}

// Devices added by their addresses, as the demo adds them: removed all and
// added all again from the rows they went back to, every device is back at
// its address and port, logged in; none is stored without an address.
TEST_F(DeviceManager, RemoveAllThenAddAllBringsEveryDeviceBackAtItsAddress)
{
    CDeviceManagerDlg& m = *manager;
    // Each device is added with its own password and family, so that the first round of logins
    // succeeds for device 2 as well.
    for (int i = 0; i < sim.deviceCount(); ++i)
        ASSERT_GE(Tessel_Client_AddDeviceByIP(0, sim.device(i).port, "admin", sim.device(i).password.c_str(),
                                              sim.device(i).family, sim.device(i).address.c_str(), 0), 1);
    client->loadDevices();
    QStandardItemModel* added = client->addedDevicesModel();
    // Found rows are added with the installation's credentials: device 2,
    // with a password of its own, answers that they are wrong.
    auto everyDeviceLoggedIn = [&](bool byFoundRows) {
        if (added->rowCount() != sim.deviceCount())
            return false;
        for (int i = 0; i < sim.deviceCount(); ++i) {
            const QString expected = byFoundRows && i == 2 ? QStringLiteral("Password Error") : QStringLiteral("Logined");
            if (AddedStatus(serial(i)) != expected)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(WaitUntil([&] { return everyDeviceLoggedIn(false); }, 30000));

    m.RemoveAll->click();
    ASSERT_TRUE(WaitUntil([&] { return AllEnabled(RemovalButtons(m), true); }, 20000));
    ASSERT_EQ(added->rowCount(), 0);
    // This test starts no search; removing a device puts its row back into the left table, and Add
    // All works from those rows.
    ASSERT_EQ(client->lanSearchModel()->rowCount(), sim.deviceCount()) << "the removed devices are found again";
    ClearToast();
    m.AddAllBtn->click();
    EXPECT_EQ(Toast(), QString());
    ASSERT_EQ(added->rowCount(), sim.deviceCount());
    for (int i = 0; i < sim.deviceCount(); ++i) {
        SCOPED_TRACE(i);
        // Looked up by the text "address:port" in column 3, so a device that came back at another
        // place, or without a port, is not found at all.
        const int row = RowWith(added, 3, address(i) + ':' + QString::number(sim.device(i).port), Qt::DisplayRole);
        ASSERT_GE(row, 0);
        Tessel_DeviceInfo info{};
        // The row keeps the library's id of its device under a role of its own. With it the stored
        // address and port are compared, not just the text shown in the row.
        ASSERT_EQ(Tessel_Client_GetDeviceInfo(added->item(row, 2)->data(CClient::kDeviceIdRole).toInt(), &info), 1);
        EXPECT_EQ(sim.device(i).address, info.Adress);
        EXPECT_EQ(sim.device(i).port, info.Port);
    }
    EXPECT_TRUE(WaitUntil([&] { return everyDeviceLoggedIn(true); }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return FileText(OperatorFile(QStringLiteral("devices.xml"))).contains(address(3).toLatin1()); }, 60000));
    // The wait above for the address of device 3 makes this meaningful: a file not yet written
    // would not contain an empty address either. "Adress" is how the file spells the attribute.
    EXPECT_FALSE(FileText(OperatorFile(QStringLiteral("devices.xml"))).contains("Adress=\"\""));
}

// A found row without an address is refused with a word; nothing is stored.
// The library refuses a web-service camera it has no address for.
TEST_F(DeviceManager, AFoundRowWithoutAnAddressIsRefusedAndNeverStored)
{
    CDeviceManagerDlg& m = *manager;
    Tessel_LanDeviceInfo nowhere;
    std::strcpy(nowhere.DevName, "Nowhere");
    std::strcpy(nowhere.Clound, "A1B2C3D4FFFF");
    std::strcpy(nowhere.MAC, "02:00:00:00:00:ff");
    // Hands the record straight to the client, as if a search had found it; no simulated device
    // answers like this.
    client->onSearchDeviceInfo(nowhere, QString());
    ASSERT_EQ(client->lanSearchModel()->rowCount(), 1);
    // Both ways of adding must refuse the row with the same words and leave it where it is, so the
    // second round starts from the same state as the first.
    for (QPushButton* add : {m.AddBtn, m.AddAllBtn}) {
        SCOPED_TRACE(qPrintable(add->objectName()));
        Select(m.UsableDevices, 0);
        ClearToast();
        add->click();
        EXPECT_EQ(Toast(), QStringLiteral("Nowhere has no address: it is not added!"));
        EXPECT_EQ(client->lanSearchModel()->rowCount(), 1);
        EXPECT_EQ(client->addedDevicesModel()->rowCount(), 0);
    }
    // The family decides here: elsewhere in these tests an SDK device is accepted by its serial
    // alone, while the web-service family is refused as an invalid parameter.
    EXPECT_EQ(API_INVALID_PARAM,
              Tessel_Client_AddDeviceByID("A1B2C3D4FFFF_02:00:00:00:00:ff", "admin", "", DEV_FAC_ONVIF, "Nowhere", 0));
    int count = -1;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    EXPECT_EQ(count, 0);
}

// A device added by its address learns its serial and MAC at its login: the
// search leaves it out, and once it has moved, the search finds it where it
// is now and Auto Build Net adds no second entry of it.
TEST_F(DeviceManager, ADeviceAddedByAddressLearnsItsSerialAndMacAndIsNotAddedTwiceAfterAMove)
{
    const int32_t id = Tessel_Client_AddDeviceByIP(0, sim.device(0).port, "admin", kSharedPassword, DEV_FAC_SDK,
                                                   sim.device(0).address.c_str(), 0);
    ASSERT_GE(id, 1);
    client->loadDevices();
    const QByteArray mac = QByteArray::fromStdString(sim.device(0).mac);
    Tessel_DeviceInfo info{};
    // The record is read again at each attempt, so on failure the message shows the last serial
    // and MAC the library knew.
    ASSERT_TRUE(WaitUntil([&] {
        return Tessel_Client_GetDeviceInfo(id, &info) == 1 && serial(0) == info.Clound && mac == info.MAC;
    }, 30000)) << info.Clound << " " << info.MAC;
    // The row was listed without serial and MAC; once they are known, its identifier and its text
    // in column 2 must follow the library's record.
    const QString identifier = serial(0) + '_' + QString::fromLatin1(mac);
    EXPECT_TRUE(WaitUntil([&] {
        return client->addedDevicesModel()->item(0, 2)->data(CClient::kValueRole).toString() == identifier &&
               client->addedDevicesModel()->item(0, 2)->text() == serial(0);
    }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return FileText(OperatorFile(QStringLiteral("devices.xml"))).contains(mac); }, 60000));
    // Someone who later enters only the serial produces this identifier. It has to match the full
    // one, or the same device could be added a second time.
    EXPECT_EQ(1, Tessel_Client_GetDeviceByID((serial(0) + QStringLiteral("_000000000000")).toLatin1().constData(), &info))
        << "the MAC of twelve zeros matches the MAC learnt";

    client->searchDevice(3000);
    // Waiting for the other three shows that the search has brought its answers. Without that, the
    // missing row of device 0 could simply mean that nothing had arrived yet.
    ASSERT_TRUE(WaitUntil([&] { return LanRow(1) >= 0 && LanRow(2) >= 0 && LanRow(3) >= 0; }, 15000));
    EXPECT_EQ(-1, LanRow(0)) << "the added device is not offered again";

    // Moved elsewhere: the next search finds it there, under its serial and MAC.
    const std::string moved = devsim::OffsetAddress(sim.device(0).address, 60);
    ASSERT_EQ(devproto::kOk, sim.MoveDevice(0, moved, 0));
    ASSERT_TRUE(WaitUntil([&] { return sim.device(0).address == moved; }, 10000));
    // The targets are taken from the simulator's present addresses, so they are written again
    // after the move and before the next search.
    WriteSearchTargets(sim);
    client->searchDevice(3000);
    // The id stays the same: the search corrects the address in the existing entry instead of
    // making a new one.
    ASSERT_TRUE(WaitUntil([&] { return Tessel_Client_GetDeviceInfo(id, &info) == 1 && moved == info.Adress; }, 20000))
        << info.Adress;
    ASSERT_TRUE(WaitUntil([&] { return LanRow(1) >= 0 && LanRow(2) >= 0 && LanRow(3) >= 0; }, 15000));
    // With -1 the rows found are added together, not a single one. Device 0 is in the library
    // already, so three additions must give exactly four devices.
    client->addSearchedDevices(-1);   // what Auto Build Net does
    int count = 0;
    Tessel_DeviceInfo all[kMaxDevices];
    Tessel_Client_GetDeviceList(1, all, &count);
    EXPECT_EQ(sim.deviceCount(), count);
    int entries = 0;
    // Counted by serial, because a second entry of the moved device would differ in its address
    // but not in its serial.
    for (int i = 0; i < count; ++i)
        entries += serial(0) == all[i].Clound ? 1 : 0;
    EXPECT_EQ(1, entries) << "the moved device came back twice";
    EXPECT_TRUE(WaitUntil([&] { return AddedStatus(serial(0)) == QStringLiteral("Logined"); }, 30000))
        << qPrintable(AddedStatus(serial(0)));
}

// A device that is not found, removed: its window no longer says "Not Find".
TEST_F(DeviceManager, TheWindowOfARemovedDeviceIsCleared)
{
    CDeviceManagerDlg& m = *manager;
    ASSERT_GE(Tessel_Client_AddDeviceByIP(0, sim.device(0).port, "admin", kSharedPassword, DEV_FAC_SDK,
                                          sim.device(0).address.c_str(), 0), 1);
    // An address at which no simulated device runs. The device added with it is the second one, so
    // it takes window 1, counted from 0.
    const std::string nowhere = devsim::OffsetAddress(sim.device(0).address, 120);
    ASSERT_GE(Tessel_Client_AddDeviceByIP(0, 34567, "admin", "x", DEV_FAC_SDK, nowhere.c_str(), 0), 1);
    client->loadDevices();
    // Keeps the last text sent to each window, so later messages replace earlier ones.
    QMap<int, QString> windowTexts;
    QObject::connect(client, &CClient::updateChannelStatus, [&](int wnd, const QString& text) { windowTexts[wnd] = text; });
    ASSERT_TRUE(WaitUntil([&] { return windowTexts.value(1) == QStringLiteral("Not Find"); }, 60000))
        << qPrintable(windowTexts.value(1));
    Select(m.ExistingDevices, 1);
    m.RemoveBtn->click();
    ASSERT_TRUE(WaitUntil([&] { return client->addedDevicesModel()->rowCount() == 1 && AllEnabled(RemovalButtons(m), true); }, 20000));
    // value() also gives an empty string for a window that was never reported. The wait for "Not
    // Find" above excludes that: the text was there and has been cleared.
    EXPECT_EQ(QString(), windowTexts.value(1)) << "the removed device's window";
}

TEST_F(DeviceManager, SelectionIsAskedForAndAddAllWithAnEmptyTableDoesNothing)
{
    CDeviceManagerDlg& m = *manager;
    ClearToast();
    m.AddBtn->click();
    EXPECT_EQ(Toast(), QStringLiteral("Please select one item in the left!"));
    // The hidden Modify IP button is clicked along with the others. Each refusal must leave the
    // four buttons enabled and open no dialog.
    for (QPushButton* b : {m.RemoveBtn, m.StatusBtn, m.ModifyIPBtn}) {
        SCOPED_TRACE(qPrintable(b->objectName()));
        ClearToast();
        b->click();
        EXPECT_EQ(Toast(), QStringLiteral("Please select one item in the right!"));
        EXPECT_TRUE(AllEnabled(RemovalButtons(m), true));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The dialog for the address is created only when it is first needed, and a refused click does
    // not count.
    EXPECT_EQ(m.modifyIPDialog(), nullptr);
    ClearToast();
    m.AddAllBtn->click();
    EXPECT_EQ(Toast(), QString());
    EXPECT_EQ(client->addedDevicesModel()->rowCount(), 0);
}

TEST_F(DeviceManager, AFoundDeviceAddedMeanwhileSaysItExistsAndKeepsItsRow)
{
    CDeviceManagerDlg& m = *manager;
    ASSERT_TRUE(SearchAll());
    QStandardItemModel* lan = client->lanSearchModel();
    // Added by its serial after the search found it.
    ASSERT_GE(Tessel_Client_AddDeviceByID((serial(2) + QStringLiteral("_000000000000")).toLatin1().constData(),
                                          "admin", kOwnPassword, DEV_FAC_SDK, "Known", 0), 1);
    Select(m.UsableDevices, LanRow(2));
    ClearToast();
    m.AddBtn->click();
    EXPECT_EQ(Toast(), QStringLiteral("Device is exist!"));
    EXPECT_GE(LanRow(2), 0);
    EXPECT_EQ(lan->rowCount(), 4);
    EXPECT_EQ(client->addedDevicesModel()->rowCount(), 0);

    // Adding the first row numbers the rows below it again.
    Select(m.UsableDevices, 0);
    m.AddBtn->click();
    // An ASSERT, because the loop below reads an item in each of the three rows. The numbers shown
    // start at 1, so row 0 reads "1" and row 2 reads "3".
    ASSERT_EQ(lan->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(lan->item(r, 0)->text(), QString::number(r + 1));
}

TEST_F(DeviceManager, TheThirtySeventhDeviceIsRefused)
{
    CDeviceManagerDlg& m = *manager;
    // The search runs before the library is filled, so that there are found rows left to try.
    ASSERT_TRUE(SearchAll());
    FillToLimit();
    client->loadDevices();
    QStandardItemModel* lan = client->lanSearchModel();
    QStandardItemModel* added = client->addedDevicesModel();
    ASSERT_EQ(added->rowCount(), 36);

    Select(m.UsableDevices, LanRow(3));
    ClearToast();
    m.AddBtn->click();
    EXPECT_EQ(Toast(), QStringLiteral("Only supports 36 channels!"));
    EXPECT_EQ(lan->rowCount(), 4);
    EXPECT_GE(LanRow(3), 0);
    EXPECT_EQ(added->rowCount(), 36);

    // By serial number too; the dialog stays open with its input.
    bool stayedOpen = false;
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<CAddDeviceDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->CloudID->setText(serial(2));
        dialog->UserName->setText(QStringLiteral("admin"));
        // The refusal above left the same text in the toast; without clearing it, the check after
        // the click would pass on the old one.
        ClearToast();
        dialog->AcceptBtn->click();
        stayedOpen = dialog->isVisible() && dialog->CloudID->text() == serial(2);
        EXPECT_EQ(Toast(), QStringLiteral("Only supports 36 channels!"));
        // The refused input keeps the dialog open, so it has to be cancelled here, or the click on
        // Manual Add would not return. stayedOpen starts as false, so a callback that never ran
        // fails the test too.
        dialog->CancelBtn->click();
    });
    m.AddManualBtn->click();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(added->rowCount(), 36);
}

TEST_F(DeviceManager, RoundRobinTourBlocksAddingAndRemovingButNotTheDialogs)
{
    CDeviceManagerDlg& m = *manager;
    ASSERT_TRUE(SearchAll());
    const int32_t id = Tessel_Client_AddDeviceByIP(0, sim.device(0).port, "admin", kSharedPassword, DEV_FAC_SDK,
                                                   sim.device(0).address.c_str(), 0);
    ASSERT_GE(id, 1);
    client->loadDevices();
    // A row is selected in both tables, so that the message can only come from the tour and not
    // from a missing selection.
    Select(m.UsableDevices, 0);
    Select(m.ExistingDevices, 0);
    // A global flag, which outlasts this test unless it is reset below. Up to that line the body
    // uses EXPECT only: a failed ASSERT would return early and skip the reset.
    g_roundRobinActive = true;
    for (QPushButton* b : RemovalButtons(m)) {
        SCOPED_TRACE(qPrintable(b->objectName()));
        ClearToast();
        b->click();
        EXPECT_EQ(Toast(), QStringLiteral("Currently in the Round-Robin state, you can not add or remove devices!"));
        // The guard answers before a removal begins, so the buttons are not disabled even for a
        // moment that would have to end later.
        EXPECT_TRUE(AllEnabled(RemovalButtons(m), true));
    }
    EXPECT_EQ(client->lanSearchModel()->rowCount(), 4);
    EXPECT_EQ(client->addedDevicesModel()->rowCount(), 1);
    EXPECT_TRUE(client->isRemovalIdle());

    bool addOpened = false;
    WhenModalShown([&](QWidget* modal) {
        addOpened = qobject_cast<CAddDeviceDlg*>(modal) != nullptr;
        static_cast<QDialog*>(modal)->reject();
    });
    m.AddManualBtn->click();
    EXPECT_TRUE(addOpened);
    ChannelInfo(0, [](CChannelStatusDlg*) {}, false);
    g_roundRobinActive = false;
    Tessel_DeviceInfo info{};
    EXPECT_EQ(Tessel_Client_GetDeviceInfo(id, &info), 1);
}

TEST_F(DeviceManager, ChannelInfoEditsOnlyWhatChangedAndOnlyOnOk)
{
    // The device's name is longer than the dialog's field takes.
    const QString longName = QStringLiteral("Warehouse north gate camera number 1");
    const int32_t id = Tessel_Client_AddDeviceByIP(0, sim.device(1).port, "admin", kSharedPassword, DEV_FAC_SDK,
                                                   sim.device(1).address.c_str(), 0);
    ASSERT_GE(id, 1);
    client->loadDevices();
    const QString identifier = client->addedDevicesModel()->item(0, 2)->data(CClient::kValueRole).toString();
    // Each edit the library accepts is reported by this signal, so counting it shows how many
    // edits the dialog caused.
    GuiSignalLog edited(client, &CClient::updateDevices);
    ASSERT_EQ(client->editDevice(identifier, longName, QStringLiteral("admin"), QString::fromLatin1(kSharedPassword)), 1);
    // The edit that sets the long name is reported as well. It is awaited and dropped here, so
    // that the count below covers the dialog alone.
    ASSERT_TRUE(WaitUntil([&] { return edited.count() == 1; }, 5000));
    edited.calls.clear();

    // OK without a change, and Cancel after changes, make no edit.
    ChannelInfo(0, [&](CChannelStatusDlg* dialog) {
        // The name has 36 characters and the field takes 31, so it ends in "camera num". If OK
        // simply wrote the fields back, the name would be cut; a field the user left as it was
        // must not be sent.
        EXPECT_EQ(dialog->deviceName(), longName.left(31));
    });
    ChannelInfo(0, [](CChannelStatusDlg* dialog) {
        dialog->form().m_devName->setText(QStringLiteral("Cancelled"));
        dialog->form().m_userName->setText(QStringLiteral("nobody"));
    }, false);
    // A changed password keeps the name the field could not show whole.
    ChannelInfo(0, [](CChannelStatusDlg* dialog) {
        dialog->form().m_passWord->setText(QStringLiteral("new-pw"));
    });
    // The events of the library come in order: one edit, the last one.
    ASSERT_TRUE(WaitUntil([&] { return edited.count() >= 1; }, 5000));
    EXPECT_EQ(edited.count(), 1);
    Tessel_DeviceInfo info{};
    ASSERT_EQ(Tessel_Client_GetDeviceInfo(id, &info), 1);
    EXPECT_EQ(QString::fromUtf8(info.DevName), longName);
    EXPECT_STREQ(info.UserName, "admin");
    EXPECT_STREQ(info.PassWord, "new-pw");

    // An edit the library refuses (a name another device has) changes no cell.
    ASSERT_GE(Tessel_Client_AddDeviceByIP(0, sim.device(0).port, "admin", kSharedPassword, DEV_FAC_SDK,
                                          sim.device(0).address.c_str(), 0), 1);
    client->loadDevices();
    QStandardItemModel* added = client->addedDevicesModel();
    ASSERT_EQ(added->rowCount(), 2);
    // The first rename succeeds and takes the name; the second asks for the same name for the
    // other device and is refused. Row 0 is then compared with its earlier text, and the library's
    // record with the long name.
    ChannelInfo(1, [](CChannelStatusDlg* dialog) { dialog->form().m_devName->setText(QStringLiteral("Gate")); });
    EXPECT_EQ(added->item(1, 1)->text(), QStringLiteral("Gate"));
    const QString before = added->item(0, 1)->text();
    ChannelInfo(0, [](CChannelStatusDlg* dialog) { dialog->form().m_devName->setText(QStringLiteral("Gate")); });
    EXPECT_EQ(added->item(0, 1)->text(), before);
    ASSERT_EQ(Tessel_Client_GetDeviceInfo(id, &info), 1);
    EXPECT_EQ(QString::fromUtf8(info.DevName), longName);
}

TEST_F(DeviceManager, ANameEditedWhileTheDeviceFirstLogsInShowsInItsRow)
{
    // Added by its address while it refuses logins, the device is listed
    // under its address; its first login, while the dialog is open, tells
    // its serial and so gives its row another identifier.
    sim.RefuseLogins(1, -7);
    const int32_t id = Tessel_Client_AddDeviceByIP(0, sim.device(1).port, "admin", kSharedPassword, DEV_FAC_SDK,
                                                   sim.device(1).address.c_str(), 0);
    ASSERT_GE(id, 1);
    client->loadDevices();
    QStandardItemModel* added = client->addedDevicesModel();
    const QString listedAs = added->item(0, 2)->data(CClient::kValueRole).toString();
    ChannelInfo(0, [&](CChannelStatusDlg* dialog) {
        sim.RefuseLogins(1, 0);
        // Asks for a login at once. The wait that follows handles events inside the open dialog,
        // so the row changes its identifier before OK is pressed. The new name must then still
        // reach this row, although the identifier the dialog was opened with is no longer in the
        // table.
        Tessel_Client_LoginDevice(id);
        ASSERT_TRUE(WaitUntil([&] { return added->item(0, 2)->data(CClient::kValueRole).toString() != listedAs; },
                              10000));
        dialog->form().m_devName->setText(QStringLiteral("Gate"));
    });
    Tessel_DeviceInfo info{};
    ASSERT_EQ(Tessel_Client_GetDeviceInfo(id, &info), 1);
    EXPECT_STREQ(info.DevName, "Gate");
    EXPECT_EQ(added->item(0, 1)->text(), QStringLiteral("Gate"));
}

TEST_F(DeviceManager, ModifyIPOpensOneDialogForTheSelectedDeviceWithItsLanRecord)
{
    CDeviceManagerDlg& m = *manager;
    // The dialog is filled from the device's search record, so the devices have to be found and
    // added from the left table, not directly through the library.
    ASSERT_TRUE(SearchAll());
    for (int i : {0, 1}) {
        Select(m.UsableDevices, LanRow(i));
        m.AddBtn->click();
    }
    QStandardItemModel* added = client->addedDevicesModel();
    ASSERT_EQ(added->rowCount(), 2);

    // The button is hidden; its slot still works.
    Select(m.ExistingDevices, AddedRow(serial(1)));
    m.ModifyIPBtn->click();
    CModifyDeviceIP* dialog = m.modifyIPDialog();
    ASSERT_NE(dialog, nullptr);
    // As a child of the manager it is deleted along with it. It is not modal, so the click returns
    // at once and no callback is needed to reach it.
    EXPECT_EQ(dialog->parent(), &m);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    const Ui_CModifyDeviceIP& ui = dialog->form();
    EXPECT_EQ(ui.lineEditIPAddress->text(), address(1));
    EXPECT_EQ(ui.lineEditTcpPort->text(), QString::number(sim.device(1).port));
    EXPECT_EQ(ui.lineEditMac->text(), QString::fromStdString(sim.device(1).mac));
    // The mask comes from the site on which the test runs, so just its presence is checked.
    EXPECT_FALSE(ui.lineEditNetMask->text().isEmpty());
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(dialog->pos(), QPoint((desktop.width() - dialog->width()) / 2, (desktop.height() - dialog->height()) / 2));

    // Another device after Cancel: the same dialog, refilled at its showing.
    ui.toolButtonCancel->click();
    EXPECT_FALSE(dialog->isVisible());
    Select(m.ExistingDevices, AddedRow(serial(0)));
    m.ModifyIPBtn->click();
    // The manager keeps one such dialog and shows it again. The reference to its form taken above
    // therefore stays valid and must now show the other device's address.
    EXPECT_EQ(m.modifyIPDialog(), dialog);
    EXPECT_EQ(ui.lineEditIPAddress->text(), address(0));
}
