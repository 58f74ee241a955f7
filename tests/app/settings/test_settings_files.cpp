// The program's keys of the application's and the operator's "Config.ini",
// side by side with the real library's keys in the operator's file: every
// key reads its value when absent, a written value comes back through the
// program's reader and the library's keys come back through the library's
// own reader at the next login, whichever side wrote last. Passwords are
// stored only encoded, both files stay private (0600), and a login name that
// could leave "User/" names no file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRadioButton>
#include <QSettings>

#include <cstring>
#include <functional>

#include "AppDirs.h"
#include "CClient.h"
#include "CLoginDlg.h"
#include "CWaitingWidget.h"
#include "CWizardDlg.h"
#include "FancyMessageBox.h"
#include "GuiSettings.h"
#include "OperatorSettings.h"
#include "PasswordCodec.h"
#include "TestSupport.h"

namespace {

constexpr char kPassword[] = "files-admin";

// One program key: its value when absent, a value to write and the text the
// file must then hold (nullptr for a password: it is checked to be encoded).
struct Row {
    const SettingKey* key;
    QVariant absent;
    QVariant value;
    const char* storedText;
    std::function<QVariant()> read;
    std::function<bool(const QVariant&)> write;
};

template <class Key, class Value>
Row RowOf(const Key& key, const Value& absent, const Value& value, const char* storedText)
{
    return Row{&key, QVariant::fromValue(absent), QVariant::fromValue(value), storedText,
               [&key] { return QVariant::fromValue(key.read()); },
               [&key](const QVariant& v) { return key.write(v.value<Value>()); }};
}

std::vector<Row> ProgramKeys()
{
    using namespace AppConfig;
    using namespace OperatorConfig;
    const QString none;
    return {
        RowOf(Theme, QStringLiteral("default"), QStringLiteral("night"), "night"),
        RowOf(Language, none, QStringLiteral("zh_CN"), "zh_CN"),
        RowOf(AutoLogin, false, true, "1"),
        RowOf(SaveLogin, false, true, "true"),
        RowOf(LoginUser, none, QStringLiteral("Operator 1"), "Operator 1"),
        RowOf(LoginPassword, none, QStringLiteral("remembered pw"), nullptr),
        RowOf(ShowWizard, true, false, "false"),
        RowOf(Shutdown, false, true, "true"),
        RowOf(RebootDay, 0, 8, "8"),
        RowOf(RebootSecond, 0, 3600, "3600"),
        RowOf(ClockSync, false, true, "1"),
        RowOf(ClockSyncSecond, 0, 9000, "9000"),
        RowOf(WizardWaitTime, 10, 25, "25"),
        RowOf(AviFolder, none, QStringLiteral("/srv/avi files"), "/srv/avi files"),
        RowOf(MinLeaveSpace, 5000, 6000, "6000"),
        RowOf(MaxLeaveSpace, 5000000, 4000000, "4000000"),
        RowOf(MinPackageTime, 5, 6, "6"),
        RowOf(MaxPackageTime, 120, 90, "90"),
        RowOf(CloudAccount, none, QStringLiteral("site-account"), "site-account"),
        RowOf(CloudPassword, none, QStringLiteral("cloud pw"), nullptr),
    };
}

bool IsUpperHex(const QString& text)
{
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return !text.isEmpty();
}

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The library's keys as the program hands them over and reads them back.
struct LibraryValues {
    QByteArray capture;
    int roundRobin;
    bool isCover;
    int leaveSpace;
    int packageTime;
    QStringList disks;
};

void HandOver(const LibraryValues& v)
{
    QByteArray path = v.capture;
    path.append('\0');
    ASSERT_EQ(1, Tessel_Client_SetCapturePath(path.data(), true));
    Tessel_Client_SetRoundRobinTime(v.roundRobin);
    RecordSettings record;
    record.IsCover = v.isCover;
    record.LeaveSpace = v.leaveSpace;
    record.PackageTime = v.packageTime;
    record.Disks = v.disks;
    ASSERT_EQ(1, Tessel_Client_SetRecordSettings(&record));
}

void ExpectLibraryHolds(const LibraryValues& v)
{
    char path[256];
    std::memset(path, 0, sizeof path);
    ASSERT_EQ(1, Tessel_Client_SetCapturePath(path, false));
    EXPECT_EQ(v.capture, QByteArray(path));
    EXPECT_EQ(v.roundRobin, Tessel_Client_GetRoundRobinTime());
    RecordSettings record;
    ASSERT_EQ(1, Tessel_Client_GetRecordSettings(&record));
    EXPECT_EQ(v.isCover, record.IsCover);
    EXPECT_EQ(v.leaveSpace, record.LeaveSpace);
    EXPECT_EQ(v.packageTime, record.PackageTime);
    EXPECT_EQ(v.disks, record.Disks);
}

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInitialAdminPassword(home.path(), kPassword);
        FancyMessageBox::instance();
    }
    void TearDown() override
    {
        CClient::destroyInstance();
        g_currentUserName.clear();
    }
    // A new run of the library with the administrator logged in: the library
    // reads its keys of the operator's file.
    void LogIn()
    {
        ASSERT_EQ(1, CClient::instance()->userLogin(QStringLiteral("admin"), QString::fromLatin1(kPassword), 0));
        g_currentUserName = QStringLiteral("admin");
    }
    // The library ends and writes its keys.
    static void EndLibrary() { CClient::destroyInstance(); }

    TempHome home;
};

