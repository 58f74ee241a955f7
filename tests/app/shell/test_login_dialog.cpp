// The program's GUI settings and the login dialog (offscreen), on the real
// library and the application directory's "Config.ini".
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include "AppDirs.h"
#include "BridgeTestSupport.h"
#include "CLoginDlg.h"
#include "GuiSettings.h"
#include "PasswordCodec.h"

namespace {

// The settings object is a local, so its destructor writes the value to the file before the
// function returns and the next reader finds it there.
void WriteAppConfig(const QString& key, const QVariant& value)
{
    QSettings ini(appConfigPath(), QSettings::IniFormat);
    ini.setValue(key, value);
}

// The message box is shared and keeps its last text. A test that expects silence, or the same text
// twice, has to empty it first.
QString Toast()
{
    return FancyMessageBox::instance()->text();
}

}  // namespace

TEST(GuiSettings, ThemeAndLanguageFromTheProgramsConfig)
{
    TempHome home;
    loadGuiSettings();
    EXPECT_EQ(g_theme, QStringLiteral("default"));
    // With no file present, the language comes from the system's locale. The expected value is
    // computed the same way, so the test does not depend on the machine.
    EXPECT_EQ(g_language, languageOfLocale(QLocale::system().name()));
    EXPECT_EQ(skinPath(), ProgramDir() + QStringLiteral("/skin/default"));
    EXPECT_TRUE(QFileInfo::exists(skinPath() + QStringLiteral("/style.ss")));
    EXPECT_FALSE(QFile::exists(appConfigPath())) << "loading writes nothing";

    // The two settings are judged separately: a refused theme becomes "default", a refused
    // language that of the system's locale. In "a/b" the slash spoils the theme, whereas "blue-2"
    // passes; a hyphen is fine in a theme but not in the language "en_us-x".
    const struct {
        const char* theme;
        const char* language;
        const char* wantTheme;
        QString wantLanguage;
    } cases[] = {
        {"night", "EN_US", "night", QStringLiteral("EN_US")},   // kept as written
        {"default", "zh_CN", "default", QStringLiteral("zh_CN")},
        {"blue-2", "", "blue-2", languageOfLocale(QLocale::system().name())},     // an empty value names no catalogue
        {"default", "pt_BR", "default", QStringLiteral("pt_BR")},   // any language code as written
        {"default", "en_us-x", "default", languageOfLocale(QLocale::system().name())},
        {"default", "zh_CN/../../x", "default", languageOfLocale(QLocale::system().name())},
        {"../../etc", "../../../tmp/x", "default", languageOfLocale(QLocale::system().name())},
        {"a/b", "en us", "default", languageOfLocale(QLocale::system().name())},
    };
    for (const auto& c : cases) {
        WriteAppConfig(QStringLiteral("GUI/theme"), QString::fromLatin1(c.theme));
        WriteAppConfig(QStringLiteral("GUI/language"), QString::fromLatin1(c.language));
        loadGuiSettings();
        EXPECT_EQ(g_theme, QString::fromLatin1(c.wantTheme)) << c.theme;
        EXPECT_EQ(g_language, c.wantLanguage) << c.language;
    }
    // A well-formed name is kept even when no such skin exists: skinPath only builds the path and
    // does not fall back to the default.
    WriteAppConfig(QStringLiteral("GUI/theme"), QStringLiteral("missing"));
    loadGuiSettings();
    EXPECT_EQ(skinPath(), ProgramDir() + QStringLiteral("/skin/missing"));
    EXPECT_FALSE(QFileInfo::exists(skinPath() + QStringLiteral("/style.ss")));
    // These globals outlive the test, so they are set to fixed values for whatever runs next in
    // the same process.
    g_theme = QStringLiteral("default");
    g_language = QStringLiteral("en_us");
}

class LoginDialogTest : public BridgeTest {
protected:
    // The box is set on every call, so leaving out remember also unticks a box that was ticked
    // before.
    void Fill(CLoginDlg& dialog, const QString& user, const QString& password, bool remember = false)
    {
        dialog.form().UserName->setText(user);
        dialog.form().Password->setText(password);
        dialog.form().isSaveBtn->setChecked(remember);
    }
    QString Admin() const { return QString::fromLatin1(kTestAdminPassword); }
};

