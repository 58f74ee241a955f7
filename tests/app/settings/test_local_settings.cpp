// The local settings dialog on the real library: its tabs per user type,
// the system page's form, what OK writes (ini keys, the check thread's
// schedule, the autostart entries, the library's values), the language
// change that offers the restart (775), Browse and Cancel, and the stream
// tab's first load.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include "AboutSystem.h"
#include "Autostart.h"
#include "CAccountSettings.h"
#include "CAlarmPromptConfig.h"
#include "CAlarmSettings.h"
#include "CCheckThread.h"
#include "CLocalSettingsDlg.h"
#include "CRecordSettings.h"
#include "CStreamSettings.h"
#include "OperatorSettings.h"
#include "PrivateAutostartFolders.h"
#include "SettingsPageSite.h"

namespace {

class LocalSettings : public SettingsPageSite {
protected:
    void TearDown() override
    {
        // The chooser is static and the schedule below is global, and both outlive the dialogs.
        // They are reset so that one test's lambda or times do not reach the next.
        CLocalSettingsDlg::SetFolderChooser({});
        SettingsPageSite::TearDown();
        g_checkSchedule.load(QString());
    }
    void SetOperator(const QString& key, const QVariant& value)
    {
        // The temporary settings object is destroyed at the end of the statement, which writes the
        // value out before a dialog reads it.
        QSettings(operatorConfigPath(), QSettings::IniFormat).setValue(key, value);
    }
    QVariant Operator(const char* key) const
    {
        return QSettings(operatorConfigPath(), QSettings::IniFormat).value(QLatin1String(key));
    }
    QVariant App(const char* key) const
    {
        // The application's settings are a separate file from the operator's: the language and
        // "Login/AutoLogin" are here, while the "Local/" keys are read with Operator().
        return QSettings(appConfigPath(), QSettings::IniFormat).value(QLatin1String(key));
    }
    static QStringList TabTitles(const CLocalSettingsDlg& dialog)
    {
        QStringList titles;
        for (int i = 0; i < dialog.tabWidget->count(); ++i)
            titles << dialog.tabWidget->tabText(i);
        return titles;
    }
    static QString Entry(platform::AutostartScope scope)
    {
        QFile file(platform::AutostartEntryPath(scope));
        // A missing file and an empty one both give an empty string, so the tests that expect an
        // entry to be removed ask QFile::exists instead.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Redirects the autostart folders for the whole life of the fixture, so the entries written by
    // OK do not land in the real user's session.
    PrivateAutostartFolders autostart;
};

TEST_F(LocalSettings, TheAdministratorAloneHasTheAccountTab)
{
    {
        // The set of tabs follows the user who is logged in when the dialog is built, so each user
        // gets a new dialog.
        CLocalSettingsDlg dialog;
        EXPECT_EQ(QStringList({"System Environment", "Record", "Stream Channel", "AlarmSettings", "Alarm Prompt",
                               "Account", "AboutSystem"}),
                  TabTitles(dialog));
        // The account tab comes after the pages that both users have. Its absence moves just the
        // "AboutSystem" tab, from index 6 to 5, and the tab constants checked below hold for both.
        EXPECT_EQ(dialog.accountPage(), dialog.tabWidget->widget(5));
        EXPECT_EQ(static_cast<QWidget*>(dialog.alarmPromptPage()), dialog.tabWidget->widget(CLocalSettingsDlg::kAlarmPromptTab));
        EXPECT_EQ(dialog.recordPage(), dialog.tabWidget->widget(CLocalSettingsDlg::kRecordTab));
        EXPECT_EQ(dialog.streamPage(), dialog.tabWidget->widget(CLocalSettingsDlg::kStreamTab));
        EXPECT_EQ(dialog.alarmPage(), dialog.tabWidget->widget(CLocalSettingsDlg::kAlarmTab));
        EXPECT_NE(nullptr, qobject_cast<AboutSystem*>(dialog.tabWidget->widget(6)));
    }
    // 262143 is 2^18 - 1, so the low eighteen bits are all set. The missing tab is thus due to the
    // type of user and not to a right left out here.
    ASSERT_GE(CClient::instance()->addUser(QStringLiteral("clerk"), QStringLiteral("pw"), 262143), 1);
    ASSERT_EQ(1, CClient::instance()->userLogin(QStringLiteral("clerk"), QStringLiteral("pw"), 0));
    g_currentUserName = QStringLiteral("clerk");
    CLocalSettingsDlg dialog;
    EXPECT_EQ(QStringList({"System Environment", "Record", "Stream Channel", "AlarmSettings", "Alarm Prompt",
                           "AboutSystem"}),
              TabTitles(dialog));
    // Without the tab the page pointer is null, so callers have to check it before use.
    EXPECT_EQ(nullptr, dialog.accountPage());
}

TEST_F(LocalSettings, TheSystemPageAndItsButtons)
{
    CLocalSettingsDlg dialog;
    EXPECT_EQ(QStringLiteral("System Settings"), dialog.fancyWindow()->windowTitle());
    EXPECT_GE(dialog.fancyWindow()->width(), 896);
    EXPECT_GE(dialog.fancyWindow()->height(), 590);
    EXPECT_EQ(QStringList({"SimpChinese", "English"}),
              QStringList({dialog.m_cmbLanguage->itemText(0), dialog.m_cmbLanguage->itemText(1)}));
    // "Every Day" takes index 0 and the weekdays follow from 1 to 7, ending with Sunday. A
    // weekday's index is also its stored number.
    EXPECT_EQ(8, dialog.m_cmbReDay->count());
    EXPECT_EQ(QStringLiteral("Every Day"), dialog.m_cmbReDay->itemText(0));
    EXPECT_EQ(QStringLiteral("Sunday"), dialog.m_cmbReDay->itemText(7));
    EXPECT_EQ(QStringLiteral("H:mm"), dialog.m_teReTime->displayFormat());
    EXPECT_FALSE(dialog.CapturePath->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(dialog.checkBox_4), static_cast<QWidget*>(dialog.label_2),
                       static_cast<QWidget*>(dialog.lineEdit), static_cast<QWidget*>(dialog.label_3)})
        EXPECT_FALSE(w->isVisibleTo(&dialog)) << w->objectName().toStdString();
    dialog.show();
    // OK belongs to the system page at index 0. On the other tabs it is hidden, and the exit
    // button alone stays.
    for (int tab = 1; tab < dialog.tabWidget->count(); ++tab) {
        dialog.tabWidget->setCurrentIndex(tab);
        EXPECT_FALSE(dialog.OKBtn->isVisible()) << tab;
        EXPECT_TRUE(dialog.ExitBtn->isVisible()) << tab;
    }
    dialog.tabWidget->setCurrentIndex(0);
    EXPECT_TRUE(dialog.OKBtn->isVisible());

