// The system-information dialog on the real library with simulated devices:
// the device log paged 128/128/44 with the page buttons the library reports,
// a saved record that appears in the next search, the version page filled
// from the device, and a search on a device that is not logged in.

#include <QDateTimeEdit>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>

#include "system/CLogInfoDevice.h"
#include "system/CSystemInfoConfig.h"
#include "system/CSystemVersion.h"
#include "FancyMessageBox.h"
#include "RemoteSiteTest.h"
#include "TestPages.h"

namespace {

class SystemInfoSite : public RemoteSiteTest {
protected:
    // Opens the system function of the window as the operator does.
    CSystemInfoConfig* OpenSystemInfo()
    {
        window->onFunctionSelected(CDeviceConfigWidget::kSystemFunction);
        auto* dialog = qobject_cast<CSystemInfoConfig*>(window->functionDialog(CDeviceConfigWidget::kSystemFunction));
        EXPECT_NE(nullptr, dialog);
        return dialog;
    }
    QToolButton* Button(CLogInfoDevice* page, const char* name)
    {
        return page->findChild<QToolButton*>(QLatin1String(name));
    }
    void SetRange(CLogInfoDevice* page, const QDateTime& begin, const QDateTime& end)
    {
        page->findChild<QDateTimeEdit*>(QStringLiteral("endTimeEdit"))->setDateTime(end);
        page->findChild<QDateTimeEdit*>(QStringLiteral("beginTimeEdit"))->setDateTime(begin);
    }
    // Waits for a page of `rows` entries with the page buttons in the given states.
    bool WaitForPage(CLogInfoDevice* page, int rows, bool previous, bool next)
    {
        return WaitUntil(
            [&] {
                return page->logModel()->rowCount() == rows && Button(page, "searchButton")->isEnabled() &&
                       Button(page, "previousButton")->isEnabled() == previous &&
                       Button(page, "nextButton")->isEnabled() == next;
            },
            15000);
    }
    QString Cell(CLogInfoDevice* page, int row, int column)
    {
        return page->logModel()->item(row, column)->text();
    }