TEST_F(LoginDialogTest, FormAndFrame)
{
    CLoginDlg dialog;
    EXPECT_EQ(dialog.loginResult(), CLoginDlg::kNoLoginYet);
    EXPECT_EQ(dialog.mode(), CLoginDlg::kLoginMode);
    EXPECT_EQ(dialog.fancyWindow()->windowTitle(), QStringLiteral("Authentication"));
    EXPECT_EQ(dialog.fancyWindow()->size(), QSize(380, 250));
    EXPECT_EQ(dialog.form().AcceptBtn->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.form().isSaveBtn->text(), QStringLiteral("Remember Password"));
    EXPECT_EQ(dialog.form().Password->echoMode(), QLineEdit::Password);
    // Longer texts than the user record holds cannot be typed.
    dialog.form().Password->setText(QString(100, QLatin1Char('p')));
    // setText obeys the field's maximum length, so the 100 characters are cut to 63.
    EXPECT_EQ(dialog.form().Password->text().size(), 63);
    EXPECT_EQ(dialog.form().UserName->maxLength(), 63);
}

TEST_F(LoginDialogTest, RefusalsKeepTheDialogOpen)
{
    CLoginDlg dialog;
    dialog.show();
    Fill(dialog, QString(), QStringLiteral("anything"));
    dialog.onAccept();
    // The empty name is caught before any login call, which is why the result below still has its
    // starting value.
    EXPECT_EQ(Toast(), QStringLiteral("Identification failed: user is empty!"));
    EXPECT_EQ(dialog.loginResult(), CLoginDlg::kNoLoginYet) << "the library is not asked";
    EXPECT_EQ(client->loggedInUserName(), QString());

    for (const QString& user : {QStringLiteral("admin"), QStringLiteral("nobody")}) {
        // Both users get the same text, so without this reset the second round could pass on the
        // toast of the first.
        FancyMessageBox::instance()->setText(QString());
        Fill(dialog, user, QStringLiteral("wrong"));
        dialog.onAccept();
        EXPECT_EQ(Toast(), QStringLiteral("Identification failed: user or password error!"));
        // The user sees one message for both cases; only the result code tells a wrong password
        // from an unknown name.
        EXPECT_EQ(dialog.loginResult(), user == QLatin1String("admin") ? API_WRONG_PASSWORD : API_NO_USER);
        EXPECT_TRUE(dialog.isVisible());
        // QDialog::Rejected is 0 as well, so this alone would not prove that the dialog is still
        // open; the visibility check above does.
        EXPECT_EQ(dialog.result(), 0);
    }
    // A name that cannot name a folder: the library refuses it (-1), nothing shown.
    FancyMessageBox::instance()->setText(QString());
    // The password is the right one, so only the name can be the reason for the refusal.
    Fill(dialog, QStringLiteral("../admin"), Admin());
    dialog.onAccept();
    EXPECT_EQ(dialog.loginResult(), API_INVALID_PARAM);
    EXPECT_EQ(Toast(), QString());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.form().UserName->text(), QStringLiteral("../admin")) << "fields stay as typed";
    // None of the failed attempts may leave a settings file behind.
    EXPECT_FALSE(QFile::exists(appConfigPath()));

    dialog.onCancel();
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_FALSE(dialog.fancyWindow()->isVisible());
}

