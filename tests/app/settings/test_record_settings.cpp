// The record plan and storage page on the real library with simulated
// devices: the disks it offers from the volume list, the limits of its
// fields, the plans and storage settings Apply stores, the time-span checks,
// copying a plan to the other windows, restoring the defaults and the right.

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "CMessageBox.h"
#include "CRecordSettings.h"
#include "OperatorSettings.h"
#include "SettingsPageSite.h"
#include "WidgetTestSupport.h"

namespace {

// Drives the record page through its own form widgets and checks the result in two places: the
// widgets and the page's plans() for edits not yet applied, and the client library's getters for
// what was really stored. The fixture swaps in a made-up volume list before a page is shown, and
// tests add devices before they build the page. Checks of a message follow one order: clear the
// toast, act, then compare the toast.
RecordPlanSection StoredPlan(int wnd)
{
    // Each field starts at -1, which no expected plan here contains, so a getter that leaves the
    // struct untouched fails the comparison instead of passing as an empty plan.
    RecordPlanSection plan{-1, -1, -1, -1, -1};
    Tessel_Client_GetRecordPlan(wnd, &plan);
    return plan;
}

// Turning a plan into text lets one comparison cover all five fields and makes a failure readable,
// for example "{2, 1, 1, 28805, 63015}".
std::string Text(const RecordPlanSection& p)
{
    return "{" + std::to_string(p.WndNo) + ", " + std::to_string(p.Enabled) + ", " + std::to_string(p.DayMask) + ", " +
           std::to_string(p.StartTime) + ", " + std::to_string(p.EndTime) + "}";
}

// The expected plan is passed as a braced list inside its own parentheses, as in ({0, 1, 1, 0,
// 86399}); without them the preprocessor would take each comma as a new macro argument.
#define EXPECT_PLAN(expected, actual) EXPECT_EQ(Text(RecordPlanSection expected), Text(actual))

class RecordPage : public SettingsPageSite {
protected:
    void SetUp() override
    {
        SettingsPageSite::SetUp();
        // One spare volume beside the system volume.
        spare = volumes.filePath(QStringLiteral("spare")) + '/';
        // The folder has to exist, because the page leaves out a volume it cannot write to. The
        // root ends in a slash since folder names are appended to it directly.
        QDir().mkpath(spare);
        // The lister runs when the page asks for the volumes, so a test may install another one
        // later and show the page again to see the change. The flag true marks the system volume.
        platform::SetVolumeLister([this] {
            return QList<platform::MountedVolume>{{volumes.filePath(QStringLiteral("sys")) + '/', true},
                                                  {spare, false}};
        });
    }
    QTemporaryDir volumes;
    QString spare;
};

TEST_F(RecordPage, OffersTheWritableVolumesButTheSystemOneNineToARow)
{
    QStringList roots;
    // The system volume's folder is created too, so its flag is the reason it is missing from the
    // page, not a failed write.
    QList<platform::MountedVolume> list{{volumes.filePath(QStringLiteral("sys")) + '/', true}};
    QDir().mkpath(list.first().root);
    for (int i = 0; i < 10; ++i) {
        roots << volumes.filePath(QStringLiteral("disk%1").arg(i)) + '/';
        QDir().mkpath(roots.last());
        list.append({roots.last(), false});
    }
    // Not writable (its folder is not there) and already holding a probe folder.
    list.append({volumes.filePath(QStringLiteral("gone")) + '/', false});
    const QString probed = volumes.filePath(QStringLiteral("probed")) + '/';
    QDir().mkpath(probed + QStringLiteral("halvextest"));
    list.append({probed, false});
    platform::SetVolumeLister([list] { return list; });

    CRecordSettings page;
    page.show();
    // This compares the order as well as the content: disk0 to disk9 have one-digit numbers, so
    // sorting by name and appending give the same sequence.
    ASSERT_EQ(roots, page.diskBoxes().keys());
    QGridLayout* grid = page.form().diskGrid;
    for (int i = 0; i < 10; ++i) {
        QCheckBox* box = page.diskBoxes().value(roots[i]);
        EXPECT_EQ(roots[i], box->text());
        // The -1 values stay in place if the box is not in the grid, because getItemPosition then
        // writes nothing, and the row check fails.
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rows, &columns);
        // Nine boxes fill a row, so index 8 lands at row 0, column 8 and index 9 wraps to row 1,
        // column 0. Ten volumes are the fewest that show the wrap.
        EXPECT_EQ(i / 9, row) << i;
        EXPECT_EQ(i % 9, column) << i;
    }
    EXPECT_TRUE(QDir(probed + QStringLiteral("halvextest")).exists()) << "an existing folder is left alone";
    for (const QString& root : roots)
        EXPECT_FALSE(QDir(root + QStringLiteral("halvextest")).exists()) << "the probe is removed again";

