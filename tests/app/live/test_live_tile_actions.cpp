// What the live tile's controls make the main window do, on the running
// library through the bridge: stream changes, record plan toggles with the
// record-disk question, one window with sound at a time, the PTZ, colour and
// stream-setting routes, and the operator's rights.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "CClient.h"
#include "CLiveTileActions.h"
#include "CMessageBox.h"
#include "CMonitorWidget.h"
#include "FancyMessageBox.h"
#include "InstallSettings.h"
#include "TileTestSupport.h"

namespace {

// Clicks on two tiles travel as signals into one CLiveTileActions, which learns about the main
// window only through the hooks the fixture fills in. Results are read back from three places: the
// library, the tiles' buttons, and the lists in which the hooks note what they were asked to show.
// The order in the fixture matters: the home and its settings file come first, then the client and
// the login, then the tiles, the hooks and the connections. Each test starts as the administrator
// with no record disk, and the client is destroyed after it.
constexpr char kAdminPassword[] = "actions-admin";

class LiveTileActionsTest : public ::testing::Test {
protected:
    // One home for the suite: the library's user store keeps the folder it
    // first found for the whole process.
    static void SetUpTestSuite()
    {
        home = new TempHome;
        WriteLoopbackOnlyInstallSettings(home->path());
        QSettings ini(InstallSettings::filePath(), QSettings::IniFormat);
        // Written before the first SetUp() creates the client, because that login uses this same
        // password.
        ini.setValue(QStringLiteral("Security/InitialAdminPassword"), QString::fromLatin1(kAdminPassword));
    }
    static void TearDownTestSuite()
    {
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        FancyMessageBox::instance();
        client = CClient::instance();
        ASSERT_EQ(1, Tessel_Client_UserLogin("admin", kAdminPassword, 0));
        // Read, changed in one field and written back, so the other settings keep their values.
        // The home outlives a test, so a disk set by an earlier one has to be taken out here.
        RecordSettings settings;
        Tessel_Client_GetRecordSettings(&settings);
        settings.Disks.clear();
        ASSERT_EQ(1, Tessel_Client_SetRecordSettings(&settings));

        for (int wnd = 0; wnd < 2; ++wnd) {
            tiles[wnd] = new CMonitorWidget(&grid, wnd, 5, 0);
            // The tiles are stacked: window 0 at y 0 and window 1 at y 200 fill the 400 by 400
            // grid.
            tiles[wnd]->setGeometry(0, wnd * 200, 400, 200);
        }
        grid.resize(400, 400);
        grid.show();

        CLiveTileActions::Hooks hooks;
        // The signals carry only a handle; this turns it back into a window number, with -1 for a
        // handle that belongs to neither tile.
        hooks.windowOf = [this](void* handle) {
            for (CMonitorWidget* t : tiles)
                if (t->wndHandle() == handle)
                    return t->index();
            return -1;
        };
        // The way back from the actions to a button: it emits the tile's own signal, as a grid
        // would. An unknown handle changes nothing.
        hooks.setButtonState = [this](void* handle, Btn_Type_EX button, bool on) {
            for (CMonitorWidget* t : tiles)
                if (t->wndHandle() == handle)
                    emit t->sig_setBtnCheck(button, on);
        };
        // The three flags are read through this at the moment of the question, so a test can flip
        // them long after SetUp().
        hooks.roundRobinActive = [this] { return roundRobin; };
        hooks.ptzPanelVisible = [this] { return ptzVisible; };
        hooks.colorDialogVisible = [this] { return colorVisible; };
        hooks.showPtzPanel = [this](int wnd, int device) { ptzShown.append({wnd, device}); };
        hooks.showColorDialog = [this](int wnd) { colorShown.append(wnd); };
        hooks.showStreamSettings = [this](int wnd) { streamSettingsShown.append(wnd); };
        // The hooks have to be complete by now, since the actions receive them in this call.
        actions = new CLiveTileActions(hooks, &grid);
        // Both tiles feed the same object; that is how a click on one window can switch off the
        // sound of the other.
        for (CMonitorWidget* t : tiles) {
            QObject::connect(t, &CMonitorWidget::sig_ChangeStream, actions, &CLiveTileActions::onChangeStream);
            QObject::connect(t, &CVideoWidget::sig_OnBtnClick, actions, &CLiveTileActions::onSingleWindowAction);
            QObject::connect(t, &CMonitorWidget::sig_PtzSetting, actions, &CLiveTileActions::onClickedPtzSettings);
            QObject::connect(t, &CMonitorWidget::sig_ColorSetting, actions,
                             &CLiveTileActions::onClickedColorSettings);
            QObject::connect(t, &CMonitorWidget::sig_StreamSetting, actions,
                             &CLiveTileActions::onClickedStreamSettings);
        }
    }
    // The next SetUp() then gets a new client. The grid is a fixture member and is destroyed only
    // after this, so the widgets outlive the client.
    void TearDown() override { CClient::destroyInstance(); }

