// The started program under a real X server: the administrator adds a user
// with two rights on the account tab, the program ends, the new user logs in
// and is refused what those rights do not allow; then the administrator
// changes the language, the program restarts (775) and the new instance runs
// in the new language's catalogue; and back to English the same way.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "AccountOnPage.h"
#include "CAccountRightSetting.h"
#include "CAccountSettings.h"
#include "AnswerQuestion.h"
#include "SettingsInProgram.h"

namespace {

constexpr char kGuardPassword[] = "guard-pw";


TEST_F(SettingsInProgram, AnAddedUserHasItsRightsAndALanguageChangeRestartsIntoIt)
{
    if (!HasDisplay())
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    RememberLogin(kStartupAdminPassword, true, true);
    QSettings(home.file(QStringLiteral("Config.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("GUI/language"), QStringLiteral("en_us"));

    // 1. The administrator adds "guard" with live view and playback only.
    QString added, applied;
    int colours = 0, tabs = 0;
    int code = Run(0, [&](CMainFrame* frame) {
        CLocalSettingsDlg* dialog = OpenSettings(frame);
        tabs = dialog->tabWidget->count();
        ASSERT_NE(nullptr, dialog->accountPage());
        added = AddAccountWithRights(dialog, QStringLiteral("guard"), QString::fromLatin1(kGuardPassword), {0, 1});
        CAccountRightSetting* rights = dialog->accountPage()->rightPage();
        colours = GrabPanel(dialog, QStringLiteral("account_rights_in_program.png"));
        QTest::mouseClick(rights->form().toolButtonApply, Qt::LeftButton);
        applied = Toast();
        QTest::mouseClick(dialog->ExitBtn, Qt::LeftButton);
    });
    EXPECT_EQ(0, code);
    EXPECT_EQ(7, tabs) << "the administrator has the account tab";
    EXPECT_EQ(QStringLiteral("Add User ok!"), added);
    EXPECT_EQ(QStringLiteral("Modify Right ok!"), applied);
    EXPECT_GT(colours, 16) << "the rights page is drawn on screen";

    // 2. "guard" logs in through the dialog and is refused what it may not do.
    RememberLogin(kStartupAdminPassword, false, false);
    QStringList refusals;
    bool monitor = false, playback = false;
    QString who;
    tabs = 0;
    code = Run(
        0,
        [&](CMainFrame* frame) {
            who = CClient::instance()->loggedInUserName();
            monitor = CClient::instance()->getUserRightByType(0);
            playback = CClient::instance()->getUserRightByType(1);
            for (int action : {0, 2, 6}) {
                ClearToast();
                frame->onAction(action);
                refusals << Toast();
            }
            CLocalSettingsDlg* dialog = OpenSettings(frame);
            tabs = dialog->tabWidget->count();
            GrabPanel(dialog, QStringLiteral("settings_of_a_user.png"));
            QTest::mouseClick(dialog->ExitBtn, Qt::LeftButton);
        },
        [](CLoginDlg* login) {
            login->form().UserName->setText(QStringLiteral("guard"));
            login->form().Password->setText(QString::fromLatin1(kGuardPassword));
            login->onAccept();
        });
    EXPECT_EQ(0, code);
    EXPECT_EQ(QStringLiteral("guard"), who);
    EXPECT_TRUE(monitor);
    EXPECT_TRUE(playback);
    EXPECT_EQ(QStringList({"No Power -- DeviceManger", "No Power -- CatchPicture", "No Power -- Record"}),
              refusals);
    EXPECT_EQ(6, tabs) << "no account tab for a user added later";

    // 3. The administrator switches to Chinese and restarts the program.
    auto storedLanguage = [&] {
        return QSettings(home.file(QStringLiteral("Config.ini")), QSettings::IniFormat)
            .value(QStringLiteral("GUI/language"))
            .toString();
    };
    RememberLogin(kStartupAdminPassword, true, true);
    ClearStarted();
    QTimer::singleShot(120000, [] { QCoreApplication::exit(99); });
    code = Run(-1, [&](CMainFrame* frame) {
        CLocalSettingsDlg* dialog = OpenSettings(frame);
        EXPECT_EQ(1, dialog->m_cmbLanguage->currentIndex()) << "English, as stored";
        dialog->m_cmbLanguage->setCurrentIndex(0);
        AnswerQuestion(0);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(kLanguageChangeExitCode, code);
    EXPECT_EQ(QStringLiteral("zh_CN"), storedLanguage());
    const std::vector<StartedProgram> started = Started();
    ASSERT_EQ(1u, started.size()) << "the program starts anew";
    EXPECT_EQ(QCoreApplication::applicationFilePath(), started[0].program);
    EXPECT_TRUE(started[0].arguments.isEmpty());

    // The new instance runs in the new language's catalogue. OK stored the
    // automatic login as "Start up after computer boot" was (clear), so the
    // login dialog asks.
    auto logIn = [](CLoginDlg* login) {
        login->form().UserName->setText(QStringLiteral("admin"));
        login->form().Password->setText(QString::fromLatin1(kStartupAdminPassword));
        login->onAccept();
    };
    // What a started instance shows: its language, a Qt text, the local
    // settings' title and language box (the settings closed again).
    struct Seen {
        QString language, okText, title;
        int box = -1;
    };
    auto look = [&](Seen* seen, const QString& grab) {
        return [&, seen, grab](CMainFrame* frame) {
            seen->language = g_language;
            seen->okText = QCoreApplication::translate("QDialogButtonBox", "OK");
            CLocalSettingsDlg* dialog = OpenSettings(frame);
            seen->title = dialog->fancyWindow()->windowTitle();
            seen->box = dialog->m_cmbLanguage->currentIndex();
            if (!grab.isEmpty())
                GrabPanel(dialog, grab);
            QTest::mouseClick(dialog->ExitBtn, Qt::LeftButton);
        };
    };
    Seen chinese;
    code = Run(0, look(&chinese, QStringLiteral("settings_in_chinese.png")), logIn);
    EXPECT_EQ(0, code);
    EXPECT_EQ(QStringLiteral("0"), QSettings(home.file(QStringLiteral("Config.ini")), QSettings::IniFormat)
                                       .value(QStringLiteral("Login/AutoLogin"))
                                       .toString());
    EXPECT_EQ(QStringLiteral("zh_CN"), chinese.language);
    EXPECT_EQ(QString::fromUtf8("确定"), chinese.okText);
    EXPECT_EQ(QString::fromUtf8("系统设置"), chinese.title);
    EXPECT_EQ(0, chinese.box) << "Chinese, as the program runs";

    // 4. And back: the Chinese instance switches to English and restarts;
    // the next instance runs in English.
    ClearStarted();
    QTimer::singleShot(120000, [] { QCoreApplication::exit(99); });
    code = Run(
        -1,
        [&](CMainFrame* frame) {
            CLocalSettingsDlg* dialog = OpenSettings(frame);
            dialog->m_cmbLanguage->setCurrentIndex(1);
            AnswerQuestion(0);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        },
        logIn);
    EXPECT_EQ(kLanguageChangeExitCode, code);
    EXPECT_EQ(QStringLiteral("en_us"), storedLanguage());
    EXPECT_EQ(1u, Started().size()) << "the program starts anew";
    Seen english;
    code = Run(0, look(&english, QString()), logIn);
    EXPECT_EQ(0, code);
    EXPECT_EQ(QStringLiteral("en_us"), english.language);
    EXPECT_EQ(QStringLiteral("OK"), english.okText);
    EXPECT_EQ(QStringLiteral("System Settings"), english.title);
    EXPECT_EQ(1, english.box) << "English, as the program runs";
}

}  // namespace