    // Shown again: the boxes of the last show are gone, the ticks follow the settings.
    RecordSettings settings;
    // The stored settings are read first so that writing them back changes the disk list alone.
    Tessel_Client_GetRecordSettings(&settings);
    settings.Disks = QStringList{roots[3]};
    Tessel_Client_SetRecordSettings(&settings);
    page.hide();
    page.show();
    // Counting the children of the group box finds boxes left over from the earlier show, which
    // diskBoxes() alone would not reveal; leftovers would give 20 here.
    EXPECT_EQ(10, page.form().gridGroupBox->findChildren<QCheckBox*>().size());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i == 3, page.diskBoxes().value(roots[i])->isChecked()) << i;

    // Only the system volume: the application directory's volume is offered.
    platform::SetVolumeLister([this] {
        return QList<platform::MountedVolume>{{volumes.filePath(QStringLiteral("sys")) + '/', true}};
    });
    page.hide();
    page.show();
    EXPECT_EQ(QStringList{QDir::cleanPath(home.path()) + '/'}, page.diskBoxes().keys());
}

TEST_F(RecordPage, FieldLimitsComeFromTheOperatorFile)
{
    {
        CRecordSettings page;
        EXPECT_EQ(5, page.form().m_sbPackageTime->minimum());
        EXPECT_EQ(120, page.form().m_sbPackageTime->maximum());
        EXPECT_EQ(5, page.form().m_sbPackageTime->singleStep());
        EXPECT_EQ(QStringLiteral("5-120(minute)"), page.form().labelPacketTime->text());
        EXPECT_EQ(5000, page.form().m_sbLeaveSpace->minimum());
        EXPECT_EQ(5000000, page.form().m_sbLeaveSpace->maximum());
        EXPECT_EQ(QStringLiteral("5000-5000000(MB)"), page.form().labelReseveSpace->text());
    }
    // The limits are written before the second page is built, and its labels are checked before it
    // is shown: the constructor reads them, so an existing page is no use for this check.
    ASSERT_TRUE(OperatorConfig::MinLeaveSpace.write(1000));
    ASSERT_TRUE(OperatorConfig::MaxLeaveSpace.write(9000));
    ASSERT_TRUE(OperatorConfig::MinPackageTime.write(15));
    ASSERT_TRUE(OperatorConfig::MaxPackageTime.write(30));
    CRecordSettings page;
    EXPECT_EQ(QStringLiteral("1000-9000(MB)"), page.form().labelReseveSpace->text());
    EXPECT_EQ(QStringLiteral("15-30(minute)"), page.form().labelPacketTime->text());
    // A stored value outside the range is kept within it.
    RecordSettings settings;
    Tessel_Client_GetRecordSettings(&settings);
    settings.LeaveSpace = 50000;
    settings.PackageTime = 10;
    Tessel_Client_SetRecordSettings(&settings);
    page.show();
    // The new range is 1000-9000 MB and 15-30 minutes, so the stored 50000 drops to 9000 and the
    // stored 10 rises to 15.
    EXPECT_EQ(9000, page.form().m_sbLeaveSpace->value());
    EXPECT_EQ(15, page.form().m_sbPackageTime->value());
}