    // Logs in as a new operator (a name of its own for every call) with these rights.
    void LogInWithRights(int rights)
    {
        // Static, because the user store lasts for the whole suite: a counter starting again in
        // each test would repeat "operator1".
        static int serial = 0;
        const QByteArray name = "operator" + QByteArray::number(++serial);
        // A failed ASSERT leaves only this helper, and the calling test would carry on as the
        // administrator.
        ASSERT_GE(Tessel_Client_AddUser(name.constData(), "op-pass", rights), 1);
        ASSERT_EQ(1, Tessel_Client_UserLogin(name.constData(), "op-pass", 0));
    }

    // Three answers: 1 for an enabled plan, 0 for a disabled one, and -1 when the library returns
    // no plan or leaves the field unwritten.
    static int PlanEnabled(int wnd)
    {
        RecordPlanSection plan{};
        plan.Enabled = -1;
        return Tessel_Client_GetRecordPlan(wnd, &plan) == 1 ? plan.Enabled : -1;
    }

    void SetRecordDisk()
    {
        RecordSettings settings;
        Tessel_Client_GetRecordSettings(&settings);
        // The suite's temporary home serves as the record disk.
        settings.Disks = QStringList{home->path()};
        ASSERT_EQ(1, Tessel_Client_SetRecordSettings(&settings));
        ASSERT_TRUE(client->hasRecordDisks());
    }

    static TempHome* home;
    CClient* client = nullptr;
    GridProbe grid;
    CMonitorWidget* tiles[2] = {};
    CLiveTileActions* actions = nullptr;
    bool roundRobin = false, ptzVisible = false, colorVisible = false;
    QVector<QPair<int, int>> ptzShown;
    QVector<int> colorShown, streamSettingsShown;
};

TempHome* LiveTileActionsTest::home = nullptr;

TEST_F(LiveTileActionsTest, StreamSelectorSetsTheWindowsStreamAndClosingDisablesItsPlan)
{
    SetRecordDisk();
    // An enabled plan is the starting point; otherwise the 0 after closing the stream would prove
    // nothing.
    client->setWndRecord(0, true);
    ASSERT_EQ(1, PlanEnabled(0));

    tiles[0]->streamSelector()->setCurrentIndex(2);  // CloseStream
    EXPECT_EQ(2, Tessel_Client_GetWndStreamType(0));
    EXPECT_EQ(0, PlanEnabled(0));

    tiles[0]->streamSelector()->setCurrentIndex(1);
    EXPECT_EQ(1, Tessel_Client_GetWndStreamType(0));

    // While the tour runs the choice stays on the selector only.
    roundRobin = true;
    tiles[0]->streamSelector()->setCurrentIndex(0);
    // Library and selector now differ: the library stays at 1 from the step before, while the tile
    // shows 0.
    EXPECT_EQ(1, Tessel_Client_GetWndStreamType(0));
    EXPECT_EQ(0, tiles[0]->getStreamType());
}

TEST_F(LiveTileActionsTest, RecordTogglesThePlanOrAsksForADisk)
{
    QSignalSpy wanted(actions, &CLiveTileActions::recordDiskWanted);
    QString asked;
    // Set up before the click, because a modal box holds the click until it is answered. Other
    // dialogs are ignored; from the message box it notes title and text, joined by a bar, and
    // presses the first button.
    WhenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<CMessageBox*>(modal);
        if (!box)
            return;
        asked = modal->windowTitle() + QLatin1Char('|') + box->text();
        QTest::mouseClick(box->customButtons().at(0), Qt::LeftButton);
    });
    tiles[1]->recordButton()->click();
    EXPECT_EQ(QStringLiteral("Tip|Select a disk partition please"), asked);
    EXPECT_EQ(1, wanted.count());
    // -1 and not 0: the refused click did not even create a plan for this window.
    EXPECT_EQ(-1, PlanEnabled(1));  // nothing started

    SetRecordDisk();
    tiles[1]->recordButton()->click();
    EXPECT_EQ(1, PlanEnabled(1));
    // The button goes back to what it showed; the library's report checks it later.
    EXPECT_FALSE(tiles[1]->recordButton()->isChecked());

    roundRobin = true;
    // Switched off first, so a click that still toggled the plan during the tour would show up as
    // 1.
    client->setWndRecord(1, false);
    tiles[1]->recordButton()->click();
    EXPECT_EQ(0, PlanEnabled(1));
}