TEST_F(SettingsFiles, EveryKeyReadsItsValueWhenAbsentAndReadingCreatesNothing)
{
    g_currentUserName = QStringLiteral("admin");
    for (const Row& row : ProgramKeys()) {
        SCOPED_TRACE(row.key->name());
        EXPECT_EQ(row.absent, row.read());
        EXPECT_FALSE(row.key->isStored());
    }
    EXPECT_FALSE(QFile::exists(appConfigPath()));
    EXPECT_FALSE(QFile::exists(operatorConfigPath()));
    EXPECT_EQ(languageOfLocale(QLocale::system().name()), languageSetting()) << "absent language: the locale's program code";

    // The library's keys when absent, read by the library at login: the
    // capture folder is made, the dwell time is at least 10 seconds.
    LogIn();
    ExpectLibraryHolds({QFile::encodeName(home.path() + "/Pictures"), 10, false, 5000, 10, {}});
    EXPECT_TRUE(QFileInfo(home.path() + "/Pictures").isDir());
}

TEST_F(SettingsFiles, BothSidesReadTheirKeysBackWhicheverWroteLast)
{
    const LibraryValues library{QFile::encodeName(home.path() + "/snapshots"), 25, true, 800, 30,
                                {QStringLiteral("/mnt/a"), QStringLiteral("/mnt/b, c")}};
    for (const bool programFirst : {true, false}) {
        SCOPED_TRACE(programFirst ? "the program wrote first" : "the library wrote first");
        QDir(home.path() + "/User/admin").removeRecursively();
        QFile::remove(appConfigPath());
        LogIn();
        const auto writeProgramKeys = [] {
            for (const Row& row : ProgramKeys())
                EXPECT_TRUE(row.write(row.value)) << row.key->name();
        };
        if (programFirst)
            writeProgramKeys();
        HandOver(library);   // the record keys are written at once
        EndLibrary();        // the capture folder and the dwell time now
        if (!programFirst) {
            g_currentUserName = QStringLiteral("admin");
            writeProgramKeys();
        }

        // The program's keys through the program's reader and as the file holds them.
        g_currentUserName = QStringLiteral("admin");
        for (const Row& row : ProgramKeys()) {
            SCOPED_TRACE(row.key->name());
            EXPECT_EQ(row.value, row.read());
            const QString stored = QSettings(row.key->filePath(), QSettings::IniFormat).value(row.key->key()).toString();
            if (row.storedText) {
                EXPECT_EQ(QString::fromUtf8(row.storedText), stored);
            } else {
                EXPECT_TRUE(IsUpperHex(stored)) << qPrintable(stored);
                EXPECT_FALSE(stored.contains(row.value.toString()));
            }
        }
        // The library's keys through the library's reader at the next login.
        LogIn();
        ExpectLibraryHolds(library);
        EXPECT_EQ(0600u, ModeOf(appConfigPath()));
        EXPECT_EQ(0600u, ModeOf(operatorConfigPath())) << "the library's saves keep the file private";
        EndLibrary();
    }
}