    // Cancel writes nothing; the next show reloads what is stored.
    dialog.m_ckbReStart->setChecked(true);
    dialog.m_ckbShutdown->setChecked(true);
    QTest::mouseClick(dialog.ExitBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // An invalid value means that the key does not exist at all. Comparing with 0 or false would
    // also accept a Cancel that wrote the cleared state.
    EXPECT_FALSE(Operator("Local/reboot").isValid());
    EXPECT_FALSE(Operator("Local/shutdown").isValid());
    dialog.show();
    EXPECT_FALSE(dialog.m_ckbReStart->isChecked());
    EXPECT_FALSE(dialog.m_ckbShutdown->isChecked());
}

TEST_F(LocalSettings, OkStoresTheScheduleAndTheCheckThreadFollows)
{
    // The values must be stored before the dialog is built, because its constructor already reads
    // them and passes them on to the check thread's schedule.
    SetOperator(QStringLiteral("Local/reboot"), 3);
    SetOperator(QStringLiteral("Local/retime"), 3600);
    CLocalSettingsDlg dialog;
    // The stored schedule is the check thread's from construction on.
    EXPECT_EQ(3, g_checkSchedule.restartDay.load());
    EXPECT_EQ(3600, g_checkSchedule.restartSecond.load());
    EXPECT_TRUE(dialog.m_ckbReStart->isChecked());
    // Day 3 is index 3, which is Wednesday, and 3600 seconds after midnight are shown as 1:00.
    EXPECT_EQ(QStringLiteral("Wednesday"), dialog.m_cmbReDay->currentText());
    EXPECT_EQ(QTime(1, 0), dialog.m_teReTime->time());

    dialog.show();
    // Index 0 is "Every Day", which is stored as 8 because 0 already means that the restart is
    // off.
    dialog.m_cmbReDay->setCurrentIndex(0);
    // Times are stored as seconds after midnight: 2:30 is 2 * 3600 + 30 * 60 = 9000, and 6:15
    // below is 6 * 3600 + 15 * 60 = 22500.
    dialog.m_teReTime->setTime(QTime(2, 30));
    dialog.m_ckbReTiming->setChecked(true);
    dialog.m_teReTiming->setTime(QTime(6, 15));
    dialog.m_ckbShutdown->setChecked(true);
    ClearToast();
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(8, Operator("Local/reboot").toInt());
    EXPECT_EQ(9000, Operator("Local/retime").toInt());
    EXPECT_EQ(1, Operator("Local/revise").toInt());
    EXPECT_EQ(22500, Operator("Local/revisetime").toInt());
    EXPECT_TRUE(Operator("Local/shutdown").toBool());
    // The schedule must match the stored keys right after OK, so the running check thread gets the
    // new times without a program restart.
    EXPECT_EQ(8, g_checkSchedule.restartDay.load());
    EXPECT_EQ(9000, g_checkSchedule.restartSecond.load());
    EXPECT_TRUE(g_checkSchedule.syncOn.load());
    EXPECT_EQ(22500, g_checkSchedule.syncSecond.load());
    EXPECT_EQ(QStringLiteral("Save Success!"), Toast());

    // Both off: 0 and 0; the next show has the boxes clear, "Every Day", 0:00.
    dialog.show();
    EXPECT_TRUE(dialog.m_ckbReStart->isChecked());
    dialog.m_ckbReStart->setChecked(false);
    dialog.m_ckbReTiming->setChecked(false);
    dialog.onOK();
    EXPECT_EQ(0, Operator("Local/reboot").toInt());
    // Switching a function off also clears its time: the field still held 2:30, yet 0 is stored.
    EXPECT_EQ(0, Operator("Local/retime").toInt());
    EXPECT_EQ(0, Operator("Local/revise").toInt());
    EXPECT_EQ(0, Operator("Local/revisetime").toInt());
    EXPECT_EQ(0, g_checkSchedule.restartDay.load());
    EXPECT_FALSE(g_checkSchedule.syncOn.load());
    dialog.show();
    // The day box shows "Every Day" both for a stored 8 and for a stored 0, so the check box is
    // what tells a daily restart from none.
    EXPECT_FALSE(dialog.m_ckbReStart->isChecked());
    EXPECT_EQ(QStringLiteral("Every Day"), dialog.m_cmbReDay->currentText());
    EXPECT_EQ(QTime(0, 0), dialog.m_teReTime->time());
}

TEST_F(LocalSettings, TheRoundRobinTimeAndTheSnapshotFolderGoToTheLibraryOnOk)
{
    Tessel_Client_SetRoundRobinTime(75);
    CLocalSettingsDlg dialog;
    // The library holds 75, but the field shows 60. OK later writes the shown value, so the
    // library ends up with 60 as well, as the last check of this test confirms.
    EXPECT_EQ(60, dialog.m_leStayTime->value());

    char held[256] = {};
    // With false as its second argument this call reads, despite its name: it fills the buffer
    // with the folder that the library holds. The bytes are in the local encoding, hence
    // fromLocal8Bit().
    Tessel_Client_SetCapturePath(held, false);
    EXPECT_EQ(QString::fromLocal8Bit(held), dialog.CapturePath->text());

    // Browse: too long refused with a toast, a cancelled choice changes nothing.
    const QString shots = home.file(QStringLiteral("shots"));
    // With the slash this makes 301 characters, more than the 256 bytes of the buffers used here.
    QString answer = QLatin1Char('/') + QString(300, QLatin1Char('d'));
    // The lambda holds `answer` by reference, so changing the variable changes the next choice:
    // first the long path, then an empty one for a cancelled dialog, then a usable folder.
    CLocalSettingsDlg::SetFolderChooser([&answer](QWidget*, const QString& caption) {
        EXPECT_EQ(QStringLiteral("Select a path for capture"), caption);
        return answer;
    });
    ClearToast();
    QTest::mouseClick(dialog.BrowserCapture, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("The path is too long!"), Toast());
    EXPECT_EQ(QString::fromLocal8Bit(held), dialog.CapturePath->text());
    answer.clear();
    QTest::mouseClick(dialog.BrowserCapture, Qt::LeftButton);
    EXPECT_EQ(QString::fromLocal8Bit(held), dialog.CapturePath->text());
    answer = shots;
    QTest::mouseClick(dialog.BrowserCapture, Qt::LeftButton);
    EXPECT_EQ(shots, dialog.CapturePath->text());
    // A second read before OK shows that Browse changes the field alone, so Cancel would still
    // leave the library's folder as it was.
    char now[256] = {};
    Tessel_Client_SetCapturePath(now, false);
    EXPECT_STREQ(held, now) << "the folder reaches the library only on OK";

    dialog.onOK();
    Tessel_Client_SetCapturePath(now, false);
    EXPECT_EQ(shots, QString::fromLocal8Bit(now));
    EXPECT_EQ(60, Tessel_Client_GetRoundRobinTime());
}

TEST_F(LocalSettings, StartAtLogInIsTheSessionsAutostartEntry)
{
    using platform::AutostartScope;
    const QString program = QCoreApplication::applicationFilePath();
    CLocalSettingsDlg dialog;
    EXPECT_FALSE(dialog.m_ckbAutoStart->isChecked());
    dialog.m_ckbAutoStart->setChecked(true);
    dialog.onOK();
    const QString entry = Entry(AutostartScope::CurrentUser);
    // The line breaks at both ends make this match a whole line, with the quotes around the
    // program path and nothing after them.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"") + program + QStringLiteral("\"\n")))
        << entry.toStdString();
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(platform::AutostartEntryPath(AutostartScope::CurrentUser)
                    .startsWith(autostart.userConfig() + QStringLiteral("/autostart/")));
    // OK also writes two settings that go with the box, one in each file. They are compared as
    // text, since an ini file gives its values back as strings.
    EXPECT_EQ(QStringLiteral("1"), App("Login/AutoLogin").toString());
    EXPECT_EQ(QStringLiteral("true"), Operator("Local/showwizard").toString());
    // All users: the system folder here is writable, so it gets the same entry.
    EXPECT_EQ(entry, Entry(AutostartScope::AllUsers));
    dialog.show();
    EXPECT_TRUE(dialog.m_ckbAutoStart->isChecked());

    // An entry that starts the program without the quotes is not ours.
    {
        QFile file(platform::AutostartEntryPath(AutostartScope::CurrentUser));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The same program, but with a bare path. The block closes the file before the dialog
        // reads it again.
        file.write("[Desktop Entry]\nType=Application\nExec=" + program.toUtf8() + "\n");
    }
    // The box is loaded when the dialog is shown, and show() on a visible dialog would do nothing,
    // so it is hidden first.
    dialog.hide();
    dialog.show();
    EXPECT_FALSE(dialog.m_ckbAutoStart->isChecked());

    // The box is clear now, so OK removes the entries of both scopes, including the one just
    // rewritten by hand, and turns both settings back.
    dialog.onOK();
    EXPECT_FALSE(QFile::exists(platform::AutostartEntryPath(AutostartScope::CurrentUser)));
    EXPECT_FALSE(QFile::exists(platform::AutostartEntryPath(AutostartScope::AllUsers)));
    EXPECT_EQ(QStringLiteral("0"), App("Login/AutoLogin").toString());
    EXPECT_EQ(QStringLiteral("false"), Operator("Local/showwizard").toString());
}

TEST_F(LocalSettings, AnAutostartExecQuotesWhatTheFormatAsks)
{
    EXPECT_EQ(QStringLiteral("\"/opt/a b/Halvex\""), platform::AutostartExec(QStringLiteral("/opt/a b/Halvex")));
    // Inside the quotes, a quote, a dollar sign, a backtick and a backslash each get a backslash
    // in front. The percent sign is doubled instead, because a desktop entry would read "%u" as a
    // placeholder.
    EXPECT_EQ(QStringLiteral("\"/x/\\\"q\\\"\\$HOME\\`id\\`\\\\%%u\""),
              platform::AutostartExec(QStringLiteral("/x/\"q\"$HOME`id`\\%u")));
    const QString odd = QStringLiteral("/tmp/odd \"dir\"/$x/Halvex");
    ASSERT_TRUE(platform::WriteAutostartEntry(platform::AutostartScope::CurrentUser, odd));
    // Writing and recognising must agree on the quoting, so a path with a space, quotes and a
    // dollar sign goes through both.
    EXPECT_TRUE(platform::IsAutostartEntryOf(platform::AutostartScope::CurrentUser, odd));
    // This path is the beginning of the stored one up to its space, so a comparison by prefix or
    // by first word would wrongly accept it.
    EXPECT_FALSE(platform::IsAutostartEntryOf(platform::AutostartScope::CurrentUser, QStringLiteral("/tmp/odd")));
}

TEST_F(LocalSettings, ALanguageChangeIsStoredAndOffersTheRestart)
{
    // No stored code: the entry of the language the program runs in (the
    // system locale's); unchanged, "Save Success!" and no key written.
    const struct { const char* running; int entry; } unstored[] = {{"en_us", 1}, {"zh_CN", 0}};
    for (const auto& c : unstored) {
        SCOPED_TRACE(c.running);
        // The language has to be set before the dialog is built, since the constructor picks the
        // entry.
        g_language = QLatin1String(c.running);
        CLocalSettingsDlg dialog;
        EXPECT_EQ(c.entry, dialog.m_cmbLanguage->currentIndex());
        EXPECT_EQ(c.entry, dialog.loadedLanguageIndex());
        ClearToast();
        dialog.onOK();
        EXPECT_EQ(QStringLiteral("Save Success!"), Toast());
        // OK with the entry unchanged must not create the key. Otherwise, saving any other setting
        // would fix the language, and it would no longer follow the system.
        EXPECT_FALSE(App("GUI/language").isValid());
    }
    // Another code than the two: the running language's entry; nothing is written.
    g_language = QStringLiteral("en_us");
    QSettings(appConfigPath(), QSettings::IniFormat).setValue(QStringLiteral("GUI/language"), QStringLiteral("pt_BR"));
    {
        CLocalSettingsDlg dialog;
        EXPECT_EQ(1, dialog.m_cmbLanguage->currentIndex());
        dialog.onOK();
        // The box shows English for lack of a matching entry, but since the user did not change
        // it, the unknown code stays in the store.
        EXPECT_EQ(QStringLiteral("pt_BR"), App("GUI/language").toString());
    }

    QSettings(appConfigPath(), QSettings::IniFormat).setValue(QStringLiteral("GUI/language"), QStringLiteral("zh_CN"));
    CLocalSettingsDlg dialog;
    EXPECT_EQ(0, dialog.loadedLanguageIndex());
    // "No": stored, the program goes on in its language.
    QString asked;
    int code = -1;
    // The step runs from a timer inside exec(), because QCoreApplication::exit() has no effect
    // before the event loop runs.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.m_cmbLanguage->setCurrentIndex(1);
        // The answer is arranged before onOK(), which asks the question while it runs. Here 1
        // picks "No", and 0 further down picks "Yes".
        AnswerQuestion(1, &asked);
        dialog.onOK();
        // Ends the loop with 1 if the dialog itself does not. A restart wrongly started after "No"
        // would have ended it earlier with its own code.
        QTimer::singleShot(100, [] { QCoreApplication::exit(1); });
    });
    code = QCoreApplication::exec();
    EXPECT_EQ(1, code);
    EXPECT_EQ(QStringLiteral("Reboot System|Whether to restart the system?"), asked);
    // The choice is stored whatever the answer is. "No" just puts off the restart, and the new
    // language waits for the next start.
    EXPECT_EQ(QStringLiteral("en_us"), App("GUI/language").toString());