    // Before any login of this test: the device's history ends 10 minutes before the site started.
    const QDateTime historyEnd = QDateTime::currentDateTime().addSecs(-1);
};

TEST_F(SystemInfoSite, ThreeHundredEntriesPageAs128And128And44)
{
    BindTo(0);
    host->show();
    CSystemInfoConfig* dialog = OpenSystemInfo();
    ASSERT_NE(nullptr, dialog);
    CLogInfoDevice* log = dialog->logPage();
    ASSERT_NE(nullptr, log);
    SetRange(log, historyEnd.addDays(-4), historyEnd);
    Button(log, "searchButton")->click();
    ASSERT_TRUE(WaitForPage(log, 128, false, true)) << log->logModel()->rowCount();
    EXPECT_EQ(QStringLiteral("1"), Cell(log, 0, 0));
    EXPECT_EQ(QStringLiteral("128"), Cell(log, 127, 0));
    // The oldest entries first: a reboot, then a login of "admin".
    EXPECT_EQ(QStringLiteral("SystemManager"), Cell(log, 0, 3));
    EXPECT_EQ(QStringLiteral("Reboot"), Cell(log, 0, 4));
    EXPECT_EQ(QStringLiteral("admin"), Cell(log, 1, 2));
    EXPECT_EQ(QStringLiteral("[Login]admin"), Cell(log, 1, 4));
    EXPECT_FALSE(Cell(log, 0, 1).isEmpty());

    Button(log, "nextButton")->click();
    ASSERT_TRUE(WaitForPage(log, 128, true, true)) << log->logModel()->rowCount();
    EXPECT_EQ(QStringLiteral("1"), Cell(log, 0, 0));
    Button(log, "nextButton")->click();
    ASSERT_TRUE(WaitForPage(log, 44, true, false)) << log->logModel()->rowCount();
    EXPECT_EQ(QStringLiteral("44"), Cell(log, 43, 0));
    Button(log, "previousButton")->click();
    ASSERT_TRUE(WaitForPage(log, 128, true, true));
    Button(log, "previousButton")->click();
    ASSERT_TRUE(WaitForPage(log, 128, false, true));

    // Every kind of entry the device keeps has its texts.
    for (int type = 1; type <= 7; ++type) {
        SCOPED_TRACE(type);
        log->findChild<QComboBox*>(QStringLiteral("typeCombo"))->setCurrentIndex(type);
        Button(log, "searchButton")->click();
        ASSERT_TRUE(WaitUntil([&] { return log->logModel()->rowCount() > 0 && Button(log, "searchButton")->isEnabled(); },
                              15000));
        for (int row = 0; row < log->logModel()->rowCount(); ++row) {
            EXPECT_FALSE(Cell(log, row, 3).isEmpty()) << row;
            EXPECT_FALSE(Cell(log, row, 4).isEmpty()) << row;
        }
    }
    // Opening the system function again empties the table, on the log tab.
    window->onFunctionSelected(CDeviceConfigWidget::kSystemFunction);
    EXPECT_EQ(0, log->logModel()->rowCount());
    EXPECT_EQ(0, dialog->tabWidget()->currentIndex());
}

TEST_F(SystemInfoSite, ASavedRecordAppearsInTheNextSearch)
{
    BindTo(1);
    host->show();
    auto* general = new TestGeneralPage(host.get());
    general->show();
    ASSERT_TRUE(WaitUntil([&] { return general->isRecordLoaded(); }, 10000));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    general->onSaveConfig();
    ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("System Save Config Success"); }, 10000))
        << Toast().toStdString();
    general->hide();

    CLogInfoDevice* log = OpenSystemInfo()->logPage();
    SetRange(log, before, before.addSecs(3600));
    log->findChild<QComboBox*>(QStringLiteral("typeCombo"))->setCurrentIndex(2);  // ConfigOperation
    Button(log, "searchButton")->click();
    ASSERT_TRUE(WaitForPage(log, 1, false, false)) << log->logModel()->rowCount();
    EXPECT_EQ(QStringLiteral("ConfigOperation"), Cell(log, 0, 3));
    EXPECT_EQ(QStringLiteral("[Save Config]General"), Cell(log, 0, 4));
    const QDateTime at = QDateTime::fromString(Cell(log, 0, 1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_GE(at, before);
}

TEST_F(SystemInfoSite, TheVersionPageShowsWhatTheDeviceReports)
{
    BindTo(0);
    host->show();
    CSystemInfoConfig* dialog = OpenSystemInfo();
    dialog->tabWidget()->setCurrentIndex(1);
    CSystemVersion* version = dialog->versionPage();
    ASSERT_TRUE(WaitUntil([&] { return version->isRecordLoaded(); }, 10000));
    auto text = [&](const char* name) { return version->findChild<QLabel*>(QLatin1String(name))->text(); };
    const devsim::DeviceSpec d = sim.device(0);
    EXPECT_EQ(QString::fromStdString(d.version), text("labelVersionInfo"));
    EXPECT_EQ(QStringLiteral("2026-01-05 10:00:00"), text("labelBuilTimeInfo"));
    EXPECT_EQ(QString::fromStdString(d.serial), text("labelCloudID"));
    EXPECT_EQ(QString::number(d.channels + d.digitalChannels), text("labelRecordChansInfo"));
    EXPECT_EQ(QString::number(d.alarmIn), text("labelAlarmInChannels"));
    EXPECT_EQ(QString::number(d.alarmOut), text("labelAlarmOutChannels"));
    EXPECT_EQ(QStringLiteral("NatServer/Connected"), text("labelNatStatus"));
    EXPECT_EQ(1, ReadsOfType(1));

    // OK on the version tab writes nothing and closes the dialog.
    dialog->okButton()->click();
    EXPECT_TRUE(saves.empty());
    EXPECT_EQ(0, dialog->tabWidget()->count());
    // Every showing of the tab reads the device again.
    OpenSystemInfo()->tabWidget()->setCurrentIndex(1);
    EXPECT_EQ(2, ReadsOfType(1));
}

TEST_F(SystemInfoSite, ASearchOnADeviceNotLoggedInSaysSoAndSearchStaysUsable)
{
    const int32_t id = AddByAddress(2, "wrong");
    ASSERT_TRUE(WaitForLogin(id, LOGIN_STATE_WRONG_PASSWORD)) << LoginState(id);
    window->onBindDeviceChannel(0, id, 0);
    host->show();
    CLogInfoDevice* log = OpenSystemInfo()->logPage();
    Button(log, "searchButton")->click();
    EXPECT_EQ(QStringLiteral("Offline"), Toast());
    EXPECT_TRUE(Button(log, "searchButton")->isEnabled());
}

}  // namespace