TEST_F(RecordPage, ApplyStoresEveryPlanAndTheStorageSettings)
{
    AddDevices(4);
    CRecordSettings page;
    page.show();
    const Ui_CRecordSettings& ui = page.form();
    ASSERT_EQ(4, ui.listWidget->count());
    EXPECT_EQ(QStringLiteral("Channel3"), ui.listWidget->item(2)->text());
    // A channel never stored: clear, the whole day.
    EXPECT_FALSE(ui.m_ckbEnable->isChecked());
    EXPECT_EQ(QTime(0, 0, 0), ui.m_teStart->time());
    EXPECT_EQ(QTime(23, 59, 59), ui.m_teEnd->time());
    EXPECT_TRUE(ui.left->isEnabled());

    ui.listWidget->setCurrentRow(2);
    ui.m_ckbEnable->click();
    ui.m_teEnd->setTime(QTime(17, 30, 15));
    ui.m_teStart->setTime(QTime(8, 0, 5));
    ui.m_sbLeaveSpace->setValue(6000);
    ui.m_sbPackageTime->setValue(20);
    ui.m_rbStopRec->setChecked(true);
    page.diskBoxes().value(spare)->setChecked(true);
    ClearToast();
    ui.m_btnApply->click();
    EXPECT_EQ(QStringLiteral("Save Sucess!"), Toast());

    // Times are stored as seconds since midnight: 8:00:05 becomes 28805 and 17:30:15 becomes
    // 63015.
    EXPECT_PLAN(({2, 1, 1, 8 * 3600 + 5, 17 * 3600 + 30 * 60 + 15}), StoredPlan(2));
    // Apply writes a plan for the untouched channels too, with the values the page shows for a
    // channel never stored; 86399 is 23:59:59.
    for (int wnd : {0, 1, 3})
        EXPECT_PLAN(({wnd, 0, 1, 0, 86399}), StoredPlan(wnd));
    EXPECT_EQ(-1, Tessel_Client_GetRecordPlan(4, nullptr)) << "no plan beyond the devices";
    RecordSettings stored;
    Tessel_Client_GetRecordSettings(&stored);
    EXPECT_EQ(6000, stored.LeaveSpace);
    EXPECT_EQ(20, stored.PackageTime);
    EXPECT_FALSE(stored.IsCover);
    EXPECT_EQ(QStringList{spare}, stored.Disks);

    // Shown again, the stored plan comes back.
    page.hide();
    page.show();
    ui.listWidget->setCurrentRow(2);
    EXPECT_TRUE(ui.m_ckbEnable->isChecked());
    EXPECT_EQ(QTime(8, 0, 5), ui.m_teStart->time());
    EXPECT_TRUE(page.diskBoxes().value(spare)->isChecked());
    EXPECT_TRUE(ui.m_rbStopRec->isChecked());
}

TEST_F(RecordPage, ANumberOutsideItsRangeIsRefusedWithTheRangeAndNothingIsSaved)
{
    AddDevices(1);
    CRecordSettings page;
    page.show();
    const Ui_CRecordSettings& ui = page.form();
    // A valid Apply comes first, with values that differ from the defaults of 5000 and 10, so a
    // refused save can be told from a reset to the defaults.
    ui.m_sbLeaveSpace->setValue(7000);
    ui.m_sbPackageTime->setValue(20);
    ui.m_btnApply->click();
    const struct {
        QSpinBox* box;
        const char* typed;
        const char* toast;
    } cases[] = {
        {ui.m_sbLeaveSpace, "100", "Disk Reserve Space must be 5000-5000000(MB)!"},
        {ui.m_sbLeaveSpace, "", "Disk Reserve Space must be 5000-5000000(MB)!"},
        {ui.m_sbPackageTime, "3", "File Packet Time must be 5-120(minute)!"},
    };
    // Both numbers are made valid again in each round, so the one typed afterwards is the sole
    // reason for the refusal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.m_sbLeaveSpace->setValue(7000);
        ui.m_sbPackageTime->setValue(20);
        ui.listWidget->setCurrentRow(0);
        if (!ui.m_ckbEnable->isChecked())
            ui.m_ckbEnable->click();   // a plan change that must not be stored either
        c.box->setFocus();
        c.box->selectAll();
        // The text is typed because setValue would pull the number into the range and the page
        // would never see a bad one. Delete removes the selected text first, which leaves the
        // field empty in the case that types nothing.
        QTest::keyClick(c.box, Qt::Key_Delete);
        QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
        ClearToast();
        ui.m_btnApply->click();
        EXPECT_EQ(QString::fromLatin1(c.toast), Toast());
        RecordSettings stored;
        Tessel_Client_GetRecordSettings(&stored);
        EXPECT_EQ(7000, stored.LeaveSpace);
        EXPECT_EQ(20, stored.PackageTime);
        EXPECT_EQ(0, StoredPlan(0).Enabled);
        // Switches the pending plan off again, so each round starts from the same state and makes
        // a fresh change.
        ui.m_ckbEnable->click();
    }
}