    // The next show has English as the loaded entry; "Yes" after a switch back ends with 775.
    dialog.show();
    // The loaded entry must move along with the stored one. If it stayed at 0, switching back to
    // Chinese below would not count as a change and no question would come.
    EXPECT_EQ(1, dialog.loadedLanguageIndex());
    QTimer::singleShot(0, &dialog, [&] {
        dialog.m_cmbLanguage->setCurrentIndex(0);
        AnswerQuestion(0);
        dialog.onOK();
    });
    // A time limit for the failing case: if "Yes" does not end the loop, exec() returns 2 after
    // ten seconds instead of hanging.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(2); });
    code = QCoreApplication::exec();
    EXPECT_EQ(kLanguageChangeExitCode, code);
    EXPECT_EQ(QStringLiteral("zh_CN"), App("GUI/language").toString());
}

TEST_F(LocalSettings, TheStreamTabLoadsItsChannelOnceWhenOpened)
{
    AddDevices(1);
    CLocalSettingsDlg dialog;
    CStreamSettings* page = dialog.streamPage();
    // Building the dialog does not load the stream channel. The load waits until the tab is first
    // opened, and this flag keeps track of that.
    EXPECT_TRUE(dialog.streamLoadPending());
    dialog.show();
    dialog.tabWidget->setCurrentIndex(CLocalSettingsDlg::kStreamTab);
    EXPECT_FALSE(dialog.streamLoadPending());
    EXPECT_EQ(1, page->findChild<QListWidget*>(QStringLiteral("listWidget"))->count());
    EXPECT_FALSE(page->currentFlag());

    // The main window's stream button turns to the tab without that first load.
    CLocalSettingsDlg other;
    // The flag is cleared on this path too, so opening the tab later does not start the first load
    // after all.
    other.setCurrentTab(CLocalSettingsDlg::kStreamTab);
    EXPECT_FALSE(other.streamLoadPending());
    EXPECT_EQ(CLocalSettingsDlg::kStreamTab, other.currentTab());
}

TEST_F(LocalSettings, TheStreamPageReadsNothingForAChannelWithoutDevice)
{
    CLocalSettingsDlg dialog;
    CStreamSettings* page = dialog.streamPage();
    // The spy is attached before the channel is set, so an answer sent at once would be counted as
    // well.
    QSignalSpy results(page, &CStreamSettings::getStreamConfigResult);
    // The second argument ends up in currentFlag(), which is true here, while the load by opening
    // the tab in the test above left it false.
    page->setCurrentChannel(-1, true);
    EXPECT_EQ(0, page->currentChannel()) << "-1 counts as 0";
    EXPECT_TRUE(page->currentFlag());
    EXPECT_EQ(0, page->findChild<QListWidget*>(QStringLiteral("listWidget"))->count());
    // An answer could also arrive later through the event loop. The wait keeps events running for
    // 200 ms, without which a count of zero would prove little.
    QTest::qWait(200);
    EXPECT_EQ(0, results.size()) << "no read, so no read answer to report";
    EXPECT_FALSE(page->isLoaded());
}

}  // namespace