TEST_F(LiveTileActionsTest, OnlyOneWindowHasSound)
{
    tiles[0]->audioButton()->click();
    EXPECT_TRUE(client->isWndSoundOn(0));
    EXPECT_TRUE(tiles[0]->audioButton()->isChecked());

    tiles[1]->audioButton()->click();
    EXPECT_FALSE(client->isWndSoundOn(0));
    // Nobody clicked this button, so its check can only have been taken off through the
    // setButtonState hook.
    EXPECT_FALSE(tiles[0]->audioButton()->isChecked());
    EXPECT_TRUE(client->isWndSoundOn(1));
    EXPECT_TRUE(tiles[1]->audioButton()->isChecked());
    EXPECT_EQ(1, actions->soundWindow());

    tiles[1]->audioButton()->click();
    EXPECT_FALSE(client->isWndSoundOn(1));
    EXPECT_FALSE(tiles[1]->audioButton()->isChecked());

    // A stream change switches a window's sound off.
    tiles[0]->audioButton()->click();
    ASSERT_TRUE(client->isWndSoundOn(0));
    // Window 0 starts on index 0, so index 1 is a real change and reaches the actions.
    tiles[0]->streamSelector()->setCurrentIndex(1);
    EXPECT_FALSE(client->isWndSoundOn(0));
    EXPECT_FALSE(tiles[0]->audioButton()->isChecked());
}

TEST_F(LiveTileActionsTest, PtzColourAndStreamSettingFollowTheirRows)
{
    // No device at window 0: the PTZ button does nothing.
    tiles[0]->ptzButton()->click();
    EXPECT_TRUE(ptzShown.isEmpty());

    // A device that never logs in (nothing listens there): not online.
    ASSERT_GE(Tessel_Client_AddDeviceByIP(0, 9, "admin", "", 0, "127.0.0.1", 0), 1);
    tiles[0]->ptzButton()->click();
    EXPECT_TRUE(ptzShown.isEmpty());
    // The refusal appears as text in the shared message box, and the list above shows that no
    // panel was opened.
    EXPECT_EQ(QStringLiteral("The device is not online!"), FancyMessageBox::instance()->text());

    tiles[1]->colorButton()->click();
    EXPECT_EQ(QVector<int>{1}, colorShown);
    ptzVisible = true;
    tiles[0]->colorButton()->click();
    // With the PTZ panel open the colour dialog stays shut: the list is still {1}, not {1, 0}.
    EXPECT_EQ(QVector<int>{1}, colorShown);

    tiles[1]->streamSettingButton()->click();
    // The PTZ flag is still set here, and it does not hold back the stream settings.
    EXPECT_EQ(QVector<int>{1}, streamSettingsShown);
}

TEST_F(LiveTileActionsTest, ActionsWithoutTheirRightAreRefused)
{
    // Rights form a bit mask, one bit per right number, so this operator has the monitor right
    // alone.
    LogInWithRights(1 << CLiveTileActions::kRightMonitor);
    QSignalSpy refused(actions, &CLiveTileActions::rightRefused);
    tiles[0]->audioButton()->click();
    tiles[0]->recordButton()->click();
    tiles[0]->ptzButton()->click();
    tiles[0]->colorButton()->click();
    tiles[0]->streamSettingButton()->click();
    QList<int> rights;
    // A spy is a list of argument lists; the first argument of each refusal is the number of the
    // missing right.
    for (const QList<QVariant>& args : refused)
        rights << args.at(0).toInt();
    // In click order: audio 12, record 11, PTZ 2, colour 10, stream setting 9.
    EXPECT_EQ((QList<int>{12, 11, 2, 10, 9}), rights);
    EXPECT_FALSE(client->isWndSoundOn(0));
    // A click toggles a checkable button by itself, so the refusal has to put the check back.
    EXPECT_FALSE(tiles[0]->audioButton()->isChecked());
    EXPECT_TRUE(colorShown.isEmpty());
    EXPECT_TRUE(streamSettingsShown.isEmpty());
    // The stream change is allowed.
    tiles[0]->streamSelector()->setCurrentIndex(2);
    EXPECT_EQ(2, Tessel_Client_GetWndStreamType(0));
}

TEST_F(LiveTileActionsTest, StreamChangeNeedsTheMonitorRight)
{
    // Taken as a baseline, because this test never sets the library's stream type itself.
    const int before = Tessel_Client_GetWndStreamType(1);
    LogInWithRights(1 << CLiveTileActions::kRightAudio);
    QSignalSpy refused(actions, &CLiveTileActions::rightRefused);
    tiles[1]->streamSelector()->setCurrentIndex(2);
    ASSERT_EQ(1, refused.count());
    // Right 0 is the monitor right, the one this operator lacks.
    EXPECT_EQ(0, refused.at(0).at(0).toInt());
    EXPECT_EQ(before, Tessel_Client_GetWndStreamType(1));
    EXPECT_EQ(2, tiles[1]->getStreamType());  // the selector keeps the operator's choice
}

}  // namespace