TEST_F(RecordPage, WithoutDevicesChannelZeroIsStillEditable)
{
    CRecordSettings page;
    page.show();
    EXPECT_EQ(0, page.form().listWidget->count());
    EXPECT_TRUE(page.form().left->isEnabled());
    page.form().m_ckbEnable->click();
    page.form().m_btnApply->click();
    // With an empty list there is no current row, yet the edit must land in the plan of window 0.
    EXPECT_PLAN(({0, 1, 1, 0, 86399}), StoredPlan(0));
}

TEST_F(RecordPage, ATimeSpanOutOfOrderIsRefused)
{
    AddDevices(1);
    CRecordSettings page;
    page.show();
    const Ui_CRecordSettings& ui = page.form();
    ui.m_teStart->setTime(QTime(8, 0, 0));
    ui.m_teEnd->setTime(QTime(9, 0, 0));

    ClearToast();
    ui.m_teStart->setTime(QTime(10, 0, 0));
    EXPECT_EQ(QStringLiteral("The BeginTime must be before the EndTime!"), Toast());
    // A refused time is put back in the field and never reaches the pending plan, so the two stay
    // in step: 10:00 is rejected against an end of 9:00 and both keep 8:00.
    EXPECT_EQ(QTime(8, 0, 0), ui.m_teStart->time());
    EXPECT_EQ(8 * 3600, page.plans().value(0).StartTime);

    ClearToast();
    ui.m_teEnd->setTime(QTime(7, 0, 0));
    EXPECT_EQ(QStringLiteral("The EndTime must be after the BeginTime!"), Toast());
    EXPECT_EQ(QTime(9, 0, 0), ui.m_teEnd->time());
    EXPECT_EQ(9 * 3600, page.plans().value(0).EndTime);

    ClearToast();
    ui.m_teStart->setTime(QTime(9, 0, 0));   // equal is accepted
    // The toast still reads as it did after ClearToast, which means that no message came up.
    EXPECT_EQ(QStringLiteral("-"), Toast());
    EXPECT_EQ(9 * 3600, page.plans().value(0).StartTime);
}

TEST_F(RecordPage, CopyToOthersLeavesOutTheWindowCopiedFrom)
{
    AddDevices(4);
    CRecordSettings page;
    page.show();
    const Ui_CRecordSettings& ui = page.form();

    ClearToast();
    ui.m_btnPaste->click();
    EXPECT_EQ(QStringLiteral("Please select a plan to copy first!"), Toast());
    ClearToast();
    ui.m_btnCopyALL->click();
    EXPECT_EQ(QStringLiteral("Please select a plan to copy first!"), Toast());

    ui.listWidget->setCurrentRow(1);
    ui.m_ckbEnable->click();
    ui.m_teStart->setTime(QTime(1, 2, 3));
    ui.m_btnCopy->click();
    ui.listWidget->setCurrentRow(3);
    // Window 3 is current but window 1 was copied from. The window left out is the source, not the
    // current one, so window 3 must receive the plan.
    ui.m_btnCopyALL->click();
    EXPECT_TRUE(ui.m_ckbEnable->isChecked()) << "the current channel is shown again";
    // Window 1 keeps its own edit; a later edit of it is not overwritten.
    ui.listWidget->setCurrentRow(1);
    // The copy was taken before this edit and does not follow it: the other windows still get the
    // end 86399, while window 1 keeps 72000.
    ui.m_teEnd->setTime(QTime(20, 0, 0));
    ui.m_btnCopyALL->click();
    ui.m_btnApply->click();
    for (int wnd : {0, 2, 3})
        EXPECT_PLAN(({wnd, 1, 1, 3723, 86399}), StoredPlan(wnd));
    EXPECT_PLAN(({1, 1, 1, 3723, 20 * 3600}), StoredPlan(1));

    // Copied from window 0 now: 0 is the one left out.
    ui.listWidget->setCurrentRow(0);
    // Window 0 was switched on by the earlier copy to the others, so this click turns it off and
    // the copy holds a disabled plan.
    ui.m_ckbEnable->click();   // off
    ui.m_btnCopy->click();
    ui.m_ckbEnable->click();   // on again, not copied
    ui.m_btnCopyALL->click();
    ui.m_btnApply->click();
    EXPECT_PLAN(({0, 1, 1, 3723, 86399}), StoredPlan(0));
    for (int wnd : {1, 2, 3})
        EXPECT_PLAN(({wnd, 0, 1, 3723, 86399}), StoredPlan(wnd));

    // Paste takes everything but the window number.
    ui.listWidget->setCurrentRow(2);
    ui.m_btnPaste->click();
    EXPECT_FALSE(ui.m_ckbEnable->isChecked());
    // The copy came from window 0; had the paste carried the number over, Apply would store window
    // 2's plan under the wrong window.
    EXPECT_EQ(2, page.plans().value(2).WndNo);
}