TEST_F(SettingsFiles, ARememberedPasswordIsPaddedHexAndBadTextGivesAnEmptyField)
{
    const struct {
        const char* clear;
        int digits;
    } lengths[] = {{"", 16}, {"1234567", 16}, {"12345678", 32}, {"123456789012345", 32}, {"1234567890123456", 48}};
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.clear);
        ASSERT_TRUE(AppConfig::LoginPassword.write(QString::fromLatin1(c.clear)));
        const QString stored = QSettings(appConfigPath(), QSettings::IniFormat).value("Login/Password").toString();
        EXPECT_EQ(c.digits, stored.size());
        EXPECT_TRUE(IsUpperHex(stored));
        EXPECT_EQ(QString::fromLatin1(c.clear), AppConfig::LoginPassword.read());
    }
    // Too long to be decoded again: not kept at all.
    EXPECT_FALSE(AppConfig::LoginPassword.write(QString(200, QLatin1Char('p'))));
    EXPECT_FALSE(AppConfig::LoginPassword.isStored());

    AppConfig::SaveLogin.write(true);
    AppConfig::LoginUser.write(QStringLiteral("admin"));
    AppConfig::LoginPassword.write(QStringLiteral("kept"));
    const QByteArray valid = EncodePassword(QByteArray("kept"));
    {
        CLoginDlg dialog;
        EXPECT_EQ(QStringLiteral("kept"), dialog.form().Password->text());
    }
    const QString bad[] = {QString::fromLatin1(valid.left(valid.size() - 1)),   // odd length
                           QString::fromLatin1(valid.toLower()),                 // lower case
                           QString::fromLatin1(valid.left(valid.size() - 2)) + "G0",
                           QString::fromLatin1(valid.left(valid.size() - 2)),    // not whole blocks
                           QStringLiteral(" ") + QString::fromLatin1(valid)};
    for (const QString& text : bad) {
        SCOPED_TRACE(qPrintable(text));
        QSettings(appConfigPath(), QSettings::IniFormat).setValue("Login/Password", text);
        CLoginDlg dialog;
        EXPECT_TRUE(dialog.form().Password->text().isEmpty());
        EXPECT_EQ(QStringLiteral("admin"), dialog.form().UserName->text());
    }
}

TEST_F(SettingsFiles, ProgramFilesArePrivateEvenWhenTheyExistedOpen)
{
    g_currentUserName = QStringLiteral("admin");
    ASSERT_TRUE(QDir().mkpath(home.path() + "/User/admin"));
    for (const QString& path : {appConfigPath(), operatorConfigPath()}) {
        ASSERT_TRUE(ReplaceFileContent(path, "[Monitor]\nRoundRobin=20\n"));
        ASSERT_EQ(0, ::chmod(QFile::encodeName(path).constData(), 0644));
    }
    ASSERT_TRUE(AppConfig::LoginUser.write(QStringLiteral("admin")));
    ASSERT_TRUE(OperatorConfig::CloudPassword.write(QStringLiteral("cloud pw")));
    EXPECT_EQ(0600u, ModeOf(appConfigPath()));
    EXPECT_EQ(0600u, ModeOf(operatorConfigPath()));
    EXPECT_EQ(20, QSettings(operatorConfigPath(), QSettings::IniFormat).value("Monitor/RoundRobin").toInt())
        << "the library's key stays";
}

TEST_F(SettingsFiles, TheWizardOfTheUiKitUsesTheSameKeys)
{
    // The wizard opens the operator's file by its path; its two keys must be
    // the catalogue's.
    g_currentUserName = QStringLiteral("admin");
    ASSERT_TRUE(OperatorConfig::WizardWaitTime.write(7));
    CWizardDlg wizard(operatorConfigPath());
    EXPECT_EQ(7, wizard.waitingWidget()->totalSeconds());
    wizard.findChild<QCheckBox*>(QStringLiteral("checkBoxDontShow"))->setChecked(true);
    wizard.findChild<QRadioButton*>(QStringLiteral("radioButtonManualAdd"))->setChecked(true);
    ASSERT_TRUE(OperatorConfig::ShowWizard.read());
    wizard.onNext();
    EXPECT_FALSE(OperatorConfig::ShowWizard.read());
}

TEST_F(SettingsFiles, ALoginNameThatCouldLeaveTheUserFolderNamesNoFile)
{
    const QByteArray tooLong(64, 'a');
    const char* const refused[] = {"../x", "..", "a/b", "/abs", "a\\b", ".hidden", "a..b",
                                   "tab\tname", "bell\x07", tooLong.constData(), ""};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        g_currentUserName = QString::fromLocal8Bit(name);
        EXPECT_TRUE(operatorConfigPath().isEmpty());
        EXPECT_FALSE(OperatorConfig::Shutdown.write(true));
        EXPECT_FALSE(OperatorConfig::Shutdown.read());
        EXPECT_EQ(10, OperatorConfig::WizardWaitTime.read());
    }
    QStringList beside = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(QStringList{QStringLiteral("install.ini")}, beside) << "nothing was written anywhere";

    const QByteArray longest(63, 'b');
    for (const QString& name : {QStringLiteral("admin"), QStringLiteral("Night shift 2"), QString::fromLatin1(longest)}) {
        g_currentUserName = name;
        EXPECT_EQ(home.path() + "/User/" + name + "/Config.ini", operatorConfigPath());
        EXPECT_TRUE(OperatorConfig::Shutdown.write(true));
        EXPECT_TRUE(OperatorConfig::Shutdown.read());
    }
}

}  // namespace