TEST_F(LoginDialogTest, RememberedPasswordIsStoredEncodedInAPrivateFile)
{
    {
        CLoginDlg dialog;
        dialog.show();
        Fill(dialog, QStringLiteral("admin"), Admin(), true);
        dialog.onAccept();
        EXPECT_EQ(dialog.loginResult(), 1);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_FALSE(dialog.fancyWindow()->isVisible());
    }
    EXPECT_EQ(g_currentUserName, QStringLiteral("admin"));
    EXPECT_EQ(client->loggedInUserName(), QStringLiteral("admin"));
    // The mask holds the group and other bits only, so the comparison ignores what the owner may
    // do.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(appConfigPath()) & others, QFile::Permissions()) << "mode 0600";
    // The file is read as raw bytes, so the password would be found under any key.
    QFile raw(appConfigPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains(kTestAdminPassword)) << "never in the clear";
    {
        QSettings ini(appConfigPath(), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("Login/User")).toString(), QStringLiteral("admin"));
        EXPECT_TRUE(ini.value(QStringLiteral("Login/Save")).toBool());
        QByteArray clear;
        // The stored text must decode to the password again, because the next dialog fills its
        // field from it.
        ASSERT_TRUE(DecodePassword(ini.value(QStringLiteral("Login/Password")).toString().toLatin1(), &clear));
        EXPECT_EQ(clear, QByteArray(kTestAdminPassword));
    }

    // The next dialog starts filled in; without "Remember" the next one after
    // it starts without the password, though the old value stays in the file.
    {
        // The stored login is read when a dialog is constructed, so each step needs a new dialog
        // in its own scope.
        CLoginDlg dialog;
        EXPECT_EQ(dialog.form().UserName->text(), QStringLiteral("admin"));
        EXPECT_EQ(dialog.form().Password->text(), Admin());
        EXPECT_TRUE(dialog.form().isSaveBtn->isChecked());
        dialog.form().isSaveBtn->setChecked(false);
        // Nothing is typed here: the login succeeds with the filled-in password, and accepting
        // also stores the unticked box.
        dialog.onAccept();
        EXPECT_EQ(dialog.loginResult(), 1);
    }
    {
        CLoginDlg dialog;
        EXPECT_EQ(dialog.form().UserName->text(), QStringLiteral("admin"));
        EXPECT_EQ(dialog.form().Password->text(), QString());
        EXPECT_FALSE(dialog.form().isSaveBtn->isChecked());
        QSettings ini(appConfigPath(), QSettings::IniFormat);
        // The value is still there, so it is the stored Save flag that keeps the field empty.
        EXPECT_FALSE(ini.value(QStringLiteral("Login/Password")).toString().isEmpty());
    }

    // A remembered value that does not decode leaves the field empty.
    WriteAppConfig(QStringLiteral("Login/Save"), true);
    // Save has just been switched on again; otherwise the field would be empty anyway and the loop
    // would prove nothing.
    for (const QString& bad : {QStringLiteral("XYZ"), QString(400, QLatin1Char('A'))}) {
        WriteAppConfig(QStringLiteral("Login/Password"), bad);
        CLoginDlg dialog;
        EXPECT_EQ(dialog.form().Password->text(), QString());
    }
}

TEST_F(LoginDialogTest, AuthenticationAcceptsOnlyTheLoggedInUser)
{
    // Authentication compares the name with the user logged in at the time, so there has to be one
    // before the dialog is used.
    ASSERT_EQ(client->userLogin(QStringLiteral("admin"), Admin(), 0), 1);
    // The clerk is a real user with a known password, so the refusal below can only come from not
    // being the logged-in one.
    ASSERT_GE(client->addUser(QStringLiteral("clerk"), QStringLiteral("pw1"), 7), 1);

    CLoginDlg dialog;
    dialog.setMode(CLoginDlg::kAuthenticationMode);
    dialog.show();
    Fill(dialog, QStringLiteral("clerk"), QStringLiteral("pw1"));
    dialog.onAccept();
    EXPECT_EQ(Toast(), QStringLiteral("Identification failed: user isn't the logining user!"));
    EXPECT_EQ(dialog.loginResult(), CLoginDlg::kNoLoginYet) << "no login call";
    // The refused attempt must leave the current session as it was.
    EXPECT_EQ(client->loggedInUserName(), QStringLiteral("admin"));

    Fill(dialog, QStringLiteral("admin"), QStringLiteral("wrong"));
    dialog.onAccept();
    // With the matching name the request does reach the library, whose code replaces the starting
    // value.
    EXPECT_EQ(dialog.loginResult(), API_WRONG_PASSWORD);
    EXPECT_TRUE(dialog.isVisible());

    Fill(dialog, QStringLiteral("admin"), Admin());
    dialog.onAccept();
    EXPECT_EQ(dialog.loginResult(), 1);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}