TEST_F(RecordPage, RestoreDefaultAsksThenStoresPlansThatEveryDayAllows)
{
    AddDevices(2);
    // The plan and the settings below all differ from the defaults, the day mask of 255 included,
    // so both a refusal and a restore leave a visible trace.
    RecordPlanSection plan{1, 1, 255, 3600, 7200};
    Tessel_Client_SetRecordPlan(&plan);
    RecordSettings settings;
    settings.LeaveSpace = 7000;
    settings.PackageTime = 30;
    settings.IsCover = false;
    settings.Disks = QStringList{spare};
    Tessel_Client_SetRecordSettings(&settings);

    CRecordSettings page;
    page.show();
    QString asked;
    // Answer 1 declines: the plan and the reserve space must stay as stored. Answer 0 further down
    // accepts.
    AnswerQuestion(1, &asked);
    page.form().m_btnDefault->click();
    EXPECT_EQ(QStringLiteral("Prompt|Do you want to delete the record plan?"), asked);
    EXPECT_PLAN(({1, 1, 255, 3600, 7200}), StoredPlan(1));
    RecordSettings after;
    Tessel_Client_GetRecordSettings(&after);
    EXPECT_EQ(7000, after.LeaveSpace);

    AnswerQuestion(0);
    page.form().m_btnDefault->click();
    for (int wnd : {0, 1})
        EXPECT_PLAN(({wnd, 0, 1, 0, 86399}), StoredPlan(wnd));
    Tessel_Client_GetRecordSettings(&after);
    EXPECT_EQ(5000, after.LeaveSpace);
    EXPECT_EQ(10, after.PackageTime);
    EXPECT_TRUE(after.IsCover);
    EXPECT_TRUE(after.Disks.isEmpty());
    // The page shows what it stored.
    EXPECT_EQ(10, page.form().m_sbPackageTime->value());
    EXPECT_TRUE(page.form().m_rbRecover->isChecked());
    EXPECT_FALSE(page.diskBoxes().value(spare)->isChecked());

    // A window enabled afterwards from its tile records on every day.
    CClient::instance()->setWndRecord(1, true);
    // Compared with the restored plan only the enabled field has changed, so the day mask must
    // already be right after the restore; switching the window on does not repair it.
    EXPECT_PLAN(({1, 1, 1, 0, 86399}), StoredPlan(1));
}

TEST_F(RecordPage, FormKeepsItsNamesAndHidesWhatItNeverUses)
{
    CRecordSettings page;
    page.show();
    EXPECT_EQ(QStringLiteral("CRecordSettings"), page.objectName());
    // Widgets are looked up by name at run time, so renaming one in the form still compiles and
    // breaks only here. The page has to be shown first, since a child of a hidden page is never
    // visible and this check would prove nothing.
    for (const char* name : {"m_ckbAll", "m_ckbMon", "m_ckbSun", "labelRecordPath", "lineEditRecordPaths",
                             "pushButtonBrowse", "pushButtonGoto"})
        EXPECT_FALSE(page.findChild<QWidget*>(QLatin1String(name))->isVisible()) << name;
    for (const char* name : {"m_ckbEnable", "m_teStart", "m_teEnd", "m_btnCopy", "m_btnPaste", "m_btnCopyALL",
                             "m_btnDefault", "m_btnApply", "m_rbRecover", "m_rbStopRec", "gridGroupBox"})
        EXPECT_TRUE(page.findChild<QWidget*>(QLatin1String(name))->isVisible()) << name;
    // Every button shows its whole text.
    for (QToolButton* button : page.findChildren<QToolButton*>())
        EXPECT_GE(button->width(), button->sizeHint().width()) << qPrintable(button->text());
}

}  // namespace
